// A desk that dies in the middle of its work: a process running check-ins and check-outs through
// the program's own check-in store is killed with SIGKILL at random moments, again and again.
// After every kill the file must open cleanly and, for every room, the change of 已住人数 since
// the start must equal the change in the number of residents living in it.
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>

#include <csignal>
#include <unistd.h>

using TestSupport::Workspace;

namespace {

const QString kWorker = QStringLiteral(SORVANE_BINARY_DIR "/tests/desk_worker");

bool readLine(QProcess &p, QByteArray &line, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!p.canReadLine()) {
        const qint64 left = timeoutMs - t.elapsed();
        if (left <= 0 || !p.waitForReadyRead(int(left)))
            return false;
    }
    line = p.readLine();
    return true;
}

} // namespace

class TestCrash : public QObject {
    Q_OBJECT
private slots:
    void init();
    void killedInMidWriteLosesNoCount();
};

void TestCrash::init()
{
    if (qEnvironmentVariableIsSet("SORVANE_TEST_PGHOST"))
        QSKIP("about the database file itself; the server keeps its own journal");
    if (!QFile::exists(kWorker))
        QFAIL(qPrintable("the desk worker was not built: " + kWorker));
}

void TestCrash::killedInMidWriteLosesNoCount()
{
    Workspace ws;
    // Rooms with residents already living in them; one room's count is off from the start, so
    // only changes are compared, never the count itself.
    ws.execAll({
        "insert into 宿舍信息 values ('101', 4, 2, '', '', '', '男'), ('102', 4, 0, '', '', '', '女'),"
        " ('103', 6, 1, '', '', '', '男'), ('104', 2, 3, '', '', '', '女'), ('1010', 8, 0, '', '', '', '男')",
        "insert into 个人信息(学号, 姓名, 宿舍号) values ('S0-1', '甲', '101'), ('S0-2', '乙', '101'),"
        " ('S0-3', '丙', '103'), ('S0-4', '丁', '104')",
    });
    const TestSupport::RoomCounts start = TestSupport::roomCounts(ws);
    const QString journal = ws.databasePath() + "-journal";

    // Enough kills to land inside many transactions, within a bounded time.
    const int maxKills = 60, minKills = 20;
    const qint64 budgetMs = 40000;
    QElapsedTimer clock;
    clock.start();
    int kills = 0, killedInsideWrite = 0, killedBeforeWork = 0;
    qint64 operations = 0;
    QRandomGenerator rng(QRandomGenerator::global()->generate());
    while (kills < maxKills && (kills < minKills || clock.elapsed() < budgetMs)) {
        QProcess worker;
        worker.setProcessChannelMode(QProcess::SeparateChannels);
        worker.start(kWorker, {"run", ws.databasePath(), "S1", "0", QString::number(rng.generate()), "5000", "progress"});
        QVERIFY2(worker.waitForStarted(10000), qPrintable(worker.errorString()));
        QByteArray line;
        if (readLine(worker, line, 20000) && line.startsWith("no check-in store"))
            QSKIP("this build has no check-in store");
        QVERIFY2(line.trimmed() == "ready",
                 qPrintable("worker did not start: " + line + worker.readAllStandardError()));
        ::usleep(useconds_t(rng.bounded(1000, 120000)));
        QCOMPARE(::kill(pid_t(worker.processId()), SIGKILL), 0);
        QVERIFY(worker.waitForFinished(10000));
        QCOMPARE(worker.exitStatus(), QProcess::CrashExit);
        ++kills;
        // Under the sanitizers a fault in the worker shows here before the kill would hide it.
        const QByteArray err = worker.readAllStandardError();
        QVERIFY2(!err.contains("Sanitizer") && !err.contains("runtime error"), err.constData());
        const qint64 done = worker.readAllStandardOutput().count('.');
        operations += done;
        if (done == 0)
            ++killedBeforeWork;
        if (QFile::exists(journal) && QFile(journal).size() > 0)
            ++killedInsideWrite; // a hot journal: the kill struck inside a transaction

        // The next desk to open the file finds it whole: the interrupted transaction is gone.
        QCOMPARE(ws.rows("pragma integrity_check"), QList<QStringList>({{"ok"}}));
        const QStringList drifted = TestSupport::driftedRooms(start, TestSupport::roomCounts(ws));
        QVERIFY2(drifted.isEmpty(), qPrintable(QStringLiteral("after kill %1: ").arg(kills) + drifted.join("; ")));
    }
    qInfo("kills survived: %d (%d inside an open write transaction, %d before the first operation); "
          "operations finished between kills: %lld",
          kills, killedInsideWrite, killedBeforeWork, operations);
    QVERIFY(operations > kills); // the worker really worked between the kills
    // The file still takes a full check-in after all that.
    QProcess last;
    last.start(kWorker, {"run", ws.databasePath(), "S2", "20", "7", "5000"});
    QVERIFY(last.waitForFinished(60000));
    QCOMPARE(last.exitCode(), 0);
    QVERIFY(TestSupport::driftedRooms(start, TestSupport::roomCounts(ws)).isEmpty());
}

SORVANE_TEST_MAIN(TestCrash)
#include "test_crash.moc"
