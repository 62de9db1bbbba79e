// Accounts, roles and the operation log, driven through the core: who may do which write, the row
// each write leaves in the log (or, when that row cannot be stored, nothing at all), the chain
// that shows rows changed, removed or put in afterwards, and the login with its waits.
#include "core/OperationLog.h"
#include "tests/core_writes.h"

#include <QSet>

using TestSupport::Workspace;
using CoreWrites::Write;

Q_DECLARE_METATYPE(Role)

namespace {

// One hash for every account of the role tests: the role check reads the role, never the hash,
// and hashing is a tenth of a second each.
const QString &someHash()
{
    static const QString hash = Accounts::hashPassword(QStringLiteral("password-of-all"));
    return hash;
}

void addAccount(const Workspace &ws, const QString &name, const QString &role)
{
    ws.exec(QStringLiteral("insert into 账号 values ('%1', '%2', '%3', '2026-01-01 08:00:00')").arg(name, someHash(), role));
}

struct LogRow {
    QString account, action, studentNo, roomNo, content;
};
QList<LogRow> logRows(const Workspace &ws)
{
    QList<LogRow> out;
    for (const QStringList &r : ws.rows("select 账号, 操作, 学号, 宿舍号, 内容 from 操作日志 order by 序号"))
        out.append({r[0], r[1], r[2], r[3], r[4]});
    return out;
}

QString logText(const Workspace &ws)
{
    QString out;
    for (const QStringList &r : ws.rows("select * from 操作日志 order by 序号"))
        out += r.join(u'\x1f') + u'\n';
    return out;
}

// The writes a 宿管员 may do; a 管理员 may do every one, a 只读 none.
const QSet<QString> kDeskWrites{"check-in",    "check-out",   "room change",     "undo",          "department added",
                                "department removed", "major added", "major removed", "room registered", "room modified",
                                "room deleted", "correction"};

// The 操作 each write is logged under.
const QMap<QString, QString> kLoggedAs{
    {"check-in", "入住"},         {"check-out", "迁出"},           {"room change", "调宿"},        {"undo", "撤销迁出"},
    {"graduation", "毕业迁出"},   {"import of residents", "导入"}, {"import of rooms", "导入"},    {"department added", "院系设置"},
    {"department removed", "院系设置"}, {"major added", "院系设置"}, {"major removed", "院系设置"}, {"room registered", "房间信息"},
    {"room modified", "房间信息"}, {"room deleted", "房间信息"},     {"counts corrected", "更正已住人数"}, {"correction", "修改学生信息"},
    {"restore", "恢复数据库"},     {"backup", "备份数据库"},        {"account made", "账号管理"},
};

// Every write of CoreWrites, and the two that are not data changes: a backup and a new account.
QMap<QString, Write> writesWithAccounts()
{
    QMap<QString, Write> writes = CoreWrites::all();
    writes.insert("backup", [](Database &db, const Workspace &ws) {
        const Backup::Copy c = Backup::backupTo(db, QDir(ws.dir()).filePath(QStringLiteral("备份.mdb")));
        return c.ok() ? Outcome::success() : c.outcome;
    });
    writes.insert("account made", [](Database &db, const Workspace &) {
        return Accounts::create(db, QStringLiteral("新人"), QStringLiteral("12345678"), Role::Desk);
    });
    return writes;
}

} // namespace

class TestAccounts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Database::setBusyTimeoutMs(300); }
    void cleanupTestCase() { m_signIn.reset(); }
    void rolesTimesWrites_data();
    void rolesTimesWrites();
    void logRowNotStoredStoresNothing_data();
    void logRowNotStoredStoresNothing();
    void chainFindsTampering_data();
    void chainFindsTampering();
    void signIn_data();
    void signIn();
    void wrongTriesWait();
    void wrongTriesOutlastARestart();
    void accountRules();
    void oldFileGainsTables();

private:
    std::unique_ptr<Workspace> m_signIn;
};

