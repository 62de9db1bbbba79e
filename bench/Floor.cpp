/*
 * Computes, straight through SQLite's C API, the rows and texts that the program's pages should
 * show, so the benchmark can compare them with the window. Connection opens a database file for
 * reading and writing. Statement prepares UTF-16 SQL and reads its columns as UTF-16 views. Table
 * collects the cells row by row. Each public function opens its own Connection, runs the queries
 * or changes the page performs, and returns a Table, Rows or a message text. Changes that touch
 * more than one table run inside BEGIN IMMEDIATE and roll back on the first failure. Members and
 * like() rebuild a room's member list the way LIKE '%number%' would, but read the residents only
 * once.
 */
#include "bench/Floor.h"
#include "bench/FloorConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace Floor {

Text u16(const std::string &s)
{
    Text out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The sequence length comes from the lead byte: below 0x80 one byte, below 0xE0 two, below
        // 0xF0 three, else four. Continuation bytes past the end of the string are skipped by the
        // loop bound.
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k < len && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        // A code point above the BMP becomes a surrogate pair. For example 0x1F600 gives 0xD83D,
        // 0xDE00.
        if (cp >= 0x10000) {
            out += char16_t(0xD800 + ((cp - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += char16_t(cp);
        }
        i += len;
    }
    return out;
}

char *encodeUtf8(char *to, std::u16string_view s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp < 0x80) {
            *to++ = char(cp);
            continue;
        }
        // A high surrogate is joined with the unit after it into one code point, so the pair is
        // written as four bytes.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size()) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x800) {
            *to++ = char(0xC0 | (cp >> 6));
            *to++ = char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *to++ = char(0xE0 | (cp >> 12));
            *to++ = char(0x80 | ((cp >> 6) & 0x3F));
            *to++ = char(0x80 | (cp & 0x3F));
        } else {
            *to++ = char(0xF0 | (cp >> 18));
            *to++ = char(0x80 | ((cp >> 12) & 0x3F));
            *to++ = char(0x80 | ((cp >> 6) & 0x3F));
            *to++ = char(0x80 | (cp & 0x3F));
        }
    }
    return to;
}

std::string utf8(const Text &s)
{
    // Three bytes per UTF-16 unit is enough: a BMP unit needs at most 3 bytes, and a surrogate
    // pair is 2 units written as 4 bytes. The string is then cut to what was written.
    std::string out(s.size() * 3, '\0');
    out.resize(size_t(encodeUtf8(out.data(), s) - out.data()));
    return out;
}

void Table::number(long long v)
{
    char16_t digits[24];
    size_t n = 0;
    const bool negative = v < 0;
    // Negating in unsigned arithmetic also handles the smallest long long, whose magnitude does
    // not fit in a signed value.
    unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        digits[n++] = char16_t(u'0' + u % 10);
        u /= 10;
    } while (u);
    if (negative)
        digits[n++] = u'-';
    // The digits were produced lowest first. For -305 the buffer holds 5,0,3,- and is reversed
    // into "-305".
    std::reverse(digits, digits + n);
    cell(std::u16string_view(digits, n));
}

Rows Table::rows() const
{
    Rows out(rowCount());
    for (size_t r = 0; r < out.size(); ++r) {
        out[r].reserve(columns);
        for (size_t c = 0; c < columns; ++c)
            out[r].emplace_back(at(r, c));
    }
    return out;
}

Table Table::of(const Rows &rows)
{
    // The column count comes from the first row, and an empty Rows gives a one-column table. The
    // cells are added in row order, so every row must have that many cells.
    Table t(rows.empty() ? 1 : rows.front().size());
    for (const Row &row : rows) {
        for (const Text &cell : row)
            t.cell(cell);
    }
    return t;
}

Connection::Connection(const std::string &path)
{
    // sqlite3_open_v2 can leave a handle even when it fails, so it is closed before throwing.
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new database.
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        throw std::runtime_error("floor: cannot open " + path);
    }
    // A writer that finds the file locked waits up to 5000 ms before SQLITE_BUSY is returned.
    sqlite3_busy_timeout(m_db, 5000);
}

Connection::~Connection()
{
    sqlite3_close_v2(m_db);
}

int Connection::execute(const std::u16string &sql)
{
    sqlite3_stmt *s = nullptr;
    // The length is passed in bytes, two per unit. Only the first statement in the text is
    // prepared.
    if (sqlite3_prepare16_v2(m_db, sql.data(), int(sql.size() * 2), &s, nullptr) != SQLITE_OK)
        return -1;
    const int rc = sqlite3_step(s);
    sqlite3_finalize(s);
    // A statement that yields a row stops at SQLITE_ROW and counts as -1. On success the result is
    // the row count of the last INSERT, UPDATE or DELETE, so callers compare it with 0 or 1.
    return rc == SQLITE_DONE ? sqlite3_changes(m_db) : -1;
}

