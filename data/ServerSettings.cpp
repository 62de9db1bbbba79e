#include "data/ServerSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSettings>
#include <QStringList>

namespace {

const QStringList kSslModes = {QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
                               QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
const QStringList kKnownKeys = {QStringLiteral("host"), QStringLiteral("port"), QStringLiteral("dbname"),
                                QStringLiteral("user"), QStringLiteral("sslmode"), QStringLiteral("connect_timeout")};

// A key that could hold a password, in any group of the file.
bool namesAPassword(const QString &key)
{
    const QString last = key.section(u'/', -1).toLower();
    return last.contains(QLatin1String("password")) || last == QLatin1String("passwd")
        || last == QLatin1String("pass") || last == QLatin1String("pwd");
}

ServerSettings unusable(const QString &confPath, const QString &problem)
{
    ServerSettings s;
    s.source = ServerSettings::Source::Unusable;
    s.confPath = confPath;
    s.problem = problem;
    return s;
}

// Whether one value is a plain name: no blank or other invisible character, no "=", quote,
// backslash or "@", no address with "://". Checked on the value as it stands in the file and on
// the value as the settings reader gives it (which turns \x20 into a blank).
bool isPlainValue(QStringView value)
{
    if (value.contains(QLatin1String("://")))
        return false;
    for (QChar c : value) {
        if (c.isSpace() || !c.isPrint() || c == u'=' || c == u'\'' || c == u'"' || c == u'`' || c == u'\\' || c == u'@')
            return false;
    }
    return true;
}

// The first key of the [database] group whose value is not a plain name, or the empty text.
// The file's own lines are read: the settings reader would drop double quotes, and a quote left
// open swallows the lines after it into one value.
QString keyWithoutAPlainValue(const QString &confPath)
{
    QFile file(confPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    bool inGroup = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inGroup = line.section(u']', 0, 0).mid(1).trimmed() == QLatin1String("database");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inGroup || equals < 0)
            continue;
        QStringView value = QStringView(line).mid(equals + 1);
        // What follows a ";" is a remark, as the settings reader takes it, unless a quote opened
        // before it (then the quote itself refuses the value).
        const qsizetype remark = value.indexOf(u';');
        if (remark >= 0 && !value.left(remark).contains(u'"'))
            value = value.left(remark);
        if (!isPlainValue(value.trimmed()))
            return line.left(equals).trimmed();
    }
    return QString();
}

struct CacheEntry {
    QDateTime modified;
    qint64 size = -1;
    ServerSettings settings;
};

QMutex g_cacheMutex;
QHash<QString, CacheEntry> g_cache;
QStringList g_confFolders; // where Sorvane.conf is looked for; empty: beside the database file

} // namespace

QString ServerSettings::serverText() const
{
    const QString shownHost = host.isEmpty() ? QStringLiteral("localhost") : host;
    return QStringLiteral("%1:%2/%3").arg(shownHost).arg(port > 0 ? port : 5432).arg(dbname);
}

QString ServerSettings::linkKey() const
{
    return QStringList{host, QString::number(port), dbname, user, sslmode, QString::number(connectTimeoutSeconds)}.join(u'\n');
}

QString ServerSettings::connectOptions(const QString &applicationName, int statementTimeoutMs) const
{
    QStringList options{
        QStringLiteral("connect_timeout=%1").arg(connectTimeoutSeconds),
        QStringLiteral("application_name=") + applicationName,
        // A link that goes silent is noticed by the system itself: after 5 s without traffic the
        // peer is asked every 2 s, and after 3 unanswered asks (11 s) the connection fails; data
        // sent but not acknowledged for 10 s fails it too.
        QStringLiteral("keepalives=1"),
        QStringLiteral("keepalives_idle=5"),
        QStringLiteral("keepalives_interval=2"),
        QStringLiteral("keepalives_count=3"),
        QStringLiteral("tcp_user_timeout=10000"),
        // Sql::quote doubles quotes and leaves backslashes alone, which is right only while the
        // server reads string literals the standard way; the session asks for that itself. A
        // statement the server works on longer than the limit is ended by the server, and so is
        // a session left idle inside a transaction that long (its desk went silent half-way):
        // the program never waits for a person inside a transaction, so only a lost desk idles
        // there, and its locks are freed for the others.
        QStringLiteral("options='-c standard_conforming_strings=on -c statement_timeout=%1 "
                       "-c idle_in_transaction_session_timeout=%1'")
            .arg(statementTimeoutMs),
    };
    if (!sslmode.isEmpty())
        options << QStringLiteral("sslmode=") + sslmode;
    return options.join(u';');
}

