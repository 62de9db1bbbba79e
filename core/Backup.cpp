#include "core/Backup.h"

#include "core/StayHistory.h"
#include "core/Transaction.h"
#include "data/FileForm.h"
#include "data/ManagementStatements.h"
#include "data/Schema.h"
#include "data/ServerSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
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

Copy failedAt(Step step, Outcome outcome = Outcome::failure(Cause::Other))
{
    Copy c;
    c.failed = step;
    c.outcome = std::move(outcome);
    return c;
}

// Copies source over target through a file of its own beside target, so that target is either
// the old file or the whole new one.
bool placeCopyOf(const QString &source, const QString &target)
{
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    if (QFile::copy(source, partial) && replaceWith(partial, target))
        return true;
    QFile::remove(partial);
    return false;
}

} // namespace

bool onFile(const QString &databasePath)
{
    return ServerSettings::forDatabaseFile(databasePath).source == ServerSettings::Source::File;
}

namespace {

// Whether a name has fileNameFor's form: "Sorvane-", 8 digits, "-", 6 digits, ".mdb" (# stands for a digit).
bool isDailyCopyName(const QString &name)
{
    static const QString form = QStringLiteral("Sorvane-########-######.mdb");
    if (name.size() != form.size())
        return false;
    for (qsizetype k = 0; k < form.size(); ++k) {
        const bool ok = form[k] == u'#' ? (name[k] >= u'0' && name[k] <= u'9') : name[k] == form[k];
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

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

Copy backupTo(Database &db, const QString &target)
{
    if (db.onServer())
        return failedAt(Step::Copy, Outcome::failure(Cause::ServerUnreachable));
    const QString absolute = QFileInfo(target).absoluteFilePath();
    // The copy is written under a name of its own and put in place only when complete, so a
    // failed backup never leaves half a file under the chosen name or destroys an older backup.
    const QString partial = absolute + QStringLiteral(".part");
    QFile::remove(partial);
    const Outcome copied = db.copyFileTo(partial);
    if (!copied.ok) {
        QFile::remove(partial);
        return failedAt(Step::Copy, copied);
    }
    if (!replaceWith(partial, absolute)) {
        QFile::remove(partial);
        return failedAt(Step::Place);
    }
    Copy done;
    done.path = absolute;
    return done;
}

Copy daily(const QString &databasePath, const QDateTime &now, int keep)
{
    if (!onFile(databasePath) || !QFileInfo(databasePath).isFile())
        return {};
    QDir folder(folderFor(databasePath));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        Copy c = failedAt(Step::Folder);
        c.path = folder.path();
        return c;
    }
    // The names are compared as text: this runs at every start of the program, where a wildcard
    // or pattern would bring the pattern engine in for a prefix and a suffix.
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    const QString today = QStringLiteral("Sorvane-%1-").arg(now.toString(QStringLiteral("yyyyMMdd")));
    const auto isToday = [&today](const QString &name) {
        return name.size() >= today.size() + 4 && name.startsWith(today, Qt::CaseInsensitive) &&
               name.endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive);
    };
    if (std::any_of(files.cbegin(), files.cend(), isToday))
        return {};

    Copy out;
    {
        Database db;
        if (!db.open(databasePath))
            return failedAt(Step::Copy, db.lastFailure());
        out = backupTo(db, folder.filePath(fileNameFor(now)));
    }
    if (!out.ok())
        return out;
    // Only the copies named by fileNameFor are pruned, never a file someone put there.
    QStringList backups = folder.entryList(QDir::Files, QDir::Name);
    backups.removeIf([](const QString &name) { return !isDailyCopyName(name); });
    for (qsizetype k = 0; k + keep < backups.size(); ++k)
        folder.remove(backups[k]);
    return out;
}

QString problemOfSource(const QString &path)
{
    return FileForm::problemOf(path);
}

Copy restore(Database &db, const QString &databasePath, const QString &chosen, const QDateTime &now)
{
    if (!onFile(databasePath))
        return failedAt(Step::Restore, Outcome::failure(Cause::ServerUnreachable));
    Copy out;
    out.problem = problemOfSource(chosen);
    if (!out.problem.isEmpty()) {
        out.failed = Step::Source;
        return out;
    }
    const QFileInfo current(databasePath);
    if (current.exists() && QFileInfo(chosen).canonicalFilePath() == current.canonicalFilePath())
        return failedAt(Step::SameFile);
    const QString keptCopy = unusedName(current.absoluteDir().filePath(replacedCopyNameFor(now)));
    const QString source = QFileInfo(chosen).absoluteFilePath();

    if (db.open(databasePath) && FileForm::problemOf(databasePath).isEmpty()) {
        // The current file keeps its place and takes the chosen file's rows: other desks that
        // have it open see them at once, as after any change of another desk.
        // A file can be attached only when it keeps its texts in the same encoding as the current
        // one (an older file may not); such a file is put in place as a whole instead.
        if (db.execute(Sql::attachForRestore(source)).ok) {
            bool keptFailed = false;
            // The copied rows go into the tables' indexes in the chosen file's order, so every
            // insert lands on some page of an index: with SQLite's usual 2 MB of pages in memory a
            // big school's indexes no longer fit, and the pages go to the disk and back again and
            // again. The connection has room for 64 MB of them while it restores.
            qint64 usualCache = 0;
            db.each(Sql::pageCacheSize(), [&](const RecordSet &row) { usualCache = row.number(QStringLiteral("cache_size")).integer; });
            db.execute(Sql::setPageCacheSize(-65536));
            const Outcome replaced = inWriteTransaction(db, [&] {
                // The current rows are kept under the write lock: no other desk's change can
                // come after the copy and then be replaced without being in it.
                const Copy kept = backupTo(db, keptCopy);
                if (!kept.ok()) {
                    keptFailed = true;
                    return kept.outcome;
                }
                out.path = kept.path;
                for (const Schema::Table &table : Schema::tables()) {
                    // The history goes back to what the chosen file kept: none, when it was made
                    // before the history was kept.
                    bool inSource = true;
                    if (table.history) {
                        const Result<bool> kept = StayHistory::prepare(db);
                        if (!kept.ok())
                            return kept.outcome;
                        const Outcome looked = db.each(Sql::restoreSourceHasTable(table.name), [&](const RecordSet &row) {
                            inSource = row.number(QStringLiteral("有")).integer > 0;
                        });
                        if (!looked.ok)
                            return looked;
                    }
                    Outcome step = db.execute(Sql::deleteAllRows(table.name));
                    if (step.ok && inSource)
                        step = db.execute(Sql::copyRowsFromRestoreSource(table.name));
                    if (!step.ok)
                        return step;
                }
                return Outcome::success();
            });
            db.execute(Sql::detachRestoreSource());
            if (usualCache != 0)
                db.execute(Sql::setPageCacheSize(usualCache));
            if (keptFailed)
                return failedAt(Step::KeepCurrent, replaced);
            if (!replaced.ok) {
                // Nothing was replaced, so the copy of the current file is not needed.
                if (!out.path.isEmpty())
                    QFile::remove(out.path);
                return failedAt(Step::Restore, replaced);
            }
            return out;
        }
        // Put in place as a whole file: the current one is kept first.
        const Copy kept = backupTo(db, keptCopy);
        db.close();
        if (!kept.ok())
            return failedAt(Step::KeepCurrent, kept.outcome);
        out.path = kept.path;
    } else {
        // The current file cannot be used as a database at all: it is kept as it is.
        db.close();
        if (current.exists()) {
            if (!QFile::copy(databasePath, keptCopy))
                return failedAt(Step::KeepCurrent);
            out.path = keptCopy;
        }
    }
    if (!placeCopyOf(source, current.absoluteFilePath())) {
        Copy failed = failedAt(Step::Place);
        failed.path = out.path;
        return failed;
    }
    return out;
}

} // namespace Backup
