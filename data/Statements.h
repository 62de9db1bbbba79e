#pragma once
// Every SQL statement the program issues is built here, one function per statement.
// A statement is fixed text with values spliced between single quotes; every value passes
// through quote(), so a value can never end its quoted place early and change what the
// statement does. A value without single quotes goes in exactly as given.
#include <QString>
#include <QStringList>

namespace Sql {

// Doubles every single quote of a value, the SQL way of writing a quote inside a quoted text.
QString quote(const QString &value);

// The kind of database the statements are written for. The database file and the server take the
// same statements, except on the server: the searches say that they have no escape character and
// ignore the case of ASCII letters, as the file's searches do, and the statements that list rows
// ask for them in the order they were stored (the server's rowid column), the order in which the
// file gives them. Each connection knows its own (Database::dialect()); the statements that differ
// take it as their first argument.
enum class Dialect { File, Server };

// One row of 宿舍信息.
struct Room {
    QString roomNo;     // 宿舍号
    QString gender;     // 入住性别
    QString telephone;  // 宿舍电话
    qint32 capacity = 0;  // 可住人数
    qint32 occupancy = 0; // 已住人数
    QString facilities; // 宿舍设施
    QString networkPort; // 网线端口
};

// One row of 个人信息.
struct Resident {
    QString studentNo, name, roomNo, gender, department, major, gradeClass, contact, checkInTime;
};

// Departments and their majors.
QString selectDepartmentNames(Dialect d);                                    // department drop-down
QString selectDepartments(Dialect d);                                        // department list
QString selectMajorList(const QString &department);                          // one department's majors
QString updateMajorList(const QString &majorList, const QString &department);
QString insertDepartment(const QString &department);
QString deleteDepartment(const QString &department);

// Rooms.
// A new room: its number, capacity, facilities, telephone, port and gender; occupancy 0.
QString insertRoom(const Room &room);
// Which rooms a listing asks for by their counts and gender. The database is given a looser form
// of the rule (it also gives the rooms within a hair of it, and those whose counts are not numbers
// at all), so the rows it leaves out are only those the program's exact check (core/Rooms) would
// leave out too, and that check still decides, also about a count of the wrong form.
struct RoomCounts {
    enum class Kind { Every, Free, Full, Vacancy } kind = Kind::Every;
    qint32 vacancy = 0; // Vacancy: capacity minus occupancy
    QString gender{};   // 男 or 女: the rooms for that gender and those kept for neither; empty: every room
};
QString selectAllRooms(Dialect d, const RoomCounts &counts = {});
QString selectRoomsByNumber(Dialect d, const QString &key, const RoomCounts &counts = {});
QString selectRoomsByPort(Dialect d, const QString &key, const RoomCounts &counts = {});
QString selectOccupancy(const QString &roomNo);
// The one room of exactly this number.
QString selectRoom(const QString &roomNo);
QString updateOccupancy(qint32 occupancy, const QString &roomNo);
// Writes capacity, telephone, facilities, gender and port over the room of the same number.
QString updateRoom(const Room &room);
QString deleteRoom(const QString &roomNo);
QString countRooms();

// Residents.
QString insertResident(const Resident &r);
QString selectResidentsByStudentNo(Dialect d, const QString &key);
QString selectResidentsByName(Dialect d, const QString &key);
QString selectResidentsByRoom(Dialect d, const QString &key);
// The rowid, room number and name of every resident who has a room number; the room searches
// match member names against these in the program. The rows may come in another order than
// the stored one (an index covering the room number is read in its own order), so the rowid
// gives the stored order.
QString selectResidentRoomsAndNames(Dialect d);
// The same of the residents whose room number contains key (the search's LIKE '%key%').
QString selectResidentRoomsAndNamesContaining(Dialect d, const QString &key);
QString deleteResident(const QString &studentNo);
// The room of the resident with exactly this student number (check-out).
QString selectResidentRoom(const QString &studentNo);
QString countResidents();
// How many residents name exactly this room.
QString countResidentsOfRoom(const QString &roomNo);

// Rooms of one gender with a free place, in stored order (the room change offers them).
QString selectFreeRoomsForGender(Dialect d, const QString &gender);

// The whole row of the resident with exactly this number.
QString selectResident(const QString &studentNo);
// A room change: the resident's room and check-in time become the new ones.
QString moveResident(const QString &studentNo, const QString &roomNo, const QString &checkInTime);
// A correction of the resident with exactly this number: r's 学号, 姓名, 性别, 院系, 专业, 班级 and
// 个人联系方式 written over the stored ones; r's 宿舍号 and 入住日期 are not written.
QString updateResidentDetails(const QString &studentNo, const Resident &r);
// Every resident's 班级 and 院系, for the choice of a graduating grade or department.
QString selectResidentGradesAndDepartments(Dialect d);
// The residents whose 班级 begins with grade ("2022级"), or whose 院系 is department, in stored
// order. The grade is compared as the beginning of the text, never as a pattern.
QString selectResidentsOfGrade(Dialect d, const QString &grade);
QString selectResidentsOfDepartment(Dialect d, const QString &department);
// The same residents' 学号 and 宿舍号 alone (what a graduation needs of them), in stored order.
QString selectNumbersAndRoomsOfGrade(Dialect d, const QString &grade);
QString selectNumbersAndRoomsOfDepartment(Dialect d, const QString &department);
// The number and 已住人数 of each of these rooms (those that exist): the counts a graduation
// lowers, read in one statement instead of one per room.
QString selectOccupancyOfRooms(const QStringList &roomNos);

// Stay history (住宿记录): one row per finished stay.
// Its definition, for the file: run inside the first write transaction that needs it, so an
// older file gains it then and is never changed at start-up. The server is never given it.
QStringList createHistoryTable();
// One row, one column 有: 1 when the table exists (the file's catalogue, or the server's).
QString selectHistoryTableExists(Dialect d);
// Undoing a check-out: the finished stay goes back into 个人信息 unchanged.
QString insertResidentFromHistory(qint64 key);
QString deleteHistory(qint64 key);
QString selectHistoryRow(qint64 key);
// How many finished stays exactly this student has (one column 数).
QString countHistoryOfStudent(const QString &studentNo);
// A corrected student number: the finished stays of the old number are kept under the new one.
QString renumberHistory(const QString &studentNo, const QString &newStudentNo);
// The newest finished stay of exactly this student: its key alone.
QString selectNewestHistoryKey(const QString &studentNo);

// A search of the stays: one column compared exactly or as a substring, and a period the stay
// must overlap (from and to are dates yyyy-MM-dd; empty: open on that side).
struct StayFilter {
    enum class Column { None, StudentNo, Name, RoomNo } column = Column::None;
    QString key;
    bool exact = false;
    QString from, to;
};
// Finished stays, newest end first; current stays, newest check-in first.
QString selectHistory(Dialect d, const StayFilter &filter);
QString selectCurrentStays(Dialect d, const StayFilter &filter);

// Server only: the statement that makes the write transaction that runs it the only one touching
// the rooms until it ends (other desks still read), and the session setting that makes a
// statement give up after waiting ms milliseconds for another desk's lock.
QString lockRoomsForWrite();
// The begin of a read transaction on the server: every read in it sees the database as one moment
// left it. (On the file a transaction's reads do so by themselves.)
QString beginReadOneMoment();
QString setLockTimeout(int ms);

// On a server, whole writes in one statement each, so that a desk pays one round trip for them
// (a statement is a transaction of its own; each takes the room table's row-exclusive lock first,
// so it waits for another desk's write transaction as a begun write does). Each gives one row.
namespace AtOnce {
// The room's count raised by one and the resident stored, or neither when the room is not there,
// is full (unless intoFull) or is kept for the other gender (unless intoOtherGender: a room's 男 or
// 女 against the student's other one of the two).
// Columns: 房间 (rooms raised: 0 or 1), 入住 (residents stored).
QString checkIn(const Resident &r, bool intoFull, bool intoOtherGender);
// The resident of exactly this number removed, its stay copied into the history when history is
// true (with the end time and how it ended), and its room's count lowered by one (never below 0; a
// room no longer there is left alone). Column: 迁出 (residents removed).
QString checkOut(const QString &studentNo, bool history, const QString &endedAt, const QString &how);
// The residents of these numbers (a few thousand at most a statement) copied into the history in
// their stored order, ending at the same time in the same way.
QString recordEnds(const QStringList &studentNos, const QString &endedAt, const QString &how);
// The residents of these numbers removed.
QString deleteResidents(const QStringList &studentNos);
// Each room's count set to its new value: pairs of room number and count.
QString setOccupancies(const QList<QPair<QString, qint32>> &counts);
// Each room's count raised by its number: pairs of room number and how many came.
QString raiseOccupancies(const QList<QPair<QString, qint32>> &added);
// The residents stored in one statement, in order (an empty 入住日期 as given).
QString insertResidents(const QList<Resident> &residents);
// The rooms stored in one statement, in order, each with 已住人数 0.
QString insertRooms(const QList<Room> &rooms);
// Which of these student numbers (room numbers) are stored: column 学号 (宿舍号).
QString selectStoredStudentNumbers(const QStringList &studentNos);
QString selectStoredRoomNumbers(const QStringList &roomNos);
} // namespace AtOnce

// Statements run many times in one transaction with their values apart, one "?" each, in the
// order given (Database::execute with values).
namespace Marked {
// The stay of the resident with exactly this number, ending now, copied whole into the history.
// Values: the end time, how the stay ended, the student number.
QString insertHistoryOfResident();
// Value: the student number (as deleteResident).
QString deleteResident();
// Values: the new count, the room number (as updateOccupancy).
QString updateOccupancy();
// Values: 学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期 (as insertResident).
QString insertResident();
// Values: 宿舍号, 可住人数 (a whole number), 宿舍设施, 宿舍电话, 网线端口, 入住性别; 已住人数 0
// (as insertRoom).
QString insertRoom();
} // namespace Marked

} // namespace Sql
