#include "data/Database.h"

#include "data/LibraryFunctions.h"
#include "data/ManagementStatements.h"
#include "data/ServerLink.h"
#include "data/ServerSettings.h"
#include "data/Statements.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <vector>
#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcData, "sorvane.data")

namespace {
QAtomicInt g_connectionSerial;

// SQLite takes a file's name in UTF-8 on every system; it hands it on to the system as it is on
// Linux, and turns it into UTF-16 on Windows, whose 8-bit code page holds few of the names a
// file may have (and no name outside that page would reach the file).
QByteArray sqliteFileName(const QString &path)
{
#ifdef Q_OS_WIN
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

QString newConnectionName()
{
    return QStringLiteral("sorvane-%1").arg(g_connectionSerial.fetchAndAddRelaxed(1));
}

// The links to a server that connections of this thread have finished with, newest last: the next
// action of any connection of the thread (the main window's, or a window's own) takes one up
// instead of connecting anew. A driver connection belongs to the thread that made it.
struct KeptLink {
    QString name; // the driver connection's name
    QString key;  // the settings it was made with (ServerSettings::linkKey)
    bool historyTableSeen = false;
};
thread_local std::vector<KeptLink> t_keptLinks;
constexpr size_t kMostKeptLinks = 4;

void dropLink(const QString &name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
int g_busyTimeoutMs = 5000;
int g_statementTimeoutMs = 10000;

// What a statement does, for the log, without any of its values: its first word and the first of
// the program's tables it names ("insert 宿舍信息").
QString statementKind(const QString &sql)
{
    const QString verb = sql.section(u' ', 0, 0, QString::SectionSkipEmpty).toLower();
    for (const char16_t *table : {u"宿舍信息", u"个人信息", u"院系专业"}) {
        const QString name = QString::fromUtf16(table);
        if (sql.contains(name))
            return verb + u' ' + name;
    }
    return verb;
}

// SQLite's primary result codes the program tells apart.
enum SqliteCode {
    kSqliteError = 1,
    kSqliteBusy = 5,
    kSqliteLocked = 6,
    kSqliteReadOnly = 8,
    kSqliteCorrupt = 11,
    kSqliteCantOpen = 14,
    kSqliteConstraint = 19,
    kSqliteNotADatabase = 26,
};

// SQLite's own functions, for reading and writing through the driver's handle of an open file.
// The program does not link SQLite's library itself: Qt's SQLite driver loads it with the first
// file connection, and a handle only ever comes from that driver, so the functions are looked up
// in the library already there, and a start loads and relocates neither.
struct SqliteLibrary {
    decltype(&::sqlite3_errmsg16) errmsg16 = nullptr;
    decltype(&::sqlite3_prepare16_v2) prepare16_v2 = nullptr;
    decltype(&::sqlite3_prepare16_v3) prepare16_v3 = nullptr;
    decltype(&::sqlite3_finalize) finalize = nullptr;
    decltype(&::sqlite3_step) step = nullptr;
    decltype(&::sqlite3_reset) reset = nullptr;
    decltype(&::sqlite3_changes) changes = nullptr;
    decltype(&::sqlite3_column_count) column_count = nullptr;
    decltype(&::sqlite3_column_name16) column_name16 = nullptr;
    decltype(&::sqlite3_column_type) column_type = nullptr;
    decltype(&::sqlite3_column_text16) column_text16 = nullptr;
    decltype(&::sqlite3_column_bytes16) column_bytes16 = nullptr;
    decltype(&::sqlite3_column_int64) column_int64 = nullptr;
    decltype(&::sqlite3_column_double) column_double = nullptr;
    decltype(&::sqlite3_bind_text16) bind_text16 = nullptr;
    decltype(&::sqlite3_bind_int64) bind_int64 = nullptr;
    decltype(&::sqlite3_bind_double) bind_double = nullptr;
    decltype(&::sqlite3_bind_null) bind_null = nullptr;
    decltype(&::sqlite3_open_v2) open_v2 = nullptr;
    decltype(&::sqlite3_close_v2) close_v2 = nullptr;
    decltype(&::sqlite3_backup_init) backup_init = nullptr;
    decltype(&::sqlite3_backup_step) backup_step = nullptr;
    decltype(&::sqlite3_backup_finish) backup_finish = nullptr;
    decltype(&::sqlite3_errcode) errcode = nullptr;
    decltype(&::sqlite3_busy_timeout) busy_timeout = nullptr;

    bool ready() const { return finalize != nullptr; }
};

// Found on the first call; none at all (not ready) when the library or one of them is missing:
// then the file is read and written through the driver alone.
const SqliteLibrary &sqliteLibrary()
{
    static const SqliteLibrary functions = [] {
        SqliteLibrary f;
        LibraryFunctions library({QStringLiteral("sqlite3"), QStringLiteral("0"), QStringLiteral("sqlite3.dll")});
        library.find(f.errmsg16, "sqlite3_errmsg16");
        library.find(f.prepare16_v2, "sqlite3_prepare16_v2");
        library.find(f.prepare16_v3, "sqlite3_prepare16_v3");
        library.find(f.finalize, "sqlite3_finalize");
        library.find(f.step, "sqlite3_step");
        library.find(f.reset, "sqlite3_reset");
        library.find(f.changes, "sqlite3_changes");
        library.find(f.column_count, "sqlite3_column_count");
        library.find(f.column_name16, "sqlite3_column_name16");
        library.find(f.column_type, "sqlite3_column_type");
        library.find(f.column_text16, "sqlite3_column_text16");
        library.find(f.column_bytes16, "sqlite3_column_bytes16");
        library.find(f.column_int64, "sqlite3_column_int64");
        library.find(f.column_double, "sqlite3_column_double");
        library.find(f.bind_text16, "sqlite3_bind_text16");
        library.find(f.bind_int64, "sqlite3_bind_int64");
        library.find(f.bind_double, "sqlite3_bind_double");
        library.find(f.bind_null, "sqlite3_bind_null");
        library.find(f.open_v2, "sqlite3_open_v2");
        library.find(f.close_v2, "sqlite3_close_v2");
        library.find(f.backup_init, "sqlite3_backup_init");
        library.find(f.backup_step, "sqlite3_backup_step");
        library.find(f.backup_finish, "sqlite3_backup_finish");
        library.find(f.errcode, "sqlite3_errcode");
        library.find(f.busy_timeout, "sqlite3_busy_timeout");
        return library.complete() ? f : SqliteLibrary{};
    }();
    return functions;
}
} // namespace

SchemaMismatch::SchemaMismatch(const QString &what)
    : std::runtime_error(what.toStdString())
    , detail(what)
{
}

// ---------------------------------------------------------------- RecordSet

RecordSet::RecordSet() = default;
RecordSet::~RecordSet() = default;
RecordSet::RecordSet(RecordSet &&) noexcept = default;
RecordSet &RecordSet::operator=(RecordSet &&) noexcept = default;

RecordSet::RecordSet(std::unique_ptr<QSqlQuery> q, std::weak_ptr<int> connection)
    : m_query(std::move(q))
    , m_connection(std::move(connection))
{
    if (m_query) {
        m_columns = m_query->record();
        step();
    }
}

RecordSet::RecordSet(Outcome failure)
    : m_status(std::move(failure))
{
}

void RecordSet::step()
{
    if (m_query->next() || !m_query->lastError().isValid())
        return;
    // The database broke the walk off: the rows read so far are not all there are.
    const QSqlError error = m_query->lastError();
    const bool onServer = m_query->driver() && m_query->driver()->dbmsType() == QSqlDriver::PostgreSQL;
    m_status = Outcome::failure(Database::causeOf(error, onServer), error.text());
    qCWarning(lcData).noquote() << "reading" << statementKind(m_query->lastQuery()) << "broke off:" << error.text();
}

bool RecordSet::isNone() const
{
    return !m_query;
}

bool RecordSet::live() const
{
    return m_query && !m_connection.expired() && m_query->isActive();
}

void RecordSet::moveFirst()
{
    // A new record set already stands on its first row, and a forward-only one cannot go back.
    if (!live() || m_query->at() == 0 || m_query->isForwardOnly())
        return;
    m_query->first();
}

bool RecordSet::isEnd() const
{
    return !live() || !m_query->isValid();
}

void RecordSet::moveNext()
{
    if (!isEnd())
        step();
}

int RecordSet::columnIndex(const QString &column) const
{
    // A handler passes the same literal on every row, so the text itself is usually the one
    // already seen; only a name given some other way is compared letter by letter.
    for (const auto &[name, index] : m_found) {
        if (name.constData() == column.constData() && name.size() == column.size())
            return index;
    }
    for (const auto &[name, index] : m_found) {
        if (name == column)
            return index;
    }
    const int i = m_columns.indexOf(column);
    if (i < 0)
        throw SchemaMismatch(QStringLiteral("缺少列 %1").arg(column));
    m_found.emplace_back(column, i);
    return i;
}

QString RecordSet::text(const QString &column) const
{
    if (isEnd())
        return QString();
    const QVariant v = m_query->value(columnIndex(column));
    if (v.isNull())
        return QString();
    if (v.typeId() != QMetaType::QString)
        throw SchemaMismatch(QStringLiteral("列 %1 的值不是文本").arg(column));
    return v.toString();
}

Convert::Number RecordSet::number(const QString &column) const
{
    if (isEnd())
        return {};
    const QVariant v = m_query->value(columnIndex(column));
    if (v.isNull())
        return {};
    Convert::Number n;
    if (!Convert::toNumber(v, n))
        throw SchemaMismatch(QStringLiteral("列 %1 的值不是数字").arg(column));
    return n;
}

qint32 RecordSet::integer(const QString &column) const
{
    return number(column).toInt32();
}

QString RecordSet::anyAsText(const QString &column) const
{
    if (isEnd())
        return QString();
    return Convert::toText(m_query->value(columnIndex(column)));
}

void RecordSet::close()
{
    m_query.reset();
}

// ---------------------------------------------------------------- Database

Database::Database(QObject *parent)
    : QObject(parent)
    , m_name(newConnectionName())
{
}

Database::~Database()
{
    disconnect();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_name, false);
}

namespace {
Actor &signedInActor()
{
    static Actor actor = Actor::nobody();
    return actor;
}
} // namespace

Actor Database::actor() const
{
    return m_actor ? *m_actor : signedInActor();
}

void Database::setActor(const Actor &actor)
{
    m_actor = actor;
}

void Database::setSignedIn(const Actor &actor)
{
    signedInActor() = actor;
}

Actor Database::signedIn()
{
    return signedInActor();
}

void Database::setBusyTimeoutMs(int ms)
{
    g_busyTimeoutMs = ms;
}

int Database::busyTimeoutMs()
{
    return g_busyTimeoutMs;
}

void Database::setStatementTimeoutMs(int ms)
{
    g_statementTimeoutMs = ms;
}

int Database::statementTimeoutMs()
{
    return g_statementTimeoutMs;
}

int Database::replyBoundMs()
{
    return g_statementTimeoutMs + g_statementTimeoutMs / 2;
}

int Database::serverBoundMs() const
{
    return m_onServer ? replyBoundMs() : 0;
}

bool Database::lostServer()
{
    if (!m_onServer || !ServerLink::isLost(handle()))
        return false;
    // Nothing more can run on a broken link: the connection is closed before the user is told,
    // and the next action connects anew.
    const QString error = m_lastError;
    disconnect();
    fail(QStringLiteral("connection"), Cause::ServerUnreachable, QStringLiteral("connection to the server lost: ") + error);
    tellProblemOnce(unreachableText(m_serverText));
    return true;
}

QString Database::unreachableText(const QString &serverText)
{
    return QStringLiteral("无法连接数据库服务器 %1,请检查网络和服务器设置。").arg(serverText);
}

QSqlDatabase Database::connectionFor(const QString &driver)
{
    if (QSqlDatabase::contains(m_name)) {
        if (handle().driverName() == driver)
            return handle();
        QSqlDatabase::removeDatabase(m_name);
    }
    return QSqlDatabase::addDatabase(driver, m_name);
}

bool Database::open(const QString &path)
{
    if (isOpen())
        return true;
    const ServerSettings settings = ServerSettings::forDatabaseFile(path);
    if (linkOpen())
        disconnect();
    if (settings.source == ServerSettings::Source::Server && adoptKeptLink(settings))
        return true;
    switch (settings.source) {
    case ServerSettings::Source::File:
        return openFile(path);
    case ServerSettings::Source::Server:
        return openServer(settings);
    case ServerSettings::Source::Unusable:
        m_onServer = true;
        fail(QStringLiteral("open"), Cause::ServerUnreachable, QStringLiteral("unusable settings file"));
        tellProblemOnce(settings.problem);
        return false;
    }
    return false;
}

Cause Database::causeOf(const QSqlError &error, bool onServer)
{
    const QString text = error.text();
    if (onServer) {
        const QString state = error.nativeErrorCode();
        if (error.type() == QSqlError::ConnectionError || state.startsWith(QLatin1String("08"))
            || state == QLatin1String("57P01") || state == QLatin1String("57P02") || state == QLatin1String("57P03"))
            return Cause::ServerUnreachable;
        if (state == QLatin1String("23505"))
            return Cause::DuplicateKey;
        if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("57014")
            || state == QLatin1String("40001"))
            return Cause::Busy;
        if (state == QLatin1String("25006") || state == QLatin1String("42501"))
            return Cause::ReadOnly;
        if (state == QLatin1String("42703") || state == QLatin1String("42P01") || state == QLatin1String("22P02"))
            return Cause::WrongForm;
        if (state == QLatin1String("XX001") || state == QLatin1String("XX002"))
            return Cause::Damaged;
        if (state.isEmpty() && !text.trimmed().isEmpty())
            return Cause::ServerUnreachable; // the client library lost the connection
        return Cause::Other;
    }
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric) & 0xff;
    switch (numeric ? code : 0) {
    case kSqliteBusy:
    case kSqliteLocked:
        return Cause::Busy;
    case kSqliteReadOnly:
        return Cause::ReadOnly;
    case kSqliteCorrupt:
    case kSqliteNotADatabase:
        return Cause::Damaged;
    case kSqliteCantOpen:
        return Cause::FileMissing;
    case kSqliteConstraint:
        if (text.contains(QLatin1String("UNIQUE")) || text.contains(QLatin1String("PRIMARY KEY")))
            return Cause::DuplicateKey;
        return Cause::Other;
    case kSqliteError:
        // A statement naming a column or table the file does not have: the file is of another form.
        if (text.contains(QLatin1String("no such column")) || text.contains(QLatin1String("has no column named"))
            || text.contains(QLatin1String("no such table")))
            return Cause::WrongForm;
        return Cause::Other;
    default:
        return Cause::Other;
    }
}

