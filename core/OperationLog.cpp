/*
 * Keeps the operation log and checks each write against the stored accounts. Every record call
 * first makes sure the account and log tables exist (creating them in a file when asked), then
 * checks the actor's stored role, reads the last row's number and hash, and appends a row with the
 * next number and a hash chained to that last one. recordAlone and recordAloneAs wrap this in a
 * write transaction of their own. state, search and verify begin with the same table check in a
 * read transaction, and verify walks the rows in order, recomputing the chain.
 */
#include "core/OperationLog.h"

#include "core/DateTimeText.h"
#include "core/Transaction.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace OperationLog {

namespace {

// Whether the accounts and the log are kept. A file made before them gains them when made is
// true (inside a write transaction); on a server they are only looked for.
Result<bool> logTables(Database &db, bool make)
{
    Result<bool> out;
    qint64 found = 0;
    // The 有 column is taken as how many of the tables exist. With no row read, found stays 0, and
    // only a count of exactly 2 makes the value true.
    out.outcome = db.each(Sql::selectAccountTablesExist(db.dialect()),
                          [&](const RecordSet &row) { found = row.number(QStringLiteral("有")).integer; });
    if (!out.ok())
        return out;
    // Only a file with make set creates the tables. Each create statement runs in turn, and the
    // first failure is returned at once.
    if (found < 2 && !db.onServer() && make) {
        for (const QString &sql : Sql::createAccountTables()) {
            const Outcome made = db.execute(sql);
            if (!made.ok) {
                out.outcome = made;
                return out;
            }
        }
        // After the create statements succeed, both tables are taken as present without looking
        // again.
        found = 2;
    }
    out.value = found == 2;
    return out;
}

Outcome permitted(Database &db, const Actor &actor, Action action)
{
    if (!actor.signedIn()) {
        if (action == Action::Login || action == Action::LoginFailed)
            return Outcome::success();
        // With nobody signed in, a write is allowed only while no account is stored. Once a single
        // account exists, it is refused.
        qint64 accounts = 0;
        const Outcome counted = db.each(Sql::countAccounts(), [&](const RecordSet &row) { accounts = row.number(QStringLiteral("数")).integer; });
        if (!counted.ok)
            return counted;
        return accounts == 0 ? Outcome::success() : Outcome::failure(Cause::NotPermitted, QStringLiteral("no account signed in"));
    }
    // The role as stored now, not as it was at the login: a role changed or an account removed
    // meanwhile takes effect at once.
    bool stored = false;
    Role role = Role::ReadOnly;
    const Outcome read = db.each(Sql::selectAccountRole(actor.name), [&](const RecordSet &row) {
        stored = true;
        role = roleFromName(row.text(QStringLiteral("角色")));
    });
    if (!read.ok)
        return read;
    // An account name that is not stored passes only for LoginFailed, so a failed login under an
    // unknown name is still logged.
    if (!stored && action != Action::LoginFailed)
        return Outcome::failure(Cause::NotPermitted, QStringLiteral("the account is no longer stored"));
    return !stored || Permissions::allows(role, action) ? Outcome::success()
                                                        : Outcome::failure(Cause::NotPermitted, QStringLiteral("the role does not allow it"));
}

} // namespace

// The bytes hashed are the previous hash, a separator byte, the number in decimal, then for each
// field another separator byte and its UTF-8. For the first row, previous is empty.
QByteArray chainHash(const QByteArray &previous, qint64 number, const QStringList &fields)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(previous);
    hash.addData(QByteArrayView("\x1e"));
    hash.addData(QByteArray::number(number));
    for (const QString &field : fields) {
        hash.addData(QByteArrayView("\x1f"));
        hash.addData(field.toUtf8());
    }
    return hash.result().toHex();
}

Outcome record(Database &db, Action action, const Entry &entry)
{
    return recordAs(db, db.actor(), action, entry);
}

