#pragma once
// The data work of a check-in and a check-out, free of any widget. Each runs as one write
// transaction on the given connection: the write lock is taken at its start, so that the
// occupancy read and the write that follows cannot interleave with another desk's, and a
// failure anywhere leaves nothing half-done.
//
// A file of the wrong form (a count that is not a number, a missing column) rolls the
// transaction back and throws SchemaMismatch, for the handler's guard to report.
#include "core/PendingCheckIn.h"

#include <QString>

class Database;

namespace CheckInStore {

// Expects db open. Stores the resident and raises the room's count in one transaction; false:
// nothing stored (the student number is already checked in, the file is locked by another
// desk for longer than the busy timeout, or a statement failed). A room number that names no
// room stores the resident and changes no room.
bool storeCheckIn(Database &db, const PendingCheckIn &record);

enum class CheckOutResult { Removed, NoSuchResident, Failed };

// Expects db open. Removes the resident with exactly this number and lowers the count of that
// resident's own room, in one transaction. NoSuchResident and Failed change nothing. A resident
// whose room no longer exists is removed and no room changes.
// The finished stay is kept in the history in the same transaction; historyKept tells whether it
// could be (a server database without the history table keeps none).
CheckOutResult storeCheckOut(Database &db, const QString &studentNo, bool *historyKept = nullptr);

} // namespace CheckInStore