void TestAccounts::rolesTimesWrites_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("account"); // empty: nobody signed in
    QTest::addColumn<bool>("allowed");
    for (const QString &write : writesWithAccounts().keys()) {
        const QByteArray w = write.toUtf8();
        QTest::addRow("%s, 管理员", w.constData()) << write << QStringLiteral("管理员甲") << true;
        QTest::addRow("%s, 宿管员", w.constData()) << write << QStringLiteral("宿管乙") << kDeskWrites.contains(write);
        QTest::addRow("%s, 只读", w.constData()) << write << QStringLiteral("只读丙") << false;
        // Accounts exist but nobody signed in (another program on the same file).
        QTest::addRow("%s, nobody signed in", w.constData()) << write << QString() << false;
        // The account was removed at another desk after its login.
        QTest::addRow("%s, removed account", w.constData()) << write << QStringLiteral("走了的") << false;
    }
}

void TestAccounts::rolesTimesWrites()
{
    SORVANE_SKIP_ON_SERVER(); // the server's rights are its own grants
    QFETCH(QString, write);
    QFETCH(QString, account);
    QFETCH(bool, allowed);
    Workspace ws;
    CoreWrites::fill(ws);
    addAccount(ws, QStringLiteral("管理员甲"), QStringLiteral("管理员"));
    addAccount(ws, QStringLiteral("宿管乙"), QStringLiteral("宿管员"));
    addAccount(ws, QStringLiteral("只读丙"), QStringLiteral("只读"));
    const QString before = CoreWrites::everything(ws);
    const QList<LogRow> logBefore = logRows(ws);
    const QString accountsBefore = ws.scalar("select group_concat(用户名) from 账号");

    Database db;
    QVERIFY(db.open(ws.databasePath()));
    // The role the connection carries is the one of the login; the stored role decides.
    db.setActor(account.isEmpty() ? Actor::nobody() : Actor{account, Role::Admin, QStringLiteral("desk-1")});
    const Outcome done = writesWithAccounts().value(write)(db, ws);
    db.close();

    const QList<LogRow> logAfter = logRows(ws);
    if (allowed) {
        QVERIFY2(done.ok, qPrintable(done.detail));
        QCOMPARE(logAfter.size(), logBefore.size() + 1);
        QCOMPARE(logAfter.last().account, account);
        QCOMPARE(logAfter.last().action, kLoggedAs.value(write));
    } else {
        QCOMPARE(done.ok, false);
        QCOMPARE(done.cause, Cause::NotPermitted);
        QCOMPARE(CoreWrites::everything(ws), before);
        QCOMPARE(logAfter.size(), logBefore.size());
        QCOMPARE(ws.scalar("select group_concat(用户名) from 账号"), accountsBefore);
        QVERIFY(!QFile::exists(QDir(ws.dir()).filePath(QStringLiteral("备份.mdb"))));
    }
}

void TestAccounts::logRowNotStoredStoresNothing_data()
{
    QTest::addColumn<QString>("write");
    for (const QString &write : CoreWrites::all().keys())
        QTest::newRow(write.toUtf8().constData()) << write;
}

void TestAccounts::logRowNotStoredStoresNothing()
{
    SORVANE_SKIP_ON_SERVER(); // a server's tables take no trigger from a desk
    QFETCH(QString, write);
    Workspace ws;
    CoreWrites::fill(ws);
    ws.exec("create trigger 不记 before insert on 操作日志 begin select raise(ignore); end");
    const QString before = CoreWrites::everything(ws) + logText(ws);
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    QVERIFY2(!CoreWrites::all().value(write)(db, ws).ok, "the write said it was done without its log row");
    db.close();
    QCOMPARE(CoreWrites::everything(ws) + logText(ws), before);
}