void Database::fail(const QString &kind, const QSqlError &error)
{
    fail(kind, causeOf(error, m_onServer), error.text());
    m_lastConflict = m_onServer && (error.nativeErrorCode() == QLatin1String("40001") || error.nativeErrorCode() == QLatin1String("40P01"));
}

void Database::fail(const QString &kind, Cause cause, const QString &text)
{
    m_lastConflict = false;
    m_lastCause = cause;
    m_lastError = text;
    qCWarning(lcData).noquote() << kind << "failed:" << text;
}

bool Database::openFile(const QString &path)
{
    m_onServer = false;
    QSqlDatabase db = connectionFor(QStringLiteral("QSQLITE"));
    // mode=rw: the file is opened for reading and writing and never created.
    QUrl url = QUrl::fromLocalFile(path);
    url.setQuery(QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(g_busyTimeoutMs));
    if (!db.open()) {
        // Whatever the driver says, a file that is not there or cannot be opened is missing to
        // the user: there is no database to work on.
        fail(QStringLiteral("open"), Cause::FileMissing, db.lastError().text());
        return false;
    }
    m_openToken = std::make_shared<int>(0);
    m_inUse = true;
    return true;
}

bool Database::openServer(const ServerSettings &settings)
{
    m_onServer = true;
    m_serverText = settings.serverText();
    QSqlDatabase db = connectionFor(QStringLiteral("QPSQL"));
    if (!db.isValid()) {
        fail(QStringLiteral("open"), Cause::ServerUnreachable, QStringLiteral("no PostgreSQL driver"));
        tellProblemOnce(QStringLiteral("本机缺少 PostgreSQL 数据库驱动(Debian 软件包 libqt6sql6-psql),无法连接数据库服务器 %1。")
                            .arg(settings.serverText()));
        return false;
    }
    db.setHostName(settings.host);
    db.setPort(settings.port);
    db.setDatabaseName(settings.dbname);
    db.setUserName(settings.user);
    // No password is handed over: the client library takes it from ~/.pgpass or PGPASSFILE.
    db.setPassword(QString());
    // Every wait is bounded: the connection by connect_timeout, a statement by the server's own
    // statement limit, and the reply to it by the wait bound (see replyBoundMs).
    db.setConnectOptions(settings.connectOptions(QStringLiteral("sorvane"), g_statementTimeoutMs));
    if (!db.open()) {
        fail(QStringLiteral("open"), Cause::ServerUnreachable, db.lastError().text());
        tellProblemOnce(unreachableText(m_serverText));
        return false;
    }
    // The session was asked to read string literals the standard way; one that still does not
    // (a pool or proxy in between that drops the request) would let a backslash in a typed name
    // end the literal that Sql::quote built. Nothing is run on it.
    if (!ServerLink::conformingStrings(db)) {
        fail(QStringLiteral("open"), Cause::Other, QStringLiteral("standard_conforming_strings is off"));
        db.close();
        tellProblemOnce(QStringLiteral("数据库服务器 %1 的 standard_conforming_strings 设置为 off,程序在这样的连接上"
                                       "不能安全地保存数据,没有执行任何操作。请服务器管理员把它设为 on。")
                            .arg(m_serverText));
        return false;
    }
    // A statement waits for another desk's lock as long as a statement on the file waits for the
    // file's write lock, then fails.
    QSqlQuery q(db);
    const ServerLink::WaitBound bound(db, replyBoundMs());
    if (!q.exec(Sql::setLockTimeout(g_busyTimeoutMs))) {
        fail(QStringLiteral("set lock_timeout"), Cause::ServerUnreachable, q.lastError().text());
        q.finish();
        db.close();
        tellProblemOnce(unreachableText(m_serverText));
        return false;
    }
    m_problemShown = false;
    m_openToken = std::make_shared<int>(0);
    m_inUse = true;
    m_linkKey = settings.linkKey();
    m_historyTableSeen = false;
    return true;
}

