#include "core/StayHistory.h"

#include "core/Residents.h"
#include "data/Database.h"

namespace StayHistory {

Result<bool> exists(Database &db)
{
    Result<bool> out;
    try {
        RecordSet rs = db.query(Sql::selectHistoryTableExists(db.dialect()));
        out.value = !rs.isEnd() && rs.integer(QStringLiteral("有")) > 0;
        out.outcome = rs.status();
    } catch (const SchemaMismatch &mismatch) {
        out.outcome = Outcome::failure(Cause::WrongForm, mismatch.detail);
    }
    return out;
}

Result<bool> prepare(Database &db)
{
    if (db.onServer())
        return exists(db);
    for (const QString &statement : Sql::createHistoryTable()) {
        const Outcome made = db.execute(statement);
        if (!made.ok)
            return {made, false};
    }
    return {Outcome::success(), true};
}

Outcome recordEnd(Database &db, const QString &studentNo, const QString &endedAt, const QString &how)
{
    const Outcome written = db.execute(Sql::Marked::insertHistoryOfResident(), {endedAt, how, studentNo});
    if (written.ok && written.rowsChanged == 0)
        return Outcome::failure(Cause::NotStored);
    return written;
}

Stay readStay(const RecordSet &rs, bool finished)
{
    Stay s;
    if (finished) {
        s.key = rs.number(QStringLiteral("记录号")).integer;
        s.endedAt = rs.text(QStringLiteral("迁出日期"));
        s.how = rs.text(QStringLiteral("迁出方式"));
    }
    s.resident = Residents::fromRow(rs);
    return s;
}

namespace {
Outcome readAll(Database &db, const QString &sql, bool finished, std::vector<Stay> &out)
{
    RecordSet rs = db.query(sql);
    for (; !rs.isEnd(); rs.moveNext())
        out.push_back(readStay(rs, finished));
    return rs.status();
}
} // namespace

Result<Listing> find(Database &db, const Sql::StayFilter &filter)
{
    Result<Listing> out;
    const Result<bool> kept = exists(db);
    if (!kept.ok())
        return {kept.outcome, {}};
    out.value.historyKept = kept.value;
    try {
        out.outcome = readAll(db, Sql::selectCurrentStays(db.dialect(), filter), false, out.value.stays);
        if (out.ok() && kept.value)
            out.outcome = readAll(db, Sql::selectHistory(db.dialect(), filter), true, out.value.stays);
    } catch (const SchemaMismatch &mismatch) {
        out.outcome = Outcome::failure(Cause::WrongForm, mismatch.detail);
    }
    return out;
}

} // namespace StayHistory
