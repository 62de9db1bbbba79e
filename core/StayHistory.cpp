/*
 * Reads and writes the stay history. exists remembers on the Database only a table it has found,
 * and prepare creates the table on a file but only looks for it on a server. recordEnd copies one
 * resident's row into the history. find builds one packed listing, current stays first and then
 * finished ones, trying an exact match before a partial one for number keys.
 */
#include "core/StayHistory.h"

#include "core/Residents.h"
#include "data/Database.h"

namespace StayHistory {

Result<bool> exists(Database &db)
{
    // Only a found table is remembered, so a missing table is looked for again on the next call
    // and one made later is seen.
    if (db.historyTableSeen())
        return {Outcome::success(), true};
    Result<bool> out;
    try {
        RecordSet rs = db.query(Sql::selectHistoryTableExists(db.dialect()));
        // No row at all counts as no table.
        out.value = !rs.isEnd() && rs.integer(QStringLiteral("有")) > 0;
        out.outcome = rs.status();
        if (out.outcome.ok && out.value)
            db.noteHistoryTable();
    } catch (const SchemaMismatch &mismatch) {
        out.outcome = Outcome::failure(Cause::WrongForm, mismatch.detail);
    }
    return out;
}

Result<bool> prepare(Database &db)
{
    if (db.onServer())
        return exists(db);
    // Stops at the first failing statement and returns its outcome, so the caller's write
    // transaction can roll back.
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
    // No row changed means no resident had this number to copy.
    if (written.ok && written.rowsChanged == 0)
        return Outcome::failure(Cause::NotStored);
    return written;
}

Stay readStay(const RecordSet &rs, bool finished)
{
    Stay s;
    // A current stay keeps key 0, which is what current() tests.
    if (finished) {
        s.key = rs.number(QStringLiteral("记录号")).integer;
        s.endedAt = rs.text(QStringLiteral("迁出日期"));
        s.how = rs.text(QStringLiteral("迁出方式"));
    }
    s.resident = Residents::fromRow(rs);
    return s;
}

namespace {

// The stays the filter finds, as it is.
Result<Listing> read(Database &db, const Sql::StayFilter &filter)
{
    Result<Listing> out;
    const Result<bool> kept = exists(db);
    if (!kept.ok())
        return {kept.outcome, {}};
    Listing &listing = out.value;
    listing.historyKept = kept.value;
    // Only the cells the window shows are read, straight into the packed rows.
    static const QStringList current{QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("宿舍号"), QStringLiteral("入住日期")};
    out.outcome = db.readRows(Sql::selectCurrentStays(db.dialect(), filter), current, [&](const RowCells &row) {
        // The four shown current cells, then three empty ones for 迁出日期, 迁出方式 and kKeyCell, so
        // every row has seven cells.
        for (int c = 0; c < 4; ++c)
            listing.rows.appendCell(row.text(c));
        listing.rows.appendCell(QStringView());
        listing.rows.appendCell(QStringView());
        listing.rows.appendCell(QStringView());
        listing.rows.endRow();
    });
    // History is read only after the current stays were read without failure.
    if (out.ok() && kept.value) {
        static const QStringList finished{QStringLiteral("记录号"), QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("宿舍号"),
                                          QStringLiteral("入住日期"), QStringLiteral("迁出日期"), QStringLiteral("迁出方式")};
        out.outcome = db.readRows(Sql::selectHistory(db.dialect(), filter), finished, [&](const RowCells &row) {
            // Cells 1 to 6 fill the six shown cells, and 记录号 in cell 0 goes last, into kKeyCell.
            for (int c = 1; c < 7; ++c)
                listing.rows.appendCell(row.text(c));
            listing.rows.appendNumber(row.number(0).integer);
            listing.rows.endRow();
        });
    }
    // A walk broken off in the middle of a row leaves the rows before it.
    if (!out.ok())
        listing.rows.dropOpenRow();
    return out;
}

// Whether the filter's key may be a whole 学号 or 宿舍号: a key with a wildcard is a pattern.
bool mayBeWhole(const Sql::StayFilter &filter)
{
    const bool numberColumn =
        filter.column == Sql::StayFilter::Column::StudentNo || filter.column == Sql::StayFilter::Column::RoomNo;
    // An empty key, a filter already exact, or a key with % or _ is always searched as given.
    return numberColumn && !filter.exact && !filter.key.isEmpty() && !filter.key.contains(u'%') && !filter.key.contains(u'_');
}

} // namespace

Result<Listing> find(Database &db, const Sql::StayFilter &filter)
{
    if (!mayBeWhole(filter))
        return read(db, filter);
    Sql::StayFilter whole = filter;
    whole.exact = true;
    Result<Listing> found = read(db, whole);
    // A failed exact read is returned as it is, with no partial search after it.
    if (!found.ok())
        return found;
    if (found.value.rows.rowCount() > 0) {
        found.value.wholeValue = true;
        return found;
    }
    // For example, room key "30" with no room exactly "30" is read again as a partial match, which
    // may find "301".
    return read(db, filter);
}

} // namespace StayHistory
