#include "bench/Floor.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace Floor {

namespace {

std::string quote(const std::string &v)
{
    std::string out;
    out.reserve(v.size());
    for (char c : v) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out;
}

class Statement;

// One connection, opened read-write without creating the file and closed on scope exit.
class Connection {
public:
    explicit Connection(const std::string &path)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            throw std::runtime_error("floor: cannot open " + path);
        }
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~Connection() { sqlite3_close_v2(m_db); }
    sqlite3 *handle() const { return m_db; }
    // Runs a statement that gives no rows; gives the rows changed, or -1 on failure.
    int execute(const std::string &sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), int(sql.size()), &s, nullptr) != SQLITE_OK)
            return -1;
        const int rc = sqlite3_step(s);
        sqlite3_finalize(s);
        return rc == SQLITE_DONE ? sqlite3_changes(m_db) : -1;
    }

private:
    sqlite3 *m_db = nullptr;
};

class Statement {
public:
    Statement(Connection &c, const std::string &sql)
    {
        if (sqlite3_prepare_v2(c.handle(), sql.c_str(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    bool ok() const { return m_stmt != nullptr; }
    bool step() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW; }
    int column(const char *name) const
    {
        const int n = m_stmt ? sqlite3_column_count(m_stmt) : 0;
        for (int i = 0; i < n; ++i) {
            if (std::strcmp(sqlite3_column_name(m_stmt, i), name) == 0)
                return i;
        }
        throw std::runtime_error(std::string("floor: no column ") + name);
    }
    std::string text(int i) const
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
        return p ? std::string(p, size_t(sqlite3_column_bytes(m_stmt, i))) : std::string();
    }
    bool isNull(int i) const { return sqlite3_column_type(m_stmt, i) == SQLITE_NULL; }
    bool isInteger(int i) const { return sqlite3_column_type(m_stmt, i) == SQLITE_INTEGER; }
    long long integer(int i) const { return sqlite3_column_int64(m_stmt, i); }
    double real(int i) const { return sqlite3_column_double(m_stmt, i); }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

std::string wholeText(double v)
{
    return std::to_string(static_cast<long long>(v));
}

// The member names of listed rooms, from one pass over the residents: the residents are
// grouped by their room text, every piece of every distinct room text is looked up among the
// listed room numbers, and each listed room collects the groups whose text contains it. A key
// holding a wildcard or a letter is matched by LIKE's own rules against every distinct text.
class Members {
public:
    Members(Connection &c, const std::vector<std::string> &keys)
        : m_groupsOfKey(keys.size())
    {
        Statement q(c, "select 宿舍号,姓名 from 个人信息");
        std::unordered_map<std::string, int> groupOf;
        int order = 0;
        while (q.step()) {
            const int index = order++;
            m_names.push_back(q.text(1));
            if (q.isNull(0))
                continue;
            auto [it, fresh] = groupOf.emplace(q.text(0), int(m_rooms.size()));
            if (fresh) {
                m_rooms.push_back(it->first);
                m_groups.emplace_back();
            }
            m_groups[size_t(it->second)].push_back(index);
        }
        std::unordered_map<std::string_view, std::vector<size_t>> plainKeys;
        for (size_t k = 0; k < keys.size(); ++k) {
            const bool plain = keys[k].find_first_of("%_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") == std::string::npos;
            if (plain && !keys[k].empty()) {
                plainKeys[keys[k]].push_back(k);
            } else {
                const std::string pattern = "%" + keys[k] + "%";
                for (size_t g = 0; g < m_rooms.size(); ++g) {
                    if (like(pattern, m_rooms[g]))
                        m_groupsOfKey[k].push_back(int(g));
                }
            }
        }
        if (plainKeys.empty())
            return;
        for (size_t g = 0; g < m_rooms.size(); ++g) {
            const std::string_view room = m_rooms[g];
            for (size_t from = 0; from < room.size(); ++from) {
                for (size_t len = 1; from + len <= room.size(); ++len) {
                    auto it = plainKeys.find(room.substr(from, len));
                    if (it == plainKeys.end())
                        continue;
                    for (size_t k : it->second) {
                        auto &groups = m_groupsOfKey[k];
                        if (groups.empty() || groups.back() != int(g))
                            groups.push_back(int(g));
                    }
                }
            }
        }
    }

    // Every name, each followed by ",", of the residents whose room contains key k, in table
    // order.
    std::string of(size_t k) const
    {
        const std::vector<int> &groups = m_groupsOfKey[k];
        std::vector<int> residents;
        for (int g : groups)
            residents.insert(residents.end(), m_groups[size_t(g)].begin(), m_groups[size_t(g)].end());
        if (groups.size() > 1)
            std::sort(residents.begin(), residents.end());
        std::string text;
        for (int r : residents) {
            text += m_names[size_t(r)];
            text += ',';
        }
        return text;
    }

private:
    std::vector<std::string> m_names;
    std::vector<std::string> m_rooms;
    std::vector<std::vector<int>> m_groups;
    std::vector<std::vector<int>> m_groupsOfKey;
};

// Length of the UTF-8 character starting with byte c.
size_t charLength(unsigned char c)
{
    return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

char fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

} // namespace

bool like(const std::string &pattern, const std::string &text)
{
    size_t p = 0, t = 0;
    size_t starP = std::string::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '%') {
            starP = ++p;
            starT = t;
            continue;
        }
        if (p < pattern.size()) {
            const size_t tl = charLength(static_cast<unsigned char>(text[t]));
            if (pattern[p] == '_') {
                ++p;
                t += tl;
                continue;
            }
            const size_t pl = charLength(static_cast<unsigned char>(pattern[p]));
            if (pl == tl && (pl == 1 ? fold(pattern[p]) == fold(text[t]) : pattern.compare(p, pl, text, t, tl) == 0)) {
                p += pl;
                t += tl;
                continue;
            }
        }
        if (starP == std::string::npos)
            return false;
        p = starP;
        starT += charLength(static_cast<unsigned char>(text[starT]));
        t = starT;
    }
    while (p < pattern.size() && pattern[p] == '%')
        ++p;
    return p == pattern.size();
}

Rows allRooms(const std::string &db)
{
    Connection c(db);
    Statement q(c, "select * from 宿舍信息 ");
    Rows rows;
    if (!q.ok())
        return rows;
    const int no = q.column("宿舍号"), gender = q.column("入住性别"), phone = q.column("宿舍电话"),
              cap = q.column("可住人数"), port = q.column("网线端口"), fac = q.column("宿舍设施");
    while (q.step()) {
        const long long capacity = q.isInteger(cap) ? q.integer(cap) : static_cast<long long>(q.real(cap));
        rows.push_back({q.text(no), q.text(gender), q.text(phone), std::to_string(capacity), q.text(port), q.text(fac)});
    }
    return rows;
}

Rows availability(const std::string &db, Availability which, const std::string &key)
{
    Connection c(db);
    const std::string sql = which == Availability::ByNumber
                                ? "select * from 宿舍信息 where 宿舍号  like '%" + quote(key) + "%'"
                                : std::string("select * from 宿舍信息 ");
    Statement q(c, sql);
    Rows rows;
    if (!q.ok())
        return rows;
    const int no = q.column("宿舍号"), gender = q.column("入住性别"), phone = q.column("宿舍电话"),
              cap = q.column("可住人数"), occ = q.column("已住人数"), fac = q.column("宿舍设施");
    while (q.step()) {
        bool take;
        if (q.isInteger(cap) && q.isInteger(occ)) {
            take = which == Availability::Full ? q.integer(cap) <= q.integer(occ) : q.integer(cap) > q.integer(occ);
        } else {
            // Full takes the over-full rooms too.
            const double d = q.real(cap) - q.real(occ);
            take = which == Availability::Full ? d <= 1e-07 : d > 1e-07;
        }
        if (!take)
            continue;
        const long long capacity = q.isInteger(cap) ? q.integer(cap) : static_cast<long long>(q.real(cap));
        const long long occupancy = q.isInteger(occ) ? q.integer(occ) : static_cast<long long>(q.real(occ));
        rows.push_back({q.text(no), q.text(gender), q.text(phone), std::to_string(capacity), std::to_string(occupancy),
                        std::to_string(capacity - occupancy), q.text(fac)});
    }
    return rows;
}

Rows residents(const std::string &db, const std::string &column, const std::string &key)
{
    Connection c(db);
    Statement q(c, "select * from 个人信息 where " + column + "  like '%" + quote(key) + "%'");
    Rows rows;
    if (!q.ok())
        return rows;
    const int cols[] = {q.column("姓名"), q.column("学号"), q.column("性别"), q.column("院系"), q.column("专业"),
                        q.column("班级"), q.column("个人联系方式"), q.column("入住日期"), q.column("宿舍号")};
    while (q.step()) {
        Row row;
        row.reserve(9);
        for (int i : cols)
            row.push_back(q.text(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

Rows roomQuery(const std::string &db, RoomKey kind, const std::string &key)
{
    Connection c(db);
    std::string sql;
    long long wanted = 0;
    if (kind == RoomKey::Number) {
        sql = "select * from 宿舍信息 where 宿舍号  like '%" + quote(key) + "%'";
    } else if (kind == RoomKey::Port) {
        sql = "select * from 宿舍信息 where 网线端口  like '%" + quote(key) + "%'";
    } else {
        sql = "select * from 宿舍信息 ";
        wanted = std::strtoll(key.c_str(), nullptr, 10);
    }
    Rows rows;
    {
        Statement q(c, sql);
        if (!q.ok())
            return rows;
        const int no = q.column("宿舍号"), phone = q.column("宿舍电话"), port = q.column("网线端口"),
                  cap = q.column("可住人数"), occ = q.column("已住人数");
        while (q.step()) {
            const double capacity = q.isInteger(cap) ? double(q.integer(cap)) : q.real(cap);
            const double vacancy = capacity - (q.isInteger(occ) ? double(q.integer(occ)) : q.real(occ));
            if (kind == RoomKey::Vacancy && !(vacancy - double(wanted) <= 1e-07 && vacancy - double(wanted) >= -1e-07))
                continue;
            rows.push_back({q.text(no), q.text(phone), q.text(port), wholeText(capacity), wholeText(vacancy)});
        }
    }
    if (rows.empty())
        return rows;
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (const Row &row : rows)
        keys.push_back(row[0]);
    const Members members(c, keys);
    for (size_t k = 0; k < rows.size(); ++k)
        rows[k].push_back(members.of(k));
    return rows;
}

namespace {
std::string count(const std::string &db, const char *sql, const char *alias, const char *head, const char *tail)
{
    Connection c(db);
    Statement q(c, sql);
    std::string n;
    if (q.step())
        n = q.text(q.column(alias));
    return head + n + tail;
}
} // namespace

std::string countResidents(const std::string &db)
{
    return count(db, "select count(*) as 学号 from 个人信息", "学号", "数据库中共有", "条人物信息记录");
}

std::string countRooms(const std::string &db)
{
    return count(db, "select count(*) as 宿舍号 from 宿舍信息", "宿舍号", "数据库中共有", "条宿舍信息记录");
}

namespace {
Rows names(const std::string &db, const char *sql)
{
    Connection c(db);
    Statement q(c, sql);
    Rows rows;
    if (!q.ok())
        return rows;
    const int name = q.column("院系分类");
    while (q.step())
        rows.push_back({q.text(name)});
    return rows;
}
} // namespace

Rows departmentList(const std::string &db)
{
    return names(db, "select * from 院系专业");
}

Rows departmentDropDown(const std::string &db)
{
    return names(db, "select 院系分类 from 院系专业");
}

Rows majors(const std::string &db, const std::string &department)
{
    Connection c(db);
    Statement q(c, "select 专业分类 from 院系专业 where 院系分类='" + quote(department) + "'");
    Rows rows;
    if (!q.step())
        return rows;
    const std::string list = q.text(q.column("专业分类"));
    size_t start = 0;
    for (size_t bar = list.find('|'); bar != std::string::npos; bar = list.find('|', start)) {
        rows.push_back({list.substr(start, bar - start)});
        start = bar + 1;
    }
    return rows;
}

namespace {
long long occupancyOf(Connection &c, const std::string &room)
{
    Statement q(c, "select 已住人数 from 宿舍信息 where 宿舍号='" + quote(room) + "'");
    if (!q.step())
        return 0;
    return q.isInteger(0) ? q.integer(0) : static_cast<long long>(q.real(0));
}
} // namespace

std::string checkIn(const std::string &db, const Resident &r)
{
    Connection c(db);
    if (c.execute("BEGIN IMMEDIATE") < 0)
        return "录入失败,请检查学号是否重复";
    const std::string insert =
        "insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) values ('" + quote(r.studentNo) +
        "' , '" + quote(r.name) + "','" + quote(r.roomNo) + "','" + quote(r.gender) + "','" + quote(r.department) +
        "','" + quote(r.major) + "','" + quote(r.gradeClass) + "','" + quote(r.contact) + "','" +
        quote(r.checkInTime) + "' )";
    if (c.execute(insert) < 0) {
        c.execute("ROLLBACK");
        return "录入失败,请检查学号是否重复";
    }
    const long long n = occupancyOf(c, r.roomNo) + 1;
    if (c.execute("update 宿舍信息 set 已住人数='" + std::to_string(n) + "' where 宿舍号='" + quote(r.roomNo) + "'") < 0 ||
        c.execute("COMMIT") < 0) {
        c.execute("ROLLBACK");
        return "录入失败,请检查学号是否重复";
    }
    return "录入成功";
}

Rows checkOut(const std::string &db, const std::string &studentNo)
{
    Rows messages;
    std::string nameLabel, dateLabel, roomBox;
    {
        Connection c(db);
        Statement q(c, "select * from 个人信息 where 学号  like '%" + quote(studentNo) + "%'");
        if (q.step()) {
            nameLabel = "姓名:  " + q.text(q.column("姓名"));
            dateLabel = "入住日期为:  " + q.text(q.column("入住日期"));
            roomBox = q.text(q.column("宿舍号"));
        } else {
            messages.push_back({"查询数据库失败,或者没有这个学号的入住信息"});
        }
    }
    Connection c(db);
    const auto fail = [&] {
        c.execute("ROLLBACK");
        messages.push_back({"删除失败"});
        return messages;
    };
    if (c.execute("BEGIN IMMEDIATE") < 0)
        return fail();
    std::string room;
    {
        Statement q(c, "select 宿舍号 from 个人信息 where 学号='" + quote(studentNo) + "'");
        if (q.step())
            room = q.text(0);
    }
    if (c.execute("delete from 个人信息 where 学号='" + quote(studentNo) + "'") <= 0)
        return fail();
    const long long n = occupancyOf(c, room) - 1;
    if (c.execute("update 宿舍信息 set 已住人数='" + std::to_string(n) + "' where 宿舍号='" + quote(room) + "'") < 0 ||
        c.execute("COMMIT") < 0)
        return fail();
    messages.push_back({"删除成功"});
    return messages;
}

} // namespace Floor