void Database::tellProblemOnce(const QString &text)
{
    if (m_problemShown)
        return;
    m_problemShown = true;
    emit connectionProblem(text);
}

bool Database::adoptKeptLink(const ServerSettings &settings)
{
    // A link kept from an earlier action is used again when it was made with the same settings
    // and nothing came on it while it was idle: a server that ends a session says so, and a link
    // that breaks shows as closed. Any other kept link of those settings is closed.
    const QString key = settings.linkKey();
    while (true) {
        const auto kept = std::find_if(t_keptLinks.rbegin(), t_keptLinks.rend(), [&key](const KeptLink &k) { return k.key == key; });
        if (kept == t_keptLinks.rend())
            return false;
        const KeptLink link = *kept;
        t_keptLinks.erase(std::next(kept).base());
        bool sound = false;
        {
            const QSqlDatabase db = QSqlDatabase::database(link.name, false);
            sound = db.isOpen() && ServerLink::idleAndSound(db);
        }
        if (!sound) {
            dropLink(link.name);
            continue;
        }
        if (QSqlDatabase::contains(m_name))
            QSqlDatabase::removeDatabase(m_name);
        m_name = link.name;
        m_onServer = true;
        m_serverText = settings.serverText();
        m_linkKey = key;
        m_historyTableSeen = link.historyTableSeen;
        m_inUse = true;
        m_openToken = std::make_shared<int>(0);
        return true;
    }
}

