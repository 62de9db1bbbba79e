#include "core/Backup.h"

#include "core/WriteTransaction.h"
#include "data/Database.h"
#include "data/FileForm.h"
#include "data/ManagementStatements.h"
#include "data/ServerSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

namespace Backup {

namespace {

// Moves a complete file over target in one step, replacing a file that is there.
bool replaceWith(const QString &complete, const QString &target)
{
    return std::rename(QFile::encodeName(complete).constData(), QFile::encodeName(target).constData()) == 0;
}

// A name beside the given one that no file has yet.
QString unusedName(const QString &path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    for (int k = 2;; ++k) {
        const QString candidate = info.dir().filePath(QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(k).arg(info.suffix()));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

} // namespace

bool onFile(const QString &databasePath)
{
    return ServerSettings::forDatabaseFile(databasePath).source == ServerSettings::Source::File;
}

QString fileNameFor(const QDateTime &when)
{
    return QStringLiteral("Sorvane-%1.mdb").arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QString replacedCopyNameFor(const QDateTime &when)
{
    return QStringLiteral("Sorvane-恢复前-%1.mdb").arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QString folderFor(const QString &databasePath)
{
    return QFileInfo(databasePath).absoluteDir().filePath(QStringLiteral("backups"));
}

Outcome backupTo(Database &db, const QString &target)
{
    Outcome out;
    if (db.onServer()) {
        out.cause = QStringLiteral("服务器上的数据请用服务器自带的工具(pg_dump)备份。");
        return out;
    }
    const QString absolute = QFileInfo(target).absoluteFilePath();
    // The copy is written under a name of its own and put in place only when complete, so a
    // failed backup never leaves half a file under the chosen name or destroys an older backup.
    const QString partial = absolute + QStringLiteral(".part");
    QFile::remove(partial);
    if (!db.execute(Sql::vacuumInto(partial)).ok) {
        out.cause = QStringLiteral("备份失败:%1").arg(db.lastError());
        QFile::remove(partial);
        return out;
    }
    if (!replaceWith(partial, absolute)) {
        out.cause = QStringLiteral("备份失败:无法写入 %1").arg(absolute);
        QFile::remove(partial);
        return out;
    }
    out.path = absolute;
    return out;
}

Outcome daily(const QString &databasePath, const QDateTime &now, int keep)
{
    Outcome out;
    if (!onFile(databasePath) || !QFileInfo(databasePath).isFile())
        return out;
    QDir folder(folderFor(databasePath));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        out.cause = QStringLiteral("无法建立备份文件夹 %1").arg(folder.path());
        return out;
    }
    const QString today = QStringLiteral("Sorvane-%1-*.mdb").arg(now.toString(QStringLiteral("yyyyMMdd")));
    if (!folder.entryList({today}, QDir::Files).isEmpty())
        return out;

    Database db;
    if (!db.open(databasePath)) {
        out.cause = QStringLiteral("无法打开数据库:%1").arg(db.lastError());
        return out;
    }
    out = backupTo(db, folder.filePath(fileNameFor(now)));
    db.close();
    if (!out.cause.isEmpty())
        return out;

    static const QRegularExpression ours(QStringLiteral("^Sorvane-\\d{8}-\\d{6}\\.mdb$"));
    QStringList backups = folder.entryList({QStringLiteral("Sorvane-*.mdb")}, QDir::Files, QDir::Name);
    backups.removeIf([](const QString &name) { return !ours.match(name).hasMatch(); });
    for (qsizetype k = 0; k + keep < backups.size(); ++k)
        folder.remove(backups[k]);
    return out;
}

QString problemOfSource(const QString &path)
{
    const QString problem = FileForm::problemOf(path);
    return problem.isEmpty() ? QString() : QStringLiteral("所选文件不能用于恢复:%1。数据库未作任何修改。").arg(problem);
}

Outcome restore(Database &db, const QString &databasePath, const QString &chosen, const QDateTime &now)
{
    Outcome out;
    if (!onFile(databasePath)) {
        out.cause = QStringLiteral("服务器上的数据请用服务器自带的工具恢复。");
        return out;
    }
    out.cause = problemOfSource(chosen);
    if (!out.cause.isEmpty())
        return out;
    const QFileInfo current(databasePath);
    if (current.exists() && QFileInfo(chosen).canonicalFilePath() == current.canonicalFilePath()) {
        out.cause = QStringLiteral("所选文件就是正在使用的数据库文件。");
        return out;
    }
    const QString keptCopy = unusedName(current.absoluteDir().filePath(replacedCopyNameFor(now)));
    const QString source = QFileInfo(chosen).absoluteFilePath();

    if (db.open(databasePath) && FileForm::problemOf(databasePath).isEmpty()) {
        // The current file keeps its place and takes the chosen file's rows: other desks that
        // have it open see them at once, as after any change of another desk.
        const Outcome kept = backupTo(db, keptCopy);
        if (!kept.cause.isEmpty()) {
            out.cause = QStringLiteral("无法保留当前数据库的副本,未恢复:%1").arg(kept.cause);
            return out;
        }
        out.path = kept.path;
        // A file can be attached only when it keeps its texts in the same encoding as the current
        // one (an older file may not); such a file is put in place as a whole instead.
        if (db.execute(Sql::attachForRestore(source)).ok) {
            bool done = false;
            {
                WriteTransaction tx(db);
                done = tx.started();
                for (const QString &table : FileForm::tables()) {
                    done = done && db.execute(Sql::deleteAllRows(table)).ok
                        && db.execute(Sql::copyRowsFromRestoreSource(table)).ok;
                }
                if (done)
                    done = tx.commit();
                if (!done)
                    out.cause = QStringLiteral("恢复失败,数据库未作任何修改:%1").arg(db.lastError());
            }
            db.execute(Sql::detachRestoreSource());
            return out;
        }
        db.close();
    } else {
        // The current file cannot be used as a database at all: it is kept as it is.
        db.close();
        if (current.exists()) {
            if (!QFile::copy(databasePath, keptCopy)) {
                out.cause = QStringLiteral("无法保留当前数据库文件的副本,未恢复。");
                return out;
            }
            out.path = keptCopy;
        }
    }

    const QString partial = current.absoluteFilePath() + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(source, partial) || !replaceWith(partial, current.absoluteFilePath())) {
        QFile::remove(partial);
        out.cause = QStringLiteral("无法把所选文件放到 %1,未恢复。").arg(current.absoluteFilePath());
    }
    return out;
}

} // namespace Backup
