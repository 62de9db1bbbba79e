#include "core/Rooms.h"

#include "core/MemberLists.h"
#include "core/Transaction.h"
#include "data/Convert.h"

#include <cmath>

namespace Rooms {

namespace {

// How far apart two floating counts may be and still be taken as equal.
constexpr double kTolerance = 0.0000001;

bool keeps(const Selection &s, const Convert::Number &capacity, const Convert::Number &occupancy)
{
    switch (s.keep) {
    case Keep::Every:
        return true;
    case Keep::Vacancy:
        return std::fabs(capacity.asDouble() - occupancy.asDouble() - double(s.vacancy)) <= kTolerance;
    case Keep::WithFreePlaces:
    case Keep::Full:
        break;
    }
    const bool full = s.keep == Keep::Full;
    if (capacity.whole && occupancy.whole)
        return full ? capacity.integer <= occupancy.integer : capacity.integer > occupancy.integer;
    const double difference = capacity.asDouble() - occupancy.asDouble();
    return full ? difference <= kTolerance : difference > kTolerance;
}

QString statementFor(const Database &db, const Selection &s)
{
    switch (s.match) {
    case Match::NumberContains:
        return Sql::selectRoomsByNumber(db.dialect(), s.key);
    case Match::PortContains:
        return Sql::selectRoomsByPort(db.dialect(), s.key);
    case Match::All:
        break;
    }
    return Sql::selectAllRooms(db.dialect());
}

} // namespace

Sql::Room fromRow(const RecordSet &row)
{
    // The texts first, then the two counts; a value of the wrong form throws before anything
    // is kept.
    Sql::Room room;
    room.roomNo = row.text(QStringLiteral("宿舍号"));
    room.gender = row.text(QStringLiteral("入住性别"));
    room.facilities = row.text(QStringLiteral("宿舍设施"));
    room.telephone = row.text(QStringLiteral("宿舍电话"));
    room.networkPort = row.text(QStringLiteral("网线端口"));
    room.capacity = row.integer(QStringLiteral("可住人数"));
    room.occupancy = row.integer(QStringLiteral("已住人数"));
    return room;
}

Result<List> select(Database &db, const Selection &selection)
{
    Result<List> out;
    out.outcome = db.each(statementFor(db, selection), [&](const RecordSet &row) {
        if (selection.keep != Keep::Every
            && !keeps(selection, row.number(QStringLiteral("可住人数")), row.number(QStringLiteral("已住人数"))))
            return;
        out.value.push_back(fromRow(row));
    });
    return out;
}

Result<QStringList> memberTexts(Database &db, const List &rooms, const Selection &found)
{
    QStringList roomNumbers;
    roomNumbers.reserve(qsizetype(rooms.size()));
    for (const Sql::Room &room : rooms)
        roomNumbers << room.roomNo;
    std::vector<MemberLists::Resident> residents;
    Result<QStringList> out;
    if (!roomNumbers.isEmpty()) {
        const bool narrowed = found.match == Match::NumberContains && !found.key.isEmpty() && !found.key.contains(u'%')
            && !found.key.contains(u'_');
        const QString statement = narrowed ? Sql::selectResidentRoomsAndNamesContaining(db.dialect(), found.key)
                                           : Sql::selectResidentRoomsAndNames(db.dialect());
        out.outcome = db.each(statement, [&](const RecordSet &row) {
            residents.push_back({row.text(QStringLiteral("宿舍号")), row.text(QStringLiteral("姓名")),
                                 row.number(QStringLiteral("rowid")).integer});
        });
    }
    out.value = MemberLists::memberTexts(roomNumbers, residents);
    return out;
}

Result<std::optional<Sql::Room>> find(Database &db, const QString &roomNo)
{
    Result<std::optional<Sql::Room>> out;
    out.outcome = db.each(Sql::selectRoom(roomNo), [&](const RecordSet &row) {
        if (!out.value)
            out.value = fromRow(row);
    });
    return out;
}

Result<qint64> residentCount(Database &db, const QString &roomNo)
{
    Result<qint64> out;
    out.outcome = db.each(Sql::countResidentsOfRoom(roomNo),
                          [&](const RecordSet &row) { out.value = row.number(QStringLiteral("人数")).integer; });
    return out;
}

Outcome registerRoom(Database &db, const Sql::Room &room)
{
    return changedOneRow(db.execute(Sql::insertRoom(room)));
}

Outcome modifyRoom(Database &db, const Sql::Room &room)
{
    return db.execute(Sql::updateRoom(room));
}

Outcome deleteRoom(Database &db, const QString &roomNo)
{
    return inWriteTransaction(db, [&] {
        const Result<qint64> residents = residentCount(db, roomNo);
        if (!residents.ok())
            return residents.outcome;
        if (residents.value > 0) {
            Outcome refused = Outcome::failure(Cause::Occupied);
            refused.count = residents.value;
            return refused;
        }
        // A room no longer stored (deleted meanwhile at another desk) is gone as asked.
        return db.execute(Sql::deleteRoom(roomNo));
    });
}

} // namespace Rooms
