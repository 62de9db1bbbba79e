/*
 * Benchmark steps on a database through Floor::Connection, each opening its own connection.
 * addLeavers inserts a batch of synthetic residents numbered by a prefix and raises room
 * occupancies. floor performs a grade's graduation: it copies every resident of that grade into
 * 住宿记录 as 毕业迁出, deletes them, lowers occupancies, and then reads the remaining grades and
 * departments once. removeLeavers and removeHistory undo a batch by the same prefix, in the
 * current residents and in the history. Stmt throws on any failed prepare or step, so a failure
 * ends the run.
 */
#include "bench/Graduation.h"
#include "bench/FloorConnection.h"

#include <sqlite3.h>

#include <deque>
#include <map>
#include <string_view>
#include <unordered_set>
#include <stdexcept>
#include <vector>

namespace Graduation {

namespace {

using Floor::Connection;

// Runs statements that give no rows; a failure ends the benchmark.
void exec(Connection &c, const char *sql)
{
    if (!c.execute(std::string(sql)))
        throw std::runtime_error(std::string("graduation: ") + sqlite3_errmsg(c.handle()));
}

struct Stmt {
    sqlite3_stmt *s = nullptr;
    Stmt(Connection &db, const std::string &sql)
    {
        // Passing the byte length lets SQLite skip scanning for the terminator.
        if (sqlite3_prepare_v2(db.handle(), sql.c_str(), int(sql.size()), &s, nullptr) != SQLITE_OK)
            throw std::runtime_error("graduation: " + std::string(sqlite3_errmsg(db.handle())));
    }
    ~Stmt() { sqlite3_finalize(s); }
    Stmt &bind(int i, const std::string &v)
    {
        sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt &bind(int i, long long v)
    {
        sqlite3_bind_int64(s, i, v);
        return *this;
    }
    // Does not reset; it is used to read a query to its end, after which the Stmt is destroyed.
    bool row() { return sqlite3_step(s) == SQLITE_ROW; }
    void run()
    {
        // Reset right after the step so the same statement can be bound and run again in the
        // loops, even when this step failed.
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            throw std::runtime_error("graduation: a statement failed");
    }
    // A cell in the file's own encoding (UTF-16): no conversion.
    std::u16string_view text16(int i) const
    {
        const auto *p = static_cast<const char16_t *>(sqlite3_column_text16(s, i));
        // bytes16 counts bytes, so halving gives char16_t units; a NULL cell gives an empty view,
        // and any view is valid only until the next step.
        return p ? std::u16string_view(p, size_t(sqlite3_column_bytes16(s, i)) / 2) : std::u16string_view();
    }
    std::string text(int i) const
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
        return p ? std::string(p, size_t(sqlite3_column_bytes(s, i))) : std::string();
    }
};

// The length of a UTF-8 text in characters, as substr counts them.
long long characters(const std::string &s)
{
    // Counts every byte that is not a UTF-8 continuation byte: "2022级" is seven bytes and five
    // characters.
    long long n = 0;
    for (const char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The nine columns shared by 个人信息 and 住宿记录, in the same order on both sides of the copy.
const char *const kResidentColumns = "学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期";

} // namespace

void addLeavers(const std::string &db, const std::string &grade, const std::string &prefix, int count)
{
    Connection c(db);
    std::vector<std::string> rooms;
    {
        Stmt q(c, "select 宿舍号 from 宿舍信息");
        while (q.row())
            rooms.push_back(q.text(0));
    }
    // With no rooms there is nowhere to put leavers, so nothing is written.
    if (rooms.empty())
        return;
    exec(c, "BEGIN IMMEDIATE");
    std::map<std::string, long long> added;
    {
        Stmt insert(c, std::string("insert into 个人信息(") + kResidentColumns
                           + ") values (?,'毕业生',?,'男','经济技术分院','计算机技术应用',?,'13800000000','2020-09-01 08:00:00')");
        for (int i = 0; i < count; ++i) {
            // Round-robin over the rooms: with three rooms and count 7 they get 3, 2 and 2
            // leavers.
            const std::string &room = rooms[size_t(i) % rooms.size()];
            // Numbers are the prefix plus 1000000 + i, which the LIKE patterns of the removals
            // match.
            insert.bind(1, prefix + std::to_string(1000000 + i)).bind(2, room).bind(3, grade + "1班").run();
            ++added[room];
        }
    }
    Stmt raise(c, "update 宿舍信息 set 已住人数 = 已住人数 + ? where 宿舍号 = ?");
    // One update per room adds its whole count, keeping 已住人数 equal to the residents listing the
    // room.
    for (const auto &[room, n] : added)
        raise.bind(1, n).bind(2, room).run();
    exec(c, "COMMIT");
}

void removeHistory(const std::string &db, const std::string &prefix)
{
    Connection c(db);
    // The numbers are the prefix and seven digits (addLeavers).
    Stmt remove(c, "delete from 住宿记录 where 学号 like ? || '_______'");
    // LIKE's '_' matches any single character, so numbers with the prefix but any other length
    // stay.
    remove.bind(1, prefix).run();
}

void removeLeavers(const std::string &db, const std::string &prefix)
{
    Connection c(db);
    exec(c, "BEGIN IMMEDIATE");
    std::map<std::string, long long> perRoom;
    {
        // Counting the batch per room before deleting it gives how much to lower each room's 已住人数.
        Stmt q(c, "select 宿舍号 from 个人信息 where 学号 like ? || '_______'");
        q.bind(1, prefix);
        while (q.row())
            ++perRoom[q.text(0)];
    }
    Stmt lower(c, "update 宿舍信息 set 已住人数 = 已住人数 - ? where 宿舍号 = ?");
    for (const auto &[room, n] : perRoom)
        lower.bind(1, n).bind(2, room).run();
    // The delete follows the updates, and both commit together.
    Stmt remove(c, "delete from 个人信息 where 学号 like ? || '_______'");
    remove.bind(1, prefix).run();
    exec(c, "COMMIT");
}

std::string floor(const std::string &db, const std::string &grade)
{
    Connection c(db);
    exec(c, "BEGIN IMMEDIATE");
    // Creates the history table and its indexes when the file lacks them, inside the same
    // transaction.
    exec(c, "create table if not exists 住宿记录 (记录号 INTEGER PRIMARY KEY, 学号 TEXT NOT NULL, 姓名 TEXT, 宿舍号 TEXT, "
           "性别 TEXT, 院系 TEXT, 专业 TEXT, 班级 TEXT, 个人联系方式 TEXT, 入住日期 TEXT, 迁出日期 TEXT NOT NULL, "
           "迁出方式 TEXT NOT NULL)");
    exec(c, "create index if not exists 住宿记录_学号 on 住宿记录 (学号)");
    exec(c, "create index if not exists 住宿记录_宿舍号 on 住宿记录 (宿舍号)");
    std::vector<std::pair<std::string, std::string>> leavers; // number, room
    {
        // substr counts characters, so the bound length is characters(grade): 5 for "2022级",
        // matching classes such as "2022级1班".
        Stmt q(c, "select 学号, 宿舍号 from 个人信息 where substr(班级, 1, ?) = ?");
        q.bind(1, characters(grade)).bind(2, grade);
        while (q.row())
            leavers.emplace_back(q.text(0), q.text(1));
    }
    std::map<std::string, long long> perRoom;
    {
        // Each leaver's row is copied with a fixed end moment and 毕业迁出 before its delete, so the
        // copy still finds it.
        Stmt keep(c, std::string("insert into 住宿记录(") + kResidentColumns + ",迁出日期,迁出方式) select " + kResidentColumns
                         + ",'2026-07-01 08:00:00','毕业迁出' from 个人信息 where 学号=?");
        Stmt remove(c, "delete from 个人信息 where 学号=?");
        for (const auto &[no, room] : leavers) {
            keep.bind(1, no).run();
            remove.bind(1, no).run();
            ++perRoom[room];
        }
    }
    Stmt lower(c, "update 宿舍信息 set 已住人数 = 已住人数 - ? where 宿舍号 = ?");
    for (const auto &[room, n] : perRoom)
        lower.bind(1, n).bind(2, room).run();
    exec(c, "COMMIT");
    // The window then offers the grades and departments left: every resident's class and
    // department read once, the distinct grades ("2022级") and departments kept in order.
    {
        // The sets hold views into kept, whose elements stay in place as a deque grows at the
        // back.
        std::unordered_set<std::u16string_view> grades, departments;
        std::deque<std::u16string> kept; // stable: the sets hold views of these
        Stmt q(c, "select 班级, 院系 from 个人信息");
        std::u16string gradeClass, department;
        while (q.row()) {
            // The reused strings copy the cell, since the view from text16 is only valid until the
            // next step.
            gradeClass.assign(q.text16(0));
            const size_t mark = gradeClass.find(u'级');
            // The grade is the class up to and including its first 级, e.g. "2022级" from "2022级3班";
            // a class without one, or starting with it, adds no grade.
            if (mark != std::u16string::npos && mark > 0 && !grades.count(std::u16string_view(gradeClass).substr(0, mark + 1))) {
                kept.push_back(gradeClass.substr(0, mark + 1));
                grades.insert(kept.back());
            }
            department.assign(q.text16(1));
            // Empty departments are skipped; lookups use the reused string, so only a first
            // occurrence is copied into kept.
            if (!department.empty() && !departments.count(department)) {
                kept.push_back(department);
                departments.insert(kept.back());
            }
        }
    }
    // The sets end with the block, and the result reports only the number of leavers.
    return "毕业迁出完成,共迁出" + std::to_string(leavers.size()) + "名学生";
}

} // namespace Graduation