bool Database::linkOpen() const
{
    return QSqlDatabase::contains(m_name) && handle().isOpen();
}

bool Database::isOpen() const
{
    return m_inUse && linkOpen();
}

RecordSet Database::query(const QString &sql)
{
    if (!isOpen()) {
        // The open that failed has already said why; a query on no connection fails the same way.
        m_lastError = QStringLiteral("database not open");
        return RecordSet(lastFailure());
    }
    auto q = std::make_unique<QSqlQuery>(handle());
    // On the server a forward-only query streams its rows and is cut off by the next statement
    // on the connection; there the whole result is fetched at once, so that several record sets
    // stay readable side by side.
    q->setForwardOnly(!m_onServer);
    const ServerLink::WaitBound bound(handle(), serverBoundMs());
    if (!q->exec(sql) || !q->isSelect()) {
        fail(statementKind(sql), q->lastError());
        q.reset();
        lostServer();
        return RecordSet(lastFailure());
    }
    return RecordSet(std::move(q), m_openToken);
}

RecordSet Database::queryWriting(const QString &sql)
{
    m_lastConflict = false;
    const bool wasOpen = isOpen();
    RecordSet rs = query(sql);
    if (rs.isNone() && wasOpen && !isOpen() && m_onServer && m_lastCause == Cause::ServerUnreachable) {
        // The statement went out and the link was lost before its answer came: it may be stored.
        m_lastCause = Cause::OutcomeUnknown;
        ++m_writesCommitted;
        return RecordSet(lastFailure());
    }
    // Outside a transaction the statement is one of its own, committed once it has answered.
    if (!rs.isNone() && !m_inTransaction)
        ++m_writesCommitted;
    return rs;
}

