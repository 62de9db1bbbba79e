/*
 * Opens a write on the connection when constructed and rolls it back when destroyed unless commit
 * succeeded. Also changes a room's occupancy by reading the stored count, adding a delta, clamping
 * the sum to the 32-bit range and writing it back.
 */
#include "core/WriteTransaction.h"

#include "data/Database.h"
#include "data/Statements.h"

#include <limits>

WriteTransaction::WriteTransaction(Database &db)
    : m_db(db)
    , m_started(db.beginWrite())
{
}

WriteTransaction::~WriteTransaction()
{
    if (m_started && !m_committed)
        m_db.rollback();
}

bool WriteTransaction::commit()
{
    m_committed = m_db.commit();
    return m_committed;
}

bool adjustOccupancy(Database &db, const QString &roomNo, int delta)
{
    qint64 count = 0;
    {
        RecordSet occupancy = db.query(Sql::selectOccupancy(roomNo));
        // With no result, nothing is written and false is returned.
        if (occupancy.isNone())
            return false;
        count = occupancy.integer(QStringLiteral("已住人数")); // no room: 0
    }
    // The sum is held in 64 bits so it cannot overflow before the clamp: for example, 2147483647 +
    // 1 gives 2147483648, which is stored as 2147483647.
    count += delta;
    if (count > std::numeric_limits<qint32>::max())
        count = std::numeric_limits<qint32>::max();
    if (count < std::numeric_limits<qint32>::min())
        count = std::numeric_limits<qint32>::min();
    return db.execute(Sql::updateOccupancy(qint32(count), roomNo)).ok;
}
