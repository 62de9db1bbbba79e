#pragma once
// The rooms: the lists and searches of every page, and registering, changing and deleting a
// room. Widget-free; every function takes an open connection and says what became of it.
#include "data/Database.h"
#include "data/Outcome.h"
#include "data/Statements.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace Rooms {

// Which stored rooms a listing reads.
enum class Match {
    All,            // every room
    NumberContains, // 宿舍号 holds the key
    PortContains,   // 网线端口 holds the key
};

// Which of the rooms read it keeps. Capacity and occupancy are compared as the file holds them
// (a floating value within a tolerance of 1e-07).
enum class Keep {
    Every,
    WithFreePlaces, // capacity above occupancy
    Full,           // capacity not above occupancy: full, or over-full
    Vacancy,        // capacity minus occupancy equal to Selection::vacancy
};

struct Selection {
    Match match = Match::All;
    QString key;
    Keep keep = Keep::Every;
    qint32 vacancy = 0;
    // 男 or 女: only the rooms for that gender and those kept for neither; empty: every room.
    QString gender{};
};

// What a room list shows in a column.
enum class Cell {
    Number,     // 宿舍号
    Gender,     // 入住性别
    Telephone,  // 宿舍电话
    Capacity,   // 可住人数 as a whole number (a fraction cut toward zero)
    Occupancy,  // 已住人数, the same
    Vacancy,    // capacity minus occupancy; negative for an over-full room
    Port,       // 网线端口
    Facilities, // 宿舍设施
};

// The rooms selected, as the texts of the given cells, packed (see PackedRows): the same rooms in
// the order the database gives them. Every row is read whole, so a room of the wrong form (text
// where a count belongs) ends the listing with Cause::WrongForm, whatever cells are shown.
Result<PackedRows> listRows(Database &db, const Selection &selection, const std::vector<Cell> &cells);

// The rows of the room search: 宿舍号, 宿舍电话, 网线端口, 可住人数, 空缺人数 and the member
// text (see memberTexts) of every room selected.
Result<PackedRows> searchRows(Database &db, const Selection &selection);

// The member text of every room: the names of the residents whose room number contains the
// room's number, each followed by ",", in stored order. The residents are read once for the
// whole list. found: the selection that listed the rooms. When it matched the room number
// against a key without a wildcard, every listed number contains the key, so every member's
// room number contains it too: only those residents are read (the database's own LIKE, the
// same match the search used).
Result<QStringList> memberTexts(Database &db, const std::vector<QStringView> &roomNumbers, const Selection &found = {});

// The one room of exactly this number, or none.
Result<std::optional<Sql::Room>> find(Database &db, const QString &roomNo);
// How many residents name exactly this room, counted from the residents (not from 已住人数).
Result<qint64> residentCount(Database &db, const QString &roomNo);

// A 可住人数 as the room form and the import take it: a whole number from 0 to 999, blanks around
// it, full-width digits and a plus sign allowed ("６", "+4"). False for anything else.
bool capacityOf(const QString &typed, qint32 &capacity);

// Stores a new room with occupancy 0; a number already stored is refused (DuplicateKey).
Outcome registerRoom(Database &db, const Sql::Room &room);
// Writes capacity, telephone, facilities, gender and port over the room of the same number;
// the number and the occupancy are never changed. No room of that number: nothing changes, and
// that is no failure; a room still stored but not changed is (NotStored).
Outcome modifyRoom(Database &db, const Sql::Room &room);
// Deletes the room of that number, in one write transaction that first counts its residents: a
// room anyone still lives in is refused (Occupied, count = the residents), nothing deleted. A
// room that is gone already is no failure; one still stored after the delete is (NotStored).
Outcome deleteRoom(Database &db, const QString &roomNo);

// A room's values as one row of a 宿舍信息 record set gives them.
Sql::Room fromRow(const RecordSet &row);

} // namespace Rooms
