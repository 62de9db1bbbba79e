// Every write of the core against a file whose tables swallow a statement without a failure (a
// trigger that ignores the row, as a file changed by another tool may hold): the write must see
// that its statement changed other rows than it meant, fail, and leave every table as it was.
#include "tests/core_writes.h"

using TestSupport::Workspace;
using CoreWrites::Write;

// Each row puts one trigger into a filled workspace that makes one kind of statement on one table
// do nothing (or fail), runs one core write on its own connection, and requires both a reported
// failure and unchanged tables.
class TestWriteChecks : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every row and gives the Database class a 300 ms busy timeout.
    void initTestCase() { Database::setBusyTimeoutMs(300); }
    void swallowedWriteFails_data();
    void swallowedWriteFails();
};

void TestWriteChecks::swallowedWriteFails_data()
{
    QTest::addColumn<QString>("swallowed"); // statement and table a trigger ignores (or, with "abort", refuses)
    QTest::addColumn<Write>("write");

    // Puts the statement kind before the table, so ignore("个人信息", "insert") gives "insert 个人信息",
    // the order that swallowedWriteFails splits on.
    const auto ignore = [](const char *table, const char *what) { return QStringLiteral("%1 %2").arg(what, table); };
    // Each Write stands for one core operation. A write that touches several tables appears in
    // several rows below, so each of its statements is swallowed in turn.
    const Write checkIn = CoreWrites::named("check-in");
    const Write checkOut = CoreWrites::named("check-out");
    const Write change = CoreWrites::named("room change");
    const Write undo = CoreWrites::named("undo");
    const Write graduate = CoreWrites::named("graduation");
    const Write importResidents = CoreWrites::named("import of residents");
    const Write importRooms = CoreWrites::named("import of rooms");
    const Write addDepartment = CoreWrites::named("department added");
    const Write removeDepartment = CoreWrites::named("department removed");
    const Write addMajor = CoreWrites::named("major added");
    const Write removeMajor = CoreWrites::named("major removed");
    const Write registerRoom = CoreWrites::named("room registered");
    const Write modifyRoom = CoreWrites::named("room modified");
    const Write deleteRoom = CoreWrites::named("room deleted");
    const Write correctCounts = CoreWrites::named("counts corrected");
    const Write correct = CoreWrites::named("correction");
    const Write restore = CoreWrites::named("restore");

    // Check-in needs both its resident insert and its room-count update. Whichever one is
    // swallowed, the change made by the other must be undone for the final comparison to hold.
    QTest::newRow("check-in, resident") << ignore("个人信息", "insert") << checkIn;
    QTest::newRow("check-in, count") << ignore("宿舍信息", "update") << checkIn;
    QTest::newRow("check-out, resident") << ignore("个人信息", "delete") << checkOut;
    QTest::newRow("check-out, count") << ignore("宿舍信息", "update") << checkOut;
    QTest::newRow("check-out, history") << ignore("住宿记录", "insert") << checkOut;
    QTest::newRow("room change, resident") << ignore("个人信息", "update") << change;
    QTest::newRow("room change, count") << ignore("宿舍信息", "update") << change;
    QTest::newRow("room change, history") << ignore("住宿记录", "insert") << change;
    QTest::newRow("undo, resident") << ignore("个人信息", "insert") << undo;
    QTest::newRow("undo, history") << ignore("住宿记录", "delete") << undo;
    QTest::newRow("undo, count") << ignore("宿舍信息", "update") << undo;
    QTest::newRow("graduation, resident") << ignore("个人信息", "delete") << graduate;
    QTest::newRow("graduation, count") << ignore("宿舍信息", "update") << graduate;
    QTest::newRow("graduation, history") << ignore("住宿记录", "insert") << graduate;
    QTest::newRow("import of residents, resident") << ignore("个人信息", "insert") << importResidents;
    QTest::newRow("import of residents, count") << ignore("宿舍信息", "update") << importResidents;
    QTest::newRow("import of rooms") << ignore("宿舍信息", "insert") << importRooms;
    QTest::newRow("department added") << ignore("院系专业", "insert") << addDepartment;
    QTest::newRow("department removed") << ignore("院系专业", "delete") << removeDepartment;
    QTest::newRow("major added") << ignore("院系专业", "update") << addMajor;
    QTest::newRow("major removed") << ignore("院系专业", "update") << removeMajor;
    QTest::newRow("room registered") << ignore("宿舍信息", "insert") << registerRoom;
    QTest::newRow("room modified") << ignore("宿舍信息", "update") << modifyRoom;
    QTest::newRow("room deleted") << ignore("宿舍信息", "delete") << deleteRoom;
    QTest::newRow("counts corrected") << ignore("宿舍信息", "update") << correctCounts;
    QTest::newRow("correction, resident") << ignore("个人信息", "update") << correct;
    QTest::newRow("correction, history") << ignore("住宿记录", "update") << correct;
    QTest::newRow("restore, rooms") << ignore("宿舍信息", "insert") << restore;
    QTest::newRow("restore, residents") << ignore("个人信息", "insert") << restore;
    QTest::newRow("restore, departments") << ignore("院系专业", "insert") << restore;
    // A statement refused outright must stop the write too, not be passed over.
    QTest::newRow("restore, history not emptied") << ignore("住宿记录", "delete") + QStringLiteral(" abort") << restore;
}

void TestWriteChecks::swallowedWriteFails()
{
    SORVANE_SKIP_ON_SERVER(); // a server's tables take no trigger from a desk
    QFETCH(QString, swallowed);
    QFETCH(Write, write);
    Workspace ws;
    CoreWrites::fill(ws);
    // "insert 个人信息" splits into two parts and "delete 住宿记录 abort" into three. Only a third part
    // chooses abort over ignore.
    const QStringList what = swallowed.split(u' ');
    // For "insert 个人信息" this becomes "before insert on 个人信息 ... raise(ignore)". SQLite then skips
    // each such row without an error, so the statement succeeds but changes nothing. raise(abort,
    // '拒绝') makes the statement fail instead.
    ws.exec(QStringLiteral("create trigger 吞掉 before %1 on %2 begin select raise(%3); end")
                .arg(what[0], what[1], what.size() > 2 ? QStringLiteral("abort, '拒绝'") : QStringLiteral("ignore")));
    // Taken after the trigger is created, so the comparison sees only what the write itself
    // changes.
    const QString before = CoreWrites::everything(ws);
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    // If the write reports ok despite the swallowed statement, the row fails with this message.
    QVERIFY2(!write(db, ws).ok, "the write said it was done");
    db.close();
    // Every table is compared, so any statement of the write that did take effect must have been
    // undone.
    QCOMPARE(CoreWrites::everything(ws), before);
}

SORVANE_TEST_MAIN(TestWriteChecks)
#include "test_write_checks.moc"
