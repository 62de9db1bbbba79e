#include "core/StayHistory.h"

#include "data/Database.h"

namespace StayHistory {

bool exists(Database &db)
{
    RecordSet rs = db.query(Sql::selectHistoryTableExists());
    return !rs.isNone() && !rs.isEnd() && rs.integer(QStringLiteral("有")) > 0;
}

Table prepare(Database &db)
{
    if (db.onServer()) {
        RecordSet rs = db.query(Sql::selectHistoryTableExists());
        if (rs.isNone())
            return Table::Failed;
        return rs.integer(QStringLiteral("有")) > 0 ? Table::Ready : Table::Missing;
    }
    for (const QString &statement : Sql::createHistoryTable()) {
        if (!db.execute(statement).ok)
            return Table::Failed;
    }
    return Table::Ready;
}

bool recordEnd(Database &db, const QString &studentNo, const QString &endedAt, const QString &how)
{
    const Database::Outcome written = db.execute(Sql::insertHistoryOfResident(studentNo, endedAt, how));
    return written.ok && written.rowsChanged > 0;
}

Stay readStay(const RecordSet &rs, bool finished)
{
    Stay s;
    if (finished) {
        s.key = rs.number(QStringLiteral("记录号")).integer;
        s.endedAt = rs.text(QStringLiteral("迁出日期"));
        s.how = rs.text(QStringLiteral("迁出方式"));
    }
    s.studentNo = rs.text(QStringLiteral("学号"));
    s.name = rs.text(QStringLiteral("姓名"));
    s.roomNo = rs.text(QStringLiteral("宿舍号"));
    s.gender = rs.text(QStringLiteral("性别"));
    s.department = rs.text(QStringLiteral("院系"));
    s.major = rs.text(QStringLiteral("专业"));
    s.gradeClass = rs.text(QStringLiteral("班级"));
    s.contact = rs.text(QStringLiteral("个人联系方式"));
    s.checkedInAt = rs.text(QStringLiteral("入住日期"));
    return s;
}

namespace {
bool readAll(Database &db, const QString &sql, bool finished, std::vector<Stay> &out)
{
    RecordSet rs = db.query(sql);
    if (rs.isNone())
        return false;
    for (rs.moveFirst(); !rs.isEnd(); rs.moveNext())
        out.push_back(readStay(rs, finished));
    return true;
}
} // namespace

Listing find(Database &db, const Sql::StayFilter &filter)
{
    Listing listing;
    listing.historyKept = exists(db);
    if (!readAll(db, Sql::selectCurrentStays(filter), false, listing.stays))
        return Listing{};
    if (listing.historyKept && !readAll(db, Sql::selectHistory(filter), true, listing.stays))
        return Listing{};
    listing.ok = true;
    return listing;
}

} // namespace StayHistory
