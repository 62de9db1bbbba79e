#include "data/Database.h"

#include "data/ServerLink.h"
#include "data/ServerSettings.h"
#include "data/Statements.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {
QAtomicInt g_connectionSerial;
int g_busyTimeoutMs = 5000;
int g_statementTimeoutMs = 10000;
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
        m_query->next();
    }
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
        m_query->next();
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
    , m_name(QStringLiteral("sorvane-%1").arg(g_connectionSerial.fetchAndAddRelaxed(1)))
{
}

Database::~Database()
{
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_name, false);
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
    m_lastError = QStringLiteral("connection to the server lost: ") + m_lastError;
    const QString error = m_lastError;
    close();
    m_lastError = error;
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
    switch (settings.source) {
    case ServerSettings::Source::File:
        return openFile(path);
    case ServerSettings::Source::Server:
        return openServer(settings);
    case ServerSettings::Source::Unusable:
        m_onServer = true;
        m_lastError = settings.problem;
        tellProblemOnce(settings.problem);
        return false;
    }
    return false;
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
        m_lastError = db.lastError().text();
        return false;
    }
    Sql::setDialect(Sql::Dialect::File);
    m_openToken = std::make_shared<int>(0);
    return true;
}

bool Database::openServer(const ServerSettings &settings)
{
    m_onServer = true;
    m_serverText = settings.serverText();
    QSqlDatabase db = connectionFor(QStringLiteral("QPSQL"));
    if (!db.isValid()) {
        m_lastError = QStringLiteral("no PostgreSQL driver");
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
        m_lastError = db.lastError().text();
        tellProblemOnce(unreachableText(m_serverText));
        return false;
    }
    // The session was asked to read string literals the standard way; one that still does not
    // (a pool or proxy in between that drops the request) would let a backslash in a typed name
    // end the literal that Sql::quote built. Nothing is run on it.
    if (!ServerLink::conformingStrings(db)) {
        m_lastError = QStringLiteral("standard_conforming_strings is off");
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
        m_lastError = q.lastError().text();
        q.finish();
        db.close();
        tellProblemOnce(unreachableText(m_serverText));
        return false;
    }
    m_problemShown = false;
    Sql::setDialect(Sql::Dialect::Server);
    m_openToken = std::make_shared<int>(0);
    return true;
}

void Database::tellProblemOnce(const QString &text)
{
    if (m_problemShown)
        return;
    m_problemShown = true;
    emit connectionProblem(text);
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && handle().isOpen();
}

RecordSet Database::query(const QString &sql)
{
    if (!isOpen()) {
        m_lastError = QStringLiteral("database not open");
        return RecordSet();
    }
    auto q = std::make_unique<QSqlQuery>(handle());
    // On the server a forward-only query streams its rows and is cut off by the next statement
    // on the connection; there the whole result is fetched at once, so that several record sets
    // stay readable side by side.
    q->setForwardOnly(!m_onServer);
    const ServerLink::WaitBound bound(handle(), serverBoundMs());
    if (!q->exec(sql) || !q->isSelect()) {
        m_lastError = q->lastError().text();
        q.reset();
        lostServer();
        return RecordSet();
    }
    return RecordSet(std::move(q), m_openToken);
}

Database::Outcome Database::execute(const QString &sql)
{
    if (!isOpen()) {
        m_lastError = QStringLiteral("database not open");
        return {};
    }
    QSqlQuery q(handle());
    const ServerLink::WaitBound bound(handle(), serverBoundMs());
    if (!q.exec(sql)) {
        m_lastError = q.lastError().text();
        q.finish();
        lostServer();
        return {};
    }
    return {true, q.numRowsAffected()};
}

bool Database::beginWrite()
{
    if (!isOpen() || m_inTransaction)
        return false;
    QSqlQuery q(handle());
    if (!m_onServer) {
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            m_lastError = q.lastError().text();
            return false;
        }
        m_inTransaction = true;
        return true;
    }
    // BEGIN alone takes no lock: two desks could both read a room's count and both write it
    // back one higher. The table lock taken first thing makes write transactions follow one
    // another, as the file's write lock does, while plain reads of other desks go on.
    const ServerLink::WaitBound bound(handle(), serverBoundMs());
    if (!handle().transaction()) {
        m_lastError = handle().lastError().text();
        lostServer();
        return false;
    }
    m_inTransaction = true;
    if (!q.exec(Sql::lockRoomsForWrite())) {
        m_lastError = q.lastError().text();
        q.finish();
        if (!lostServer())
            rollback();
        return false;
    }
    return true;
}

bool Database::commit()
{
    if (!m_inTransaction)
        return false;
    // On the server a transaction in which a statement failed can only be rolled back: the
    // driver's commit reports that as a failure, where a plain COMMIT statement would not.
    bool ok = false;
    if (m_onServer) {
        const ServerLink::WaitBound bound(handle(), replyBoundMs());
        ok = handle().commit();
        if (!ok) {
            m_lastError = handle().lastError().text();
            if (lostServer())
                return false;
        }
    } else {
        QSqlQuery q(handle());
        ok = q.exec(QStringLiteral("COMMIT"));
        if (!ok)
            m_lastError = q.lastError().text();
    }
    if (!ok) {
        rollback();
        return false;
    }
    m_inTransaction = false;
    return true;
}

void Database::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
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
    m_openToken.reset();
    if (isOpen())
        handle().close();
}
