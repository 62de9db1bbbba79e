/*
 * Applies the check-in rules to a room read through Rooms::find, turning its stored values into a
 * Room and judging a student's move into it against the desk's consent.
 */
#include "core/RoomRules.h"

#include "core/Rooms.h"
#include "data/Database.h"

namespace RoomRules {

Result<Room> readRoom(Database &db, const QString &roomNo)
{
    const Result<std::optional<Sql::Room>> found = Rooms::find(db, roomNo);
    Result<Room> out;
    out.outcome = found.outcome;
    // A failed read or a missing room leaves the default Room, whose exists is false.
    if (found.ok() && found.value)
        out.value = {true, found.value->capacity, found.value->occupancy, found.value->gender};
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
    // The checks run in order, so a full room of the other gender with no consent reports RoomFull
    // first.
    if (room.full() && !consent.full)
        return Verdict::RoomFull;
    if (otherGender(room, studentGender) && !consent.otherGender)
        return Verdict::OtherGender;
    return Verdict::Admitted;
}

} // namespace RoomRules
