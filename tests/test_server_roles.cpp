// The rights database/server-roles.sql gives on a server: each group role's members reach the
// tables only as far as the grants allow, whatever client they use (here Qt's driver directly,
// not the program), and no desk can change or remove a row of the operation log. Run only against
// the throwaway server of the test command (skipped on the file).
#include "data/SqlScript.h"
#include "tests/support/TestSupport.h"

#include <QSqlError>
#include <QUuid>

using TestSupport::TestServer;

namespace {

// Runs the statements as the given user of the test server; each result (true: done) in order.
QList<bool> runAs(const TestServer &server, const QString &database, const QString &user, const QStringList &statements)
{
    QList<bool> out;
    // The connection name is made unique on each call, so runs as different users never reuse or
    // replace an open Qt connection.
    const QString name = QStringLiteral("roles-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        // A copy with only the user changed, so the caller's server settings keep their own user.
        TestServer as = server;
        as.user = user;
        if (!as.connect(name, database))
            qFatal("cannot connect as %s: %s", qPrintable(user), qPrintable(QSqlDatabase::database(name, false).lastError().text()));
        QSqlDatabase db = QSqlDatabase::database(name, false);
        for (const QString &sql : statements) {
            QSqlQuery q(db);
            // A failing statement is recorded as false and the loop goes on, so entry i of the
            // result always belongs to statement i.
            out << q.exec(sql);
        }
        // The block closes before removeDatabase so that no QSqlDatabase handle is still alive
        // when the connection is removed; Qt warns about a connection still in use otherwise.
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

QStringList script(const char *file)
{
    // The path is joined at compile time from the SORVANE_SOURCE_DIR macro and the database
    // folder.
    QFile f(QStringLiteral(SORVANE_SOURCE_DIR "/database/") + QString::fromUtf8(file));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", file);
    // Each element is one statement as Sql::scriptStatements splits the file's text, ready for
    // runAs.
    return Sql::scriptStatements(QString::fromUtf8(f.readAll()));
}

} // namespace

class TestServerRoles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void grants_data();
    void grants();
    void scriptsRunTwice();

private:
    TestServer m_server;
    QString m_database;
    QString m_suffix;
    // For example group "desk" and suffix "a1b2c3d4" give "t_desk_a1b2c3d4"; the random suffix
    // keeps logins from different runs apart, since PostgreSQL roles belong to the whole server
    // and not to one database.
    QString login(const char *group) const { return QStringLiteral("t_%1_%2").arg(QString::fromUtf8(group), m_suffix); }
};

void TestServerRoles::initTestCase()
{
    // Skipping here leaves m_database empty, which tells cleanupTestCase that there is nothing to
    // drop.
    if (!TestSupport::Workspace::onServer())
        QSKIP("needs the test command's throwaway PostgreSQL server");
    m_server = TestServer::fromEnvironment();
    // The first 8 of the 32 hex digits that Id128 gives.
    m_suffix = QUuid::createUuid().toString(QUuid::Id128).left(8);
    m_database = m_server.createDatabase();
    m_server.createTables(m_database);
    // The roles script comes first so the sorvane_ group roles exist before the login roles below
    // join them.
    QStringList setUp = script("server-roles.sql");
    for (const char *group : {"admin", "desk", "readonly"})
        setUp << QStringLiteral("create role %1 login in role sorvane_%2").arg(login(group), QString::fromUtf8(group));
    // Log row 1 is written with an empty last field; grants() checks after every row that this row
    // still has it.
    setUp << QStringLiteral("insert into 宿舍信息(宿舍号, 可住人数) values ('101', 4)")
          << QStringLiteral("insert into 操作日志 values (1, '2026-01-01 08:00:00', '—', 'pc', '入住', 'S1', '101', '', 'x')");
    // Set-up runs as the server's own user, and a single failed statement fails the whole test
    // case.
    const QList<bool> done = runAs(m_server, m_database, m_server.user, setUp);
    QVERIFY(!done.contains(false));
}

void TestServerRoles::cleanupTestCase()
{
    if (m_database.isEmpty())
        return;
    // The database goes first, then the roles, over a connection to the postgres database because
    // the test database no longer exists.
    m_server.dropDatabase(m_database);
    QStringList drops;
    for (const char *group : {"admin", "desk", "readonly"})
        drops << QStringLiteral("drop role if exists %1").arg(login(group));
    runAs(m_server, QStringLiteral("postgres"), m_server.user, drops);
}

void TestServerRoles::grants_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("allowed");
    const QString readRooms = QStringLiteral("select * from 宿舍信息");
    const QString changeRoom = QStringLiteral("update 宿舍信息 set 可住人数 = 6 where 宿舍号 = '101'");
    const QString addResident = QStringLiteral("insert into 个人信息(学号, 宿舍号) values ('%1', '101')");
    const QString readLog = QStringLiteral("select * from 操作日志");
    const QString addLog = QStringLiteral("insert into 操作日志 values (%1, '2026-01-02 08:00:00', 'x', 'pc', '迁出', '', '', '', 'y')");
    const QString changeLog = QStringLiteral("update 操作日志 set 内容 = '改过' where 序号 = 1");
    const QString removeLog = QStringLiteral("delete from 操作日志 where 序号 = 1");
    const QString makeAccount = QStringLiteral("insert into 账号 values ('%1', 'h', '管理员', '2026-01-01 08:00:00')");
    const QString readAccounts = QStringLiteral("select 用户名, 角色 from 账号");
    struct Row {
        const char *what;
        QString statement;
        bool admin, desk, readonly;
    };
    const QList<Row> rows{
        {"read rooms", readRooms, true, true, true},
        {"change a room", changeRoom, true, true, false},
        {"add a resident", addResident, true, true, false},
        {"read the log", readLog, true, true, true},
        {"add to the log", addLog, true, true, true},
        {"change the log", changeLog, false, false, false},
        {"remove from the log", removeLog, false, false, false},
        {"empty the log", QStringLiteral("truncate 操作日志"), false, false, false},
        {"make an account", makeAccount, true, false, false},
        {"read the accounts", readAccounts, true, true, true},
    };
    // Every statement with a placeholder takes the next number, 11, 12 and so on, so no two
    // inserts reuse a value even when an earlier group's insert went through, and none takes the
    // number of log row 1.
    int n = 10;
    for (const Row &r : rows) {
        for (const char *group : {"admin", "desk", "readonly"}) {
            const bool allowed = QByteArray(group) == "admin" ? r.admin : QByteArray(group) == "desk" ? r.desk : r.readonly;
            QString statement = r.statement;
            // For example "add a resident" gives admin 11, desk 12 and readonly 13.
            if (statement.contains(QLatin1String("%1")))
                statement = statement.arg(++n);
            QTest::addRow("%s, %s", r.what, group) << QString::fromUtf8(group) << statement << allowed;
        }
    }
}

