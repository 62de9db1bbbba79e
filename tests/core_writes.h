/*
 * Collects every write of the core into one map from a name to a callable, so a test can run each
 * write in turn through all() or fetch a single one with named(). Each callable takes an open
 * Database and the Workspace, runs one write with fixed inputs, and turns whatever result type
 * that part of the core returns into an Outcome. The writes refer to rows that fill() creates (R1,
 * R0's finished stay, rooms 101 to 103, the department), so fill() must run on the workspace
 * before any write does. everything() renders the whole file, history included, so a test can
 * compare it before and after a write.
 */
#pragma once
// Every write of the core, by name, on a small fixture: the tests that drive each write in turn
// (a write whose statement is swallowed, a write by each role) take them from here.
#include "core/Accounts.h"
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

namespace CoreWrites {

using TestSupport::Workspace;

// Rooms 101 (two beds, R1 in it; its count wrong by one in 102's favour for the correction), 102
// (empty, count 1), 103 (empty); R0's finished stay in 103, to undo; an earlier stay of R1 in 102,
// which a new number of R1 takes along; one department with a major.
inline void fill(const Workspace &ws)
{
    // These rows are inserted as raw SQL, bypassing the core, so room 102 keeps its 已住人数 of 1 with
    // nobody living in it until the counts-corrected write fixes it.
    ws.execAll({
        "insert into 宿舍信息 values ('101', 2, 1, '', '', '', '男'), ('102', 2, 1, '', '', '', '男'), ('103', 2, 0, '', '', '', '男')",
        "insert into 个人信息(学号, 姓名, 宿舍号, 性别, 班级) values ('R1', '甲', '101', '男', '2022级1班')",
        "insert into 院系专业 values ('经济技术分院', '会计|')",
    });
    // The core's own connection is needed because the check-in and check-out go through Residents.
    // It is closed before the raw insert below, which uses the workspace's separate connection.
    Database db;
    db.open(ws.databasePath());
    // The history table, as the first check-out makes it, with one finished stay.
    PendingCheckIn r;
    r.StudentNo = QStringLiteral("R0");
    r.Name = QStringLiteral("乙");
    r.Gender = QStringLiteral("男");
    r.RoomNo = QStringLiteral("103");
    r.CheckInTime = QDateTime::currentDateTime();
    // If either step fails, the whole test process stops, since several writes below depend on
    // R0's stay.
    if (!Residents::checkIn(db, r).ok || !Residents::checkOut(db, QStringLiteral("R0")).ok)
        qFatal("cannot make the fixture's history");
    db.close();
    // This stay is added as a raw row only after db.close(). It gives R1 an earlier stay in 102,
    // which the correction's new number (R9) has to carry along.
    ws.exec("insert into 住宿记录(学号, 姓名, 宿舍号, 性别, 迁出日期, 迁出方式) values ('R1', '甲', '102', '男', '2022-01-01 08:00:00', '调宿')");
}

// Everything the file holds, the history included.
inline QString everything(const Workspace &ws)
{
    // snapshot() covers the three main tables. The history is appended one row per line as
    // 学号|宿舍号|迁出方式, in 记录号 order, so two renderings can be compared line by line.
    QString out = ws.snapshot();
    for (const QStringList &row : ws.rows("select 学号, 宿舍号, 迁出方式 from 住宿记录 order by 记录号"))
        out += row.join(u'|') + u'\n';
    return out;
}

// A write on the fixture: what became of it.
using Write = std::function<Outcome(Database &db, const Workspace &ws)>;

// Runs the import's steps in the program's order: parse the table (its first row holds the
// headings), read what the database already holds of that kind, check the rows against it, and
// store them stamped with the current time.
inline Import::Report importRows(Database &db, Import::Kind kind, const QList<QStringList> &table)
{
    const Import::Rows rows = Import::fromTable(table, kind);
    const Result<Import::Existing> existing = Import::readExisting(db, kind);
    return Import::store(db, kind, Import::check(kind, rows.rows, existing.value, false), false, QDateTime::currentDateTime());
}

// Done becomes a success. Failed passes on the core's own failure. Any other reason, meaning a
// rule refused the move, becomes a failure of Cause::Other.
inline Outcome ofMove(const StayMoves::Result &r)
{
    if (r.reason == StayMoves::Reason::Done)
        return Outcome::success();
    return r.reason == StayMoves::Reason::Failed ? r.failure : Outcome::failure(Cause::Other, QStringLiteral("refused by a rule"));
}

// N1 goes into room 101, which has two beds and only R1 in one of them, so a bed is free.
inline Write checkIn()
{
    return [](Database &db, const Workspace &) {
        PendingCheckIn r;
        r.StudentNo = QStringLiteral("N1");
        r.Name = QStringLiteral("新生");
        r.Gender = QStringLiteral("男");
        r.RoomNo = QStringLiteral("101");
        r.CheckInTime = QDateTime::currentDateTime();
        return Residents::checkIn(db, r);
    };
}

// Every write by name. The log's action each is written under comes with it.
inline const QMap<QString, Write> &all()
{
    // The map is built once, on the first call, and shared by every test in the process. QMap
    // keeps its keys sorted, so a loop over all() visits the writes in name order.
    static const QMap<QString, Write> writes{
        {"check-in", checkIn()},
        {"check-out", [](Database &db, const Workspace &) { return Residents::checkOut(db, QStringLiteral("R1")); }},
        {"room change",
         [](Database &db, const Workspace &) { return ofMove(StayMoves::changeRoom(db, QStringLiteral("R1"), QStringLiteral("102"), {})); }},
        {"undo",
         [](Database &db, const Workspace &ws) {
             // After fill(), R0 has exactly one history row, its finished stay in 103, so this
             // query yields the key to undo.
             const qint64 key = ws.scalar("select 记录号 from 住宿记录 where 学号 = 'R0'").toLongLong();
             return ofMove(StayMoves::undoCheckOut(db, key, {}));
         }},
        {"graduation",
         [](Database &db, const Workspace &) {
             // Graduates by grade 2022级, the prefix of R1's class 2022级1班, with R1 as the one
             // leaver.
             return ofMove(StayMoves::graduate(db, {StayMoves::Leavers::By::Grade, QStringLiteral("2022级")}, {QStringLiteral("R1")}));
         }},
        {"import of residents",
         [](Database &db, const Workspace &) { return importRows(db, Import::Kind::Residents, {{"学号", "姓名", "宿舍号"}, {"N2", "丙", "103"}}).outcome; }},
        {"import of rooms",
         [](Database &db, const Workspace &) {
             return importRows(db, Import::Kind::Rooms, {{"宿舍号", "可住人数"}, {"201", "4"}, {"202", "4"}}).outcome;
         }},
        {"department added", [](Database &db, const Workspace &) { return Departments::add(db, QStringLiteral("新院系")); }},
        {"department removed", [](Database &db, const Workspace &) { return Departments::remove(db, QStringLiteral("经济技术分院")); }},
        {"major added",
         [](Database &db, const Workspace &) {
             return Departments::changeMajors(db, QStringLiteral("经济技术分院"), Departments::MajorChange::Add, QStringLiteral("统计"));
         }},
        {"major removed",
         [](Database &db, const Workspace &) {
             // 会计 is the department's only major, stored in fill() as '会计|'.
             return Departments::changeMajors(db, QStringLiteral("经济技术分院"), Departments::MajorChange::Remove, QStringLiteral("会计"));
         }},
        {"room registered", [](Database &db, const Workspace &) { return Rooms::registerRoom(db, {.roomNo = "201", .gender = "男", .capacity = 4}); }},
        {"room modified", [](Database &db, const Workspace &) { return Rooms::modifyRoom(db, {.roomNo = "103", .gender = "女", .capacity = 6}); }},
        {"room deleted", [](Database &db, const Workspace &) { return Rooms::deleteRoom(db, QStringLiteral("103")); }},
        {"counts corrected", [](Database &db, const Workspace &) { return DataOverview::correct(db, {QStringLiteral("102")}).outcome; }},
        {"correction",
         [](Database &db, const Workspace &) {
             // Changes R1's number to R9 and its class to 2022级2班, keeping the name 甲 and gender
             // 男.
             const Residents::Details details{QStringLiteral("R9"), QStringLiteral("甲"), QStringLiteral("男"), {}, {}, QStringLiteral("2022级2班"), {}};
             const Residents::Correction c = Residents::correct(db, QStringLiteral("R1"), details, false);
             // The three verdicts are mapped the same way ofMove maps a StayMoves result.
             return c.verdict == Residents::Correction::Verdict::Done ? Outcome::success()
                 : c.verdict == Residents::Correction::Verdict::Failed ? c.failure
                                                                        : Outcome::failure(Cause::Other, QStringLiteral("refused by a rule"));
         }},
        {"restore",
         [](Database &db, const Workspace &ws) {
             // A second, separate Workspace serves as the file to restore from: two women's rooms,
             // one resident in 901 with its count set to match, and a different department.
             Workspace other;
             other.exec("insert into 宿舍信息 values ('901', 2, 0, '', '', '', '女'), ('902', 2, 0, '', '', '', '女')");
             other.exec("insert into 个人信息(学号, 姓名, 宿舍号) values ('B1', '丁', '901')");
             other.exec("update 宿舍信息 set 已住人数 = 1 where 宿舍号 = '901'");
             other.exec("insert into 院系专业 values ('他院', '甲|')");
             const Backup::Copy done = Backup::restore(db, ws.databasePath(), other.databasePath(), QDateTime::currentDateTime());
             // Any files matching Sorvane-恢复前-* that the restore left in the workspace folder are
             // deleted here, so later checks see only the database.
             for (const QString &kept : QDir(ws.dir()).entryList({QStringLiteral("Sorvane-恢复前-*")}))
                 QFile::remove(QDir(ws.dir()).filePath(kept));
             return done.ok() ? Outcome::success() : done.outcome;
         }},
    };
    return writes;
}

// An unknown name stops the process through qFatal instead of returning an empty function that
// would only fail once called.
inline Write named(const char *name)
{
    const Write w = all().value(QString::fromUtf8(name));
    if (!w)
        qFatal("no write named %s", name);
    return w;
}

} // namespace CoreWrites