Database::Outcome Database::each(const QString &sql, const std::function<void(const RecordSet &)> &row)
{
    try {
        RecordSet rs = query(sql);
        for (; !rs.isEnd(); rs.moveNext())
            row(rs);
        return rs.status();
    } catch (const SchemaMismatch &mismatch) {
        fail(statementKind(sql), Cause::WrongForm, mismatch.detail);
        return lastFailure();
    }
}

void *Database::fileHandle() const
{
    if (m_onServer)
        return nullptr;
    const QVariant h = handle().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0 || !sqliteLibrary().ready())
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.data());
}

Database::Outcome Database::failOnFile(void *sqlite, const QString &kind, int code, const char *driverText)
{
    // A failure as the driver would have reported it, so that it carries the same cause.
    const QString text = QString::fromUtf16(static_cast<const char16_t *>(sqliteLibrary().errmsg16(static_cast<sqlite3 *>(sqlite))));
    fail(kind, QSqlError(QString::fromLatin1(driverText), text, QSqlError::StatementError, QString::number(code)));
    return lastFailure();
}

Database::Outcome Database::readTexts(const QString &sql, const QStringList &columns, PackedRows &rows)
{
    const int count = int(columns.size());
    const Outcome read = readRows(sql, columns, [&](const RowCells &row) {
        for (int c = 0; c < count; ++c)
            rows.appendCell(row.text(c));
        rows.endRow();
    });
    if (!read.ok)
        rows.dropOpenRow();
    return read;
}

Database::Outcome Database::readRows(const QString &sql, const QStringList &columns,
                                     const std::function<void(const RowCells &)> &row)
{
    if (!isOpen()) {
        m_lastError = QStringLiteral("database not open");
        return lastFailure();
    }
    if (void *file = fileHandle())
        return readRowsFromFile(file, sql, columns, row);
    return each(sql, [&](const RecordSet &record) { row(RowCells(record, columns)); });
}

Database::Outcome Database::readRowsFromFile(void *sqlite, const QString &sql, const QStringList &columns,
                                             const std::function<void(const RowCells &)> &row)
{
    auto *file = static_cast<sqlite3 *>(sqlite);
    const SqliteLibrary &lib = sqliteLibrary();
    const QString kind = statementKind(sql);
    const auto failed = [&](int code, const char *driverText) { return failOnFile(file, kind, code, driverText); };
    sqlite3_stmt *raw = nullptr;
    const int prepared = lib.prepare16_v2(file, sql.utf16(), int(sql.size() * qsizetype(sizeof(QChar))), &raw, nullptr);
    // Finalized on every way out: no read stays open after the walk.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> statement(raw, lib.finalize);
    if (prepared != SQLITE_OK || !statement)
        return failed(prepared, "Unable to execute statement");
    std::vector<int> at; // the statement's column of each wanted column, found on the first row
    const RowCells cells(statement.get(), &at, columns);
    try {
        for (;;) {
            const int stepped = lib.step(statement.get());
            if (stepped == SQLITE_DONE)
                return Outcome::success();
            if (stepped != SQLITE_ROW)
                return failed(stepped, "Unable to fetch row");
            if (at.empty() && !columns.isEmpty()) {
                // Found as the record set finds them: without regard to case, quotes dropped, a
                // table name before a dot left out.
                const int count = lib.column_count(statement.get());
                for (const QString &wanted : columns) {
                    int found = -1;
                    for (int i = 0; i < count && found < 0; ++i) {
                        QString name = QString::fromUtf16(static_cast<const char16_t *>(lib.column_name16(statement.get(), i)));
                        name.remove(u'"');
                        name = name.mid(name.lastIndexOf(u'.') + 1);
                        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                            found = i;
                    }
                    if (found < 0)
                        throw SchemaMismatch(QStringLiteral("缺少列 %1").arg(wanted));
                    at.push_back(found);
                }
            }
            row(cells);
        }
    } catch (const SchemaMismatch &mismatch) {
        fail(kind, Cause::WrongForm, mismatch.detail);
        return lastFailure();
    }
}

