/*
 * Chooses the line from the settings found beside the database file: the server and its settings
 * file, a settings file marked unusable, or, when the source is the file itself, the file's native
 * path.
 */
#include "widgets/DatabaseInUse.h"

#include "data/ServerSettings.h"

#include <QDir>

QString databaseInUseText(const QString &databasePath)
{
    const ServerSettings settings = ServerSettings::forDatabaseFile(databasePath);
    const QString conf = QDir::toNativeSeparators(settings.confPath);
    switch (settings.source) {
    case ServerSettings::Source::Server:
        return QStringLiteral("数据库服务器: %1(设置文件 %2)").arg(settings.serverText(), conf);
    case ServerSettings::Source::Unusable:
        return QStringLiteral("数据库设置文件: %1(不能使用,请改正)").arg(conf);
    case ServerSettings::Source::File:
        break;
    }
    return QStringLiteral("数据库文件: %1").arg(QDir::toNativeSeparators(databasePath));
}