ServerSettings ServerSettings::read(const QString &confPath)
{
    const QString shown = QDir::toNativeSeparators(confPath);
    {
        QFile probe(confPath);
        if (!probe.open(QIODevice::ReadOnly))
            return unusable(confPath, QStringLiteral("无法读取数据库设置文件 %1,请检查该文件及其权限。").arg(shown));
    }
    QSettings ini(confPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return unusable(confPath, QStringLiteral("数据库设置文件 %1 的格式不正确,无法读取。").arg(shown));

    // Only the names of the keys are looked at here; a password's value is never read.
    const QStringList keys = ini.allKeys();
    for (const QString &key : keys) {
        if (namesAPassword(key))
            return unusable(confPath,
                            QStringLiteral("数据库设置文件 %1 中写有密码项 %2,程序不使用这样的设置文件。"
                                           "请删去该项,把密码写入本机的 ~/.pgpass 文件。")
                                .arg(shown, key));
    }

    // A value is handed to the client library inside its connection text and may be written to
    // the server's log: a value that could carry a second setting (a blank, "=", a quote or an
    // address with "://") is refused before anything is connected. The message names the key
    // only: such a value is often a password typed in the wrong place.
    const auto notPlain = [&](const QString &key) {
        return unusable(confPath, QStringLiteral("数据库设置文件 %1 中 %2 的值不是单纯的名称(不能含空格、等号、引号、反斜杠、@ 或 ://),"
                                                 "程序不使用这样的设置文件。")
                                      .arg(shown, key));
    };
    if (const QString key = keyWithoutAPlainValue(confPath); !key.isEmpty())
        return notPlain(key);

    ini.beginGroup(QStringLiteral("database"));
    const QStringList own = ini.childKeys();
    // The values as the program will use them: the settings reader turns escapes (\x20, \x3d)
    // into the characters they stand for, and a value with commas into a list.
    for (const QString &key : own) {
        const QVariant value = ini.value(key);
        if (value.typeId() != QMetaType::QString || !isPlainValue(value.toString().trimmed()))
            return notPlain(key);
    }
    for (const QString &key : own) {
        if (!kKnownKeys.contains(key))
            return unusable(confPath, QStringLiteral("数据库设置文件 %1 的 [database] 中有不认识的设置项 %2。").arg(shown, key));
    }

    ServerSettings s;
    s.source = Source::Server;
    s.confPath = confPath;
    s.host = ini.value(QStringLiteral("host")).toString().trimmed();
    s.dbname = ini.value(QStringLiteral("dbname")).toString().trimmed();
    s.user = ini.value(QStringLiteral("user")).toString().trimmed();
    s.sslmode = ini.value(QStringLiteral("sslmode")).toString().trimmed();
    if (s.dbname.isEmpty())
        return unusable(confPath, QStringLiteral("数据库设置文件 %1 的 [database] 中没有写数据库名 dbname。").arg(shown));
    if (ini.contains(QStringLiteral("port"))) {
        bool ok = false;
        const int port = ini.value(QStringLiteral("port")).toString().trimmed().toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return unusable(confPath, QStringLiteral("数据库设置文件 %1 中的端口 port 不正确。").arg(shown));
        s.port = port;
    }
    if (!s.sslmode.isEmpty() && !kSslModes.contains(s.sslmode))
        return unusable(confPath, QStringLiteral("数据库设置文件 %1 中的 sslmode 不正确,可用的值: %2。")
                                      .arg(shown, kSslModes.join(QStringLiteral(", "))));
    if (ini.contains(QStringLiteral("connect_timeout"))) {
        bool ok = false;
        const int seconds = ini.value(QStringLiteral("connect_timeout")).toString().trimmed().toInt(&ok);
        if (!ok || seconds < 1 || seconds > 600)
            return unusable(confPath, QStringLiteral("数据库设置文件 %1 中的 connect_timeout 不正确(1 到 600 秒)。").arg(shown));
        s.connectTimeoutSeconds = seconds;
    }
    return s;
}

void ServerSettings::setConfFolders(const QStringList &folders)
{
    QMutexLocker lock(&g_cacheMutex);
    g_confFolders = folders;
}

ServerSettings ServerSettings::forDatabaseFile(const QString &databasePath)
{
    QMutexLocker lock(&g_cacheMutex);
    QString confPath;
    for (const QString &folder : g_confFolders.isEmpty() ? QStringList{QFileInfo(databasePath).absolutePath()} : g_confFolders) {
        confPath = QDir(folder).filePath(confFileName());
        if (QFileInfo::exists(confPath))
            break;
        confPath.clear();
    }
    if (confPath.isEmpty())
        return ServerSettings{};
    const QFileInfo info(confPath);

    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    auto it = g_cache.constFind(confPath);
    if (it != g_cache.constEnd() && it->modified == modified && it->size == size)
        return it->settings;
    ServerSettings s = read(confPath);
    // An unreadable file is read again next time: its permissions may be mended without a change
    // of its time or size.
    if (s.source == Source::Unusable)
        g_cache.remove(confPath);
    else
        g_cache.insert(confPath, CacheEntry{modified, size, s});
    return s;
}