void TestAccounts::chainFindsTampering_data()
{
    // The log of the fixture and four more writes holds rows 1 to 6.
    QTest::addColumn<QStringList>("tampering");
    QTest::addColumn<qint64>("lastGood"); // -1: intact
    QTest::newRow("untouched") << QStringList{} << qint64(-1);
    QTest::newRow("a row's content changed") << QStringList{"update 操作日志 set 内容 = '别的' where 序号 = 3"} << qint64(2);
    QTest::newRow("a row's account changed") << QStringList{"update 操作日志 set 账号 = '别人' where 序号 = 5"} << qint64(4);
    QTest::newRow("a row's time changed") << QStringList{"update 操作日志 set 时间 = '2020-01-01 00:00:00' where 序号 = 1"} << qint64(0);
    QTest::newRow("a row removed") << QStringList{"delete from 操作日志 where 序号 = 4"} << qint64(3);
    QTest::newRow("a row removed, the later ones renumbered")
        << QStringList{"delete from 操作日志 where 序号 = 4", "update 操作日志 set 序号 = 序号 - 1 where 序号 > 4"} << qint64(3);
    QTest::newRow("the first row removed") << QStringList{"delete from 操作日志 where 序号 = 1"} << qint64(0);
    QTest::newRow("a row put in at the end")
        << QStringList{"insert into 操作日志 select 7, 时间, 账号, 电脑, 操作, 学号, 宿舍号, '补记', 散列 from 操作日志 where 序号 = 6"} << qint64(6);
    QTest::newRow("a row put in between")
        << QStringList{"update 操作日志 set 序号 = 序号 + 10 where 序号 > 2", "update 操作日志 set 序号 = 序号 - 9 where 序号 > 12",
                       "insert into 操作日志 select 3, 时间, 账号, 电脑, 操作, 学号, 宿舍号, '补记', 散列 from 操作日志 where 序号 = 2"}
        << qint64(2);
}

void TestAccounts::chainFindsTampering()
{
    SORVANE_SKIP_ON_SERVER();
    QFETCH(QStringList, tampering);
    QFETCH(qint64, lastGood);
    Workspace ws;
    CoreWrites::fill(ws); // rows 1 and 2: the fixture's check-in and check-out
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    for (const char *write : {"check-in", "room registered", "department added", "room change"})
        QVERIFY(CoreWrites::named(write)(db, ws).ok);
    db.close();
    QCOMPARE(ws.scalar("select count(*) from 操作日志"), QStringLiteral("6"));
    ws.execAll(tampering);

    QVERIFY(db.open(ws.databasePath()));
    const Result<OperationLog::Check> check = OperationLog::verify(db);
    db.close();
    QVERIFY(check.ok());
    QCOMPARE(check.value.intact, lastGood < 0);
    if (lastGood >= 0) {
        QCOMPARE(check.value.lastGood, lastGood);
        QCOMPARE(OperationLog::brokenText(check.value.lastGood), QStringLiteral("操作日志第%1条之后被改动或删除").arg(lastGood));
    }
}

void TestAccounts::signIn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("in");
    QTest::addColumn<Role>("role");
    QTest::newRow("right") << QStringLiteral("宿管乙") << QStringLiteral("正确的密码123") << true << Role::Desk;
    QTest::newRow("wrong password") << QStringLiteral("宿管乙") << QStringLiteral("正确的密码124") << false << Role::Anyone;
    QTest::newRow("password's case") << QStringLiteral("Admin") << QStringLiteral("ADMIN-PASSWORD") << false << Role::Anyone;
    QTest::newRow("unknown name") << QStringLiteral("无此人") << QStringLiteral("正确的密码123") << false << Role::Anyone;
    QTest::newRow("name's case") << QStringLiteral("admin") << QStringLiteral("admin-password") << false << Role::Anyone;
    QTest::newRow("name with a blank after") << QStringLiteral("Admin ") << QStringLiteral("admin-password") << false << Role::Anyone;
    QTest::newRow("administrator") << QStringLiteral("Admin") << QStringLiteral("admin-password") << true << Role::Admin;
    QTest::newRow("hostile name, right password") << QStringLiteral("x' or '1'='1") << QStringLiteral("'; drop table 账号; --") << true << Role::ReadOnly;
    QTest::newRow("hostile name as a pattern") << QStringLiteral("x' or '1'='%") << QStringLiteral("'; drop table 账号; --") << false << Role::Anyone;
    QTest::newRow("hostile password, near") << QStringLiteral("x' or '1'='1") << QStringLiteral("' or 1=1 --") << false << Role::Anyone;
}

