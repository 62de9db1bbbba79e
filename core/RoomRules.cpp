#include "core/RoomRules.h"

#include "core/Rooms.h"
#include "data/Database.h"
#include "data/Statements.h"

namespace RoomRules {

Result<Room> readRoom(Database &db, const QString &roomNo)
{
    Result<Room> out;
    try {
        RecordSet rs = db.query(Sql::selectRoom(roomNo));
        if (!rs.isEnd()) {
            const Sql::Room row = Rooms::fromRow(rs);
            out.value = {true, row.capacity, row.occupancy, row.gender};
        }
        out.outcome = rs.status();
    } catch (const SchemaMismatch &mismatch) {
        out.outcome = Outcome::failure(Cause::WrongForm, mismatch.detail);
    }
    return out;
}

bool otherGender(const Room &room, const QString &studentGender)
{
    const auto known = [](const QString &g) { return g == QStringLiteral("男") || g == QStringLiteral("女"); };
    return known(room.gender) && known(studentGender) && room.gender != studentGender;
}

Verdict judge(const Room &room, const QString &studentGender, Consent consent)
{
    if (!room.exists)
        return Verdict::RoomMissing;
    if (room.full() && !consent.full)
        return Verdict::RoomFull;
    if (otherGender(room, studentGender) && !consent.otherGender)
        return Verdict::OtherGender;
    return Verdict::Admitted;
}

} // namespace RoomRules
