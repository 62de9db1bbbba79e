// Two desks on one file at the same moment: two processes each run 500 check-ins and check-outs
// on the same rooms, both through the program's own check-in store. Afterwards, for every room,
// the change of 已住人数 must equal the change in the number of its residents: no update is lost,
// and an operation that gave up waiting for the other desk left nothing half-done.
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>

using TestSupport::Workspace;

namespace {

const QString kWorker = QStringLiteral(SORVANE_BINARY_DIR "/tests/desk_worker");

struct Summary {
    qint64 checkIn = 0, checkOut = 0, noSuch = 0, failedIn = 0, failedOut = 0;
    qint64 total() const { return checkIn + checkOut + noSuch + failedIn + failedOut; }
};

bool parseSummary(const QByteArray &out, Summary &s)
{
    static const QRegularExpression re(QStringLiteral(
        "done checkin=(\\d+) checkout=(\\d+) nosuch=(\\d+) failed-checkin=(\\d+) failed-checkout=(\\d+)"));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(out));
    if (!m.hasMatch())
        return false;
    s = {m.captured(1).toLongLong(), m.captured(2).toLongLong(), m.captured(3).toLongLong(),
         m.captured(4).toLongLong(), m.captured(5).toLongLong()};
    return true;
}

} // namespace

class TestTwoDesks : public QObject {
    Q_OBJECT
private slots:
    void init();
    void noLostUpdate_data();
    void noLostUpdate();
};

void TestTwoDesks::init()
{
    if (qEnvironmentVariableIsSet("SORVANE_TEST_PGHOST"))
        QSKIP("two desks on the database file; the server mode has its own two-desk test");
    if (!QFile::exists(kWorker))
        QFAIL(qPrintable("the desk worker was not built: " + kWorker));
}

void TestTwoDesks::noLostUpdate_data()
{
    QTest::addColumn<int>("busyTimeoutMs");
    // The program's own wait for another desk's lock, and a wait so short that desks often give
    // up: then every refused operation must have left nothing behind.
    QTest::newRow("the program's wait") << 5000;
    QTest::newRow("hardly any wait") << 1;
}

void TestTwoDesks::noLostUpdate()
{
    QFETCH(int, busyTimeoutMs);
    const int opsPerDesk = 500;
    // The file lives in memory-backed storage where there is one: the desks contend for the
    // same locks there, without every commit waiting for the disk, which keeps a thousand
    // operations quick. Durability across a crash is the subject of the crash test.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
    Workspace ws;
    if (oldTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
    ws.execAll({
        "insert into 宿舍信息 values ('101', 4, 2, '', '', '', '男'), ('102', 4, 0, '', '', '', '女'),"
        " ('103', 6, 1, '', '', '', '男'), ('104', 2, 5, '', '', '', '女')",
        "insert into 个人信息(学号, 姓名, 宿舍号) values ('S0-1', '甲', '101'), ('S0-2', '乙', '101'),"
        " ('S0-3', '丙', '103'), ('F-1', '丁', '104')",
    });
    const TestSupport::RoomCounts start = TestSupport::roomCounts(ws);

    QProcess desks[2];
    for (int i = 0; i < 2; ++i) {
        desks[i].start(kWorker, {"run", ws.databasePath(), QStringLiteral("S%1").arg(i + 1), QString::number(opsPerDesk),
                                 QString::number(1000 + i), QString::number(busyTimeoutMs), "wait"});
        QVERIFY2(desks[i].waitForStarted(10000), qPrintable(desks[i].errorString()));
    }
    for (QProcess &d : desks) {
        while (!d.canReadLine())
            QVERIFY2(d.waitForReadyRead(20000), qPrintable("worker did not start: " + d.readAllStandardError()));
        const QByteArray line = d.readLine().trimmed();
        if (line.startsWith("no check-in store"))
            QSKIP("this build has no check-in store");
        QCOMPARE(line, QByteArray("ready"));
    }
    for (QProcess &d : desks) { // both start together
        d.write("go\n");
        QVERIFY(d.waitForBytesWritten(5000));
    }
    Summary sum[2];
    for (int i = 0; i < 2; ++i) {
        QVERIFY(desks[i].waitForFinished(240000));
        const QByteArray err = desks[i].readAllStandardError();
        QVERIFY2(desks[i].exitStatus() == QProcess::NormalExit && desks[i].exitCode() == 0, err.constData());
        QVERIFY2(parseSummary(desks[i].readAllStandardOutput(), sum[i]), err.constData());
        QCOMPARE(sum[i].total(), qint64(opsPerDesk));
    }

    QCOMPARE(ws.rows("pragma integrity_check"), QList<QStringList>({{"ok"}}));
    const QStringList drifted = TestSupport::driftedRooms(start, TestSupport::roomCounts(ws));
    QVERIFY2(drifted.isEmpty(), qPrintable(drifted.join("; ")));
    // The residents of the file are exactly those the desks left there.
    const qint64 residentsBefore = 4;
    const qint64 net = sum[0].checkIn + sum[1].checkIn - sum[0].checkOut - sum[1].checkOut;
    QCOMPARE(ws.scalar("select count(*) from 个人信息").toLongLong(), residentsBefore + net);
    QCOMPARE(ws.scalar("select count(*) from 院系专业"), QString("0"));
    for (int i = 0; i < 2; ++i)
        qInfo("desk %d (wait %d ms): %lld check-ins, %lld check-outs, %lld found the resident gone, "
              "%lld check-ins and %lld check-outs gave up on the lock",
              i + 1, busyTimeoutMs, sum[i].checkIn, sum[i].checkOut, sum[i].noSuch, sum[i].failedIn, sum[i].failedOut);
}

SORVANE_TEST_MAIN(TestTwoDesks)
#include "test_two_desks.moc"
