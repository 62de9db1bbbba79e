/*
 * Keeps accounts in the database and signs people in. A new password is checked and hashed with
 * libsodium's crypto_pwhash_str before any write transaction opens. Every change then runs in
 * inWriteTransaction, writes an operation-log row and stops when that is refused. Each change
 * checks the account as stored under that transaction, and setRole and remove both refuse to leave
 * no 管理员. signIn reads the account in a read transaction and checks a hash whether or not the name
 * exists, then updates a Throttle. After a restart, resumeFromLog rebuilds the Throttle's wait
 * from the log's run of 登录失败 rows.
 */
#include "core/Accounts.h"

#include "core/DateTimeText.h"
#include "core/OperationLog.h"
#include "core/Transaction.h"
#include "data/AccountStatements.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <sodium.h>

namespace Accounts {

namespace {

// sodium_init runs once, on first use. If it fails, hashPassword gives an empty string and
// passwordMatches gives false from then on.
bool sodiumReady()
{
    // A static local is initialised only once, even when several threads reach it together.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// A hash no password of anyone gives, checked when the name is unknown, so that an unknown name
// takes as long to refuse as a wrong password.
const QString &standInHash()
{
    // Made on first use and then kept, so each later unknown name costs one hash check, just as a
    // known name does.
    static const QString hash = hashPassword(QStringLiteral("stand-in for an unknown name"));
    return hash;
}

Result<qint64> countAdmins(Database &db)
{
    Result<qint64> out;
    // Counts every account row whose 角色 parses to Role::Admin.
    out.outcome = db.each(Sql::selectAccounts(), [&](const RecordSet &row) {
        if (roleFromName(row.text(QStringLiteral("角色"))) == Role::Admin)
            ++out.value;
    });
    return out;
}

struct Stored {
    bool found = false;
    QString hash;
    Role role = Role::ReadOnly;
};

// found stays false when no row carries exactly this name; when several rows match, the last one
// read wins.
Result<Stored> readAccount(Database &db, const QString &name)
{
    Result<Stored> out;
    out.outcome = db.each(Sql::selectAccount(name), [&](const RecordSet &row) {
        // Compared exactly here as well: a database that ignores case or trailing blanks in its
        // comparisons must not let a name in that is not the one stored.
        if (row.text(QStringLiteral("用户名")) != name)
            return;
        out.value.found = true;
        out.value.hash = row.text(QStringLiteral("密码散列"));
        out.value.role = roleFromName(row.text(QStringLiteral("角色")));
    });
    return out;
}

Outcome wrongForm(const char *why)
{
    // The reason is short Latin-1 text naming the refused field, such as "password".
    return Outcome::failure(Cause::WrongForm, QString::fromLatin1(why));
}

// A new password checked and hashed into *hash, before any write lock is taken: the hash takes a
// tenth of a second or more.
Outcome hashedNewPassword(const QString &password, QString *hash)
{
    // The length rule comes first, so a password of 2000 characters is refused before any hashing.
    if (passwordProblem(password) != PasswordProblem::None)
        return wrongForm("password");
    *hash = hashPassword(password);
    // An empty hash, from libsodium failing to start or to hash, becomes Cause::Other and is never
    // stored.
    return hash->isEmpty() ? Outcome::failure(Cause::Other, QStringLiteral("the password could not be hashed")) : Outcome::success();
}

qint64 monotonicMs()
{
    // The timer starts on the first call, so times count from then; the throttle only compares
    // them with one another.
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock.elapsed();
}

} // namespace

Result<std::vector<Account>> list(Database &db)
{
    Result<std::vector<Account>> out;
    // A database without the log tables gives no accounts, and the outcome is the state's own.
    const Result<OperationLog::State> kept = OperationLog::state(db);
    if (!kept.ok() || !kept.value.tables) {
        out.outcome = kept.outcome;
        return out;
    }
    out.outcome = db.each(Sql::selectAccounts(), [&](const RecordSet &row) {
        out.value.push_back({row.text(QStringLiteral("用户名")), roleFromName(row.text(QStringLiteral("角色"))),
                             row.text(QStringLiteral("创建时间"))});
    });
    return out;
}

NameProblem nameProblem(const QString &name)
{
    if (name.isEmpty())
        return NameProblem::Empty;
    // Length counts code points. A name of 32 characters outside the Basic Multilingual Plane is
    // 64 UTF-16 units yet passes; a 33rd character makes it TooLong.
    if (name.toUcs4().size() > kMostNameLength)
        return NameProblem::TooLong;
    // Only the first and last UTF-16 units are tested for white space, so an inner space as in "王
    // 小明" is allowed.
    if (name.front().isSpace() || name.back().isSpace())
        return NameProblem::NotPlain;
    // Any control, format, line-separator or paragraph-separator character makes the name
    // NotPlain, wherever it stands.
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            return NameProblem::NotPlain;
    }
    return NameProblem::None;
}

PasswordProblem passwordProblem(const QString &password)
{
    // Counted in code points, as names are: "密码12345" is 7, one short of the least length of 8.
    const qsizetype length = password.toUcs4().size();
    if (length < kLeastPasswordLength)
        return PasswordProblem::TooShort;
    if (length > kMostPasswordLength)
        return PasswordProblem::TooLong;
    return PasswordProblem::None;
}

QString hashPassword(const QString &password)
{
    if (!sodiumReady())
        return QString();
    // The password is hashed as its UTF-8 bytes, and passwordMatches converts it the same way, so
    // the two agree.
    const QByteArray bytes = password.toUtf8();
    // crypto_pwhash_str writes a NUL-terminated ASCII string that carries the algorithm, limits
    // and salt and fits in crypto_pwhash_STRBYTES. fromLatin1 reads it up to the NUL.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), size_t(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool passwordMatches(const QString &password, const QString &hash)
{
    // An empty stored hash never matches, and libsodium is not called for it.
    if (!sodiumReady() || hash.isEmpty())
        return false;
    const QByteArray bytes = password.toUtf8();
    const QByteArray stored = hash.toLatin1();
    // crypto_pwhash_str_verify reads the limits and salt from the stored string itself, so a hash
    // made under other limits still verifies.
    return crypto_pwhash_str_verify(stored.constData(), bytes.constData(), size_t(bytes.size())) == 0;
}

Outcome create(Database &db, const QString &name, const QString &password, Role role)
{
    // The form checks and the slow hash both come before the transaction, so a refused name costs
    // no hashing and the lock is not held while hashing.
    if (nameProblem(name) != NameProblem::None)
        return wrongForm("user name");
    QString hash;
    if (const Outcome hashed = hashedNewPassword(password, &hash); !hashed.ok)
        return hashed;
    // Inside the transaction the log row comes first; when OperationLog::record refuses, nothing
    // is counted or written.
    return inWriteTransaction(db, [&] {
        const Outcome allowed = OperationLog::record(db, Action::ManageAccounts, {QString(), QString(), QStringLiteral("新建账号 ") + name});
        if (!allowed.ok)
            return allowed;
        qint64 accounts = 0;
        const Outcome counted = db.each(Sql::countAccounts(), [&](const RecordSet &row) { accounts = row.number(QStringLiteral("数")).integer; });
        if (!counted.ok)
            return counted;
        // The first account is made 管理员 whatever role was asked: with 0 accounts and
        // Role::ReadOnly given, Role::Admin is stored.
        const Role given = accounts == 0 ? Role::Admin : role;
        // The duplicate check uses readAccount's exact comparison of the name.
        const Result<Stored> taken = readAccount(db, name);
        if (!taken.ok())
            return taken.outcome;
        if (taken.value.found)
            return Outcome::failure(Cause::DuplicateKey);
        // changedOneRow turns any result other than a single inserted row into a failure.
        return changedOneRow(db.execute(Sql::insertAccount(), {name, hash, roleName(given), dateTimeText(QDateTime::currentDateTime())}));
    });
}

Outcome resetPassword(Database &db, const QString &name, const QString &password)
{
    QString hash;
    if (const Outcome hashed = hashedNewPassword(password, &hash); !hashed.ok)
        return hashed;
    return inWriteTransaction(db, [&] {
        const Outcome allowed = OperationLog::record(db, Action::ManageAccounts, {QString(), QString(), QStringLiteral("重设密码 ") + name});
        if (!allowed.ok)
            return allowed;
        const Outcome written = db.execute(Sql::updateAccountPassword(), {hash, name});
        // Zero rows changed is reported as NoSuchRow, a name with no account; every other result
        // goes through changedOneRow.
        return written.ok && written.rowsChanged == 0 ? Outcome::failure(Cause::NoSuchRow) : changedOneRow(written);
    });
}

Outcome setRole(Database &db, const QString &name, Role role)
{
    // Role::Anyone can never be given to an account.
    if (role == Role::Anyone)
        return wrongForm("role");
    return inWriteTransaction(db, [&]() -> Outcome {
        // Read before the log row so the row can name the old role. For an unknown name it names
        // the default ReadOnly, and NoSuchRow follows.
        const Result<Stored> was = readAccount(db, name);
        if (!was.ok())
            return was.outcome;
        const Outcome allowed = OperationLog::record(
            db, Action::ManageAccounts, {QString(), QString(), QStringLiteral("角色 %1: %2 → %3").arg(name, roleName(was.value.role), roleName(role))});
        if (!allowed.ok)
            return allowed;
        if (!was.value.found)
            return Outcome::failure(Cause::NoSuchRow);
        // Only taking 管理员 away from someone is checked. The count includes this account, so with
        // two 管理员 one may be changed, and with one the change is refused.
        if (was.value.role == Role::Admin && role != Role::Admin) {
            const Result<qint64> admins = countAdmins(db);
            if (!admins.ok())
                return admins.outcome;
            if (admins.value <= 1)
                return Outcome::failure(Cause::NotPermitted, QStringLiteral("the last administrator"));
        }
        return changedOneRow(db.execute(Sql::updateAccountRole(), {roleName(role), name}));
    });
}

Outcome remove(Database &db, const QString &name)
{
    return inWriteTransaction(db, [&]() -> Outcome {
        const Outcome allowed = OperationLog::record(db, Action::ManageAccounts, {QString(), QString(), QStringLiteral("删除账号 ") + name});
        if (!allowed.ok)
            return allowed;
        // Here the log row comes first and the read after it, the reverse of setRole.
        const Result<Stored> was = readAccount(db, name);
        if (!was.ok())
            return was.outcome;
        if (!was.value.found)
            return Outcome::failure(Cause::NoSuchRow);
        // The same last-管理员 rule as setRole: removing one of two 管理员 is allowed, removing the only
        // one is NotPermitted.
        if (was.value.role == Role::Admin) {
            const Result<qint64> admins = countAdmins(db);
            if (!admins.ok())
                return admins.outcome;
            if (admins.value <= 1)
                return Outcome::failure(Cause::NotPermitted, QStringLiteral("the last administrator"));
        }
        return changedOneRow(db.execute(Sql::deleteAccount(), {name}));
    });
}

Outcome changeOwnPassword(Database &db, const QString &present, const QString &password)
{
    // The form is checked before anyone signed in is looked for, so a short password gives
    // WrongForm even with nobody signed in.
    if (passwordProblem(password) != PasswordProblem::None)
        return wrongForm("password");
    // The account changed is the database's current actor, never a name passed in.
    const Actor actor = db.actor();
    if (!actor.signedIn())
        return Outcome::failure(Cause::NotPermitted, QStringLiteral("nobody signed in"));
    QString hash;
    if (const Outcome hashed = hashedNewPassword(password, &hash); !hashed.ok)
        return hashed;
    return inWriteTransaction(db, [&]() -> Outcome {
        const Outcome allowed = OperationLog::record(db, Action::ChangeOwnPassword);
        if (!allowed.ok)
            return allowed;
        const Result<Stored> was = readAccount(db, actor.name);
        if (!was.ok())
            return was.outcome;
        // A missing account and a wrong present password both give LoginRefused.
        if (!was.value.found || !passwordMatches(present, was.value.hash))
            return Outcome::failure(Cause::LoginRefused);
        return changedOneRow(db.execute(Sql::updateAccountPassword(), {hash, actor.name}));
    });
}

// An empty function falls back to monotonicMs.
Throttle::Throttle(std::function<qint64()> now)
    : m_now(now ? std::move(now) : std::function<qint64()>(monotonicMs))
{
}

int Throttle::secondsLeft() const
{
    const qint64 left = m_until - m_now();
    // Milliseconds are rounded up to whole seconds: 1 ms left gives 1 and 30 000 ms gives 30. A
    // deadline already passed, or the initial 0, gives 0.
    return left <= 0 ? 0 : int((left + 999) / 1000);
}

void Throttle::failed()
{
    // The first four failures only count; they leave the deadline alone.
    ++m_failures;
    if (m_failures < 5)
        return;
    // 30 s at the fifth, doubled for each one after, at most a day.
    const int doublings = std::min(m_failures - 5, 12);
    const qint64 waitMs = std::min<qint64>(qint64(30'000) << doublings, qint64(24) * 3600 * 1000);
    m_until = m_now() + waitMs;
}

void Throttle::resume(int failures, qint64 sinceLastMs)
{
    // The count is rebuilt by replaying failed(), so the waits match a live run, and the deadline
    // is then moved back by the time since.
    m_failures = 0;
    m_until = 0;
    for (int k = 0; k < failures; ++k)
        failed();
    // For example, 5 failures with the last 10 s ago leave a deadline 20 s ahead. Fewer than 5
    // leave 0 minus the time, which secondsLeft reads as no wait.
    m_until -= sinceLastMs;
}

Outcome resumeFromLog(Database &db, Throttle &throttle)
{
    int failures = 0;
    QString last;
    bool ended = false;
    const Outcome read = inReadTransaction(db, [&] {
        const Result<OperationLog::State> kept = OperationLog::state(db);
        if (!kept.ok() || !kept.value.tables)
            return kept.outcome;
        // Reads only the rows of the desk of Actor::nobody(), the desk signIn gives to both its 登录
        // and 登录失败 rows.
        return db.each(Sql::selectRecentLogins(Actor::nobody().desk), [&](const RecordSet &row) {
            if (ended)
                return;
            // Counting stops at the first row whose 操作 is not 登录失败, and every later row is
            // ignored.
            if (row.text(QStringLiteral("操作")) != u"登录失败") {
                ended = true;
                return;
            }
            // The time of the first failure read is kept as the time of the last wrong try.
            if (failures++ == 0)
                last = row.text(QStringLiteral("时间"));
        });
    });
    if (!read.ok || failures == 0)
        return read;
    // A time that does not parse counts as 0 ms ago, leaving the full wait; a clock set back also
    // gives 0.
    const QDateTime at = QDateTime::fromString(last, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const qint64 since = at.isValid() ? qMax<qint64>(0, at.msecsTo(QDateTime::currentDateTime())) : 0;
    throttle.resume(failures, since);
    return read;
}

void Throttle::succeeded()
{
    m_failures = 0;
    m_until = 0;
}

SignIn signIn(Database &db, const QString &name, const QString &password, Throttle &throttle)
{
    SignIn out;
    // While the wait lasts, the database is not read and no log row is written; count carries the
    // seconds left.
    if (const int wait = throttle.secondsLeft(); wait > 0) {
        out.outcome = Outcome::failure(Cause::LoginWait);
        out.outcome.count = wait;
        return out;
    }
    Result<Stored> stored;
    // Without the log tables the account is not read, and the outcome is the state's own.
    stored.outcome = inReadTransaction(db, [&] {
        const Result<OperationLog::State> kept = OperationLog::state(db);
        if (!kept.ok() || !kept.value.tables)
            return kept.outcome;
        stored = readAccount(db, name);
        return stored.outcome;
    });
    if (!stored.ok()) {
        out.outcome = stored.outcome;
        return out;
    }
    const bool matches = passwordMatches(password, stored.value.found ? stored.value.hash : standInHash()) && stored.value.found;
    const QString desk = Actor::nobody().desk;
    if (!matches) {
        throttle.failed();
        // The name typed goes into the log's content (cut to a plain length); the password never does.
        OperationLog::recordAloneAs(db, Actor::nobody(), Action::LoginFailed, {QString(), QString(), name.left(kMostNameLength)});
        out.outcome = Outcome::failure(Cause::LoginRefused);
        return out;
    }
    // A success clears both the count and the deadline at once.
    throttle.succeeded();
    // The role is the one read in the read transaction above.
    out.actor = {name, stored.value.role, desk};
    // A login is a read: a file that cannot be written (read-only) still lets the account in to look.
    OperationLog::recordAloneAs(db, out.actor, Action::Login);
    out.outcome = Outcome::success();
    return out;
}

} // namespace Accounts
