// The tools of the data management page: the check of the rooms' counts against their residents
// and the correction of the counts, the backup and the restore of the database file, and the
// import of a file of rooms; each against its floor done through SQLite's C API.
#include "bench/Actions.h"
#include "bench/FloorConnection.h"

#include "data/AllocationStatements.h"
#include "data/ManagementStatements.h"
#include "data/Schema.h"
#include "data/Statements.h"
#include "widgets/ReportListView.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace Bench {

// The helpers have a namespace of their own: the bench is built as one unit, where every file's
// unnamed namespace is the same one.
namespace DataTools {

namespace fs = std::filesystem;
using Floor::Statement;
using Floor::Text;
using Floor::u16;

// The rooms given a wrong count for the check and the correction, spread over the school; and the
// residents put into rooms that do not exist for the check.
constexpr int kWrongRooms = 12;
constexpr int kHomeless = 2;
// The rows of the file of rooms: new rooms, and three rows the check keeps out (a room that is
// already registered, a capacity that is not a number, a gender that is neither 男 nor 女).
constexpr int kImportRooms = 5000;

Text u16of(const QString &s)
{
    return s.toStdU16String();
}

// ------------------------------------------------------------------ SQLite directly

// A connection opened with the given flags (closed on scope exit); a file that cannot be opened
// gives a null handle.
class Handle {
public:
    explicit Handle(const std::string &path, int flags = SQLITE_OPEN_READWRITE)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
            return;
        }
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~Handle() { sqlite3_close_v2(m_db); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    sqlite3 *get() const { return m_db; }
    explicit operator bool() const { return m_db != nullptr; }
    // A statement that gives no rows (any rows it gives are stepped over).
    bool run(std::u16string_view sql)
    {
        sqlite3_stmt *s = nullptr;
        if (!m_db || sqlite3_prepare16_v2(m_db, sql.data(), int(sql.size() * 2), &s, nullptr) != SQLITE_OK)
            return false;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        }
        sqlite3_finalize(s);
        return rc == SQLITE_DONE;
    }
    bool run(const char *sql) { return m_db && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3 *m_db = nullptr;
};


void appendNumber(Text &to, long long v)
{
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%lld", v);
    to.append(digits, digits + n);
}

// ------------------------------------------------------------------ what the page shows

// Each row of a list as one cell, its cells joined by tabs (lists with different columns
// follow each other).
void appendJoined(Rows &out, const Rows &rows)
{
    for (const Floor::Row &r : rows) {
        Text joined;
        for (size_t k = 0; k < r.size(); ++k) {
            if (k)
                joined += u'\t';
            joined += r[k];
        }
        out.push_back({joined});
    }
}

Text labelText(QWidget *root, const char *name)
{
    auto *label = find<QLabel>(root, name);
    return label ? u16of(label->text()) : Text();
}

// The overview's two lists, joined.
Rows overviewShown(QWidget *root)
{
    Rows rows;
    appendJoined(rows, cellsOf(find<ReportListView>(root, "超级列表框_总览")));
    appendJoined(rows, cellsOf(find<ReportListView>(root, "超级列表框_院系人数")));
    return rows;
}

// The check's result line: the label beside the list and whether the correction can be asked
// for.
Floor::Row checkLine(const Text &label, bool correctable)
{
    return {label, correctable ? Text(u"更正可用") : Text(u"更正不可用"), u"", u"", u"", u""};
}

Rows checkShown(QWidget *root)
{
    Rows rows = cellsOf(find<ReportListView>(root, "超级列表框_核对"));
    auto *correct = find<QPushButton>(root, "按钮_按实际人数更正");
    rows.push_back(checkLine(labelText(root, "标签_核对结果"), correct && correct->isEnabled()));
    return rows;
}

// A time stamp YYYYMMDD-HHMMSS in a message (the names of dated copies) as ########-######:
// the program's run and the floor's run are seconds apart.
Text masked(Text s)
{
    const auto digit = [&s](size_t i) { return s[i] >= u'0' && s[i] <= u'9'; };
    for (size_t i = 0; i + 15 <= s.size(); ++i) {
        bool stamp = s[i + 8] == u'-';
        for (size_t k = 0; stamp && k < 15; ++k)
            stamp = k == 8 || digit(i + k);
        if (stamp) {
            for (size_t k = 0; k < 15; ++k)
                s[i + k] = k == 8 ? u'-' : u'#';
            i += 14;
        }
    }
    return s;
}

Rows maskedRows(Rows rows)
{
    for (Floor::Row &r : rows)
        for (Text &cell : r)
            cell = masked(std::move(cell));
    return rows;
}

// ------------------------------------------------------------------ the floors' reading

struct Statements {
    Text byGender = u16of(Sql::selectOccupancyByGender());
    Text perDepartment = u16of(Sql::selectResidentsPerDepartment());
    Text residentRooms = u16of(Sql::selectResidentRoomNumbers());
    Text roomCounts = u16of(Sql::selectRoomCounts());
    Text homeless = u16of(Sql::selectResidentsWithoutRoom());
    Text roomsForImport = u16of(Sql::selectRoomsForImport());
    Text insertRoom = u16of(Sql::Marked::insertRoom());
};

// The overview the page reads after each of these actions, from its two statements: the rows by
// gender (男, 女, 未设定, 合计), then the departments, each row joined by tabs.
void overviewFloor(sqlite3 *db, const Statements &sql, Floor::Table &out)
{
    long long lines[4][7] = {};
    {
        Statement q(db, sql.byGender);
        const int group = q.column("性别组");
        const int columns[7] = {q.column("房间数"), q.column("床位数"), q.column("已住合计"), q.column("空床位数"),
                                q.column("空房间数"), q.column("满房间数"), q.column("超员房间数")};
        while (q.step()) {
            const std::u16string_view g = q.view(group);
            const int k = g == u"男" ? 0 : g == u"女" ? 1 : 2;
            for (int f = 0; f < 7; ++f)
                lines[k][f] = q.whole(columns[f]);
        }
    }
    for (int k = 0; k < 3; ++k)
        for (int f = 0; f < 7; ++f)
            lines[3][f] += lines[k][f];
    const char16_t *captions[4] = {u"男", u"女", u"未设定", u"合计"};
    Text row;
    for (int k = 0; k < 4; ++k) {
        row = captions[k];
        for (int f = 0; f < 7; ++f) {
            row += u'\t';
            appendNumber(row, lines[k][f]);
        }
        out.cell(row);
    }
    Statement q(db, sql.perDepartment);
    const int name = q.column("院系"), count = q.column("人数");
    while (q.step()) {
        const std::u16string_view department = q.view(name);
        row = department.empty() ? std::u16string_view(u"(未填院系)") : department;
        row += u'\t';
        appendNumber(row, q.whole(count));
        out.cell(row);
    }
}

struct CheckCounts {
    size_t wrong = 0, homeless = 0;
};

// The check's list as the page makes it: every resident's room number read once and counted per
// number, the rooms read in order of their number and each count compared with its residents,
// then, only when some resident's number names no room, those residents read with their own
// statement; six cells a row.
struct ResidentRooms {
    Text numbers;             // every resident's room number, one after another
    std::vector<size_t> ends; // where each ends
    long long withoutNumber = 0;
    std::unordered_map<std::u16string_view, long long> perRoom;
};

void readResidentRooms(sqlite3 *db, const Statements &sql, ResidentRooms &r)
{
    {
        Statement q(db, sql.residentRooms);
        const int room = q.column("宿舍号"), none = q.column("未填");
        while (q.step()) {
            if (q.whole(none) != 0) {
                ++r.withoutNumber;
                continue;
            }
            r.numbers.append(q.view(room));
            r.ends.push_back(r.numbers.size());
        }
    }
    r.perRoom.reserve(r.ends.size() / 2);
    for (size_t i = 0, from = 0; i < r.ends.size(); from = r.ends[i++])
        ++r.perRoom[std::u16string_view(r.numbers).substr(from, r.ends[i] - from)];
}

CheckCounts compareRooms(sqlite3 *db, const Statements &sql, const ResidentRooms &r, Floor::Table &t)
{
    CheckCounts n;
    const auto &residents = r.perRoom;
    long long housed = 0;
    {
        Statement q(db, sql.roomCounts);
        const int room = q.column("宿舍号"), count = q.column("已住人数");
        while (q.step()) {
            const std::u16string_view no = q.view(room);
            const auto found = residents.find(no);
            const long long actual = found == residents.end() ? 0 : found->second;
            housed += actual;
            const bool whole = sqlite3_column_type(q.get(), count) == SQLITE_INTEGER;
            if (whole ? sqlite3_column_int64(q.get(), count) == actual : sqlite3_column_double(q.get(), count) == double(actual))
                continue;
            t.cell(u"已住人数不符");
            t.cell(no);
            t.number(q.whole(count));
            t.number(actual);
            t.cell(u"");
            t.cell(u"");
            ++n.wrong;
        }
    }
    if (r.withoutNumber == 0 && housed == (long long)r.ends.size())
        return n;
    Statement q(db, sql.homeless);
    const int no = q.column("学号"), name = q.column("姓名"), room = q.column("宿舍号");
    while (q.step()) {
        t.cell(u"宿舍不存在");
        t.cell(q.view(room));
        t.cell(u"");
        t.cell(u"");
        t.cell(q.view(no));
        t.cell(q.view(name));
        ++n.homeless;
    }
    return n;
}

CheckCounts checkFloor(sqlite3 *db, const Statements &sql, Floor::Table &t)
{
    ResidentRooms r;
    readResidentRooms(db, sql, r);
    return compareRooms(db, sql, r, t);
}

Text checkLabel(const CheckCounts &n)
{
    if (n.wrong == 0 && n.homeless == 0)
        return u"已住人数全部正确。";
    Text s;
    appendNumber(s, (long long)n.wrong);
    s += u" 间宿舍不符,";
    appendNumber(s, (long long)n.homeless);
    s += u" 名学生无宿舍。";
    return s;
}

// The whole content of a database file, read outside every clock: its text encoding, whether it
// is sound, its schema, and per table the number of rows and a hash of every cell in stored
// order. Two files with the same rows in the same order give the same content, whatever their
// pages look like.
Rows contentOf(const std::string &path)
{
    Rows out;
    Handle h(path, SQLITE_OPEN_READONLY);
    if (!h)
        return {{u"cannot open " + u16(path)}};
    for (const char16_t *pragma : {u"pragma encoding", u"pragma quick_check"}) {
        Statement q(h.get(), pragma);
        out.push_back({pragma, q.step() ? Text(q.view(0)) : Text(u"-")});
    }
    {
        Statement q(h.get(), u"select type, name, ifnull(sql, '') from sqlite_master order by type, name");
        while (q.step())
            out.push_back({Text(q.view(0)), Text(q.view(1)), Text(q.view(2))});
    }
    for (const Schema::Table &table : Schema::tables()) {
        Statement q(h.get(), u"select * from " + u16of(table.name) + u" order by rowid");
        std::uint64_t hash = 1469598103934665603ull;
        long long rows = 0;
        const auto mix = [&hash](const void *p, size_t n) {
            for (size_t i = 0; i < n; ++i)
                hash = (hash ^ static_cast<const unsigned char *>(p)[i]) * 1099511628211ull;
        };
        while (q.step()) {
            ++rows;
            for (int c = 0; c < q.columns(); ++c) {
                const int type = sqlite3_column_type(q.get(), c);
                const std::u16string_view v = q.view(c);
                mix(&type, sizeof type);
                mix(v.data(), v.size() * 2);
            }
        }
        Text line;
        appendNumber(line, rows);
        line += u" rows, hash ";
        appendNumber(line, (long long)(hash >> 1));
        out.push_back({u16of(table.name), q.ok() ? line : Text(u"no table")});
    }
    return out;
}

// A consistent copy of the database at source, as the fastest correct way with SQLite's C API:
// the online backup API copies every page in one step, inside one read transaction of the
// source (another desk's write either is in the copy whole or not at all). The copy is written
// into a file of its own beside target without a journal (the file is not in use until it is
// complete), put on the disk at its commit as the program's copy is, and then put in target's
// place. Gives whether it was made.
bool copyDatabase(const std::string &source, const std::string &target)
{
    const std::string partial = target + ".part";
    ::unlink(partial.c_str());
    bool done = false;
    {
        Handle from(source);
        Handle to(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!from || !to || !to.run("PRAGMA journal_mode=OFF"))
            return false;
        sqlite3_backup *b = sqlite3_backup_init(to.get(), "main", from.get(), "main");
        if (!b)
            return false;
        done = sqlite3_backup_step(b, -1) == SQLITE_DONE;
        done = sqlite3_backup_finish(b) == SQLITE_OK && done;
    }
    if (!done || std::rename(partial.c_str(), target.c_str()) != 0) {
        ::unlink(partial.c_str());
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ setting up the school

// Rooms spread over the school (every n-th by stored order) with their counts as the row finds
// them; the counts are written wrong before a run and put back after it, outside the clock.
struct WrongCounts {
    std::string db;
    std::vector<std::pair<std::string, long long>> rooms; // number, count as found

    void find(int wanted)
    {
        Floor::Connection c(db);
        const auto all = c.rows("select 宿舍号, 已住人数 from 宿舍信息 order by rowid");
        const size_t step = std::max<size_t>(1, all.size() / size_t(wanted));
        for (size_t i = step / 2; i < all.size() && int(rooms.size()) < wanted; i += step)
            rooms.emplace_back(all[i][0], std::stoll(all[i][1]));
    }
    // One more or one fewer than the count, in turn (never below 0).
    void makeWrong(bool withHomeless) const
    {
        Floor::Connection c(db);
        c.execute("BEGIN IMMEDIATE");
        for (size_t i = 0; i < rooms.size(); ++i) {
            const long long wrong = i % 2 == 0 || rooms[i].second == 0 ? rooms[i].second + 1 : rooms[i].second - 1;
            c.execute("update 宿舍信息 set 已住人数 = " + std::to_string(wrong) + " where 宿舍号 = '" + Floor::quote(rooms[i].first) + "'");
        }
        c.execute("delete from 个人信息 where 学号 like '2099990%'");
        for (int k = 0; withHomeless && k < kHomeless; ++k)
            c.execute("insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) values ('209999000" + std::to_string(k)
                      + "','无房学生" + std::to_string(k) + "','000" + std::to_string(k)
                      + "','男','经济技术分院','电子商务','2006级1班','13800000000','2006-09-01 08:00:00')");
        c.execute("COMMIT");
    }
    void putBack() const
    {
        Floor::Connection c(db);
        c.execute("BEGIN IMMEDIATE");
        for (const auto &[room, count] : rooms)
            c.execute("update 宿舍信息 set 已住人数 = " + std::to_string(count) + " where 宿舍号 = '" + Floor::quote(room) + "'");
        c.execute("delete from 个人信息 where 学号 like '2099990%'");
        c.execute("COMMIT");
    }
    // What the file holds for these rooms: number and count.
    Rows held() const
    {
        Floor::Connection c(db);
        Rows out;
        for (const auto &[room, count] : rooms) {
            const auto r = c.rows("select 已住人数 from 宿舍信息 where 宿舍号 = '" + Floor::quote(room) + "'");
            out.push_back({u16(room + "\t" + (r.empty() ? std::string("-") : r[0][0]))});
        }
        return out;
    }
};

// ------------------------------------------------------------------ the correction's floor

// The correction's data work: in one write transaction each listed room's count set to its
// residents with the program's statement, then the check's list and the overview read again as
// the page does. The question asked first is one message; each row joined by tabs.
Floor::Table correctFloor(const std::string &path, const Statements &sql, const std::vector<Text> &rooms)
{
    Floor::Table out(1);
    Text question = u"将把列出的 ";
    appendNumber(question, (long long)rooms.size());
    question += u" 间宿舍的已住人数改为实际住宿的学生人数。确定更正吗?";
    out.cell(question);
    Handle db(path);
    if (!db.run("BEGIN IMMEDIATE"))
        return Floor::Table::of({{u"floor: no write lock"}});
    // As the page corrects: under the write lock every resident's room number read once, one
    // update per listed room with its count, and the check of the rooms as they then stand.
    ResidentRooms residents;
    readResidentRooms(db.get(), sql, residents);
    Text update;
    for (const Text &room : rooms) {
        update = u"update 宿舍信息 set 已住人数='";
        const auto found = residents.perRoom.find(room);
        appendNumber(update, found == residents.perRoom.end() ? 0 : found->second);
        update += u"' where 宿舍号='" + Floor::quote(room) + u"'";
        if (!db.run(update)) {
            db.run("ROLLBACK");
            return Floor::Table::of({{u"floor: update failed"}});
        }
    }
    Floor::Table check(6);
    const CheckCounts n = compareRooms(db.get(), sql, residents, check);
    if (!db.run("COMMIT"))
        return Floor::Table::of({{u"floor: commit failed"}});
    Text row;
    for (size_t r = 0; r < check.rowCount(); ++r) {
        row.clear();
        for (size_t c = 0; c < 6; ++c) {
            if (c)
                row += u'\t';
            row += check.at(r, c);
        }
        out.cell(row);
    }
    const Floor::Row line = checkLine(checkLabel(n), n.wrong > 0);
    row.clear();
    for (size_t c = 0; c < line.size(); ++c)
        row += (c ? u"\t" : u"") + line[c];
    out.cell(row);
    overviewFloor(db.get(), sql, out);
    return out;
}

// ------------------------------------------------------------------ restore

// What the page checks of a file before it is used in the restore, and of the database file
// before its rows are replaced: a database file (opened read-only), sound (SQLite's quick
// check), with the three tables and every column (the history table may be missing). The
// columns come from the prepared "select *" without a step.
bool formOk(const std::string &path)
{
    if (!fs::is_regular_file(path))
        return false;
    Handle h(path, SQLITE_OPEN_READONLY);
    if (!h)
        return false;
    {
        Statement q(h.get(), u"pragma quick_check");
        if (!q.step() || q.view(0) != u"ok")
            return false;
    }
    for (const Schema::Table &table : Schema::tables()) {
        Statement q(h.get(), u"select * from " + u16of(table.name));
        if (!q.ok()) {
            if (table.mayBeMissing())
                continue;
            return false;
        }
        for (const QString &column : table.columns) {
            const Text wanted = u16of(column);
            bool found = false;
            for (int i = 0; i < q.columns() && !found; ++i)
                found = q.name(i) == wanted;
            if (!found)
                return false;
        }
    }
    return true;
}

struct RestoreStatements {
    Text attach, detach = u16of(Sql::detachRestoreSource());
    struct Table {
        bool history;
        Text hasTable, deleteAll, copy;
    };
    std::vector<Table> tables;
    std::vector<Text> createHistory;

    explicit RestoreStatements(const std::string &source)
        : attach(u16of(Sql::attachForRestore(QString::fromStdString(source))))
    {
        for (const Schema::Table &t : Schema::tables())
            tables.push_back({t.mayBeMissing(), u16of(Sql::restoreSourceHasTable(t.name)), u16of(Sql::deleteAllRows(t.name)),
                              u16of(Sql::copyRowsFromRestoreSource(t.name))});
        for (const QString &s : Sql::createHistoryTable())
            createHistory.push_back(u16of(s));
        for (const QString &s : Sql::Allocation::createTables())
            createHistory.push_back(u16of(s));
    }
};

std::string stampNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// A name beside the given one that no file has yet: the name, else name-2, name-3 ... .
std::string unusedName(const std::string &path)
{
    if (::access(path.c_str(), F_OK) != 0)
        return path;
    const fs::path p(path);
    for (int k = 2;; ++k) {
        const std::string candidate = (p.parent_path() / (p.stem().string() + "-" + std::to_string(k) + p.extension().string())).string();
        if (::access(candidate.c_str(), F_OK) != 0)
            return candidate;
    }
}

// Whether every value of the program's columns in the file is one the program reads, with the
// program's statement per table (the first row that is not, or none).
bool valuesOk(const std::string &path)
{
    Handle h(path, SQLITE_OPEN_READONLY);
    for (const Schema::Table &table : Schema::tables()) {
        Statement q(h.get(), u16of(Sql::selectFirstUnreadableValue(table)));
        if (q.ok() && q.step())
            return false;
    }
    return true;
}

// The restore's data work: the chosen file checked (form and values), the question, the current
// file checked and kept as a dated copy beside it (a consistent copy, as the backup's floor makes
// it), the chosen file attached and the rows of every table replaced by its rows in one write
// transaction (the history table made first when missing, and left empty when the chosen file has
// none), the rooms whose count the chosen file kept other than their residents set to them as the
// check finds them, then the overview read again. Gives the question, the message and the
// overview, one cell a row.
Floor::Table restoreFloor(const std::string &db, const std::string &chosen, const RestoreStatements &sql, const Statements &overview)
{
    if (!formOk(chosen) || !valuesOk(chosen))
        return Floor::Table::of({{u"floor: the chosen file has not the form"}});
    const std::string kept = unusedName((fs::path(db).parent_path() / ("Sorvane-恢复前-" + stampNow() + ".mdb")).string());
    Floor::Table out(1);
    out.cell(u"恢复后,数据库中的全部数据将换成所选文件 " + u16(fs::path(chosen).filename().string()) + u" 中的数据;当前的数据库文件另存为 "
             + u16(fs::path(kept).filename().string()) + u"。账号和操作日志保留当前的,不从所选文件中取。确定恢复吗?");
    if (!formOk(db) || !copyDatabase(db, kept))
        return Floor::Table::of({{u"floor: the current file cannot be kept"}});
    Handle c(db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI);
    if (!c.run(sql.attach))
        return Floor::Table::of({{u"floor: cannot attach"}});
    // Room in memory for the indexes the copied rows go into, as the program gives itself.
    c.run(u"pragma cache_size = -65536");
    bool replaced = c.run(u"BEGIN IMMEDIATE");
    for (size_t t = 0; replaced && t < sql.tables.size(); ++t) {
        const RestoreStatements::Table &table = sql.tables[t];
        bool inSource = true;
        if (table.history) {
            for (const Text &s : sql.createHistory)
                replaced = replaced && c.run(s);
            Statement q(c.get(), table.hasTable);
            replaced = replaced && q.step();
            inSource = replaced && q.whole(0) > 0;
        }
        replaced = replaced && c.run(table.deleteAll) && (!inSource || c.run(table.copy));
    }
    long long corrected = 0;
    if (replaced) {
        ResidentRooms residents;
        readResidentRooms(c.get(), overview, residents);
        Floor::Table wrong(6);
        corrected = compareRooms(c.get(), overview, residents, wrong).wrong;
        Text update;
        for (size_t r = 0; replaced && r < wrong.rowCount(); ++r) {
            if (wrong.at(r, 0) != u"已住人数不符")
                continue;
            update = u"update 宿舍信息 set 已住人数='" + Text(wrong.at(r, 3)) + u"' where 宿舍号='" + Floor::quote(Text(wrong.at(r, 1))) + u"'";
            replaced = c.run(update);
        }
    }
    replaced = replaced && c.run(u"COMMIT");
    if (!replaced)
        c.run(u"ROLLBACK");
    c.run(sql.detach);
    if (!replaced)
        return Floor::Table::of({{u"floor: rows not replaced"}});
    Text done = u"恢复完成。";
    if (corrected > 0) {
        done += u"所选文件中有 ";
        appendNumber(done, corrected);
        done += u" 间宿舍的已住人数与住宿学生数不符,已按实际人数更正。";
    }
    out.cell(done + u"原来的数据库文件已另存为 " + u16(kept) + u"。");
    overviewFloor(c.get(), overview, out);
    return out;
}

// The dated copies a restore keeps beside the database, removed after each run.
void removeKeptCopies(const std::string &db)
{
    std::error_code e;
    for (const auto &entry : fs::directory_iterator(fs::path(db).parent_path(), e)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Sorvane-恢复前-", 0) == 0)
            fs::remove(entry.path(), e);
    }
}

// ------------------------------------------------------------------ import of rooms

std::string roomNo(const char *prefix, int run, int k)
{
    return std::string(prefix) + std::to_string(run) + "-" + std::to_string(10000 + k);
}

// The file of rooms: a header and kImportRooms rows of new rooms numbered prefix, run, "-", k,
// with three rows among them that the check keeps out. The facilities hold commas and are
// quoted, as a spreadsheet saves them.
void writeRoomFile(const std::string &file, const char *prefix, int run)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "宿舍号,可住人数,入住性别,宿舍电话,网线端口,宿舍设施\r\n";
    for (int k = 0; k < kImportRooms; ++k) {
        const int beds = k % 3 == 0 ? 6 : 4;
        std::string no = roomNo(prefix, run, k), capacity = std::to_string(beds), gender = k % 2 ? "女" : "男";
        if (k == kImportRooms / 4)
            no = "101";
        else if (k == kImportRooms / 2)
            capacity = "八";
        else if (k == 3 * kImportRooms / 4)
            gender = "混";
        char phone[16];
        std::snprintf(phone, sizeof phone, "869%05d", k);
        out << no << ',' << capacity << ',' << gender << ',' << phone << ",P9-" << k << ",\"热水器1台,电风扇2台,桌椅" << beds << "套,床"
            << beds << "张\"\r\n";
    }
}

void removeImportedRooms(const std::string &db, const char *prefix, int run)
{
    Floor::Connection c(db);
    c.execute("delete from 宿舍信息 where 宿舍号 like '" + std::string(prefix) + std::to_string(run) + "-%'");
}

// The fields of a CSV text (RFC 4180: quoted fields may hold commas, doubled quotes and line
// breaks; lines end in CR LF, LF or CR), each handed over as a view into the text or, when it
// held a doubled quote or text after its closing quote, into a store of its own; trimmed of
// ASCII white space (the page trims every kind of white space; the file here has none).
struct CsvTable {
    std::vector<std::vector<std::string_view>> records;
    std::vector<std::unique_ptr<std::string>> unquoted;
};

std::string_view trimmed(std::string_view v)
{
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!v.empty() && space(v.front()))
        v.remove_prefix(1);
    while (!v.empty() && space(v.back()))
        v.remove_suffix(1);
    return v;
}

CsvTable parseCsv(std::string_view text)
{
    CsvTable t;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<std::string_view> record;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        std::string_view field;
        if (text[i] == '"') {
            const size_t start = ++i;
            std::string *own = nullptr;
            size_t from = start;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        if (!own) {
                            t.unquoted.push_back(std::make_unique<std::string>());
                            own = t.unquoted.back().get();
                        }
                        own->append(text.substr(from, i + 1 - from));
                        i += 2;
                        from = i;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            if (own) {
                own->append(text.substr(from, i - from));
                field = *own;
            } else {
                field = text.substr(start, i - start);
            }
            if (i < n)
                ++i; // the closing quote
            // Text after the closing quote belongs to the field as it stands.
            const size_t rest = i;
            while (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
                ++i;
            if (i > rest) {
                t.unquoted.push_back(std::make_unique<std::string>(field));
                t.unquoted.back()->append(text.substr(rest, i - rest));
                field = *t.unquoted.back();
            }
        } else {
            const size_t start = i;
            while (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
                ++i;
            field = text.substr(start, i - start);
        }
        record.push_back(trimmed(field));
        if (i < n && text[i] == ',') {
            ++i;
            if (i < n)
                continue;
            record.push_back({}); // a comma at the very end: one more empty field
        }
        // The record ends: CR LF, CR or LF.
        if (i < n && text[i] == '\r')
            ++i;
        if (i < n && text[i] == '\n')
            ++i;
        t.records.push_back(std::move(record));
        record.clear();
    }
    if (!record.empty())
        t.records.push_back(std::move(record));
    return t;
}

// A capacity as the page takes it: one to three digits.
bool wholeCapacity(std::string_view v)
{
    if (v.empty() || v.size() > 3)
        return false;
    for (char c : v) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// The import's data work: the file read and split into fields, the columns found by the header,
// the school's room numbers read, every row checked as the page checks it (number given, not
// twice in the file, not registered; capacity a whole number from 0 to 999; gender 男, 女 or
// empty), the rows without a problem stored in one write transaction with the program's insert,
// prepared once (a room starts with nobody in it), then the overview read again. Gives the message and the
// overview, one cell a row.
Floor::Table importRoomsFloor(const std::string &db, const std::string &file, const Statements &sql)
{
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const CsvTable csv = parseCsv(text);
    enum { No, Capacity, Gender, Telephone, Port, Facilities, Fields };
    const std::string_view names[Fields] = {"宿舍号", "可住人数", "入住性别", "宿舍电话", "网线端口", "宿舍设施"};
    size_t header = 0;
    const auto blank = [](const std::vector<std::string_view> &r) {
        for (std::string_view v : r)
            if (!v.empty())
                return false;
        return true;
    };
    while (header < csv.records.size() && blank(csv.records[header]))
        ++header;
    int columnOf[Fields] = {-1, -1, -1, -1, -1, -1};
    if (header < csv.records.size()) {
        const auto &h = csv.records[header];
        for (int c = 0; c < int(h.size()); ++c)
            for (int f = 0; f < Fields; ++f)
                if (h[size_t(c)] == names[f] && columnOf[f] < 0)
                    columnOf[f] = c;
    }
    if (columnOf[No] < 0 || columnOf[Capacity] < 0)
        return Floor::Table::of({{u"floor: the file lacks a column"}});

    Handle c(db);
    std::unordered_set<std::u16string> stored;
    {
        Statement q(c.get(), sql.roomsForImport);
        const int no = q.column("宿舍号");
        while (q.step())
            stored.emplace(q.view(no));
    }
    std::unordered_set<std::string_view> seen;
    std::vector<const std::vector<std::string_view> *> chosen;
    const auto field = [&columnOf](const std::vector<std::string_view> &r, int f) {
        return columnOf[f] >= 0 && size_t(columnOf[f]) < r.size() ? r[size_t(columnOf[f])] : std::string_view();
    };
    for (size_t r = header + 1; r < csv.records.size(); ++r) {
        const auto &record = csv.records[r];
        if (blank(record))
            continue;
        const std::string_view no = field(record, No), gender = field(record, Gender);
        bool ok = !no.empty() && seen.insert(no).second;
        ok = ok && !stored.count(u16(std::string(no)));
        ok = ok && wholeCapacity(field(record, Capacity)) && (gender.empty() || gender == "男" || gender == "女");
        if (ok)
            chosen.push_back(&record);
    }

    if (!c.run("BEGIN IMMEDIATE"))
        return Floor::Table::of({{u"floor: no write lock"}});
    {
        // One statement with its values apart, parsed once, as the program stores the rows; the
        // texts are bound straight from the file's bytes.
        Statement insert(c.get(), sql.insertRoom);
        const auto text = [&insert](int i, std::string_view v) {
            sqlite3_bind_text(insert.get(), i, v.data(), int(v.size()), SQLITE_STATIC);
        };
        for (const auto *record : chosen) {
            text(1, field(*record, No));
            sqlite3_bind_int(insert.get(), 2, std::stoi(std::string(field(*record, Capacity))));
            text(3, field(*record, Facilities));
            text(4, field(*record, Telephone));
            text(5, field(*record, Port));
            text(6, field(*record, Gender));
            const bool stored = insert.run() == 1;
            sqlite3_reset(insert.get());
            if (!stored) {
                c.run("ROLLBACK");
                return Floor::Table::of({{u"floor: insert failed"}});
            }
        }
    }
    if (!c.run("COMMIT"))
        return Floor::Table::of({{u"floor: commit failed"}});
    Floor::Table out(1);
    Text message = u"导入成功,共导入 ";
    appendNumber(message, (long long)chosen.size());
    message += u" 间宿舍。";
    // The rows kept out are counted, as the page counts them.
    if (const size_t left = csv.records.size() - header - 1 - chosen.size(); left > 0) {
        message += u"有问题的 ";
        appendNumber(message, (long long)left);
        message += u" 行未导入。";
    }
    out.cell(message);
    overviewFloor(c.get(), sql, out);
    return out;
}

// A floor's cells kept for the comparison made after its last run, with what the file holds
// then (floorObserve replaces the cells the floor gives).
struct Kept {
    Rows cells;
    Rows file;
};

std::vector<Action> actions(const Context &c)
{
    QWidget *root = c.root;
    // Absolute, as the page names the files it writes.
    const std::string db = fs::absolute(c.db).string();
    const fs::path folder = fs::path(db).parent_path();
    const auto sql = std::make_shared<const Statements>();
    std::vector<Action> list;

    // ---- 核对已住人数: a few rooms with a wrong count and two residents of a room that does not
    // exist, put in before each run and taken out after it.
    auto wrong = std::make_shared<WrongCounts>(WrongCounts{db, {}});
    wrong->find(kWrongRooms);
    const auto withProblems = [wrong](int) { wrong->makeWrong(true); };
    const auto putBack = [wrong](int) { wrong->putBack(); };
    list.push_back(byClick(root, "按钮_核对已住人数",
                           {.name = "核对已住人数", .key = std::to_string(wrong->rooms.size()) + " 间 + " + std::to_string(kHomeless) + " 人",
                            .page = 5, .shownIn = "超级列表框_核对",
                            .prepare = withProblems, .after = putBack,
                            .observe = [root] { return checkShown(root); },
                            .floorPrepare = withProblems,
                            .floor =
                                [db, sql](int) {
                                    Handle h(db);
                                    Floor::Table t(6);
                                    const CheckCounts n = checkFloor(h.get(), *sql, t);
                                    for (const Text &cell : checkLine(checkLabel(n), n.wrong > 0))
                                        t.cell(cell);
                                    return t;
                                },
                            .floorAfter = putBack}));

    // ---- 按实际人数更正: the same rooms given a wrong count and listed by the check before each
    // run (outside the clock); the run asks, corrects them, and lists and counts anew. What the
    // file holds for those rooms afterwards is read after each run, before they are put back.
    {
        auto program = std::make_shared<Kept>();
        auto floor = std::make_shared<Kept>();
        auto listed = std::make_shared<std::vector<Text>>();
        list.push_back(byClick(
            root, "按钮_按实际人数更正",
            {.name = "按实际人数更正", .key = std::to_string(wrong->rooms.size()) + " 间", .page = 5, .shownIn = "超级列表框_总览",
             .prepare =
                 [root, wrong](int) {
                     wrong->makeWrong(false);
                     click(findWidget(root, "按钮_核对已住人数"));
                 },
             .after =
                 [wrong, program](int) {
                     program->file = wrong->held();
                     wrong->putBack();
                 },
             .observe =
                 [root, program] {
                     Rows rows = messages();
                     appendJoined(rows, checkShown(root));
                     for (const Floor::Row &r : overviewShown(root))
                         rows.push_back(r);
                     rows.insert(rows.end(), program->file.begin(), program->file.end());
                     return rows;
                 },
             .floorPrepare =
                 [db, wrong, listed, sql](int) {
                     wrong->makeWrong(false);
                     // The rooms the check lists, as the page's list holds them before the click.
                     listed->clear();
                     Handle h(db);
                     Floor::Table t(6);
                     checkFloor(h.get(), *sql, t);
                     for (size_t r = 0; r < t.rowCount(); ++r)
                         if (t.at(r, 0) == u"已住人数不符")
                             listed->emplace_back(t.at(r, 1));
                 },
             .floor =
                 [db, sql, listed, floor](int) {
                     Floor::Table t = correctFloor(db, *sql, *listed);
                     floor->cells = t.rows();
                     return t;
                 },
             .floorAfter =
                 [wrong, floor](int) {
                     floor->file = wrong->held();
                     wrong->putBack();
                 },
             .floorObserve =
                 [floor] {
                     Rows rows = floor->cells;
                     rows.insert(rows.end(), floor->file.begin(), floor->file.end());
                     return rows;
                 }}));
    }

    // ---- 备份数据库: the file dialog answers with a name beside the database; the file there is
    // removed before each run, so every run writes a new one. The copy's content is compared as
    // rows: the program writes a compacted copy, the floor a copy of the pages.
    {
        const std::string target = (folder / "备份.mdb").string();
        const Text message = u"备份完成:" + u16(target);
        list.push_back(byClick(root, "按钮_备份数据库",
                               {.name = "备份数据库", .key = std::to_string(fs::file_size(db) / 1024) + " KB", .page = 5,
                                .prepare =
                                    [target](int) {
                                        ::unlink(target.c_str());
                                        answerFileDialogsWith(target);
                                    },
                                .after = [](int) { answerFileDialogsWith({}); },
                                .observe =
                                    [target] {
                                        Rows rows = messages();
                                        const Rows content = contentOf(target);
                                        rows.insert(rows.end(), content.begin(), content.end());
                                        return rows;
                                    },
                                .floorPrepare = [target](int) { ::unlink(target.c_str()); },
                                .floor =
                                    [db, target, message](int) {
                                        return Floor::Table::of({{copyDatabase(db, target) ? message : Text(u"floor: no copy")}});
                                    },
                                .floorObserve =
                                    [target, message] {
                                        Rows rows{{message}};
                                        const Rows content = contentOf(target);
                                        rows.insert(rows.end(), content.begin(), content.end());
                                        return rows;
                                    },
                                // A backup copies the whole file: its time grows with the school.
                                .limitMs = 2000, .limitGrowsWithScale = true}));
    }

    // ---- 恢复数据库: the file dialog answers with a backup of the school as the row finds it
    // (made once, outside the clock); the question is answered 确定. The restore puts the same
    // rows back, so every run finds the same school; the dated copy of the current file it keeps
    // is removed after each run.
    {
        const std::string source = (folder / "backups" / "Sorvane-恢复源.mdb").string();
        const auto backupMade = [db, source] {
            if (!fs::exists(source)) {
                fs::create_directories(fs::path(source).parent_path());
                copyDatabase(db, source);
            }
        };
        auto restoreSql = std::make_shared<const RestoreStatements>(source);
        auto floor = std::make_shared<Kept>();
        list.push_back(byClick(root, "按钮_恢复数据库",
                               {.name = "恢复数据库", .key = std::to_string(fs::file_size(db) / 1024) + " KB", .page = 5,
                                .shownIn = "超级列表框_总览",
                                .prepare =
                                    [source, backupMade](int) {
                                        backupMade();
                                        answerFileDialogsWith(source);
                                    },
                                .after =
                                    [db](int) {
                                        answerFileDialogsWith({});
                                        removeKeptCopies(db);
                                    },
                                .observe =
                                    [root, db] {
                                        Rows rows = maskedRows(messages());
                                        for (const Floor::Row &r : overviewShown(root))
                                            rows.push_back(r);
                                        const Rows content = contentOf(db);
                                        rows.insert(rows.end(), content.begin(), content.end());
                                        return rows;
                                    },
                                .floorPrepare = [backupMade](int) { backupMade(); },
                                .floor =
                                    [db, source, restoreSql, sql, floor](int) {
                                        Floor::Table t = restoreFloor(db, source, *restoreSql, *sql);
                                        floor->cells = t.rows();
                                        return t;
                                    },
                                .floorAfter = [db](int) { removeKeptCopies(db); },
                                .floorObserve =
                                    [db, floor] {
                                        Rows rows = maskedRows(floor->cells);
                                        const Rows content = contentOf(db);
                                        rows.insert(rows.end(), content.begin(), content.end());
                                        return rows;
                                    },
                                // A restore copies the whole file twice (the kept copy, the rows):
                                // its time grows with the school.
                                .limitMs = 2000, .limitGrowsWithScale = true}));
    }

    // ---- 导入房间: a file of new rooms read, previewed and stored; each run's rooms are taken
    // out again afterwards (outside the clock), so every run finds the same school.
    {
        const std::string file = (folder / "导入房间.csv").string();
        const std::string floorFile = (folder / "导入房间-floor.csv").string();
        auto previewed = std::make_shared<Floor::Table>();
        list.push_back({.name = "导入房间 (CSV)", .key = std::to_string(kImportRooms) + " 行", .page = 5,
                        .prepare =
                            [file, previewed](int run) {
                                writeRoomFile(file, "N", run);
                                answerFileDialogsWith(file);
                                *previewed = importPreviewOf(file);
                            },
                        .act =
                            importThrough(root, "按钮_导入房间"),
                        .after =
                            [db](int run) {
                                answerFileDialogsWith({});
                                removeImportedRooms(db, "N", run);
                            },
                        .input = [root, previewed](int) { importHeldBack(root, "按钮_导入房间", *previewed); },
                        .observe =
                            [root] {
                                Rows rows = messages();
                                for (const Floor::Row &r : overviewShown(root))
                                    rows.push_back(r);
                                return rows;
                            },
                        .floorPrepare = [floorFile](int run) { writeRoomFile(floorFile, "F", run); },
                        .floor = [db, floorFile, sql](int) { return importRoomsFloor(db, floorFile, *sql); },
                        .floorAfter = [db](int run) { removeImportedRooms(db, "F", run); },
                        // The work grows with the file's rows (each read, checked, shown in the
                        // preview and stored), not with the school: 5 s for 5,000 rows at every
                        // scale, as for the students.
                        .limitMs = 5000});
    }
    return list;
}

} // namespace DataTools

std::vector<Action> dataToolActions(const Context &c)
{
    return DataTools::actions(c);
}

Floor::Table importPreviewOf(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const DataTools::CsvTable csv = DataTools::parseCsv(text);
    const size_t fields = csv.records.empty() ? 0 : csv.records.front().size();
    Floor::Table out(fields + 2);
    for (size_t r = 1; r < csv.records.size(); ++r) {
        out.number((long long)r + 1);
        for (size_t f = 0; f < fields; ++f)
            out.cell(Floor::u16(std::string(f < csv.records[r].size() ? csv.records[r][f] : std::string_view())));
        out.cell(u"");
    }
    return out;
}

} // namespace Bench
