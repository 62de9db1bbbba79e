#pragma once
// The floor: each action's data work done as directly as SQLite's C API allows, with no
// widgets and no Qt. Every function opens the file, prepares the same statement text the
// program runs, steps it, reads the same columns, computes the same cells as text, and closes
// the file. What it gives back is what the page must show, so the benchmark also compares it
// with the page's cells.
#include <string>
#include <vector>

namespace Floor {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// The room page's list: number, gender, telephone, capacity, port, facilities.
Rows allRooms(const std::string &db);

// The check-in page's availability list: number, gender, telephone, capacity, occupancy,
// vacancy, facilities.
enum class Availability { Free, Full, ByNumber };
Rows availability(const std::string &db, Availability which, const std::string &key = {});

// The resident search: name, number, gender, department, major, class, contact, check-in
// time, room. column is 学号, 姓名 or 宿舍号.
Rows residents(const std::string &db, const std::string &column, const std::string &key);

// The room search with member names: number, telephone, port, capacity, vacancy, members.
enum class RoomKey { Number, Port, Vacancy };
Rows roomQuery(const std::string &db, RoomKey kind, const std::string &key);

// The two counts, as the message text the page shows.
std::string countResidents(const std::string &db);
std::string countRooms(const std::string &db);

// Department names (the department page's list and the department drop-down), and one
// department's majors.
Rows departmentList(const std::string &db);     // select * from 院系专业
Rows departmentDropDown(const std::string &db); // select 院系分类 from 院系专业
Rows majors(const std::string &db, const std::string &department);

// A check-in stored as the confirmation stores it (one write transaction); gives "录入成功".
struct Resident {
    std::string studentNo, name, roomNo, gender, department, major, gradeClass, contact, checkInTime;
};
std::string checkIn(const std::string &db, const Resident &r);
// The look-up by part of a number, then the check-out by the whole number: the room of the
// removed resident is read inside the write transaction. Gives the messages both presses show:
// the look-up's failure, if any, then "删除成功" or "删除失败".
Rows checkOut(const std::string &db, const std::string &studentNo);

// SQLite's LIKE for one pattern against one text: % any run, _ any one character, ASCII
// letters without regard to case. Exposed for the self-check.
bool like(const std::string &pattern, const std::string &text);

} // namespace Floor
