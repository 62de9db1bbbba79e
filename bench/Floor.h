#pragma once
// The floor: each action's data work done as directly as SQLite's C API allows, with no
// widgets and no Qt. Every function opens the file, prepares the same statement text the
// program runs, steps it, reads the same columns in the file's own text encoding (UTF-16, so
// no cell is converted on the way), computes the same cells as text, and closes the file. What
// it gives back is what the page must show, so the benchmark also compares it with the page's
// cells.
#include <string>
#include <string_view>
#include <vector>

namespace Floor {

using Text = std::u16string;
using Row = std::vector<Text>;
using Rows = std::vector<Row>;

// What a floor gives: rows of cells packed into one buffer as they are read, one allocation
// for all texts instead of one per cell (the fair floor builds no string per cell). rows()
// unpacks them for comparing, outside the clock.
struct Table {
    Text text;
    std::vector<size_t> ends; // where each cell ends in text, row after row
    size_t columns = 1;

    explicit Table(size_t columnCount = 1) : columns(columnCount) {}
    void cell(std::u16string_view v)
    {
        text.append(v);
        ends.push_back(text.size());
    }
    void number(long long v);
    size_t rowCount() const { return ends.size() / columns; }
    std::u16string_view at(size_t row, size_t column) const
    {
        const size_t i = row * columns + column;
        const size_t from = i == 0 ? 0 : ends[i - 1];
        return std::u16string_view(text).substr(from, ends[i] - from);
    }
    Rows rows() const;
    static Table of(const Rows &rows);
};

// UTF-8 to UTF-16 and back, for keys, messages and printing.
Text u16(const std::string &utf8);
std::string utf8(const Text &text);
// Writes the text as UTF-8 (a surrogate pair as one character) at to, which has room for 3 bytes
// a UTF-16 unit; gives the end.
char *encodeUtf8(char *to, std::u16string_view text);

// The room page's list: number, gender, telephone, capacity, port, facilities.
Table allRooms(const std::string &db);

// The check-in page's availability list: number, gender, telephone, capacity, occupancy,
// vacancy, facilities.
enum class Availability { Free, Full, ByNumber };
Table availability(const std::string &db, Availability which, const Text &key = {});

// The resident search: name, number, gender, department, major, class, contact, check-in
// time, room. column is 学号, 姓名 or 宿舍号.
Table residents(const std::string &db, const Text &column, const Text &key);

// The room search with member names: number, telephone, port, capacity, vacancy, members.
// The members of all listed rooms come from one reading of the residents (see Floor.cpp).
enum class RoomKey { Number, Port, Vacancy };
Table roomQuery(const std::string &db, RoomKey kind, const Text &key);
// The same rows with each room's members read by the per-room statement itself, one statement
// per listed room ("select * from 个人信息 where 宿舍号 like '%number%'"): the reference the
// members' order is checked against on a small school.
Rows roomQueryByRoomStatements(const std::string &db, RoomKey kind, const Text &key);

// The two counts, as the message text the page shows.
Text countResidents(const std::string &db);
Text countRooms(const std::string &db);

// Department names (the department page's list and the department drop-down), and one
// department's majors.
Table departmentList(const std::string &db);     // select * from 院系专业
Table departmentDropDown(const std::string &db); // select 院系分类 from 院系专业
Table majors(const std::string &db, const Text &department);

// The room page's changes, each as the page makes it (a new room starts with occupancy 0; a
// room is deleted in a write transaction that counts its residents again), each followed by the
// list of every room read through the same opening of the file. A failure gives its message.
struct Room {
    Text number, gender, telephone, facilities, port;
    long long capacity = 0;
};
Table registerRoom(const std::string &db, const Room &room);
Table modifyRoom(const std::string &db, const Room &room);
Table deleteRoom(const std::string &db, const Text &roomNo);

// The department page's changes, each followed by the list the page then shows: the
// departments, or the department's majors (changed in one write transaction).
Table addDepartment(const std::string &db, const Text &name);
Table deleteDepartment(const std::string &db, const Text &name);
Table changeMajors(const std::string &db, const Text &department, const Text &major, bool add);

// A check-in stored as the confirmation stores it (one write transaction); gives "录入成功".
struct Resident {
    Text studentNo, name, roomNo, gender, department, major, gradeClass, contact, checkInTime;
};
Text checkIn(const std::string &db, const Resident &r);
// The look-up by part of a number, then the check-out by the whole number: the room of the
// removed resident is read inside the write transaction. Gives the messages both presses show:
// the look-up's failure, if any, then "删除成功" or "删除失败".
Rows checkOut(const std::string &db, const Text &studentNo);

// SQLite's LIKE for one pattern against one text: % any run, _ any one character, ASCII
// letters without regard to case. Exposed for the self-check.
bool like(const Text &pattern, const Text &text);

// Runs statements that give no rows (set-up outside the clock); throws on failure.
void execute(const std::string &db, const std::vector<std::string> &statements);

} // namespace Floor
