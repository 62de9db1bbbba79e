#include "core/DataOverview.h"

#include "core/OperationLog.h"
#include "core/Transaction.h"
#include "data/ManagementStatements.h"

#include <QHash>

namespace DataOverview {

namespace {

qint64 whole(const RecordSet &rs, const QString &column)
{
    const Convert::Number n = rs.number(column);
    return n.whole ? n.integer : qint64(n.real);
}

} // namespace

void Beds::add(const Beds &o)
{
    rooms += o.rooms;
    beds += o.beds;
    occupied += o.occupied;
    free += o.free;
    emptyRooms += o.emptyRooms;
    fullRooms += o.fullRooms;
    overfullRooms += o.overfullRooms;
}

Result<Overview> read(Database &db)
{
    Result<Overview> out;
    Overview &o = out.value;
    o.byGender = {Beds{QStringLiteral("男")}, Beds{QStringLiteral("女")}, Beds{QString()}};
    out.outcome = db.each(Sql::selectOccupancyByGender(), [&o](const RecordSet &rs) {
        const QString gender = rs.text(QStringLiteral("性别组"));
        Beds &b = gender == QStringLiteral("男") ? o.byGender[0] : gender == QStringLiteral("女") ? o.byGender[1] : o.byGender[2];
        b.rooms = whole(rs, QStringLiteral("房间数"));
        b.beds = whole(rs, QStringLiteral("床位数"));
        b.occupied = whole(rs, QStringLiteral("已住合计"));
        b.free = whole(rs, QStringLiteral("空床位数"));
        b.emptyRooms = whole(rs, QStringLiteral("空房间数"));
        b.fullRooms = whole(rs, QStringLiteral("满房间数"));
        b.overfullRooms = whole(rs, QStringLiteral("超员房间数"));
    });
    for (const Beds &b : o.byGender)
        o.total.add(b);
    if (!out.ok())
        return out;
    out.outcome = db.each(Sql::selectResidentsPerDepartment(), [&o](const RecordSet &rs) {
        const Department d{rs.text(QStringLiteral("院系")), whole(rs, QStringLiteral("人数"))};
        o.residents += d.residents;
        o.departments.append(d);
    });
    return out;
}

namespace {

// Every resident's room number, read once and counted per number.
struct ResidentRooms {
    PackedRows numbers; // the texts the counts' keys point into
    QHash<QStringView, qint64> perRoom;
    qint64 withoutNumber = 0;
};

Outcome readResidentRooms(Database &db, ResidentRooms &r)
{
    const Outcome read = db.readRows(Sql::selectResidentRoomNumbers(), {QStringLiteral("宿舍号"), QStringLiteral("未填")},
                                     [&](const RowCells &row) {
                                         if (row.number(1).integer != 0) {
                                             ++r.withoutNumber;
                                             return;
                                         }
                                         r.numbers.appendCell(row.text(0));
                                         r.numbers.endRow();
                                     });
    for (qsizetype i = 0; i < r.numbers.rowCount(); ++i)
        ++r.perRoom[r.numbers.at(i, 0)];
    return read;
}

// The rooms in order of their number, each one's count against its residents, then the residents
// whose number names no room (read with their own statement only when there are any).
Result<CountCheck> compare(Database &db, const ResidentRooms &r)
{
    // A count is compared as the number it is (a fraction is never equal to a number of
    // residents).
    Result<CountCheck> out;
    qint64 housed = 0;
    out.outcome = db.readRows(Sql::selectRoomCounts(), {QStringLiteral("宿舍号"), QStringLiteral("已住人数")}, [&](const RowCells &row) {
        const QStringView roomNo = row.text(0);
        const qint64 actual = r.perRoom.value(roomNo, 0);
        housed += actual;
        const Convert::Number stored = row.number(1);
        if (stored.whole ? stored.integer != actual : stored.real != double(actual))
            out.value.rooms.append({roomNo.toString(), stored.whole ? stored.integer : qint64(stored.real), actual});
    });
    if (!out.ok() || (r.withoutNumber == 0 && housed == r.numbers.rowCount()))
        return out;
    out.outcome = db.each(Sql::selectResidentsWithoutRoom(), [&out](const RecordSet &rs) {
        out.value.residents.append({rs.text(QStringLiteral("学号")), rs.text(QStringLiteral("姓名")), rs.text(QStringLiteral("宿舍号"))});
    });
    return out;
}

} // namespace

Result<CountCheck> check(Database &db)
{
    // The rooms and the residents are read in one read transaction: other desks' check-ins and
    // check-outs between the two reads would show rooms as wrong that are right.
    Result<CountCheck> out;
    out.outcome = inReadTransaction(db, [&] {
        ResidentRooms residents;
        const Outcome read = readResidentRooms(db, residents);
        if (!read.ok)
            return read;
        Result<CountCheck> compared = compare(db, residents);
        out.value = std::move(compared.value);
        return compared.outcome;
    });
    if (!out.ok())
        out.value = {};
    return out;
}

Result<CountCheck> correct(Database &db, const QStringList &rooms)
{
    Result<CountCheck> out;
    out.outcome = inWriteTransaction(db, [&] {
        const Outcome logged = OperationLog::record(db, Action::CorrectCounts, {QString(), QString(), QStringLiteral("更正房间 ") + rooms.join(u'、')});
        if (!logged.ok)
            return logged;
        // One reading of the residents under the write lock serves both the corrections and the
        // check of the rooms as they then stand: a count per room in SQL would read every
        // resident once for each listed room, and a check after the commit once more.
        ResidentRooms residents;
        const Outcome read = readResidentRooms(db, residents);
        if (!read.ok)
            return read;
        for (const QString &room : rooms) {
            const Outcome o = changedOneRow(db.execute(Sql::updateOccupancy(qint32(residents.perRoom.value(room, 0)), room)));
            if (!o.ok)
                return o;
        }
        Result<CountCheck> checked = compare(db, residents);
        out.value = std::move(checked.value);
        return checked.outcome;
    });
    if (!out.ok())
        out.value = {};
    return out;
}

} // namespace DataOverview
