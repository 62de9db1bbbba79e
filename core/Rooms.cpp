/*
 * Builds room listings and searches, and carries out each room write inside a write transaction
 * together with its operation-log entry. A listing turns the Selection into a statement whose
 * counts and gender narrow the rows in the database. keeps() and the gender test then decide each
 * row again before its chosen cells are packed. searchRows lists the rooms first and then reads
 * the residents once to append each room's member text. Each of the three writes records its log
 * entry before making its change and returns the change's outcome.
 */
#include "core/Rooms.h"

#include "core/MemberLists.h"
#include "core/OperationLog.h"
#include "core/Transaction.h"
#include "data/Convert.h"

#include <array>
#include <cmath>

namespace Rooms {

namespace {

// How far apart two floating counts may be and still be taken as equal.
constexpr double kTolerance = 0.0000001;

// Two whole counts are compared exactly; when either is fractional, their difference is compared
// with kTolerance instead.
bool keeps(const Selection &s, const Convert::Number &capacity, const Convert::Number &occupancy)
{
    switch (s.keep) {
    case Keep::Every:
        return true;
    case Keep::Vacancy:
        // For example, capacity 6, occupancy 4 and vacancy 2 give |6 − 4 − 2| = 0, so the room is
        // kept; capacity 6 and occupancy 5 give 1 and drop it.
        return std::fabs(capacity.asDouble() - occupancy.asDouble() - double(s.vacancy)) <= kTolerance;
    case Keep::WithFreePlaces:
    case Keep::Full:
        break;
    }
    const bool full = s.keep == Keep::Full;
    // For example, capacity 6 and occupancy 6 count as Full, while 6 and 4 count as
    // WithFreePlaces.
    if (capacity.whole && occupancy.whole)
        return full ? capacity.integer <= occupancy.integer : capacity.integer > occupancy.integer;
    // For example, capacity 4 and occupancy 3.99999999 differ by 1e-8, which is within tolerance,
    // so the room counts as full and not as having free places.
    const double difference = capacity.asDouble() - occupancy.asDouble();
    return full ? difference <= kTolerance : difference > kTolerance;
}

// The database is asked for the kept rooms only; keeps() still decides each row it gives.
Sql::RoomCounts countsFor(const Selection &s)
{
    Sql::RoomCounts counts;
    switch (s.keep) {
    case Keep::Every: counts.kind = Sql::RoomCounts::Kind::Every; break;
    case Keep::WithFreePlaces: counts.kind = Sql::RoomCounts::Kind::Free; break;
    case Keep::Full: counts.kind = Sql::RoomCounts::Kind::Full; break;
    case Keep::Vacancy: counts.kind = Sql::RoomCounts::Kind::Vacancy; break;
    }
    // The vacancy and gender are passed on whatever the kind; the statement builder decides what
    // to do with them.
    counts.vacancy = s.vacancy;
    counts.gender = s.gender;
    return counts;
}

QString statementFor(const Database &db, const Selection &s)
{
    // Match::All, and any value not named here, reads every room.
    switch (s.match) {
    case Match::NumberContains:
        return Sql::selectRoomsByNumber(db.dialect(), s.key, countsFor(s));
    case Match::PortContains:
        return Sql::selectRoomsByPort(db.dialect(), s.key, countsFor(s));
    case Match::All:
        break;
    }
    return Sql::selectAllRooms(db.dialect(), countsFor(s));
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

namespace {

// The columns every room is read with, by their place in roomColumns(): the texts first.
enum Column { kNumber, kGender, kFacilities, kTelephone, kPort, kCapacity, kOccupancy };

// The order must match the Column enum, because readRows hands the cells over by position and the
// code reads them by kNumber…kOccupancy.
const QStringList &roomColumns()
{
    static const QStringList columns{QStringLiteral("宿舍号"),   QStringLiteral("入住性别"), QStringLiteral("宿舍设施"),
                                     QStringLiteral("宿舍电话"), QStringLiteral("网线端口"), QStringLiteral("可住人数"),
                                     QStringLiteral("已住人数")};
    return columns;
}

// A room's texts by their Column, each read once.
using RoomTexts = std::array<QStringView, kCapacity>;

void appendCell(PackedRows &rows, const RoomTexts &room, Cell cell, qint32 capacity, qint32 occupancy)
{
    switch (cell) {
    case Cell::Number:
        return rows.appendCell(room[kNumber]);
    case Cell::Gender:
        return rows.appendCell(room[kGender]);
    case Cell::Telephone:
        return rows.appendCell(room[kTelephone]);
    case Cell::Capacity:
        return rows.appendNumber(capacity);
    case Cell::Occupancy:
        return rows.appendNumber(occupancy);
    case Cell::Vacancy:
        // The subtraction is done in 64 bits so that it cannot overflow; an over-full room with
        // capacity 4 and occupancy 6 shows −2.
        return rows.appendNumber(qint64(capacity) - qint64(occupancy));
    case Cell::Port:
        return rows.appendCell(room[kPort]);
    case Cell::Facilities:
        return rows.appendCell(room[kFacilities]);
    }
}

} // namespace

Result<PackedRows> listRows(Database &db, const Selection &selection, const std::vector<Cell> &cells)
{
    Result<PackedRows> out;
    // Each row is first judged by its counts; a room that is not kept is skipped before any of its
    // texts are read.
    out.outcome = db.readRows(statementFor(db, selection), roomColumns(), [&](const RowCells &room) {
        const Convert::Number capacity = room.number(kCapacity);
        const Convert::Number occupancy = room.number(kOccupancy);
        if (!keeps(selection, capacity, occupancy))
            return;
        // Every text is read, and so checked for its form, before the row is begun, shown or not.
        RoomTexts texts;
        // This reads the five text columns, the ones before kCapacity.
        for (int c = 0; c < kCapacity; ++c)
            texts[size_t(c)] = room.text(c);
        // This repeats the gender narrowing in code: a room with a blank 入住性别 passes, as does any
        // room when no gender is asked for.
        if (!selection.gender.isEmpty() && !texts[kGender].isEmpty() && texts[kGender] != selection.gender)
            return;
        // The cells are appended in the caller's order, so cell c of each row is cells[c].
        for (const Cell cell : cells)
            appendCell(out.value, texts, cell, capacity.toInt32(), occupancy.toInt32());
        out.value.endRow();
    });
    return out;
}

Result<PackedRows> searchRows(Database &db, const Selection &selection)
{
    const Result<PackedRows> rooms =
        listRows(db, selection, {Cell::Number, Cell::Telephone, Cell::Port, Cell::Capacity, Cell::Vacancy});
    if (!rooms.ok())
        return rooms;
    const PackedRows &found = rooms.value;
    std::vector<QStringView> numbers;
    numbers.reserve(size_t(found.rowCount()));
    for (qsizetype r = 0; r < found.rowCount(); ++r)
        numbers.push_back(found.at(r, 0));
    const Result<QStringList> members = memberTexts(db, numbers, selection);
    Result<PackedRows> out;
    out.outcome = members.outcome;
    if (!members.ok())
        return out;
    qsizetype characters = 0;
    for (qsizetype r = 0; r < found.rowCount(); ++r) {
        for (qsizetype c = 0; c < found.cellCount(r); ++c)
            characters += found.at(r, c).size();
        // memberTexts gives the member text for each room number in the order the numbers were
        // passed, so entry r belongs to row r.
        characters += members.value.at(r).size();
    }
    // Six cells per row are reserved: the five listed cells plus the member text. The character
    // total counted above is reserved once, so appending does not reallocate.
    out.value.reserve(found.rowCount(), found.rowCount() * 6, characters);
    for (qsizetype r = 0; r < found.rowCount(); ++r) {
        for (qsizetype c = 0; c < found.cellCount(r); ++c)
            out.value.appendCell(found.at(r, c));
        out.value.appendCell(members.value.at(r));
        out.value.endRow();
    }
    return out;
}

Result<QStringList> memberTexts(Database &db, const std::vector<QStringView> &roomNumbers, const Selection &found)
{
    MemberLists::Residents residents;
    Result<QStringList> out;
    // With no rooms listed, no residents are read and the outcome is left as the default.
    if (!roomNumbers.empty()) {
        // A key holding % or _ would act as a LIKE wildcard, so in that case every resident's room
        // and name are read instead.
        const bool narrowed = found.match == Match::NumberContains && !found.key.isEmpty() && !found.key.contains(u'%')
            && !found.key.contains(u'_');
        const QString statement = narrowed ? Sql::selectResidentRoomsAndNamesContaining(db.dialect(), found.key)
                                           : Sql::selectResidentRoomsAndNames(db.dialect());
        static const QStringList columns{QStringLiteral("rowid"), QStringLiteral("宿舍号"), QStringLiteral("姓名")};
        out.outcome = db.readRows(statement, columns, [&](const RowCells &row) {
            residents.add(row.number(0).integer, row.text(1), row.text(2));
        });
    }
    out.value = MemberLists::memberTexts(roomNumbers, residents);
    return out;
}

Result<std::optional<Sql::Room>> find(Database &db, const QString &roomNo)
{
    Result<std::optional<Sql::Room>> out;
    out.outcome = db.each(Sql::selectRoom(roomNo), [&](const RecordSet &row) {
        // Only the first row is kept if the statement gives more than one.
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

namespace {
// Whether a room of that number is stored.
Result<bool> stored(Database &db, const QString &roomNo)
{
    const Result<std::optional<Sql::Room>> found = find(db, roomNo);
    // The value is false when the room is absent, and also when the read failed; the outcome tells
    // which.
    return {found.outcome, found.value.has_value()};
}
} // namespace

namespace {
// A room's values as the log shows them.
QString roomText(const Sql::Room &r)
{
    // The capacity fills %1 on its own, because it is a number; the four texts fill %2 to %5 in a
    // single arg call.
    return QStringLiteral("可住%1 电话%2 设施%3 性别%4 端口%5").arg(r.capacity).arg(r.telephone, r.facilities, r.gender, r.networkPort);
}
} // namespace

Outcome registerRoom(Database &db, const Sql::Room &room)
{
    return inWriteTransaction(db, [&] {
        const Outcome logged = OperationLog::record(db, Action::EditRoom, {QString(), room.roomNo, QStringLiteral("登记房间 ") + roomText(room)});
        // When the log entry fails, the insert is not tried and the log's failure is returned.
        return logged.ok ? changedOneRow(db.execute(Sql::insertRoom(room))) : logged;
    });
}

Outcome modifyRoom(Database &db, const Sql::Room &room)
{
    // A room of that number that is not there is changed by nothing, silently.
    return inWriteTransaction(db, [&] {
        // The old values are read first only so that the log can show the room before and after
        // the change; a room no longer stored is logged with an empty before-part.
        const Result<std::optional<Sql::Room>> was = find(db, room.roomNo);
        if (!was.ok())
            return was.outcome;
        const Outcome logged = OperationLog::record(
            db, Action::EditRoom,
            {QString(), room.roomNo, QStringLiteral("修改房间 ") + (was.value ? roomText(*was.value) : QString()) + QStringLiteral(" → ") + roomText(room)});
        if (!logged.ok)
            return logged;
        // When no row changed, the lambda is asked whether the room is still stored, so that a
        // room gone meanwhile can be told apart from one that stayed unchanged.
        return changedUnlessGone(db.execute(Sql::updateRoom(room)), [&] { return stored(db, room.roomNo); });
    });
}

Outcome deleteRoom(Database &db, const QString &roomNo)
{
    return inWriteTransaction(db, [&] {
        // The deletion is logged before the residents are counted; a refusal returns a failure
        // outcome and not a success.
        const Outcome logged = OperationLog::record(db, Action::EditRoom, {QString(), roomNo, QStringLiteral("删除房间")});
        if (!logged.ok)
            return logged;
        const Result<qint64> residents = residentCount(db, roomNo);
        if (!residents.ok())
            return residents.outcome;
        if (residents.value > 0) {
            // The refusal carries how many residents still name the room, so the caller can report
            // that number.
            Outcome refused = Outcome::failure(Cause::Occupied);
            refused.count = residents.value;
            return refused;
        }
        // A room no longer stored (deleted meanwhile at another desk) is gone as asked.
        return changedUnlessGone(db.execute(Sql::deleteRoom(roomNo)), [&] { return stored(db, roomNo); });
    });
}

bool capacityOf(const QString &typed, qint32 &capacity)
{
    qint64 value = 0;
    // Only whole numbers from 0 to 999 pass, so the value always fits in a qint32.
    if (!Convert::typedWholeNumber(typed, 0, 999, value))
        return false;
    capacity = qint32(value);
    return true;
}

} // namespace Rooms
