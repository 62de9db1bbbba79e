// A desk that dies in the middle of its work: a process running check-ins and check-outs through
// the program's own check-in store is killed with SIGKILL at random moments, again and again.
// After every kill the file must open cleanly and, for every room, the change of 已住人数 since
// the start must equal the change in the number of residents living in it. A restore run right
// after such a death, while another desk writes, must complete and leave the file sound.
#include "core/Backup.h"
#include "data/Database.h"
#include "tests/support/TestSupport.h"

#include <QDir>

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlError>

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

// One value of a query on a file, through a connection of the test's own that waits for the
// desks' locks as long as they wait for each other's; the query is one read, so it sees the file
// as one moment left it.
QString valueOf(const QString &path, const QString &sql)
{
    QString out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (db.open()) {
            QSqlQuery q(db);
            out = q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("not read: ") + q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return out;
}

} // namespace

class TestCrash : public QObject {
    Q_OBJECT
private slots:
    void init();
    void killedInMidWriteLosesNoCount();
    void restoreAmidKilledAndWritingDesks();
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

// A restore while one desk has just died in the middle of a write (its journal may still lie
// beside the file) and another goes on checking students in and out: every restore completes,
// the file and the copy the restore keeps are sound, and every room's 已住人数 equals its
// residents while the other desk goes on writing.
void TestCrash::restoreAmidKilledAndWritingDesks()
{
    Workspace ws;
    ws.execAll({
        "insert into 宿舍信息 values ('101', 4, 2, '', '', '', '男'), ('102', 4, 0, '', '', '', '女'),"
        " ('103', 6, 1, '', '', '', '男'), ('104', 8, 1, '', '', '', '女')",
        "insert into 个人信息(学号, 姓名, 宿舍号) values ('S0-1', '甲', '101'), ('S0-2', '乙', '101'), ('S0-3', '丙', '103'),"
        " ('S0-4', '丁', '104')",
    });
    const QString backup = QDir(ws.dir()).filePath("备份.mdb");
    QVERIFY(QFile::copy(ws.databasePath(), backup));
    const QString journal = ws.databasePath() + "-journal";
    // Every room whose 已住人数 is not the number of its residents, in one read.
    const auto consistent = [&](const QString &when) {
        QCOMPARE(valueOf(ws.databasePath(), "pragma integrity_check"), QStringLiteral("ok"));
        const QString off = valueOf(ws.databasePath(),
                                    "select count(*) || ' ' || coalesce(group_concat(宿舍号 || ' says ' || 已住人数 || ', ' || n || ' live there', '; '), '')"
                                    " from (select 宿舍号, 已住人数, (select count(*) from 个人信息 p where p.宿舍号 = r.宿舍号) as n from 宿舍信息 r)"
                                    " where 已住人数 <> n");
        QVERIFY2(off == QStringLiteral("0 "), qPrintable(when + QStringLiteral(": ") + off));
    };
    // This desk waits for the others as long as the program does.
    const int waits = Database::busyTimeoutMs();
    Database::setBusyTimeoutMs(5000);
    const auto waitAsBefore = qScopeGuard([waits] { Database::setBusyTimeoutMs(waits); });
    QRandomGenerator rng(QRandomGenerator::global()->generate());
    int hotJournals = 0;
    const int rounds = 8;
    for (int round = 0; round < rounds; ++round) {
        // Every other round the dying desk dies inside a big write for sure; in the others it is
        // killed at a random moment of its check-ins and check-outs.
        QProcess dying;
        if (round % 2 == 0) {
            dying.start(kWorker, {"die-in-write", ws.databasePath()});
            QVERIFY(dying.waitForFinished(20000));
        } else {
            dying.start(kWorker, {"run", ws.databasePath(), "D", "0", QString::number(rng.generate()), "5000"});
            QByteArray line;
            QVERIFY2(readLine(dying, line, 20000) && line.trimmed() == "ready", qPrintable("worker did not start: " + line));
            ::usleep(useconds_t(rng.bounded(1000, 60000)));
            QCOMPARE(::kill(pid_t(dying.processId()), SIGKILL), 0);
            QVERIFY(dying.waitForFinished(10000));
        }
        QCOMPARE(dying.exitStatus(), QProcess::CrashExit);
        if (QFile::exists(journal) && QFile(journal).size() > 0)
            ++hotJournals;
        // The other desk goes on writing while the restore runs.
        QProcess writing;
        writing.start(kWorker, {"run", ws.databasePath(), "W", "0", QString::number(rng.generate()), "5000", "pause"});
        QByteArray line;
        QVERIFY2(readLine(writing, line, 20000) && line.trimmed() == "ready", qPrintable("worker did not start: " + line));
        ::usleep(useconds_t(rng.bounded(1000, 30000)));

        Backup::Copy restored;
        {
            Database db;
            restored = Backup::restore(db, ws.databasePath(), backup, QDateTime::currentDateTime().addSecs(round));
        }
        QVERIFY2(restored.ok(), qPrintable(QStringLiteral("round %1: the restore stopped at step %2 (%3)").arg(round).arg(int(restored.failed)).arg(restored.outcome.detail)));
        QVERIFY(!QFile::exists(restored.path + "-journal"));
        QCOMPARE(valueOf(restored.path, "pragma integrity_check"), QStringLiteral("ok"));
        ::usleep(useconds_t(rng.bounded(1000, 60000)));
        consistent(QStringLiteral("round %1, while the other desk writes").arg(round));
        QCOMPARE(::kill(pid_t(writing.processId()), SIGKILL), 0);
        QVERIFY(writing.waitForFinished(10000));
        const QByteArray err = dying.readAllStandardError() + writing.readAllStandardError();
        QVERIFY2(!err.contains("Sanitizer") && !err.contains("runtime error"), err.constData());
        consistent(QStringLiteral("round %1, both desks gone").arg(round));
        QFile::remove(restored.path);
    }
    qInfo("restores: %d, of them %d with a dead desk's journal beside the file", rounds, hotJournals);
}

SORVANE_TEST_MAIN(TestCrash)
#include "test_crash.moc"
