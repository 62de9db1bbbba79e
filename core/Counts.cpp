/*
 * Runs one counting statement and keeps its column's text; the last row read wins, and no row
 * leaves the value empty.
 */
#include "core/Counts.h"

#include "data/Statements.h"

namespace Counts {

Result<QString> count(Database &db, Of what)
{
    const bool residents = what == Of::Residents;
    Result<QString> out;
    out.outcome = db.each(residents ? Sql::countResidents() : Sql::countRooms(), [&](const RecordSet &row) {
        out.value = row.anyAsText(residents ? QStringLiteral("学号") : QStringLiteral("宿舍号"));
    });
    return out;
}

} // namespace Counts
