#include "core/CheckInStore.h"

#include "core/DateTimeText.h"
#include "core/StayHistory.h"
#include "core/WriteTransaction.h"
#include "data/Database.h"
#include "data/Statements.h"

#include <QDateTime>
#include <QStringList>

namespace CheckInStore {

bool storeCheckIn(Database &db, const PendingCheckIn &record)
{
    WriteTransaction tx(db);
    if (!tx.started())
        return false;
    const Sql::Resident resident{record.StudentNo, record.Name,       record.RoomNo,
                                 record.Gender,    record.Department, record.Major,
                                 record.GradeClass, record.Contact,   dateTimeText(record.CheckInTime)};
    if (!db.execute(Sql::insertResident(resident)).ok)
        return false;
    if (!adjustOccupancy(db, record.RoomNo, +1))
        return false;
    return tx.commit();
}

CheckOutResult storeCheckOut(Database &db, const QString &studentNo, bool *historyKept)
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
        for (residents.moveFirst(); !residents.isEnd(); residents.moveNext())
            rooms << residents.text(QStringLiteral("宿舍号"));
    }
    if (rooms.isEmpty())
        return CheckOutResult::NoSuchResident;

    // The stay ends here: its history row is written in the same transaction as the removal.
    const StayHistory::Table table = StayHistory::prepare(db);
    if (table == StayHistory::Table::Failed)
        return CheckOutResult::Failed;
    if (table == StayHistory::Table::Ready
        && !StayHistory::recordEnd(db, studentNo, dateTimeText(QDateTime::currentDateTime()), StayHistory::kCheckOut))
        return CheckOutResult::Failed;
    if (historyKept)
        *historyKept = table == StayHistory::Table::Ready;

    const Database::Outcome removed = db.execute(Sql::deleteResident(studentNo));
    if (!removed.ok)
        return CheckOutResult::Failed;
    if (removed.rowsChanged == 0)
        return CheckOutResult::NoSuchResident;
    for (const QString &room : rooms) {
        if (!adjustOccupancy(db, room, -1))
            return CheckOutResult::Failed;
    }
    return tx.commit() ? CheckOutResult::Removed : CheckOutResult::Failed;
}

} // namespace CheckInStore
