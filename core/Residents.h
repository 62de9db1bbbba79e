#pragma once
// The residents: the searches, and the check-in and check-out. Widget-free.
//
// A check-in and a check-out each run as one write transaction: the write lock is taken at its
// start, so that the count read and the write that follows cannot interleave with another
// desk's, and a failure anywhere leaves nothing half-done. Each room's 已住人数 moves with its
// residents.
#include "core/PendingCheckIn.h"
#include "data/Database.h"
#include "data/Outcome.h"
#include "data/Statements.h"

#include <QString>
#include <limits>
#include <vector>

namespace Residents {

using List = std::vector<Sql::Resident>;

// The column a search looks in for its key.
enum class Field { StudentNo, Name, RoomNo };

// The residents whose field holds the key, in the order the database gives them; at most
// `most` of them.
Result<List> search(Database &db, Field field, const QString &key,
                    size_t most = std::numeric_limits<size_t>::max());

// The same search as the texts a list of residents shows, packed (see PackedRows): per resident
// 姓名, 学号, 性别, 院系, 专业, 班级, 个人联系方式, 入住日期 and 宿舍号, as stored.
Result<PackedRows> searchRows(Database &db, Field field, const QString &key);

// Stores the resident and raises the room's count, in one transaction. A student number already
// stored is refused (DuplicateKey). A room number that names no room stores the resident and
// changes no room.
Outcome checkIn(Database &db, const PendingCheckIn &record);

// Removes the resident with exactly this number and lowers the count of that resident's own
// room, in one transaction. No such resident: NoSuchRow, nothing changed. A resident whose room
// no longer exists is removed and no room changes.
Outcome checkOut(Database &db, const QString &studentNo);

// A resident's values as one row of a 个人信息 record set gives them.
Sql::Resident fromRow(const RecordSet &row);

} // namespace Residents
