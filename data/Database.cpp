#include "data/Database.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {
QAtomicInt g_connectionSerial;
int g_busyTimeoutMs = 5000;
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
    if (!live() || m_query->at() == 0)
        return;
    if (m_query->isForwardOnly()) {
        // Only reachable before the first row has been passed; stay where we are otherwise.
        if (m_query->at() == QSql::BeforeFirstRow)
            m_query->next();
        return;
    }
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

bool Database::open(const QString &path)
{
    if (isOpen())
        return true;
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? handle() : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    // mode=rw: the file is opened for reading and writing and never created.
    QUrl url = QUrl::fromLocalFile(path);
    url.setQuery(QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(g_busyTimeoutMs));
    if (!db.open()) {
        m_lastError = db.lastError().text();
        return false;
    }
    m_openToken = std::make_shared<int>(0);
    return true;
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
    q->setForwardOnly(true);
    if (!q->exec(sql) || !q->isSelect()) {
        m_lastError = q->lastError().text();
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
    if (!q.exec(sql)) {
        m_lastError = q.lastError().text();
        return {};
    }
    return {true, q.numRowsAffected()};
}

bool Database::beginWrite()
{
    if (!isOpen() || m_inTransaction)
        return false;
    QSqlQuery q(handle());
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        m_lastError = q.lastError().text();
        return false;
    }
    m_inTransaction = true;
    return true;
}

bool Database::commit()
{
    if (!m_inTransaction)
        return false;
    QSqlQuery q(handle());
    if (!q.exec(QStringLiteral("COMMIT"))) {
        m_lastError = q.lastError().text();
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
        QSqlQuery q(handle());
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

void Database::close()
{
    rollback();
    m_openToken.reset();
    if (isOpen())
        handle().close();
}