void TestServerRoles::grants()
{
    QFETCH(QString, group);
    QFETCH(QString, statement);
    QFETCH(bool, allowed);
    // All rows share one database, so a change that a group was allowed to make stays for the rows
    // after it.
    const QList<bool> done = runAs(m_server, m_database, login(group.toUtf8().constData()), {statement});
    // value(0) gives false on an empty list, which counts as refused.
    QCOMPARE(done.value(0), allowed);
    // Whatever was refused, the log's first row is as it was written (else a division by zero).
    QCOMPARE(runAs(m_server, m_database, m_server.user, {QStringLiteral("select 1 / (select count(*) from 操作日志 where 序号 = 1 and 内容 = '')")}).value(0), true);
}

void TestServerRoles::scriptsRunTwice()
{
    // The upgrade on a database that has the tables already, and the roles' script once more.
    QStringList again = script("upgrade-postgresql-accounts.sql");
    // Running the roles script again after the upgrade must succeed, so both scripts can be
    // applied to a database that already has their objects.
    again += script("server-roles.sql");
    QVERIFY(!runAs(m_server, m_database, m_server.user, again).contains(false));
    // After the second run desk still may not delete from the log.
    QCOMPARE(runAs(m_server, m_database, login("desk"), {QStringLiteral("delete from 操作日志")}).value(0), false);
}

SORVANE_TEST_MAIN(TestServerRoles)
#include "test_server_roles.moc"
