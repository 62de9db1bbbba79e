#pragma once
// The operation log 操作日志: one row for every write, stored in the same transaction as the
// change, so a write whose row cannot be stored stores nothing. Each row carries a SHA-256 chain
// (散列): the hash of the previous row's hash and this row's own fields, so that a row changed,
// removed or slipped in afterwards by anything but the program breaks the chain from there on.
//
// record() is the one call each write makes: it checks the role of the connection's actor (see
// Permissions.h) against the accounts stored, then appends the row.
#include "core/Permissions.h"
#include "data/AccountStatements.h"
#include "data/Database.h"
#include "data/PackedRows.h"

#include <QByteArray>
#include <QString>

namespace OperationLog {

// What a write touched: the student and room (either may be empty) and what changed, as text
// ("before → after").
struct Entry {
    QString studentNo;
    QString roomNo;
    QString content;
};

// Inside an open write transaction: refuses with Cause::NotPermitted when the actor may not do
// the action (a signed-in account no longer stored, or whose stored role does not allow it; nobody
// signed in while accounts exist), else appends the log row. A database file made before the log
// gains its tables here; a server database without them keeps no log and checks no account.
Outcome record(Database &db, Action action, const Entry &entry = {});

// The same for a given actor (a login names the account before the connection carries it).
Outcome recordAs(Database &db, const Actor &actor, Action action, const Entry &entry = {});

// The same in a write transaction of its own (a login, a failed login, a backup).
Outcome recordAlone(Database &db, Action action, const Entry &entry = {});
Outcome recordAloneAs(Database &db, const Actor &actor, Action action, const Entry &entry = {});

// On a server: whether its database keeps the log (a write must then go through a transaction
// that stores the log row with the change). One look-up; on the file always false.
bool keptOnServer(Database &db);

// Whether the database keeps accounts and the log (a file made before them, or a server database
// not upgraded yet, does not), and how many accounts are stored.
struct State {
    bool tables = false;
    qint64 accounts = 0;
};
Result<State> state(Database &db);

// The newest rows matching the filter, at most `most`: 序号, 时间, 账号, 电脑, 操作, 学号, 宿舍号, 内容.
Result<PackedRows> search(Database &db, const Sql::LogFilter &filter, int most);

// The check of the chain. intact: every row is numbered on from the one before and carries the
// hash of its fields and the row before. Otherwise lastGood is the last row (its 序号; 0 for none)
// up to which the log is as the program wrote it: a row after it was changed or removed, or one
// was put in.
struct Check {
    bool intact = true;
    qint64 rows = 0;
    qint64 lastGood = 0;
};
Result<Check> verify(Database &db);
// "操作日志第N条之后被改动或删除".
QString brokenText(qint64 lastGood);

// A row's hash: SHA-256 over the previous row's hash and its own fields, as lowercase hex.
QByteArray chainHash(const QByteArray &previous, qint64 number, const QStringList &fields);

} // namespace OperationLog