// ---------------------------------------------------------------- RowCells

RowCells::RowCells(void *statement, const std::vector<int> *at, const QStringList &names)
    : m_statement(statement)
    , m_at(at)
    , m_names(names)
{
}

RowCells::RowCells(const RecordSet &record, const QStringList &names)
    : m_record(&record)
    , m_names(names)
{
}

QStringView RowCells::text(int column) const
{
    if (m_record) {
        m_held.resize(size_t(m_names.size()));
        m_held[size_t(column)] = m_record->text(m_names.at(column));
        return m_held[size_t(column)];
    }
    auto *statement = static_cast<sqlite3_stmt *>(m_statement);
    const SqliteLibrary &lib = sqliteLibrary();
    const int at = (*m_at)[size_t(column)];
    switch (lib.column_type(statement, at)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_TEXT: {
        // The file's own encoding is UTF-16: the text is read where SQLite holds it.
        const void *text = lib.column_text16(statement, at);
        const int bytes = lib.column_bytes16(statement, at);
        return QStringView(static_cast<const QChar *>(text), bytes / qsizetype(sizeof(QChar)));
    }
    default:
        throw SchemaMismatch(QStringLiteral("列 %1 的值不是文本").arg(m_names.at(column)));
    }
}

Convert::Number RowCells::number(int column) const
{
    if (m_record)
        return m_record->number(m_names.at(column));
    auto *statement = static_cast<sqlite3_stmt *>(m_statement);
    const SqliteLibrary &lib = sqliteLibrary();
    const int at = (*m_at)[size_t(column)];
    switch (lib.column_type(statement, at)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return Convert::Number{true, lib.column_int64(statement, at), 0.0};
    case SQLITE_FLOAT:
        return Convert::Number{false, 0, lib.column_double(statement, at)};
    default:
        throw SchemaMismatch(QStringLiteral("列 %1 的值不是数字").arg(m_names.at(column)));
    }
}

Database::Outcome Database::execute(const QString &sql)
{
    if (!isOpen()) {
        m_lastError = QStringLiteral("database not open");
        return lastFailure();
    }
    QSqlQuery q(handle());
    const ServerLink::WaitBound bound(handle(), serverBoundMs());
    if (!q.exec(sql)) {
        fail(statementKind(sql), q.lastError());
        q.finish();
        lostServer();
        return lastFailure();
    }
    return Outcome::success(q.numRowsAffected());
}

