#include "core/DataOverview.h"

#include "core/WriteTransaction.h"
#include "data/Database.h"
#include "data/ManagementStatements.h"

namespace DataOverview {

namespace {

const QString kReadFailed = QStringLiteral("无法读取数据库:%1");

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

Overview read(Database &db)
{
    Overview out;
    out.byGender = {Beds{QStringLiteral("男")}, Beds{QStringLiteral("女")}, Beds{QString()}};
    {
        RecordSet rs = db.query(Sql::selectOccupancyByGender());
        if (rs.isNone()) {
            out.cause = kReadFailed.arg(db.lastError());
            return out;
        }
        for (rs.moveFirst(); !rs.isEnd(); rs.moveNext()) {
            const QString gender = rs.text(QStringLiteral("性别组"));
            Beds &b = gender == QStringLiteral("男") ? out.byGender[0]
                : gender == QStringLiteral("女")     ? out.byGender[1]
                                                     : out.byGender[2];
            b.rooms = whole(rs, QStringLiteral("房间数"));
            b.beds = whole(rs, QStringLiteral("床位数"));
            b.occupied = whole(rs, QStringLiteral("已住合计"));
            b.free = whole(rs, QStringLiteral("空床位数"));
            b.emptyRooms = whole(rs, QStringLiteral("空房间数"));
            b.fullRooms = whole(rs, QStringLiteral("满房间数"));
            b.overfullRooms = whole(rs, QStringLiteral("超员房间数"));
        }
    }
    for (const Beds &b : out.byGender)
        out.total.add(b);
    RecordSet rs = db.query(Sql::selectResidentsPerDepartment());
    if (rs.isNone()) {
        out.cause = kReadFailed.arg(db.lastError());
        return out;
    }
    for (rs.moveFirst(); !rs.isEnd(); rs.moveNext()) {
        Department d{rs.text(QStringLiteral("院系")), whole(rs, QStringLiteral("人数"))};
        out.residents += d.residents;
        out.departments.append(d);
    }
    return out;
}

CountCheck check(Database &db)
{
    CountCheck out;
    {
        RecordSet rs = db.query(Sql::selectRoomsWithWrongCount());
        if (rs.isNone()) {
            out.cause = kReadFailed.arg(db.lastError());
            return out;
        }
        for (rs.moveFirst(); !rs.isEnd(); rs.moveNext())
            out.rooms.append({rs.text(QStringLiteral("宿舍号")), whole(rs, QStringLiteral("已住人数")),
                              whole(rs, QStringLiteral("实际人数"))});
    }
    RecordSet rs = db.query(Sql::selectResidentsWithoutRoom());
    if (rs.isNone()) {
        out.cause = kReadFailed.arg(db.lastError());
        return out;
    }
    for (rs.moveFirst(); !rs.isEnd(); rs.moveNext())
        out.residents.append({rs.text(QStringLiteral("学号")), rs.text(QStringLiteral("姓名")), rs.text(QStringLiteral("宿舍号"))});
    return out;
}

Correction correct(Database &db, const QList<WrongCount> &rooms)
{
    Correction out;
    WriteTransaction tx(db);
    if (!tx.started()) {
        out.cause = QStringLiteral("数据库正被其他用户写入或无法写入,请稍后再试。");
        return out;
    }
    for (const WrongCount &room : rooms) {
        const Database::Outcome o = db.execute(Sql::updateOccupancyToResidents(room.roomNo));
        if (!o.ok) {
            out.cause = QStringLiteral("更正宿舍 %1 失败:%2").arg(room.roomNo, db.lastError());
            return out;
        }
        out.corrected += o.rowsChanged;
    }
    if (!tx.commit()) {
        out.cause = QStringLiteral("更正未能保存:%1").arg(db.lastError());
        out.corrected = 0;
    }
    return out;
}

} // namespace DataOverview
