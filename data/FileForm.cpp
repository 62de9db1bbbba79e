/*
 * Checks a database file chosen by the user without changing it: each look opens the file
 * read-only on a connection of its own and removes that connection afterwards. formOf runs only
 * the structural check, which is SQLite's quick check followed by each table and column of
 * Schema.h. inspect adds the first unreadable value and the tables and columns that are not the
 * program's. eachRow reads one table's rows in stored order for a restore. A missing file, or one
 * that cannot be opened, is reported as a Problem before any look runs.
 */
#include "data/FileForm.h"

#include "data/Database.h"
#include "data/ManagementStatements.h"
#include "data/Schema.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <sqlite3.h>

namespace FileForm {

namespace {
// Numbers the looks so that two running at once never take the same connection name.
QAtomicInt g_serial;

Problem fault(Fault f, const QString &table = QString(), const QString &column = QString())
{
    Problem p;
    p.fault = f;
    p.table = table;
    p.column = column;
    return p;
}

// Why the file could not be read: its lock (or a journal it may not roll back), or its bytes.
Fault unreadable(const QSqlError &error)
{
    // The low byte of SQLite's extended code is its primary code, so an extended busy or locked
    // code still reads as Busy. A code that is absent reads as 0, which gives NotADatabase.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_READONLY ? Fault::Busy : Fault::NotADatabase;
}

Problem checkForm(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    // The quick check answers "ok" in its single row when the pages are sound; failing to run it
    // at all means the file could not be read.
    if (!q.exec(QStringLiteral("pragma quick_check")) || !q.next())
        return fault(unreadable(q.lastError()));
    if (q.value(0).toString() != QStringLiteral("ok"))
        return fault(Fault::Damaged);
    q.finish();
    const QStringList present = db.tables();
    for (const Schema::Table &table : Schema::tables()) {
        // A table that may be missing is skipped only when it is absent; when present, its columns
        // are checked like any other table's.
        if (table.mayBeMissing() && !present.contains(table.name))
            continue; // a file made before the stay history or the allocation was kept
        if (!present.contains(table.name))
            return fault(Fault::MissingTable, table.name);
        const QSqlRecord record = db.record(table.name);
        for (const QString &column : table.columns) {
            if (record.indexOf(column) < 0)
                return fault(Fault::MissingColumn, table.name, column);
        }
    }
    return {};
}

// The first value of the program's columns that it cannot read, table by table.
Problem checkValues(const QSqlDatabase &db)
{
    const QStringList present = db.tables();
    for (const Schema::Table &table : Schema::tables()) {
        if (!present.contains(table.name))
            continue;
        QSqlQuery q(db);
        if (!q.exec(Sql::selectFirstUnreadableValue(table)))
            return fault(unreadable(q.lastError()));
        if (!q.next())
            continue;
        // The result's columns are rowid, key, column name and value, in that order. The column
        // that is named picks the fault: one of the whole-number columns gives NotWholeNumber, and
        // any other gives NotText.
        Problem p = fault(table.wholeNumberColumns.contains(q.value(2).toString()) ? Fault::NotWholeNumber : Fault::NotText,
                          table.name, q.value(2).toString());
        p.keyColumn = table.columns.first();
        p.key = q.value(1).toString();
        p.value = q.value(3).toString();
        const qint64 rowid = q.value(0).toLongLong();
        q.finish();
        // The row's place is the count of rows whose rowid is at most its own: rowids 1, 5 and 9
        // give the row with rowid 9 place 3. When the count fails, row stays 0.
        if (q.exec(Sql::selectRowPosition(table.name, rowid)) && q.next())
            p.row = q.value(0).toLongLong();
        return p;
    }
    return {};
}

void findExtras(const QSqlDatabase &db, Contents &c)
{
    QStringList ours;
    for (const Schema::Table &table : Schema::tables())
        ours << table.name;
    // The accounts and the log are the program's too, though a restore keeps the current ones.
    const QStringList kept{QStringLiteral("账号"), QStringLiteral("操作日志")};
    // The kept tables are skipped whole, so their columns are never listed as extra.
    for (const QString &name : db.tables()) {
        if (kept.contains(name))
            continue;
        if (!ours.contains(name)) {
            c.extraTables << name;
            continue;
        }
        // ours was filled in the order of Schema::tables(), so the same index finds the table.
        const Schema::Table &table = Schema::tables()[ours.indexOf(name)];
        const QSqlRecord record = db.record(name);
        for (int k = 0; k < record.count(); ++k) {
            // A history table's key column counts as the program's even though it is not among the
            // table's listed columns.
            if (!table.columns.contains(record.fieldName(k)) && !(table.history && record.fieldName(k) == Schema::kHistoryKey))
                c.extraColumns << name + u'.' + record.fieldName(k);
        }
    }
}

// Runs look on the file opened read-only on a connection of its own.
template <typename Look>
void withFile(const QString &path, Problem &problem, Look &&look)
{
    if (!QFileInfo(path).isFile()) {
        problem = fault(Fault::NoFile);
        return;
    }
    const QString name = QStringLiteral("sorvane-form-%1").arg(g_serial.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        url.setQuery(QStringLiteral("mode=ro"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        // It waits for another desk's write as long as any desk does.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(Database::busyTimeoutMs()));
        if (db.open())
            look(db);
        else
            problem = fault(Fault::CannotOpen);
        // The connection is closed, and its handle leaves the scope, before removeDatabase, so no
        // handle still uses the name when it is removed.
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

Problem formOf(const QString &path)
{
    Problem problem;
    withFile(path, problem, [&](const QSqlDatabase &db) { problem = checkForm(db); });
    return problem;
}

Contents inspect(const QString &path)
{
    Contents c;
    withFile(path, c.problem, [&](const QSqlDatabase &db) {
        c.problem = checkForm(db);
        if (c.problem.none())
            c.problem = checkValues(db);
        if (c.problem.none())
            findExtras(db, c);
        // The history and allocation tables are noted even when a problem was found.
        const QStringList present = db.tables();
        for (const Schema::Table &table : Schema::tables()) {
            c.hasHistory = c.hasHistory || (table.history && present.contains(table.name));
            if (table.allocation && present.contains(table.name))
                c.allocationTables << table.name;
        }
    });
    return c;
}

Outcome eachRow(const QString &path, const QString &table, const std::function<Outcome(const QVariantList &)> &row)
{
    Problem problem;
    Outcome out = Outcome::success();
    withFile(path, problem, [&](const QSqlDatabase &db) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(Sql::selectRowsToRestore(table))) {
            out = Outcome::failure(Cause::WrongForm, q.lastError().text());
            return;
        }
        QVariantList values;
        while (q.next()) {
            const QSqlRecord record = q.record();
            values.clear();
            for (int k = 0; k < record.count(); ++k) {
                const QVariant v = record.value(k);
                // A null from the driver becomes an invalid QVariant, whatever type the driver
                // gave it.
                values << (v.isNull() ? QVariant() : v);
            }
            out = row(values);
            if (!out.ok)
                return;
        }
        // An error after the walk means the database broke it off, so a partly read table is
        // reported as damaged rather than taken for the whole.
        if (q.lastError().isValid())
            out = Outcome::failure(Cause::Damaged, q.lastError().text());
    });
    // problem is set only by withFile here, when there is no file or it cannot be opened; both
    // cases give FileMissing.
    if (!problem.none())
        return Outcome::failure(Cause::FileMissing);
    return out;
}

} // namespace FileForm
