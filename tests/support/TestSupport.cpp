/*
 * Implements the test helpers. Their centre is a Workspace that gives each test its own database:
 * a copy of the empty file in a temporary folder, or, when SORVANE_TEST_PGHOST is set, a fresh
 * database on a PostgreSQL test server. A Workspace can run statements on that database and read
 * rows from it outside the program's connection. On the file, each call opens a short-lived
 * PeekConnection; on the server, all calls share one named connection that lives as long as the
 * Workspace. Around it sit helpers that type into widgets, answer message boxes from a queue, read
 * the lists shown, compare room counts, hold the file's write lock from a second connection, and
 * lower the capabilities that let a superuser ignore file permissions. prepareApplication is meant
 * to run before the tests, so settings, the busy timeout and the heading dialog are already in
 * place.
 */
#include "tests/support/TestSupport.h"

#include "app/Appearance.h"
#include "app/MainWindow.h"
#include "pages/checkin/ConfirmWindow.h"
#include "widgets/ReportListView.h"
#include "data/Database.h"
#include "data/SqlScript.h"
#include "lists/HeadingDialog.h"
#include "lists/ListPrinting.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>
#include <optional>
#ifdef Q_OS_LINUX
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace TestSupport {

void prepareApplication(QApplication &app)
{
    applyAppearance(app);
    // Tests open and close many windows, and closing the last one must not end the application.
    app.setQuitOnLastWindowClosed(false);
    // Short waits for a locked file keep the lock tests quick.
    Database::setBusyTimeoutMs(300);
    // The user's settings (the sizes our windows keep) go to a folder of this test run only.
    static QTemporaryDir settings;
    // The folder is static, so it lives until the process exits and every test shares the same
    // settings location.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    // The printing module is built beside the program, not beside the test programs.
    ListPrinting::extraModuleFolders() << QStringLiteral(SORVANE_BINARY_DIR "/sorvane");
    // A printout's or workbook's heading is taken as proposed; the tests of the heading itself
    // answer its dialog.
    HeadingDialog::setResponder([](const QString &, const ListHeading &proposed, qsizetype) { return proposed; });
}

namespace {
// A connection of its own to the file under a unique name, opened for one statement or query and
// removed when it goes out of scope. Its 5-second busy timeout lets it wait out a lock held by the
// program's connection, which waits only 300 ms.
class PeekConnection {
public:
    explicit PeekConnection(const QString &path)
        : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
    }
    ~PeekConnection()
    {
        // Close comes before removal. Callers keep a QSqlQuery on the handle returned by db(), and
        // that query must be destroyed before this destructor runs.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};
} // namespace

// ---------------------------------------------------------------- the test server

namespace {
// Runs statements on a database of the test server through a connection of its own.
void runOnServer(const TestServer &server, const QString &database, const QStringList &statements)
{
    // A new unique name on each call, so two calls never share a connection.
    const QString name = QUuid::createUuid().toString();
    {
        // connect() adds the connection even when opening fails, so its error can still be read
        // under this name.
        if (!server.connect(name, database))
            qFatal("cannot reach the test server at %s: %s", qPrintable(server.host),
                   qPrintable(QSqlDatabase::database(name, false).lastError().text()));
        QSqlDatabase db = QSqlDatabase::database(name, false);
        for (const QString &sql : statements) {
            QSqlQuery q(db);
            if (!q.exec(sql))
                qFatal("test server statement failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        }
        db.close();
    }
    // Removal happens only after the inner block has released db and every query, so no handle to
    // the connection is left.
    QSqlDatabase::removeDatabase(name);
}
} // namespace

TestServer TestServer::fromEnvironment()
{
    TestServer s;
    s.host = qEnvironmentVariable("SORVANE_TEST_PGHOST");
    // Only the host has no default: port 5432 and user postgres apply when their variables are
    // unset.
    s.port = qEnvironmentVariable("SORVANE_TEST_PGPORT", QStringLiteral("5432")).toInt();
    s.user = qEnvironmentVariable("SORVANE_TEST_PGUSER", QStringLiteral("postgres"));
    return s;
}

bool TestServer::connect(const QString &connectionName, const QString &database) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(host);
    db.setPort(port);
    db.setDatabaseName(database);
    db.setUserName(user);
    return db.open();
}

QString TestServer::createDatabase() const
{
    // Id128 gives the UUID as 32 hex digits without braces or dashes, so the name is a plain
    // identifier and unique on every call.
    const QString name = QStringLiteral("sorvane_t_") + QUuid::createUuid().toString(QUuid::Id128);
    // FILE_COPY copies the template's files instead of writing them through the log: quicker for
    // the many small databases of a test run.
    runOnServer(*this, QStringLiteral("postgres"), {QStringLiteral("create database %1 strategy file_copy").arg(name)});
    return name;
}

void TestServer::dropDatabase(const QString &name) const
{
    // with (force) ends any other sessions on the database, so the drop goes through even if one
    // is still open.
    runOnServer(*this, QStringLiteral("postgres"), {QStringLiteral("drop database if exists %1 with (force)").arg(name)});
}

void TestServer::createTables(const QString &database) const
{
    QFile f(QStringLiteral(SORVANE_SOURCE_DIR "/database/schema-postgresql.sql"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read the server's table definitions");
    // The schema file is split into single statements, which run in order on the given database.
    // The first failure ends the process.
    runOnServer(*this, database, Sql::scriptStatements(QString::fromUtf8(f.readAll())));
}

// ---------------------------------------------------------------- Workspace

bool Workspace::onServer()
{
    // A variable that is set but empty counts as unset, so the file is used.
    return !qEnvironmentVariableIsEmpty("SORVANE_TEST_PGHOST");
}

Workspace::Workspace()
{
    if (!m_dir.isValid())
        qFatal("cannot prepare a test folder");
    if (onServer()) {
        const TestServer server = TestServer::fromEnvironment();
        m_serverDatabase = server.createDatabase();
        server.createTables(m_serverDatabase);
        QFile conf(m_dir.filePath(QStringLiteral("Sorvane.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            qFatal("cannot write the test Sorvane.conf");
        // Records the host, port, database name and user of the new server database in the test
        // folder.
        conf.write(QStringLiteral("[database]\nhost=%1\nport=%2\ndbname=%3\nuser=%4\n")
                       .arg(server.host).arg(server.port).arg(m_serverDatabase, server.user)
                       .toUtf8());
        conf.close();
        // The file's typeof(), for tests that look at the kind of a stored value.
        runOnServer(server, m_serverDatabase, {QStringLiteral(
            "create function typeof(anyelement) returns text language sql immutable as $$ select case"
            " when $1 is null then 'null'"
            " when pg_typeof($1) in ('smallint'::regtype, 'integer'::regtype, 'bigint'::regtype) then 'integer'"
            " when pg_typeof($1) in ('real'::regtype, 'double precision'::regtype, 'numeric'::regtype) then 'real'"
            " when pg_typeof($1) = 'bytea'::regtype then 'blob'"
            " else 'text' end $$")});
        // The peek connection is named after the database, so each Workspace has its own. It stays
        // open until the destructor.
        m_peekName = QStringLiteral("peek-") + m_serverDatabase;
        if (!server.connect(m_peekName, m_serverDatabase))
            qFatal("cannot reach the test database %s", qPrintable(m_serverDatabase));
        return;
    }
    // Only the file workspace copies the empty database. In server mode, databasePath() names a
    // file that this constructor never creates.
    if (!QFile::copy(QStringLiteral(SORVANE_EMPTY_DB), databasePath()))
        qFatal("cannot prepare a test database");
    // Owner read-write and read-only for group and others, whatever mode the copied file had, so
    // tests that change permissions start from a known mode.
    QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

Workspace::~Workspace()
{
    // Only a server workspace has anything to undo here: its peek connection and its database.
    if (m_serverDatabase.isEmpty())
        return;
    QSqlDatabase::database(m_peekName, false).close();
    QSqlDatabase::removeDatabase(m_peekName);
    // The peek connection is already removed, so this process holds no session on the database
    // being dropped.
    TestServer::fromEnvironment().dropDatabase(m_serverDatabase);
}

QString Workspace::databasePath() const
{
    return m_dir.filePath(QStringLiteral("Sorvane.mdb"));
}

void Workspace::exec(const QString &sql) const
{
    // On the file, a PeekConnection is opened for this one statement; on the server, the
    // Workspace's peek connection is used.
    std::optional<PeekConnection> file;
    if (m_peekName.isEmpty())
        file.emplace(databasePath());
    // q is declared after file, so it is destroyed first, before the PeekConnection removes its
    // connection.
    QSqlQuery q(file ? file->db() : QSqlDatabase::database(m_peekName, false));
    if (!q.exec(sql))
        qFatal("test statement failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

void Workspace::execAll(const QStringList &sql) const
{
    // Statements run one at a time, each on its own connection when on a file. A failing statement
    // ends the process, and the statements before it stay applied.
    for (const QString &s : sql)
        exec(s);
}

QList<QStringList> Workspace::rows(const QString &sql) const
{
    std::optional<PeekConnection> file;
    if (m_peekName.isEmpty())
        file.emplace(databasePath());
    QList<QStringList> out;
    {
        QSqlQuery q(file ? file->db() : QSqlDatabase::database(m_peekName, false));
        // A query that names no order gets the file's rows in the order they were stored; the
        // server is asked for that order (its rowid), as the program's own listings ask for it.
        // Where that cannot be added (a count, a join), the query runs as written.
        bool done = false;
        // Example: on the server, 'select 学号 from 个人信息' runs as 'select 学号 from 个人信息 order by
        // rowid'. If that fails, as with a count or a join, done stays false and the plain query
        // runs next.
        if (!m_peekName.isEmpty() && sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive)
            && !sql.contains(QLatin1String("order by"), Qt::CaseInsensitive))
            done = q.exec(sql + QStringLiteral(" order by rowid"));
        if (!done && !q.exec(sql))
            qFatal("test query failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        // The server's tables end in a rowid column standing for the file's row ids; like those,
        // it is left out unless the query names it in what it selects.
        int hidden = -1;
        if (!m_peekName.isEmpty()) {
            const QString lower = sql.toLower();
            const qsizetype from = lower.indexOf(QLatin1String(" from "));
            // Only the text before the first ' from ' is searched, or the whole text if there is
            // none. So select * hides rowid, 'select rowid, 学号 ...' keeps it, and a rowid in a
            // where clause does not count.
            if (!lower.left(from < 0 ? lower.size() : from).contains(QLatin1String("rowid")))
                hidden = q.record().indexOf(QStringLiteral("rowid"));
        }
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i) {
                if (i != hidden)
                    row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            }
            out << row;
        }
    }
    return out;
}

QString Workspace::scalar(const QString &sql) const
{
    const QList<QStringList> r = rows(sql);
    // Gives an empty text when no row or no column comes back, so a missing value reads the same
    // as an empty one.
    return r.isEmpty() || r.first().isEmpty() ? QString() : r.first().first();
}

QString Workspace::snapshot() const
{
    // Each table's rows in the order they were stored (the file's row ids, the server's rowid).
    QString out;
    // The three main tables come out in a fixed order. Fields are joined by U+001F instead of a
    // printable character, and rows() adds no ordering because the query already names one.
    for (const char *table : {"宿舍信息", "个人信息", "院系专业"}) {
        out += QString::fromUtf8(table) + u'\n';
        for (const QStringList &row : rows(QStringLiteral("select * from %1 order by rowid").arg(QString::fromUtf8(table))))
            out += row.join(u'\x1f') + u'\n';
    }
    return out;
}

MessageLog::MessageLog()
{
    // Every box is recorded. A box with buttons beyond a single Ok takes the next queued answer if
    // there is one. Otherwise an OkCancelSafe box gets Cancel, a YesNo box gets unqueuedYesNo, and
    // every other box gets Ok.
    Messages::setResponder([this](const Messages::Box &box) {
        boxes << box;
        // When a window is watched, records whether it was open at the moment each box came up.
        if (watched)
            openWhileShown << watched->isOpen();
        if (box.buttons != Messages::Buttons::Ok && !answers.empty()) {
            const Messages::Answer a = answers.front();
            answers.pop_front();
            return a;
        }
        if (box.buttons == Messages::Buttons::OkCancelSafe)
            return Messages::Answer::Cancel; // its default
        return box.buttons == Messages::Buttons::YesNo ? unqueuedYesNo : Messages::Answer::Ok;
    });
}

MessageLog::~MessageLog()
{
    // Clears the responder, so later boxes are not answered through a destroyed log.
    Messages::setResponder({});
}

void typeInto(QWidget *edit, const QString &text)
{
    edit->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(edit)) {
        // Select-all followed by a real Delete key event, so the edit's handlers see the field
        // cleared before the new text arrives.
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        // QTest::keyClicks cannot type every character (emoji, line breaks), so it inserts
        // the text the way an input method commits it.
        line->insert(text);
        return;
    }
    if (auto *plain = qobject_cast<QPlainTextEdit *>(edit)) {
        plain->selectAll();
        QTest::keyClick(plain, Qt::Key_Delete);
        plain->insertPlainText(text);
        return;
    }
    qFatal("typeInto: %s is not an edit box", qPrintable(edit->objectName()));
}

void click(QWidget *button)
{
    // Clicks the button's centre, in the widget's own coordinates.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

void pick(QWidget *widget, int index)
{
    auto *combo = qobject_cast<QComboBox *>(widget);
    if (!combo)
        qFatal("pick: %s is not a drop-down list", qPrintable(widget->objectName()));
    combo->setCurrentIndex(index);
}

// Reads the texts as shown through the view's cell(), for each row the view reports and each
// column of its model.
QList<QStringList> shownRows(const ReportListView *list)
{
    QList<QStringList> out;
    const int columns = list->model()->columnCount();
    for (int r = 0; r < list->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << list->cell(r, c);
        out << row;
    }
    return out;
}

QStringList shownColumn(const ReportListView *list, int column)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->cell(r, column);
    return out;
}

RoomCounts roomCounts(const Workspace &ws)
{
    // Occupancy comes from each room's 已住人数, and residents from counting 个人信息 grouped by room.
    // Residents of a room missing from 宿舍信息 are left out, and an empty room gets nothing from the
    // second query.
    RoomCounts out;
    for (const QStringList &r : ws.rows("select 宿舍号, 已住人数 from 宿舍信息"))
        out[r.at(0)].occupancy = r.at(1).toLongLong();
    for (const QStringList &r : ws.rows("select 宿舍号, count(*) from 个人信息 group by 宿舍号"))
        if (out.contains(r.at(0)))
            out[r.at(0)].residents = r.at(1).toLongLong();
    return out;
}

QStringList countsOff(const Workspace &ws)
{
    QStringList off;
    const RoomCounts counts = roomCounts(ws);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // For example, a room whose 已住人数 is 2 with one resident is reported as '101: 已住人数 2,
        // residents 1'.
        if (it->occupancy != it->residents)
            off << QStringLiteral("%1: 已住人数 %2, residents %3").arg(it.key()).arg(it->occupancy).arg(it->residents);
    }
    return off;
}

QStringList driftedRooms(const RoomCounts &start, const RoomCounts &now)
{
    QStringList drifted;
    for (auto it = start.cbegin(); it != start.cend(); ++it) {
        const RoomCount n = now.value(it.key());
        // A room has drifted when its count moved by a different amount than its residents did.
        // For example, 101 going from 1/1 to 2/1 has drifted, while 1/1 to 2/2 has not. Only rooms
        // present at the start are checked; a room gone since reads as a default RoomCount through
        // value().
        if (n.occupancy - it->occupancy != n.residents - it->residents)
            drifted << QStringLiteral("%1: 已住人数 %2 -> %3, residents %4 -> %5")
                           .arg(it.key())
                           .arg(it->occupancy)
                           .arg(n.occupancy)
                           .arg(it->residents)
                           .arg(n.residents);
    }
    return drifted;
}

} // namespace TestSupport

namespace TestSupport {

QList<ConfirmWindow *> openConfirmWindows()
{
    QList<ConfirmWindow *> out;
    // Only visible top-level ConfirmWindows are counted; hidden ones that still exist are skipped.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *c = qobject_cast<ConfirmWindow *>(w); c && c->isVisible())
            out << c;
    }
    return out;
}

QWidget *confirmWindow()
{
    // nullptr when no confirmation window is open.
    return openConfirmWindows().value(0);
}

AnotherDeskWriting::AnotherDeskWriting(const QString &databasePath)
    : m_name(QUuid::createUuid().toString())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(databasePath);
    if (!db.open())
        qFatal("the other desk cannot open %s", qPrintable(databasePath));
    QSqlQuery q(db);
    // BEGIN IMMEDIATE takes SQLite's write lock at once and holds it until commit() or
    // destruction, so the program's writes meet a locked file.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        qFatal("the other desk cannot take the write lock: %s", qPrintable(q.lastError().text()));
}

void AnotherDeskWriting::exec(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    if (!q.exec(sql))
        qFatal("the other desk's statement failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

void AnotherDeskWriting::commit()
{
    // COMMIT runs through exec, so a failed commit ends the process before m_open is cleared.
    exec(QStringLiteral("COMMIT"));
    m_open = false;
}

AnotherDeskWriting::~AnotherDeskWriting()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (m_open)
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

#ifdef Q_OS_LINUX
WithoutPermissionOverride::WithoutPermissionOverride()
{
    // If the current capabilities cannot be read, nothing is changed.
    if (syscall(SYS_capget, &m_header, m_saved) != 0)
        return;
    __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
    // The three capability numbers are all below 32, so all of them live in the first of the two
    // 32-bit data words. This lets root-run tests meet file permissions the way an ordinary user
    // does.
    const quint32 mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
    lowered[0].effective &= ~mask;
    // capset is called only when one of the three capabilities was effective, and m_changed
    // records whether it succeeded. The destructor restores the saved set only in that case.
    m_changed = lowered[0].effective != m_saved[0].effective && syscall(SYS_capset, &m_header, lowered) == 0;
}

WithoutPermissionOverride::~WithoutPermissionOverride()
{
    if (m_changed)
        syscall(SYS_capset, &m_header, m_saved);
}
#else
// Elsewhere the tests do not run with the permissions of a superuser.
WithoutPermissionOverride::WithoutPermissionOverride() = default;
WithoutPermissionOverride::~WithoutPermissionOverride() = default;
#endif

} // namespace TestSupport

namespace TestSupport {

QStringList texts(const QList<Messages::Box> &boxes)
{
    // Each recorded box's text, in the order the boxes came up, for comparison with an expected
    // list.
    QStringList out;
    for (const Messages::Box &b : boxes)
        out << b.text;
    return out;
}

} // namespace TestSupport