Database::Outcome Database::copyFileTo(const QString &absolutePath)
{
    if (!isOpen() || m_onServer) {
        m_lastError = QStringLiteral("no database file open");
        m_lastCause = m_onServer ? Cause::ServerUnreachable : Cause::Other;
        return lastFailure();
    }
    const SqliteLibrary &lib = sqliteLibrary();
    if (!fileHandle()) {
        // Without SQLite's own functions, outside a transaction SQLite copies the file itself in
        // one read transaction. Inside a write transaction nobody else can write, and the
        // transaction has not written yet, so the file as it lies on the disk is the whole of it.
        const QString source = QUrl(handle().databaseName()).toLocalFile();
        const auto asPrivateAsTheFile = [&](const Outcome &copied) {
            if (copied.ok)
                QFile::setPermissions(absolutePath, QFileInfo(source).permissions());
            return copied;
        };
        if (!m_inTransaction)
            return asPrivateAsTheFile(execute(Sql::vacuumInto(absolutePath)));
        QFile::remove(absolutePath);
        if (!QFile::copy(source, absolutePath)) {
            fail(QStringLiteral("copy"), Cause::Other, QStringLiteral("the file could not be copied"));
            return lastFailure();
        }
        return asPrivateAsTheFile(Outcome::success());
    }
    // The pages are read through a connection of their own: SQLite does not copy from a
    // connection inside a write transaction, and a read connection may read beside this one's
    // write lock as long as this one has written nothing.
    const auto open = [&](const QString &path, int flags, sqlite3 **handle) {
        const int opened = lib.open_v2(sqliteFileName(path).constData(), handle, flags, nullptr);
        return opened == SQLITE_OK ? Outcome::success()
                                   : failOnFile(*handle, QStringLiteral("copy"), opened, "copy");
    };
    sqlite3 *from = nullptr;
    sqlite3 *to = nullptr;
    const auto closeBoth = qScopeGuard([&] {
        lib.close_v2(to);
        lib.close_v2(from);
    });
    const QString source = QUrl(handle().databaseName()).toLocalFile();
    Outcome step = open(source, SQLITE_OPEN_READONLY, &from);
    if (!step.ok)
        return step;
    lib.busy_timeout(from, g_busyTimeoutMs);
    // The copy holds what the file holds, so nobody may read it who may not read the file: it is
    // made empty with the file's own permissions before a page goes into it.
    QFile::remove(absolutePath);
    if (!QFile(absolutePath).open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileInfo(source).permissions())) {
        fail(QStringLiteral("copy"), Cause::ReadOnly, QStringLiteral("the copy could not be made"));
        return lastFailure();
    }
    if (!(step = open(absolutePath, SQLITE_OPEN_READWRITE, &to)).ok)
        return step;
    // The copy is a file of its own that nobody uses until it is complete: it needs no journal.
    // Its pages are still put on the disk when the copy commits.
    sqlite3_stmt *noJournal = nullptr;
    if (lib.prepare16_v2(to, Sql::noJournal().utf16(), -1, &noJournal, nullptr) != SQLITE_OK)
        return failOnFile(to, QStringLiteral("copy"), lib.errcode(to), "copy");
    lib.step(noJournal);
    lib.finalize(noJournal);
    // Every page in one step, so in one read transaction of the file: another desk's write is in
    // the copy whole or not at all.
    sqlite3_backup *copy = lib.backup_init(to, "main", from, "main");
    if (!copy)
        return failOnFile(to, QStringLiteral("copy"), lib.errcode(to), "copy");
    const int stepped = lib.backup_step(copy, -1);
    const int finished = lib.backup_finish(copy);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK)
        return failOnFile(to, QStringLiteral("copy"), stepped != SQLITE_DONE ? stepped : finished, "copy");
    return Outcome::success();
}

namespace {
// A text without a value is stored as the empty text, as the quoted literal of the same
// statement would store it, never as NULL.
bool isNullText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString && v.toString().isNull();
}
} // namespace

Database::Outcome Database::execute(const QString &sql, const QVariantList &values)
{
    if (!isOpen()) {
        m_lastError = QStringLiteral("database not open");
        return lastFailure();
    }
    if (void *file = fileHandle())
        return executeOnFile(file, sql, values);
    std::unique_ptr<QSqlQuery> &q = m_prepared[sql];
    const ServerLink::WaitBound bound(handle(), serverBoundMs());
    if (!q) {
        q = std::make_unique<QSqlQuery>(handle());
        if (!q->prepare(sql)) {
            fail(statementKind(sql), q->lastError());
            m_prepared.erase(sql);
            lostServer();
            return lastFailure();
        }
    }
    for (qsizetype i = 0; i < values.size(); ++i)
        q->bindValue(int(i), isNullText(values.at(i)) ? QVariant(QStringLiteral("")) : values.at(i));
    if (!q->exec()) {
        fail(statementKind(sql), q->lastError());
        q->finish();
        lostServer();
        return lastFailure();
    }
    const int changed = q->numRowsAffected();
    q->finish();
    return Outcome::success(changed);
}

