// Every write of the core against a file whose tables swallow a statement without a failure (a
// trigger that ignores the row, as a file changed by another tool may hold): the write must see
// that its statement changed other rows than it meant, fail, and leave every table as it was.
#include "core/Backup.h"
#include "core/DataOverview.h"
#include "core/Departments.h"
#include "core/PendingCheckIn.h"
#include "core/Residents.h"
#include "core/Rooms.h"
#include "core/StayMoves.h"
#include "core/transfer/Import.h"
#include "data/Database.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <functional>

using TestSupport::Workspace;

namespace {

// Rooms 101 (two beds, R1 in it; its count wrong by one in 102's favour for the correction), 102
// (empty, count 1), 103 (empty); R0's finished stay in 103, to undo; an earlier stay of R1 in 102,
// which a new number of R1 takes along; one department with a major.
void fill(const Workspace &ws)
{
    ws.execAll({
        "insert into 宿舍信息 values ('101', 2, 1, '', '', '', '男'), ('102', 2, 1, '', '', '', '男'), ('103', 2, 0, '', '', '', '男')",
        "insert into 个人信息(学号, 姓名, 宿舍号, 性别, 班级) values ('R1', '甲', '101', '男', '2022级1班')",
        "insert into 院系专业 values ('经济技术分院', '会计|')",
    });
    Database db;
    db.open(ws.databasePath());
    // The history table, as the first check-out makes it, with one finished stay.
    PendingCheckIn r;
    r.StudentNo = QStringLiteral("R0");
    r.Name = QStringLiteral("乙");
    r.Gender = QStringLiteral("男");
    r.RoomNo = QStringLiteral("103");
    r.CheckInTime = QDateTime::currentDateTime();
    if (!Residents::checkIn(db, r).ok || !Residents::checkOut(db, QStringLiteral("R0")).ok)
        qFatal("cannot make the fixture's history");
    db.close();
    ws.exec("insert into 住宿记录(学号, 姓名, 宿舍号, 性别, 迁出日期, 迁出方式) values ('R1', '甲', '102', '男', '2022-01-01 08:00:00', '调宿')");
}

// Everything the file holds, the history included.
QString everything(const Workspace &ws)
{
    QString out = ws.snapshot();
    for (const QStringList &row : ws.rows("select 学号, 宿舍号, 迁出方式 from 住宿记录 order by 记录号"))
        out += row.join(u'|') + u'\n';
    return out;
}

using Write = std::function<bool(Database &db, const Workspace &ws)>;

Import::Report importRows(Database &db, Import::Kind kind, const QList<QStringList> &table)
{
    const Import::Rows rows = Import::fromTable(table, kind);
    const Result<Import::Existing> existing = Import::readExisting(db, kind);
    return Import::store(db, kind, Import::check(kind, rows.rows, existing.value, false), false, QDateTime::currentDateTime());
}

Write checkIn()
{
    return [](Database &db, const Workspace &) {
        PendingCheckIn r;
        r.StudentNo = QStringLiteral("N1");
        r.Name = QStringLiteral("新生");
        r.Gender = QStringLiteral("男");
        r.RoomNo = QStringLiteral("101");
        r.CheckInTime = QDateTime::currentDateTime();
        return Residents::checkIn(db, r).ok;
    };
}

} // namespace

class TestWriteChecks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Database::setBusyTimeoutMs(300); }
    void swallowedWriteFails_data();
    void swallowedWriteFails();
};

