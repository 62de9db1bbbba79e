#include "core/DataOverview.h"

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

Result<CountCheck> check(Database &db)
{
    Result<CountCheck> out;
    // Every resident's room number, packed, and counted per number.
    PackedRows numbers;
    qint64 withoutNumber = 0;
    out.outcome = db.readRows(Sql::selectResidentRoomNumbers(), {QStringLiteral("宿舍号"), QStringLiteral("未填")},
                              [&](const RowCells &row) {
                                  if (row.number(1).integer != 0) {
                                      ++withoutNumber;
                                      return;
                                  }
                                  numbers.appendCell(row.text(0));
                                  numbers.endRow();
                              });
    if (!out.ok())
        return out;
    QHash<QStringView, qint64> residents;
    for (qsizetype i = 0; i < numbers.rowCount(); ++i)
        ++residents[numbers.at(i, 0)];
    // The rooms in order of their number; each one's count against its residents. A count is
    // compared as the number it is (a fraction is never equal to a number of residents).
    qint64 housed = 0;
    out.outcome = db.readRows(Sql::selectRoomCounts(), {QStringLiteral("宿舍号"), QStringLiteral("已住人数")}, [&](const RowCells &row) {
        const QStringView roomNo = row.text(0);
        const qint64 actual = residents.value(roomNo, 0);
        housed += actual;
        const Convert::Number stored = row.number(1);
        if (stored.whole ? stored.integer != actual : stored.real != double(actual))
            out.value.rooms.append({roomNo.toString(), stored.whole ? stored.integer : qint64(stored.real), actual});
    });
    if (!out.ok())
        return out;
    // Residents whose number names no room are listed with their own statement, only when there
    // are any.
    if (withoutNumber == 0 && housed == numbers.rowCount())
        return out;
    out.outcome = db.each(Sql::selectResidentsWithoutRoom(), [&out](const RecordSet &rs) {
        out.value.residents.append({rs.text(QStringLiteral("学号")), rs.text(QStringLiteral("姓名")), rs.text(QStringLiteral("宿舍号"))});
    });
    return out;
}

Outcome correct(Database &db, const QStringList &rooms)
{
    return inWriteTransaction(db, [&] {
        int corrected = 0;
        for (const QString &room : rooms) {
            const Outcome o = db.execute(Sql::updateOccupancyToResidents(room));
            if (!o.ok)
                return o;
            corrected += o.rowsChanged;
        }
        return Outcome::success(corrected);
    });
}

} // namespace DataOverview
