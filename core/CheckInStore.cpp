/*
 * Writes a check-in or a check-out inside one WriteTransaction. The resident row is inserted or
 * deleted first, then each affected room's 已住人数 is moved by one through adjustOccupancy, and only
 * then is the transaction committed. Every failing step returns before commit().
 */
#include "core/CheckInStore.h"

#include "core/DateTimeText.h"
#include "core/WriteTransaction.h"
#include "data/Database.h"
#include "data/Statements.h"

#include <QStringList>
#include <limits>

namespace CheckInStore {

namespace {

// Moves one room's count by delta. A room that is not there changes nothing and counts as done.
bool adjustOccupancy(Database &db, const QString &roomNo, int delta)
{
    qint64 count = 0;
    {
        RecordSet occupancy = db.query(Sql::selectOccupancy(roomNo));
        if (occupancy.isNone())
            return false;
        count = occupancy.integer(QStringLiteral("已住人数")); // no room: 0
    }
    count += delta;
    // The sum is kept in qint64 and clamped to the qint32 range the update takes, so a count of
    // 2147483647 plus one stays 2147483647 rather than wrapping negative.
    if (count > std::numeric_limits<qint32>::max())
        count = std::numeric_limits<qint32>::max();
    if (count < std::numeric_limits<qint32>::min())
        count = std::numeric_limits<qint32>::min();
    return db.execute(Sql::updateOccupancy(qint32(count), roomNo)).ok;
}

} // namespace

bool storeCheckIn(Database &db, const PendingCheckIn &record)
{
    WriteTransaction tx(db);
    if (!tx.started())
        return false;
    // The check-in time is stored as the text dateTimeText gives, in local time.
    const Sql::Resident resident{record.StudentNo, record.Name,       record.RoomNo,
                                 record.Gender,    record.Department, record.Major,
                                 record.GradeClass, record.Contact,   dateTimeText(record.CheckInTime)};
    if (!db.execute(Sql::insertResident(resident)).ok)
        return false;
    // This runs after the insert, so a failed count update returns before commit and the inserted
    // resident is not committed either.
    if (!adjustOccupancy(db, record.RoomNo, +1))
        return false;
    return tx.commit();
}

CheckOutResult storeCheckOut(Database &db, const QString &studentNo)
{
    WriteTransaction tx(db);
    if (!tx.started())
        return CheckOutResult::Failed;

    // The rooms of the residents about to be removed, read under the same lock as the removal.
    QStringList rooms;
    {
        RecordSet residents = db.query(Sql::selectResidentRoom(studentNo));
        if (residents.isNone())
            return CheckOutResult::Failed;
        // Each row read adds its room, so a room that appears in several rows is lowered once per
        // row.
        for (residents.moveFirst(); !residents.isEnd(); residents.moveNext())
            rooms << residents.text(QStringLiteral("宿舍号"));
    }
    if (rooms.isEmpty())
        return CheckOutResult::NoSuchResident;

    const Database::Outcome removed = db.execute(Sql::deleteResident(studentNo));
    if (!removed.ok)
        return CheckOutResult::Failed;
    // When rows were read but none was deleted, the result is no such resident, not a failure.
    if (removed.rowsChanged == 0)
        return CheckOutResult::NoSuchResident;
    for (const QString &room : rooms) {
        if (!adjustOccupancy(db, room, -1))
            return CheckOutResult::Failed;
    }
    return tx.commit() ? CheckOutResult::Removed : CheckOutResult::Failed;
}

} // namespace CheckInStore