void TestWriteChecks::swallowedWriteFails_data()
{
    QTest::addColumn<QString>("swallowed"); // statement and table a trigger ignores (or, with "abort", refuses)
    QTest::addColumn<Write>("write");

    const auto ignore = [](const char *table, const char *what) { return QStringLiteral("%1 %2").arg(what, table); };
    const Write checkOut = [](Database &db, const Workspace &) { return Residents::checkOut(db, QStringLiteral("R1")).ok; };
    const Write change = [](Database &db, const Workspace &) {
        return StayMoves::changeRoom(db, QStringLiteral("R1"), QStringLiteral("102"), {}).reason == StayMoves::Reason::Done;
    };
    const Write undo = [](Database &db, const Workspace &ws) {
        const qint64 key = ws.scalar("select 记录号 from 住宿记录 where 学号 = 'R0'").toLongLong();
        return StayMoves::undoCheckOut(db, key, {}).reason == StayMoves::Reason::Done;
    };
    const Write graduate = [](Database &db, const Workspace &) {
        return StayMoves::graduate(db, {StayMoves::Leavers::By::Grade, QStringLiteral("2022级")}, {QStringLiteral("R1")}).reason
            == StayMoves::Reason::Done;
    };
    const Write importResidents = [](Database &db, const Workspace &) {
        return importRows(db, Import::Kind::Residents, {{"学号", "姓名", "宿舍号"}, {"N2", "丙", "103"}}).outcome.ok;
    };
    const Write importRooms = [](Database &db, const Workspace &) {
        return importRows(db, Import::Kind::Rooms, {{"宿舍号", "可住人数"}, {"201", "4"}, {"202", "4"}}).outcome.ok;
    };
    const Write addDepartment = [](Database &db, const Workspace &) { return Departments::add(db, QStringLiteral("新院系")).ok; };
    const Write removeDepartment = [](Database &db, const Workspace &) { return Departments::remove(db, QStringLiteral("经济技术分院")).ok; };
    const Write addMajor = [](Database &db, const Workspace &) {
        return Departments::changeMajors(db, QStringLiteral("经济技术分院"), Departments::MajorChange::Add, QStringLiteral("统计")).ok;
    };
    const Write removeMajor = [](Database &db, const Workspace &) {
        return Departments::changeMajors(db, QStringLiteral("经济技术分院"), Departments::MajorChange::Remove, QStringLiteral("会计")).ok;
    };
    const Write registerRoom = [](Database &db, const Workspace &) {
        return Rooms::registerRoom(db, {.roomNo = "201", .gender = "男", .capacity = 4}).ok;
    };
    const Write modifyRoom = [](Database &db, const Workspace &) {
        return Rooms::modifyRoom(db, {.roomNo = "103", .gender = "女", .capacity = 6}).ok;
    };
    const Write deleteRoom = [](Database &db, const Workspace &) { return Rooms::deleteRoom(db, QStringLiteral("103")).ok; };
    const Write correctCounts = [](Database &db, const Workspace &) {
        return DataOverview::correct(db, {QStringLiteral("102")}).ok();
    };
    const Write correct = [](Database &db, const Workspace &) {
        const Residents::Details details{QStringLiteral("R9"), QStringLiteral("甲"), QStringLiteral("男"), {}, {}, QStringLiteral("2022级2班"), {}};
        return Residents::correct(db, QStringLiteral("R1"), details, false).verdict == Residents::Correction::Verdict::Done;
    };
    const Write restore = [](Database &db, const Workspace &ws) {
        Workspace other;
        other.exec("insert into 宿舍信息 values ('901', 2, 0, '', '', '', '女'), ('902', 2, 0, '', '', '', '女')");
        other.exec("insert into 个人信息(学号, 姓名, 宿舍号) values ('B1', '丁', '901')");
        other.exec("update 宿舍信息 set 已住人数 = 1 where 宿舍号 = '901'");
        other.exec("insert into 院系专业 values ('他院', '甲|')");
        const Backup::Copy done = Backup::restore(db, ws.databasePath(), other.databasePath(), QDateTime::currentDateTime());
        for (const QString &kept : QDir(ws.dir()).entryList({QStringLiteral("Sorvane-恢复前-*")}))
            QFile::remove(QDir(ws.dir()).filePath(kept));
        return done.ok();
    };

    QTest::newRow("check-in, resident") << ignore("个人信息", "insert") << checkIn();
    QTest::newRow("check-in, count") << ignore("宿舍信息", "update") << checkIn();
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
    fill(ws);
    const QStringList what = swallowed.split(u' ');
    ws.exec(QStringLiteral("create trigger 吞掉 before %1 on %2 begin select raise(%3); end")
                .arg(what[0], what[1], what.size() > 2 ? QStringLiteral("abort, '拒绝'") : QStringLiteral("ignore")));
    const QString before = everything(ws);
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    QVERIFY2(!write(db, ws), "the write said it was done");
    db.close();
    QCOMPARE(everything(ws), before);
}

SORVANE_TEST_MAIN(TestWriteChecks)
#include "test_write_checks.moc"