void TestAccounts::signIn()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, in);
    QFETCH(Role, role);
    SORVANE_SKIP_ON_SERVER();
    // The accounts are made once for every row: each takes a hash.
    if (!m_signIn) {
        m_signIn = std::make_unique<Workspace>();
        const Workspace *shared = m_signIn.get();
        Database db;
        QVERIFY(db.open(shared->databasePath()));
        QVERIFY(Accounts::create(db, QStringLiteral("Admin"), QStringLiteral("admin-password"), Role::ReadOnly).ok); // the first: 管理员
        db.setActor({QStringLiteral("Admin"), Role::Admin, QStringLiteral("desk")});
        QVERIFY(Accounts::create(db, QStringLiteral("宿管乙"), QStringLiteral("正确的密码123"), Role::Desk).ok);
        QVERIFY(Accounts::create(db, QStringLiteral("x' or '1'='1"), QStringLiteral("'; drop table 账号; --"), Role::ReadOnly).ok);
        db.close();
    }
    const Workspace &ws = *m_signIn;
    const int logBefore = ws.scalar("select count(*) from 操作日志").toInt();
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    Accounts::Throttle throttle;
    const Accounts::SignIn s = Accounts::signIn(db, name, password, throttle);
    db.close();
    QCOMPARE(s.outcome.ok, in);
    QCOMPARE(ws.scalar("select count(*) from 操作日志").toInt(), logBefore + 1);
    const QStringList last = ws.rows("select 账号, 操作, 内容 from 操作日志 order by 序号 desc limit 1").value(0);
    if (in) {
        QCOMPARE(s.actor.name, name);
        QCOMPARE(s.actor.role, role);
        QCOMPARE(last, (QStringList{name, QStringLiteral("登录"), QString()}));
    } else {
        QCOMPARE(s.outcome.cause, Cause::LoginRefused);
        QCOMPARE(last, (QStringList{QStringLiteral("—"), QStringLiteral("登录失败"), name}));
    }
    // No password anywhere in the file's accounts or log.
    const QString stored = ws.scalar("select group_concat(密码散列, '|') from 账号") + logText(ws);
    QVERIFY(!stored.contains(password));
    for (const QStringList &hash : ws.rows("select 密码散列 from 账号"))
        QVERIFY2(hash[0].startsWith(QStringLiteral("$argon2id$")), qPrintable(hash[0]));
}

void TestAccounts::wrongTriesWait()
{
    SORVANE_SKIP_ON_SERVER();
    Workspace ws;
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    QVERIFY(Accounts::create(db, QStringLiteral("甲"), QStringLiteral("right-password"), Role::Admin).ok);
    qint64 now = 1'000'000;
    Accounts::Throttle throttle([&now] { return now; });
    const auto attempt = [&](const char *password) { return Accounts::signIn(db, QStringLiteral("甲"), QString::fromUtf8(password), throttle).outcome; };

    // Four wrong tries are answered at once.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(attempt("wrong-password").cause, Cause::LoginRefused);
        QCOMPARE(throttle.secondsLeft(), 0);
    }
    // The fifth makes the next try wait 30 s: even the right password is not looked at.
    QCOMPARE(attempt("wrong-password").cause, Cause::LoginRefused);
    QCOMPARE(throttle.secondsLeft(), 30);
    const qint64 logRows = ws.scalar("select count(*) from 操作日志").toLongLong();
    Outcome waiting = attempt("right-password");
    QCOMPARE(waiting.cause, Cause::LoginWait);
    QCOMPARE(waiting.count, 30);
    QCOMPARE(ws.scalar("select count(*) from 操作日志").toLongLong(), logRows);
    now += 29'500;
    waiting = attempt("right-password");
    QCOMPARE(waiting.cause, Cause::LoginWait);
    QCOMPARE(waiting.count, 1);
    // After the wait, each further wrong try doubles it: 60 s, then 120 s.
    now += 500;
    QCOMPARE(attempt("wrong-password").cause, Cause::LoginRefused);
    QCOMPARE(throttle.secondsLeft(), 60);
    now += 60'000;
    QCOMPARE(attempt("wrong-password").cause, Cause::LoginRefused);
    QCOMPARE(throttle.secondsLeft(), 120);
    // A right password after the wait signs in and starts the count anew.
    now += 120'000;
    QVERIFY(attempt("right-password").ok);
    QCOMPARE(throttle.failures(), 0);
    QCOMPARE(attempt("wrong-password").cause, Cause::LoginRefused);
    QCOMPARE(throttle.secondsLeft(), 0);
    db.close();
}