Outcome recordAs(Database &db, const Actor &actor, Action action, const Entry &entry)
{
    const Result<bool> tables = logTables(db, true);
    if (!tables.ok())
        return tables.outcome;
    if (!tables.value)
        return Outcome::success(); // a server database without the log: nothing to check or keep
    const Outcome allowed = permitted(db, actor, action);
    if (!allowed.ok)
        return allowed;
    // With no log row yet, last stays 0 and previous stays empty. The first row is therefore
    // numbered 1 and hashed over an empty previous, which is where verify starts.
    qint64 last = 0;
    QByteArray previous;
    const Outcome read = db.readRows(Sql::selectLastLogRow(), {QStringLiteral("序号"), QStringLiteral("散列")}, [&](const RowCells &row) {
        last = row.number(0).integer;
        previous = row.text(1).toUtf8();
    });
    if (!read.ok)
        return read;
    const qint64 number = last + 1;
    // The hash covers these seven fields in exactly this order. verify rehashes the seven text
    // columns that follow 序号, so the stored order must match.
    const QStringList fields{dateTimeText(QDateTime::currentDateTime()),
                             actor.name,
                             actor.desk,
                             Permissions::actionName(action),
                             entry.studentNo,
                             entry.roomNo,
                             entry.content};
    QVariantList values{number};
    for (const QString &field : fields)
        values << field;
    // The hash is the last value inserted, stored as Latin-1 text of the hex digits.
    values << QString::fromLatin1(chainHash(previous, number, fields));
    return changedOneRow(db.execute(Sql::insertLogRow(), values));
}

Outcome recordAlone(Database &db, Action action, const Entry &entry)
{
    return recordAloneAs(db, db.actor(), action, entry);
}

Outcome recordAloneAs(Database &db, const Actor &actor, Action action, const Entry &entry)
{
    return inWriteTransaction(db, [&] { return recordAs(db, actor, action, entry); });
}

bool keptOnServer(Database &db)
{
    // On a file this answers false with no look-up.
    if (!db.onServer())
        return false;
    const Result<bool> tables = logTables(db, false);
    // A failed look-up takes the transaction's way, which fails or logs as it should.
    return !tables.ok() || tables.value;
}

Result<State> state(Database &db)
{
    Result<State> out;
    // Accounts are counted only when the tables exist, and both reads share one read transaction.
    out.outcome = inReadTransaction(db, [&] {
        const Result<bool> tables = logTables(db, false);
        if (!tables.ok())
            return tables.outcome;
        out.value.tables = tables.value;
        if (!tables.value)
            return Outcome::success();
        return db.each(Sql::countAccounts(), [&](const RecordSet &row) { out.value.accounts = row.number(QStringLiteral("数")).integer; });
    });
    return out;
}

Result<PackedRows> search(Database &db, const Sql::LogFilter &filter, int most)
{
    Result<PackedRows> out;
    const Result<State> kept = state(db);
    // When the tables are missing, the outcome is state's success and the rows stay empty.
    if (!kept.ok() || !kept.value.tables) {
        out.outcome = kept.outcome;
        return out;
    }
    const QStringList columns{QStringLiteral("序号"), QStringLiteral("时间"), QStringLiteral("账号"), QStringLiteral("电脑"),
                              QStringLiteral("操作"), QStringLiteral("学号"), QStringLiteral("宿舍号"), QStringLiteral("内容")};
    out.outcome = db.readRows(Sql::selectLog(filter, most), columns, [&](const RowCells &row) {
        out.value.appendNumber(row.number(0).integer);
        for (int c = 1; c < columns.size(); ++c)
            out.value.appendCell(row.text(c));
        out.value.endRow();
    });
    return out;
}

Result<Check> verify(Database &db)
{
    Result<Check> out;
    const Result<State> kept = state(db);
    if (!kept.ok() || !kept.value.tables) {
        out.outcome = kept.outcome;
        return out;
    }
    QByteArray previous;
    qint64 expected = 1;
    // Every row is counted, but after the first break the rest are only counted. Rows numbered 1,
    // 2 and 4 give intact false, lastGood 2 and rows 3, because 4 is not the expected 3.
    out.outcome = db.readRows(Sql::selectLogInOrder(), Sql::logColumns(), [&](const RowCells &row) {
        ++out.value.rows;
        if (!out.value.intact)
            return;
        const qint64 number = row.number(0).integer;
        QStringList fields;
        for (int c = 1; c < 8; ++c)
            fields << row.text(c).toString();
        const QByteArray stored = row.text(8).toUtf8();
        if (number != expected || chainHash(previous, number, fields) != stored) {
            out.value.intact = false;
            return;
        }
        out.value.lastGood = number;
        // The stored hash, not the recomputed one, chains to the next row; the two are equal at
        // this point.
        previous = stored;
        ++expected;
    });
    return out;
}

QString brokenText(qint64 lastGood)
{
    return QStringLiteral("操作日志第%1条之后被改动或删除").arg(lastGood);
}

} // namespace OperationLog