Database::Outcome Database::executeOnFile(void *sqlite, const QString &sql, const QVariantList &values)
{
    auto *file = static_cast<sqlite3 *>(sqlite);
    const SqliteLibrary &lib = sqliteLibrary();
    const auto failed = [&](int code, const char *driverText) { return failOnFile(file, statementKind(sql), code, driverText); };
    sqlite3_stmt *&statement = m_fileStatements[sql];
    if (!statement) {
        const int prepared = lib.prepare16_v3(file, sql.utf16(), int(sql.size() * qsizetype(sizeof(QChar))),
                                              SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (prepared != SQLITE_OK || !statement) {
            lib.finalize(statement);
            m_fileStatements.erase(sql);
            return failed(prepared, "Unable to execute statement");
        }
    }
    // A text without a value is bound as the empty text (see isNullText).
    const auto bindText = [&](int at, const QString &text) {
        return lib.bind_text16(statement, at, text.isNull() ? static_cast<const void *>(u"") : text.utf16(),
                               int(text.size() * qsizetype(sizeof(QChar))), SQLITE_TRANSIENT);
    };
    for (int i = 0; i < int(values.size()); ++i) {
        const QVariant &v = values.at(i);
        int bound = SQLITE_OK;
        switch (v.typeId()) {
        case QMetaType::QString:
            bound = bindText(i + 1, v.toString());
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
            bound = lib.bind_int64(statement, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
            bound = lib.bind_double(statement, i + 1, v.toDouble());
            break;
        default:
            bound = v.isNull() ? lib.bind_null(statement, i + 1) : bindText(i + 1, v.toString());
            break;
        }
        if (bound != SQLITE_OK) {
            lib.reset(statement);
            return failed(bound, "Unable to bind parameters");
        }
    }
    const int stepped = lib.step(statement);
    // Reset at once: the statement holds no lock and no read between runs.
    lib.reset(statement);
    if (stepped != SQLITE_DONE && stepped != SQLITE_ROW)
        return failed(stepped, "Unable to fetch row");
    return Outcome::success(lib.changes(file));
}

bool Database::beginWrite()
{
    return begin(true);
}

bool Database::beginRead()
{
    return begin(false);
}

bool Database::begin(bool write)
{
    m_lastConflict = false;
    if (!isOpen()) {
        m_lastError = QStringLiteral("database not open");
        return false;
    }
    if (m_inTransaction) {
        fail(QStringLiteral("begin"), Cause::Other, QStringLiteral("a transaction is already open"));
        return false;
    }
    QSqlQuery q(handle());
    if (!m_onServer) {
        // A write takes the write lock at once; a read takes the shared lock with its first read
        // and holds it to the end.
        if (!q.exec(write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"))) {
            fail(QStringLiteral("begin"), q.lastError());
            return false;
        }
        m_inTransaction = true;
        m_writing = write;
        return true;
    }
    // BEGIN alone takes no lock: two desks could both read a room's count and both write it
    // back one higher. The table lock taken first thing makes write transactions follow one
    // another, as the file's write lock does, while plain reads of other desks go on. A read
    // transaction asks for one snapshot instead.
    // A read transaction asks for its snapshot in the begin itself: one exchange. (Sent as one
    // text, a begin and the lock would be answered by the driver once the begin is done, before
    // the lock is granted.)
    const ServerLink::WaitBound bound(handle(), serverBoundMs());
    if (write && !handle().transaction()) {
        fail(QStringLiteral("begin"), handle().lastError());
        lostServer();
        return false;
    }
    m_inTransaction = true;
    m_writing = write;
    if (!q.exec(write ? Sql::lockRoomsForWrite() : Sql::beginReadOneMoment())) {
        fail(write ? QStringLiteral("lock 宿舍信息") : QStringLiteral("begin"), q.lastError());
        q.finish();
        if (!lostServer())
            rollback();
        return false;
    }
    return true;
}

bool Database::commit()
{
    if (!m_inTransaction) {
        fail(QStringLiteral("commit"), Cause::Other, QStringLiteral("no transaction is open"));
        return false;
    }
    // On the server a transaction in which a statement failed can only be rolled back: the
    // driver's commit reports that as a failure, where a plain COMMIT statement would not.
    bool ok = false;
    if (m_onServer) {
        const ServerLink::WaitBound bound(handle(), replyBoundMs());
        ok = handle().commit();
        if (!ok) {
            fail(QStringLiteral("commit"), handle().lastError());
            const bool writing = m_writing;
            if (lostServer()) {
                // The commit went out and its answer never came: the server may have stored it.
                if (writing) {
                    m_lastCause = Cause::OutcomeUnknown;
                    ++m_writesCommitted;
                }
                return false;
            }
        }
    } else {
        QSqlQuery q(handle());
        ok = q.exec(QStringLiteral("COMMIT"));
        if (!ok)
            fail(QStringLiteral("commit"), q.lastError());
    }
    if (!ok) {
        rollback();
        return false;
    }
    if (m_writing)
        ++m_writesCommitted;
    m_inTransaction = false;
    m_writing = false;
    return true;
}

void Database::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    m_writing = false;
    if (isOpen()) {
        if (m_onServer) {
            const ServerLink::WaitBound bound(handle(), replyBoundMs());
            handle().rollback();
        } else {
            QSqlQuery q(handle());
            q.exec(QStringLiteral("ROLLBACK"));
        }
    }
}

void Database::close()
{
    rollback();
    for (auto &[sql, statement] : m_fileStatements)
        sqliteLibrary().finalize(statement);
    m_fileStatements.clear();
    m_openToken.reset();
    m_inUse = false;
    // On a server the link is kept for the thread's next action; the file is closed, so that no
    // lock or read stays on it between actions.
    if (m_onServer && linkOpen() && !ServerLink::isLost(handle())) {
        m_prepared.clear();
        t_keptLinks.push_back({m_name, m_linkKey, m_historyTableSeen});
        if (t_keptLinks.size() > kMostKeptLinks) {
            dropLink(t_keptLinks.front().name);
            t_keptLinks.erase(t_keptLinks.begin());
        }
        m_name = newConnectionName();
        m_historyTableSeen = false;
        return;
    }
    disconnect();
}

void Database::disconnect()
{
    rollback();
    m_prepared.clear();
    for (auto &[sql, statement] : m_fileStatements)
        sqliteLibrary().finalize(statement);
    m_fileStatements.clear();
    m_openToken.reset();
    m_inUse = false;
    m_historyTableSeen = false;
    if (linkOpen())
        handle().close();
}