void TestAccounts::wrongTriesOutlastARestart()
{
    SORVANE_SKIP_ON_SERVER();
    Workspace ws;
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    QVERIFY(Accounts::create(db, QStringLiteral("甲"), QStringLiteral("right-password"), Role::Admin).ok);
    const auto resumed = [&] {
        Accounts::Throttle next; // a new start of the program
        [&] { QVERIFY(Accounts::resumeFromLog(db, next).ok); }();
        return next;
    };
    QCOMPARE(resumed().secondsLeft(), 0);
    {
        Accounts::Throttle first;
        for (int i = 0; i < 5; ++i)
            QCOMPARE(Accounts::signIn(db, (i % 2 ? QStringLiteral("甲") : QStringLiteral("乙")), QStringLiteral("wrong-password"), first).outcome.cause,
                     Cause::LoginRefused);
        QCOMPARE(first.secondsLeft(), 30);
    }
    // The wrong tries at this computer are in the log: the next start waits what is left of the 30 s
    // (the log keeps whole seconds).
    const Accounts::Throttle second = resumed();
    QVERIFY2(second.secondsLeft() >= 28 && second.secondsLeft() <= 30, qPrintable(QString::number(second.secondsLeft())));
    QCOMPARE(second.failures(), 5);
    // Another desk's wrong tries are its own.
    ws.exec("update 操作日志 set 电脑 = 'other-desk' where 操作 = '登录失败'");
    QCOMPARE(resumed().secondsLeft(), 0);
    ws.exec("update 操作日志 set 电脑 = (select 电脑 from 操作日志 where 操作 = '账号管理') where 操作 = '登录失败'");
    // A login that succeeds ends the row of wrong tries.
    ws.exec("update 操作日志 set 时间 = '2020-01-01 08:00:00' where 操作 = '登录失败'"); // long ago: no wait left
    Accounts::Throttle late = resumed();
    QCOMPARE(late.secondsLeft(), 0);
    QVERIFY(Accounts::signIn(db, QStringLiteral("甲"), QStringLiteral("right-password"), late).outcome.ok);
    QCOMPARE(resumed().failures(), 0);
    db.close();
}

