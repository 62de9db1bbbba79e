#include "core/RoomRules.h"

#include "data/Database.h"
#include "data/Statements.h"

namespace RoomRules {

Room readRoom(Database &db, const QString &roomNo)
{
    Room room;
    RecordSet rs = db.query(Sql::selectRoom(roomNo));
    room.failed = rs.isNone();
    if (rs.isEnd())
        return room;
    room.exists = true;
    room.gender = rs.text(QStringLiteral("入住性别"));
    room.capacity = rs.integer(QStringLiteral("可住人数"));
    room.occupancy = rs.integer(QStringLiteral("已住人数"));
    return room;
}

bool otherGender(const Room &room, const QString &studentGender)
{
    const auto known = [](const QString &g) { return g == QStringLiteral("男") || g == QStringLiteral("女"); };
    return known(room.gender) && known(studentGender) && room.gender != studentGender;
}

Verdict judge(const Room &room, const QString &studentGender, Consent consent)
{
    if (room.failed)
        return Verdict::Failed;
    if (!room.exists)
        return Verdict::RoomMissing;
    if (room.full() && !consent.full)
        return Verdict::RoomFull;
    if (otherGender(room, studentGender) && !consent.otherGender)
        return Verdict::OtherGender;
    return Verdict::Admitted;
}

} // namespace RoomRules
