#pragma once
// The accounts: who may sign in, with which role. None stored: the program asks for no login
// and anyone may do anything, as before accounts existed. The first account made is a 管理员.
//
// Passwords are kept only as Argon2id hashes (libsodium's crypto_pwhash_str, its interactive
// limits, a salt of its own per account); a password is never stored, shown or written to the log.
#include "data/Actor.h"
#include "data/Database.h"

#include <QString>
#include <functional>
#include <vector>

namespace Accounts {

inline constexpr int kMostNameLength = 32;
inline constexpr int kLeastPasswordLength = 8;
inline constexpr int kMostPasswordLength = 1024;

struct Account {
    QString name;
    Role role = Role::ReadOnly;
    QString created;
};

// The accounts in the order they were made (none for a database without the table).
Result<std::vector<Account>> list(Database &db);

// What makes a user name unusable: empty, longer than 32 characters, or not a plain name (a
// control character, or white space at either end).
enum class NameProblem { None, Empty, TooLong, NotPlain };
NameProblem nameProblem(const QString &name);
// What makes a password unusable: fewer than 8 characters, or more than 1024.
enum class PasswordProblem { None, TooShort, TooLong };
PasswordProblem passwordProblem(const QString &password);

// The Argon2id hash of a password, in libsodium's own text form; empty when it could not be made.
QString hashPassword(const QString &password);
bool passwordMatches(const QString &password, const QString &hash);

// Makes an account (a 管理员 when it is the first). Refused: a name or password the rules above
// refuse (WrongForm), a name already taken (DuplicateKey), an actor who may not manage accounts
// (NotPermitted).
Outcome create(Database &db, const QString &name, const QString &password, Role role);
// A 管理员 sets another account's password, or its role.
Outcome resetPassword(Database &db, const QString &name, const QString &password);
Outcome setRole(Database &db, const QString &name, Role role);
// A 管理员 removes an account; its rows in the log keep the name. The last 管理员 is never removed
// nor made another role (NotPermitted).
Outcome remove(Database &db, const QString &name);
// The signed-in account changes its own password, giving the present one (LoginRefused if wrong).
Outcome changeOwnPassword(Database &db, const QString &present, const QString &password);

// The wait after wrong tries: after the fifth wrong try in a row a login waits 30 s, and each
// further wrong try doubles the wait. A login that succeeds starts the count anew.
class Throttle {
public:
    // now gives a monotonic time in milliseconds (the tests give their own clock).
    explicit Throttle(std::function<qint64()> now = {});
    // The seconds still to wait before the next try is taken (0: none), rounded up.
    int secondsLeft() const;
    void failed();
    void succeeded();
    int failures() const { return m_failures; }
    // Takes up the wrong tries in a row an earlier run of the program left, the last of them
    // sinceLastMs ago: a restart does not start the count anew.
    void resume(int failures, qint64 sinceLastMs);

private:
    std::function<qint64()> m_now;
    int m_failures = 0;
    qint64 m_until = 0;
};

// Signs in: the actor of the account on success (and a 登录 row in the log). A wrong name or a
// wrong password alike give LoginRefused (and a 登录失败 row); a try while the throttle waits gives
// LoginWait with the seconds left in count, and the password is not even looked at.
struct SignIn {
    Outcome outcome;
    Actor actor;
};
SignIn signIn(Database &db, const QString &name, const QString &password, Throttle &throttle);

// The wrong tries in a row at this computer since its last login, from the log, taken up by the
// throttle (see Throttle::resume). A database without the log leaves it as it is.
Outcome resumeFromLog(Database &db, Throttle &throttle);

} // namespace Accounts