void TestAccounts::accountRules()
{
    SORVANE_SKIP_ON_SERVER();
    Workspace ws;
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    // Names and passwords the rules refuse store nothing.
    struct Refused {
        QString name, password;
    };
    for (const Refused &r : {Refused{QString(), QStringLiteral("12345678")}, Refused{QString(33, u'名'), QStringLiteral("12345678")},
                             Refused{QStringLiteral(" 甲"), QStringLiteral("12345678")}, Refused{QStringLiteral("甲\n乙"), QStringLiteral("12345678")},
                             Refused{QStringLiteral("甲"), QStringLiteral("1234567")}}) {
        const Outcome o = Accounts::create(db, r.name, r.password, Role::Admin);
        QCOMPARE(o.cause, Cause::WrongForm);
    }
    QCOMPARE(ws.scalar("select count(*) from 账号"), QStringLiteral("0"));
    // 32 characters are a name; the first account is a 管理员 whatever was asked.
    const QString longest(32, u'名');
    QVERIFY(Accounts::create(db, longest, QStringLiteral("12345678"), Role::ReadOnly).ok);
    QCOMPARE(ws.scalar("select 角色 from 账号"), QStringLiteral("管理员"));
    // From then on only a signed-in 管理员 makes accounts.
    QCOMPARE(Accounts::create(db, QStringLiteral("乙"), QStringLiteral("12345678"), Role::Desk).cause, Cause::NotPermitted);
    db.setActor({longest, Role::Admin, QStringLiteral("desk")});
    QVERIFY(Accounts::create(db, QStringLiteral("乙"), QStringLiteral("12345678"), Role::Desk).ok);
    QCOMPARE(Accounts::create(db, QStringLiteral("乙"), QStringLiteral("87654321"), Role::Desk).cause, Cause::DuplicateKey);
    // The last 管理员 stays one.
    QCOMPARE(Accounts::remove(db, longest).cause, Cause::NotPermitted);
    QCOMPARE(Accounts::setRole(db, longest, Role::Desk).cause, Cause::NotPermitted);
    // A 管理员 resets another's password; the owner changes it knowing the present one.
    QVERIFY(Accounts::resetPassword(db, QStringLiteral("乙"), QStringLiteral("reset-by-admin")).ok);
    Database other;
    QVERIFY(other.open(ws.databasePath()));
    other.setActor({QStringLiteral("乙"), Role::Desk, QStringLiteral("desk-2")});
    QCOMPARE(Accounts::changeOwnPassword(other, QStringLiteral("12345678"), QStringLiteral("mine-now-1")).cause, Cause::LoginRefused);
    QVERIFY(Accounts::changeOwnPassword(other, QStringLiteral("reset-by-admin"), QStringLiteral("mine-now-1")).ok);
    QCOMPARE(Accounts::resetPassword(other, longest, QStringLiteral("taken-over")).cause, Cause::NotPermitted);
    Accounts::Throttle throttle;
    QVERIFY(Accounts::signIn(other, QStringLiteral("乙"), QStringLiteral("mine-now-1"), throttle).outcome.ok);
    other.close();
    // A removed account's rows in the log keep its name.
    QVERIFY(Accounts::remove(db, QStringLiteral("乙")).ok);
    db.close();
    QCOMPARE(ws.scalar("select count(*) from 账号"), QStringLiteral("1"));
    QCOMPARE(ws.scalar("select group_concat(操作, ',') from 操作日志 where 账号 = '乙'"), QStringLiteral("修改密码,登录"));
    QVERIFY(db.open(ws.databasePath()));
    QVERIFY(OperationLog::verify(db).value.intact);
    db.close();
}

void TestAccounts::oldFileGainsTables()
{
    SORVANE_SKIP_ON_SERVER();
    // A file made before accounts: it asks for no login, and its first write makes the log.
    Workspace ws;
    ws.execAll({"drop table 操作日志", "drop table 账号", "insert into 宿舍信息 values ('101', 2, 0, '', '', '', '男')"});
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    const Result<OperationLog::State> before = OperationLog::state(db);
    QVERIFY(before.ok());
    QCOMPARE(before.value.tables, false);
    QCOMPARE(ws.scalar("select count(*) from sqlite_master where name in ('账号', '操作日志')"), QStringLiteral("0")); // only looked
    QVERIFY(CoreWrites::checkIn()(db, ws).ok);
    db.close();
    QCOMPARE(logRows(ws).size(), 1);
    QCOMPARE(logRows(ws).first().account, QStringLiteral("—"));
    QCOMPARE(logRows(ws).first().studentNo, QStringLiteral("N1"));
    QCOMPARE(logRows(ws).first().roomNo, QStringLiteral("101"));
}

SORVANE_TEST_MAIN(TestAccounts)
#include "test_accounts.moc"