bool Connection::execute(const std::string &sql)
{
    // Unlike the UTF-16 overload, sqlite3_exec runs every statement in the text, and it reports no
    // row count.
    return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::vector<std::vector<std::string>> Connection::rows(const std::string &sql)
{
    std::vector<std::vector<std::string>> out;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), int(sql.size()), &s, nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(s) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
            // A NULL column comes back as an empty string.
            row.push_back(p ? std::string(p) : std::string());
        }
        out.push_back(std::move(row));
    }
    sqlite3_finalize(s);
    return out;
}

Statement::Statement(sqlite3 *db, std::u16string_view sql)
{
    // On failure m_stmt stays null. step(), run() and columns() then report no row, -1 and 0.
    if (!db || sqlite3_prepare16_v2(db, sql.data(), int(sql.size() * 2), &m_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

bool Statement::step()
{
    return m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW;
}

int Statement::run()
{
    return m_stmt && sqlite3_step(m_stmt) == SQLITE_DONE ? sqlite3_changes(sqlite3_db_handle(m_stmt)) : -1;
}

void Statement::bind(int i, std::u16string_view text)
{
    // With SQLITE_STATIC SQLite does not copy the text, so the caller's text must stay alive as
    // long as the statement uses it.
    sqlite3_bind_text16(m_stmt, i, text.data(), int(text.size() * 2), SQLITE_STATIC);
}

int Statement::columns() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

int Statement::find(const char *name) const
{
    for (int i = 0; i < columns(); ++i) {
        if (std::strcmp(sqlite3_column_name(m_stmt, i), name) == 0)
            return i;
    }
    return -1;
}

int Statement::column(const char *name) const
{
    const int i = find(name);
    if (i < 0)
        throw std::runtime_error(std::string("floor: no column ") + name);
    return i;
}

std::u16string_view Statement::name(int i) const
{
    const auto *p = static_cast<const char16_t *>(sqlite3_column_name16(m_stmt, i));
    return p ? std::u16string_view(p) : std::u16string_view();
}

std::u16string_view Statement::view(int i) const
{
    const auto *p = static_cast<const char16_t *>(sqlite3_column_text16(m_stmt, i));
    // sqlite3_column_bytes16 is called after the text conversion and counts bytes, so it is halved
    // to get units. The view stays valid until the next step or finalize.
    return p ? std::u16string_view(p, size_t(sqlite3_column_bytes16(m_stmt, i)) / 2) : std::u16string_view();
}

bool Statement::isNull(int i) const
{
    return sqlite3_column_type(m_stmt, i) == SQLITE_NULL;
}

bool Statement::isInteger(int i) const
{
    return sqlite3_column_type(m_stmt, i) == SQLITE_INTEGER;
}

long long Statement::integer(int i) const
{
    return sqlite3_column_int64(m_stmt, i);
}

double Statement::real(int i) const
{
    return sqlite3_column_double(m_stmt, i);
}

long long Statement::whole(int i) const
{
    // A REAL value is truncated toward zero, so 2.9 gives 2.
    return isInteger(i) ? integer(i) : static_cast<long long>(real(i));
}

namespace {

template <typename String>
String quoted(const String &v)
{
    String out;
    out.reserve(v.size());
    for (const auto c : v) {
        out += c;
        // Each single quote is doubled, so O'Neil becomes O''Neil inside an SQL literal.
        if (c == '\'')
            out += c;
    }
    return out;
}

} // namespace

std::string quote(const std::string &v)
{
    return quoted(v);
}

std::u16string quote(const std::u16string &v)
{
    return quoted(v);
}

namespace {

Text number(long long v)
{
    const std::string s = std::to_string(v);
    return Text(s.begin(), s.end());
}


char16_t fold(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

Text folded(std::u16string_view s)
{
    Text out(s);
    for (char16_t &c : out)
        c = fold(c);
    return out;
}

bool isPattern(const Text &key)
{
    // Only % and _ are treated as wildcards; no escape character is recognised.
    return key.find_first_of(u"%_") != Text::npos;
}

// The member names of listed rooms: every resident whose room number contains the room's
// number (LIKE '%number%'), each name followed by ",", in stored order.
//
// The residents are read once. When the search key itself holds no wildcard, every listed
// room's number contains it, so every member's room number contains it too, and SQLite reads
// only those residents ("where 宿舍号 like '%key%'"); otherwise every resident with a room is
// read. They are grouped by their room number (ASCII letters folded) and each distinct number
// is looked up once: a room number without a wildcard is found among the substrings of the
// group's number of its own length (a hash look-up per substring, only of the lengths the
// listed numbers have); one with a wildcard is matched by LIKE's own rules against every
// group. A room's members are its groups' residents merged by rowid.
class Members {
public:
    Members(Connection &c, const std::vector<Text> &roomNumbers, const Text &searchKey)
    {
        // LIKE in SQLite ignores ASCII case, as fold() does, so the narrowed read returns every
        // resident that any listed room can match.
        const bool narrowed = !searchKey.empty() && !isPattern(searchKey);
        Statement q(c, narrowed ? u"select rowid, 宿舍号, 姓名 from 个人信息 where 宿舍号 like '%" + quote(searchKey) + u"%'"
                                : Text(u"select rowid, 宿舍号, 姓名 from 个人信息 where 宿舍号 is not null"));
        // Every resident's folded room number and name packed in one buffer, as read.
        struct Reading {
            long long rowid;
            size_t from, roomLength, nameLength;
        };
        std::vector<Reading> read;
        Text packed;
        // Room numbers are folded as they are stored in packed, so the groups and the substring
        // look-ups below compare folded text. Names are kept as read.
        while (q.step()) {
            const std::u16string_view room = q.view(1), name = q.view(2);
            const size_t from = packed.size();
            packed.append(room);
            for (size_t i = from; i < packed.size(); ++i)
                packed[i] = fold(packed[i]);
            packed.append(name);
            read.push_back({q.integer(0), from, room.size(), name.size()});
        }
        const auto byRowid = [](const Reading &a, const Reading &b) { return a.rowid < b.rowid; };
        // The members texts follow rowid order. The sort is skipped when SQLite already returned
        // the rows in that order.
        if (!std::is_sorted(read.begin(), read.end(), byRowid))
            std::sort(read.begin(), read.end(), byRowid);
        // All views below point into packed, so packed must not change from here on.
        const std::u16string_view all(packed);
        const auto roomOf = [&](size_t i) { return all.substr(read[i].from, read[i].roomLength); };
        const auto nameOf = [&](size_t i) { return all.substr(read[i].from + read[i].roomLength, read[i].nameLength); };

        // Groups of one room number; residents named by their place in stored order. Group g
        // holds the places members[start[g] .. start[g + 1]).
        std::vector<std::u16string_view> groupRoom;
        std::vector<int> start, members(read.size());
        {
            std::vector<int> groupOfPlace(read.size());
            std::unordered_map<std::u16string_view, int> groupOf;
            for (size_t i = 0; i < read.size(); ++i) {
                // The map's key is the view into packed, and groupRoom keeps that view. Residents
                // with the same folded number share a group.
                auto [it, fresh] = groupOf.emplace(roomOf(i), int(groupRoom.size()));
                if (fresh)
                    groupRoom.push_back(it->first);
                groupOfPlace[i] = it->second;
            }
            // This is a counting sort by group. For groups [0,1,0] the counts are start=[0,2,1],
            // the running sums make start=[0,2,3], and members becomes [0,2,1]. Each group keeps
            // its residents in rowid order.
            start.assign(groupRoom.size() + 1, 0);
            for (const int g : groupOfPlace)
                ++start[size_t(g) + 1];
            for (size_t g = 0; g < groupRoom.size(); ++g)
                start[g + 1] += start[g];
            // next[g] is where group g's next resident goes. It begins at start[g] and ends at
            // start[g+1].
            std::vector<int> next(start.begin(), start.end() - 1);
            for (size_t i = 0; i < read.size(); ++i)
                members[size_t(next[size_t(groupOfPlace[i])]++)] = int(i);
        }

        // The distinct listed numbers, folded.
        std::vector<Text> keys;
        m_keyOfRoom.resize(roomNumbers.size());
        {
            std::unordered_map<Text, int> keyOf;
            for (size_t r = 0; r < roomNumbers.size(); ++r) {
                // Listed rooms with the same folded number share one key, and so one members text.
                auto [it, fresh] = keyOf.emplace(folded(roomNumbers[r]), int(keys.size()));
                if (fresh)
                    keys.push_back(it->first);
                m_keyOfRoom[r] = it->second;
            }
        }
        std::vector<std::vector<int>> groupsOfKey(keys.size());
        std::unordered_map<std::u16string_view, int> plainKeys;
        std::vector<size_t> lengths;
        for (int k = 0; k < int(keys.size()); ++k) {
            const Text &key = keys[size_t(k)];
            // An empty key gives the pattern %%, which every group matches. A key with a wildcard
            // is tested with like() against every group.
            if (key.empty() || isPattern(key)) {
                const Text pattern = u"%" + key + u"%";
                for (int g = 0; g < int(groupRoom.size()); ++g) {
                    if (like(pattern, Text(groupRoom[size_t(g)])))
                        groupsOfKey[size_t(k)].push_back(g);
                }
            } else {
                plainKeys.emplace(key, k);
                lengths.push_back(key.size());
            }
        }
        std::sort(lengths.begin(), lengths.end());
        lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
        // For key "a1" and group "a101", the substrings of length 2 are "a1", "10" and "01", and
        // "a1" is found. The loop is skipped when no plain keys exist.
        for (int g = 0; g < int(groupRoom.size()) && !plainKeys.empty(); ++g) {
            const std::u16string_view room = groupRoom[size_t(g)];
            for (const size_t length : lengths) {
                for (size_t from = 0; from + length <= room.size(); ++from) {
                    const auto hit = plainKeys.find(room.substr(from, length));
                    if (hit == plainKeys.end())
                        continue;
                    std::vector<int> &found = groupsOfKey[size_t(hit->second)];
                    // All of g's substrings are tried before the next group, so checking the last
                    // entry is enough to add g to a key at most once.
                    if (found.empty() || found.back() != g)
                        found.push_back(g);
                }
            }
        }

        m_textOfKey.resize(keys.size());
        std::vector<int> places;
        for (size_t k = 0; k < keys.size(); ++k) {
            places.clear();
            for (int g : groupsOfKey[k])
                places.insert(places.end(), members.begin() + start[size_t(g)], members.begin() + start[size_t(g) + 1]);
            // The places of one group are already in rowid order. Only several groups need
            // merging, by sorting the places, which are indexes into read sorted by rowid.
            if (groupsOfKey[k].size() > 1)
                std::sort(places.begin(), places.end());
            size_t length = 0;
            for (const int i : places)
                length += read[size_t(i)].nameLength + 1;
            Text &text = m_textOfKey[k];
            text.reserve(length);
            for (const int i : places) {
                text += nameOf(size_t(i));
                text += u',';
            }
        }
    }

    // room is the index of the listed room given to the constructor.
    const Text &of(size_t room) const { return m_textOfKey[size_t(m_keyOfRoom[room])]; }
    size_t length() const
    {
        size_t n = 0;
        for (const int k : m_keyOfRoom)
            n += m_textOfKey[size_t(k)].size();
        return n;
    }

private:
    std::vector<Text> m_textOfKey;
    std::vector<int> m_keyOfRoom;
};

// The characters of a UTF-16 text: a surrogate pair is one.
size_t charLength(const Text &s, size_t i)
{
    // A high surrogate at the end of the text counts as one unit.
    return (s[i] >= 0xD800 && s[i] < 0xDC00 && i + 1 < s.size()) ? 2 : 1;
}

} // namespace

// Matches like SQLite's LIKE: ASCII letters ignore case, _ takes one character with a surrogate
// pair counted as one, and % takes any run. When a match fails, only the last % is retried, one
// character further along. Example: pattern "%1_" on "a12" first fails at 'a', retries from "12",
// and matches.
bool like(const Text &pattern, const Text &text)
{
    size_t p = 0, t = 0;
    size_t starP = Text::npos, starT = 0;
    while (t < text.size()) {
        // A % is not consumed against text. Its position is remembered so a later mismatch can
        // resume just after it.
        if (p < pattern.size() && pattern[p] == u'%') {
            starP = ++p;
            starT = t;
            continue;
        }
        if (p < pattern.size()) {
            const size_t tl = charLength(text, t);
            if (pattern[p] == u'_') {
                ++p;
                t += tl;
                continue;
            }
            const size_t pl = charLength(pattern, p);
            if (pl == tl && (pl == 1 ? fold(pattern[p]) == fold(text[t]) : pattern.compare(p, pl, text, t, tl) == 0)) {
                p += pl;
                t += tl;
                continue;
            }
        }
        // With no % seen, a mismatch or a pattern run out before the text means no match.
        if (starP == Text::npos)
            return false;
        p = starP;
        starT += charLength(text, starT);
        t = starT;
    }
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

void execute(const std::string &db, const std::vector<std::string> &statements)
{
    Connection c(db);
    for (const std::string &s : statements) {
        // Each statement runs through the UTF-16 execute, so only the first statement of each
        // string runs. Those before a failing one stay applied.
        if (c.execute(u16(s)) < 0)
            throw std::runtime_error("floor: cannot run " + s);
    }
}

namespace {
Table allRoomsOf(Connection &c)
{
    Statement q(c, u"select * from 宿舍信息 ");
    Table rows(6);
    if (!q.ok())
        return rows;
    const int no = q.column("宿舍号"), gender = q.column("入住性别"), phone = q.column("宿舍电话"),
              cap = q.column("可住人数"), port = q.column("网线端口"), fac = q.column("宿舍设施");
    while (q.step()) {
        rows.cell(q.view(no));
        rows.cell(q.view(gender));
        rows.cell(q.view(phone));
        // column() throws when a named column is missing, so a table without these columns ends
        // the call with an exception.
        rows.number(q.isInteger(cap) ? q.integer(cap) : static_cast<long long>(q.real(cap)));
        rows.cell(q.view(port));
        rows.cell(q.view(fac));
    }
    return rows;
}
} // namespace

Table allRooms(const std::string &db)
{
    Connection c(db);
    return allRoomsOf(c);
}

Table availability(const std::string &db, Availability which, const Text &key)
{
    Connection c(db);
    const Text sql = which == Availability::ByNumber ? u"select * from 宿舍信息 where 宿舍号  like '%" + quote(key) + u"%'"
                                                     : Text(u"select * from 宿舍信息 ");
    Statement q(c, sql);
    Table rows(7);
    if (!q.ok())
        return rows;
    const int no = q.column("宿舍号"), gender = q.column("入住性别"), phone = q.column("宿舍电话"),
              cap = q.column("可住人数"), occ = q.column("已住人数"), fac = q.column("宿舍设施");
    while (q.step()) {
        bool take;
        // Integer columns compare exactly. If either column holds another type, 1e-07 tolerance is
        // used. Any choice other than Full, ByNumber included, keeps only rooms with capacity
        // above occupancy.
        if (q.isInteger(cap) && q.isInteger(occ)) {
            // For capacity 4 and occupancy 4, Full takes the room and the other choices skip it.
            // The remaining column is capacity minus occupancy.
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
        rows.cell(q.view(no));
        rows.cell(q.view(gender));
        rows.cell(q.view(phone));
        rows.number(capacity);
        rows.number(occupancy);
        rows.number(capacity - occupancy);
        rows.cell(q.view(fac));
    }
    return rows;
}

Table residents(const std::string &db, const Text &column, const Text &key)
{
    Connection c(db);
    // column is placed into the SQL as given, and only key is quoted.
    Statement q(c, u"select * from 个人信息 where " + column + u"  like '%" + quote(key) + u"%'");
    Table rows(9);
    if (!q.ok())
        return rows;
    const int cols[] = {q.column("姓名"), q.column("学号"), q.column("性别"), q.column("院系"), q.column("专业"),
                        q.column("班级"), q.column("个人联系方式"), q.column("入住日期"), q.column("宿舍号")};
    while (q.step()) {
        for (int i : cols)
            rows.cell(q.view(i));
    }
    return rows;
}

namespace {
// The listed rooms of a room search without their members.
Table roomsOfQuery(Connection &c, RoomKey kind, const Text &key)
{
    Text sql;
    long long wanted = 0;
    if (kind == RoomKey::Number) {
        sql = u"select * from 宿舍信息 where 宿舍号  like '%" + quote(key) + u"%'";
    } else if (kind == RoomKey::Port) {
        sql = u"select * from 宿舍信息 where 网线端口  like '%" + quote(key) + u"%'";
    } else {
        sql = u"select * from 宿舍信息 ";
        // strtoll stops at the first non-digit, so "2a" gives 2 and a key with no leading digits
        // gives 0.
        wanted = std::strtoll(utf8(key).c_str(), nullptr, 10);
    }
    Table rows(5);
    Statement q(c, sql);
    if (!q.ok())
        return rows;
    const int no = q.column("宿舍号"), phone = q.column("宿舍电话"), port = q.column("网线端口"), cap = q.column("可住人数"),
              occ = q.column("已住人数");
    while (q.step()) {
        const double capacity = q.isInteger(cap) ? double(q.integer(cap)) : q.real(cap);
        const double vacancy = capacity - (q.isInteger(occ) ? double(q.integer(occ)) : q.real(occ));
        // A room is taken when its vacancy equals wanted within 1e-07. For key "2", capacity 4
        // with occupancy 2 is taken.
        if (kind == RoomKey::Vacancy && !(vacancy - double(wanted) <= 1e-07 && vacancy - double(wanted) >= -1e-07))
            continue;
        rows.cell(q.view(no));
        rows.cell(q.view(phone));
        rows.cell(q.view(port));
        rows.number(static_cast<long long>(capacity));
        rows.number(static_cast<long long>(vacancy));
    }
    return rows;
}
} // namespace

Table roomQuery(const std::string &db, RoomKey kind, const Text &key)
{
    Connection c(db);
    const Table rooms = roomsOfQuery(c, kind, key);
    Table rows(6);
    if (rooms.rowCount() == 0)
        return rows;
    std::vector<Text> numbers;
    numbers.reserve(rooms.rowCount());
    for (size_t r = 0; r < rooms.rowCount(); ++r)
        numbers.emplace_back(rooms.at(r, 0));
    // The search key narrows the residents' read only for a number search. A room found by port or
    // vacancy may not contain the key in its number.
    Members members(c, numbers, kind == RoomKey::Number ? key : Text());
    rows.text.reserve(rooms.text.size() + members.length());
    rows.ends.reserve(rooms.rowCount() * 6);
    for (size_t r = 0; r < rooms.rowCount(); ++r) {
        for (size_t col = 0; col < 5; ++col)
            rows.cell(rooms.at(r, col));
        rows.cell(members.of(r));
    }
    return rows;
}

Rows roomQueryByRoomStatements(const std::string &db, RoomKey kind, const Text &key)
{
    Connection c(db);
    Rows rows = roomsOfQuery(c, kind, key).rows();
    for (Row &row : rows) {
        // One query per listed room, in stored order, as the page issues them.
        Statement q(c, u"select * from 个人信息 where 宿舍号  like '%" + quote(row[0]) + u"%'");
        Text text;
        if (q.ok()) {
            const int name = q.column("姓名");
            while (q.step()) {
                text += q.view(name);
                text += u',';
            }
        }
        row.push_back(std::move(text));
    }
    return rows;
}

namespace {
Text count(const std::string &db, const Text &sql, const char *alias, const Text &head, const Text &tail)
{
    Connection c(db);
    Statement q(c, sql);
    Text n;
    // With no row the count text is empty, and the result is head followed by tail.
    if (q.step())
        n = q.view(q.column(alias));
    return head + n + tail;
}
} // namespace

Text countResidents(const std::string &db)
{
    return count(db, u"select count(*) as 学号 from 个人信息", "学号", u"数据库中共有", u"条人物信息记录");
}

Text countRooms(const std::string &db)
{
    return count(db, u"select count(*) as 宿舍号 from 宿舍信息", "宿舍号", u"数据库中共有", u"条宿舍信息记录");
}

namespace {
const Text kDepartmentList = u"select * from 院系专业";

Table names(Connection &c, const Text &sql)
{
    Statement q(c, sql);
    Table rows(1);
    if (!q.ok())
        return rows;
    const int name = q.column("院系分类");
    while (q.step())
        rows.cell(q.view(name));
    return rows;
}

Text majorListStatement(const Text &department)
{
    return u"select 专业分类 from 院系专业 where 院系分类='" + quote(department) + u"'";
}

Table majorsOf(Connection &c, const Text &department)
{
    Statement q(c, majorListStatement(department));
    Table rows(1);
    if (!q.step())
        return rows;
    const std::u16string_view list = q.view(q.column("专业分类"));
    size_t start = 0;
    // Only entries followed by "|" become rows. "数学|物理|" gives 数学 and 物理, and any text after the
    // last "|" is not listed.
    for (size_t bar = list.find(u'|'); bar != std::u16string_view::npos; bar = list.find(u'|', start)) {
        rows.cell(list.substr(start, bar - start));
        start = bar + 1;
    }
    return rows;
}
} // namespace

Table departmentList(const std::string &db)
{
    Connection c(db);
    return names(c, kDepartmentList);
}

Table departmentDropDown(const std::string &db)
{
    Connection c(db);
    return names(c, u"select 院系分类 from 院系专业");
}

Table majors(const std::string &db, const Text &department)
{
    Connection c(db);
    return majorsOf(c, department);
}

namespace {
long long occupancyOf(Connection &c, const Text &room)
{
    Statement q(c, u"select 已住人数 from 宿舍信息 where 宿舍号='" + quote(room) + u"'");
    if (!q.step())
        return 0;
    return q.isInteger(0) ? q.integer(0) : static_cast<long long>(q.real(0));
}
} // namespace

Text checkIn(const std::string &db, const Resident &r)
{
    Connection c(db);
    // BEGIN IMMEDIATE takes the write lock first, so the occupancy read below cannot be changed by
    // another writer before the update.
    if (c.execute(u"BEGIN IMMEDIATE") < 0)
        return u"录入失败,请检查学号是否重复";
    const Text insert = u"insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) values ('" +
                        quote(r.studentNo) + u"' , '" + quote(r.name) + u"','" + quote(r.roomNo) + u"','" + quote(r.gender) +
                        u"','" + quote(r.department) + u"','" + quote(r.major) + u"','" + quote(r.gradeClass) + u"','" +
                        quote(r.contact) + u"','" + quote(r.checkInTime) + u"' )";
    if (c.execute(insert) < 0) {
        c.execute(u"ROLLBACK");
        return u"录入失败,请检查学号是否重复";
    }
    // Occupancy is read and increased here rather than in SQL. A room number that matches no room
    // reads as 0, and the update then changes 0 rows, which is not counted as a failure.
    const long long n = occupancyOf(c, r.roomNo) + 1;
    if (c.execute(u"update 宿舍信息 set 已住人数='" + number(n) + u"' where 宿舍号='" + quote(r.roomNo) + u"'") < 0 ||
        c.execute(u"COMMIT") < 0) {
        c.execute(u"ROLLBACK");
        return u"录入失败,请检查学号是否重复";
    }
    return u"录入成功";
}

Rows checkOut(const std::string &db, const Text &studentNo)
{
    Rows messages;
    Text done;
    // The look-up (查询) and then the check-out's own read of who leaves, each by the whole
    // number, as the page reads them; the check-out's read names them in its question.
    for (int read = 0; read < 2; ++read) {
        Connection c(db);
        Statement q(c, u"select * from 个人信息 where 学号='" + quote(studentNo) + u"'");
        if (!q.step()) {
            messages.push_back({read == 0 ? u"查询数据库失败,或者没有这个学号的入住信息" : u"删除失败"});
            if (read == 1)
                return messages;
            continue;
        }
        const Text name(q.view(q.column("姓名")));
        const Text roomBox(q.view(q.column("宿舍号")));
        // The first pass only rebuilds the labels. The second builds the confirmation and the
        // final message.
        if (read == 0) {
            // What the page fills in: the name and date labels and the room box.
            const Text nameLabel = u"姓名:  " + name;
            const Text dateLabel = u"入住日期为:  " + Text(q.view(q.column("入住日期")));
            (void)nameLabel, (void)dateLabel;
        } else {
            messages.push_back({u"确定为" + name + u"(" + studentNo + u")办理迁出吗?宿舍号:" + roomBox});
            done = name + u"(" + studentNo + u")已迁出,宿舍" + roomBox;
        }
    }
    Connection c(db);
    const auto fail = [&] {
        c.execute(u"ROLLBACK");
        messages.push_back({u"删除失败"});
        return messages;
    };
    // The room is read again inside the transaction, so the occupancy that is lowered belongs to
    // the row actually deleted.
    if (c.execute(u"BEGIN IMMEDIATE") < 0)
        return fail();
    Text room;
    {
        Statement q(c, u"select 宿舍号 from 个人信息 where 学号='" + quote(studentNo) + u"'");
        if (q.step())
            room = q.view(0);
    }
    // The stay is kept in the history in the same transaction, as the program keeps it.
    if (c.execute(u"create table if not exists 住宿记录 (记录号 INTEGER PRIMARY KEY, 学号 TEXT NOT NULL, 姓名 TEXT, "
                  u"宿舍号 TEXT, 性别 TEXT, 院系 TEXT, 专业 TEXT, 班级 TEXT, 个人联系方式 TEXT, 入住日期 TEXT, "
                  u"迁出日期 TEXT NOT NULL, 迁出方式 TEXT NOT NULL)") < 0
        || c.execute(u"insert into 住宿记录(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期,迁出日期,迁出方式) "
                     u"select 学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期,'2026-07-01 08:00:00','迁出' "
                     u"from 个人信息 where 学号='" + quote(studentNo) + u"'") < 0)
        return fail();
    // Deleting no row counts as a failure and rolls back, so the history insert above is undone
    // too.
    if (c.execute(u"delete from 个人信息 where 学号='" + quote(studentNo) + u"'") <= 0)
        return fail();
    // The occupancy is lowered by one from its stored value. A room that is not found reads as 0
    // and becomes -1 in the update text.
    const long long n = occupancyOf(c, room) - 1;
    if (c.execute(u"update 宿舍信息 set 已住人数='" + number(n) + u"' where 宿舍号='" + quote(room) + u"'") < 0 ||
        c.execute(u"COMMIT") < 0)
        return fail();
    messages.push_back({done});
    return messages;
}

// ---- the room and department pages' changes

namespace {
Table message(const Text &text)
{
    return Table::of({{text}});
}

Text residentsOfRoomStatement(const Text &room)
{
    return u"select count(*) as 人数 from 个人信息 where 宿舍号='" + quote(room) + u"'";
}

long long residentsOf(Connection &c, const Text &room)
{
    Statement q(c, residentsOfRoomStatement(room));
    return q.step() ? q.integer(0) : 0;
}
} // namespace

Table registerRoom(const std::string &db, const Room &r)
{
    Connection c(db);
    const Text insert = u"insert into 宿舍信息(宿舍号,可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别) values ('" + quote(r.number) +
                        u"' , '" + number(r.capacity) + u"','0','" + quote(r.facilities) + u"','" + quote(r.telephone) + u"','" +
                        quote(r.port) + u"','" + quote(r.gender) + u"' )";
    // Exactly one inserted row is success. The new room starts with occupancy '0'.
    if (c.execute(insert) != 1)
        return message(u"录入失败,请检查房号是否重复");
    return allRoomsOf(c);
}

Table modifyRoom(const std::string &db, const Room &r)
{
    Connection c(db);
    {
        // The stored occupancy: a capacity below it is asked about before anything is written.
        Statement q(c, u"select * from 宿舍信息 where 宿舍号='" + quote(r.number) + u"'");
        if (q.step()) {
            const int occupancy = q.column("已住人数");
            // The check reads the stored occupancy. If no room has this number, the update below
            // runs anyway and changes nothing.
            if (r.capacity < (q.isInteger(occupancy) ? q.integer(occupancy) : static_cast<long long>(q.real(occupancy))))
                return message(u"可住人数少于已住人数");
        }
    }
    const Text update = u"update 宿舍信息 set 可住人数='" + number(r.capacity) + u"',宿舍电话='" + quote(r.telephone) + u"',宿舍设施='" +
                        quote(r.facilities) + u"',入住性别='" + quote(r.gender) + u"',网线端口='" + quote(r.port) + u"' where 宿舍号='" +
                        quote(r.number) + u"'";
    if (c.execute(update) < 0)
        return message(u"修改失败");
    return allRoomsOf(c);
}

Table deleteRoom(const std::string &db, const Text &roomNo)
{
    {
        Connection c(db);
        if (residentsOf(c, roomNo) > 0)
            return message(u"删除失败,该宿舍还住着学生");
    }
    // The question is asked with the file closed; the residents are counted again in the
    // transaction that deletes.
    Connection c(db);
    if (c.execute(u"BEGIN IMMEDIATE") < 0)
        return message(u"删除失败");
    // The count is repeated under the write lock, so a resident added since the first check stops
    // the delete.
    if (residentsOf(c, roomNo) > 0 || c.execute(u"delete from 宿舍信息 where 宿舍号='" + quote(roomNo) + u"'") < 0 ||
        c.execute(u"COMMIT") < 0) {
        c.execute(u"ROLLBACK");
        return message(u"删除失败");
    }
    return allRoomsOf(c);
}

Table addDepartment(const std::string &db, const Text &name)
{
    Connection c(db);
    // Success requires exactly one new row. The department's major list starts without a value.
    if (c.execute(u"insert into 院系专业(院系分类) values ('" + quote(name) + u"')") != 1)
        return message(u"添加失败!");
    return names(c, kDepartmentList);
}

Table deleteDepartment(const std::string &db, const Text &name)
{
    Connection c(db);
    // Deleting a name that does not exist changes 0 rows, which still counts as success.
    if (c.execute(u"delete from 院系专业 where 院系分类='" + quote(name) + u"'") < 0)
        return message(u"删除失败!");
    return names(c, kDepartmentList);
}

Table changeMajors(const std::string &db, const Text &department, const Text &major, bool add)
{
    Connection c(db);
    const auto failed = [&] {
        c.execute(u"ROLLBACK");
        return message(u"专业分类未保存,数据未作任何修改");
    };
    if (c.execute(u"BEGIN IMMEDIATE") < 0)
        return failed();
    Text stored;
    {
        Statement q(c, majorListStatement(department));
        if (q.step())
            stored = q.view(0);
    }
    // Each major is stored followed by "|". Adding appends "major|" to the end and does not check
    // for duplicates.
    const Text entry = major + u"|";
    if (add) {
        stored += entry;
    } else {
        // The first whole entry: at the head of the text or right after a "|".
        for (size_t at = stored.find(entry); at != Text::npos; at = stored.find(entry, at + 1)) {
            // The match must start at the head or right after a "|". Removing 数学 from "应用数学|数学|"
            // skips the hit inside 应用数学 and leaves "应用数学|".
            if (at == 0 || stored[at - 1] == u'|') {
                stored.erase(at, entry.size());
                break;
            }
        }
    }
    // The list is read and written inside one transaction. A failed update or commit rolls back
    // and returns the unsaved message.
    if (c.execute(u"update 院系专业 set 专业分类='" + quote(stored) + u"' where 院系分类='" + quote(department) + u"'") < 0 ||
        c.execute(u"COMMIT") < 0)
        return failed();
    return majorsOf(c, department);
}

} // namespace Floor
