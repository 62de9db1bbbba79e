#include "core/Backup.h"

#include "core/DataOverview.h"
#include "core/StayHistory.h"
#include "core/OperationLog.h"
#include "core/Transaction.h"
#include "data/AllocationStatements.h"
#include "data/FileForm.h"
#include "data/ManagementStatements.h"
#include "data/NewDatabase.h"
#include "data/Schema.h"
#include "data/ServerSettings.h"
#include "data/Statements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace Backup {

namespace {

// Moves a complete file over target in one step, replacing a file that is there. Windows' C
// library neither replaces a file nor takes a name outside the 8-bit code page: its own call,
// with the names in UTF-16.
bool replaceWith(const QString &complete, const QString &target)
{
#ifdef Q_OS_WIN
    const auto wide = [](const QString &path) { return reinterpret_cast<const wchar_t *>(path.utf16()); };
    const QString from = QDir::toNativeSeparators(complete);
    const QString to = QDir::toNativeSeparators(target);
    return MoveFileExW(wide(from), wide(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    return std::rename(QFile::encodeName(complete).constData(), QFile::encodeName(target).constData()) == 0;
#endif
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

namespace {

// A folder of copies of the database is open to those who may read the database file and to
// nobody else: made so, or narrowed to that when it was made wider.
bool keepFolderAsPrivateAs(const QString &databasePath, const QString &folder)
{
    const QFileDevice::Permissions file = QFileInfo(databasePath).permissions();
    QFileDevice::Permissions wanted = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (file & QFileDevice::ReadGroup)
        wanted |= QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    if (file & QFileDevice::ReadOther)
        wanted |= QFileDevice::ReadOther | QFileDevice::ExeOther;
    const QFileInfo info(folder);
    if (!info.exists())
        return QDir().mkdir(folder, wanted);
    const QFileDevice::Permissions open = info.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    if (open & ~wanted)
        QFile::setPermissions(folder, open & wanted);
    return info.isDir();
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

namespace {
Copy copyTo(Database &db, const QString &target);
} // namespace

Copy backupTo(Database &db, const QString &target)
{
    if (db.onServer())
        return failedAt(Step::Copy, Outcome::failure(Cause::ServerUnreachable));
    // The backup's row goes into the log first, so the copy holds it. A file that cannot be
    // written (read-only) is still copied; a role that may not back up is refused.
    const Outcome logged = OperationLog::recordAlone(db, Action::Backup, {QString(), QString(), QFileInfo(target).absoluteFilePath()});
    if (!logged.ok && logged.cause == Cause::NotPermitted)
        return failedAt(Step::Copy, logged);
    return copyTo(db, target);
}

namespace {
Copy copyTo(Database &db, const QString &target)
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
} // namespace

Copy daily(const QString &databasePath, const QDateTime &now, int keep)
{
    if (!onFile(databasePath) || !QFileInfo(databasePath).isFile())
        return {};
    QDir folder(folderFor(databasePath));
    if (!keepFolderAsPrivateAs(databasePath, folder.path())) {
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
        // The program's own copy, whoever is signed in: not a desk's action, not in the log.
        out = copyTo(db, folder.filePath(fileNameFor(now)));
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

FileForm::Contents inspectSource(const QString &path)
{
    return FileForm::inspect(path);
}

namespace {

// Inside a write transaction of target: the rows of every table replaced by those of the file at
// source (attached to target as 恢复源, or else read through a connection of its own: a file that
// keeps its texts in another encoding cannot be attached), each table's rows checked to be there
// in full, then the rooms whose 已住人数 the source kept other than their residents set to them.
Outcome replaceRows(Database &target, const QString &source, const FileForm::Contents &contents, bool attached, int &corrected)
{
    for (const Schema::Table &table : Schema::tables()) {
        if (table.history) {
            // The history goes back to what the chosen file kept: none, when it was made before
            // the history was kept.
            const Result<bool> kept = StayHistory::prepare(target);
            if (!kept.ok())
                return kept.outcome;
        }
        if (table.allocation) {
            // Made when missing, and left empty when the chosen file was made before them.
            for (const QString &statement : Sql::Allocation::createTables()) {
                const Outcome made = target.execute(statement);
                if (!made.ok)
                    return made;
            }
        }
        Outcome step = target.execute(Sql::deleteAllRows(table.name));
        if (!step.ok)
            return step;
        if (table.history && !contents.hasHistory)
            continue;
        if (table.allocation && !contents.allocationTables.contains(table.name))
            continue;
        if (attached) {
            qint64 expected = -1;
            step = target.each(Sql::countRestoreSourceRows(table.name), [&](const RecordSet &row) {
                expected = row.number(QStringLiteral("数")).integer;
            });
            if (step.ok)
                step = target.execute(Sql::copyRowsFromRestoreSource(table.name));
            // A trigger of the current file may keep rows out without a failure.
            if (step.ok && step.rowsChanged != expected)
                step = Outcome::failure(Cause::NotStored, QStringLiteral("%1 of %2 rows copied").arg(step.rowsChanged).arg(expected));
        } else {
            const QString insert = Sql::insertRestoredRow(table.name);
            step = FileForm::eachRow(source, table.name, [&](const QVariantList &values) {
                return changedOneRow(target.execute(insert, values));
            });
        }
        if (!step.ok)
            return step;
    }
    const Result<DataOverview::CountCheck> counts = DataOverview::check(target);
    if (!counts.ok())
        return counts.outcome;
    for (const DataOverview::WrongCount &room : counts.value.rooms) {
        const Outcome set = changedOneRow(target.execute(Sql::updateOccupancy(qint32(room.actual), room.roomNo)));
        if (!set.ok)
            return set;
    }
    corrected = int(counts.value.rooms.size());
    return Outcome::success();
}

// Replaces the rows of db's tables with the chosen file's under db's write lock, after keeping a
// consistent copy of the current rows at keptCopy (made under the same lock). When the current
// file turns out not to be a sound database of the program's form, nothing is done and unusable
// says so.
Copy restoreRows(Database &db, const QString &databasePath, const QString &source, const FileForm::Contents &contents,
                 const QString &keptCopy, bool &unusable)
{
    Copy out;
    const bool attached = db.execute(Sql::attachForRestore(source)).ok;
    // The copied rows go into the tables' indexes in the chosen file's order, so every insert
    // lands on some page of an index: with SQLite's usual 2 MB of pages in memory a big school's
    // indexes no longer fit, and the pages go to the disk and back again and again. The
    // connection has room for 64 MB of them while it restores.
    qint64 usualCache = 0;
    db.each(Sql::pageCacheSize(), [&](const RecordSet &row) { usualCache = row.number(QStringLiteral("cache_size")).integer; });
    db.execute(Sql::setPageCacheSize(-65536));
    bool keptFailed = false;
    const Outcome replaced = inWriteTransaction(db, [&] {
        // The accounts and the log are the current file's: the chosen file's are not taken.
        const Outcome logged = OperationLog::record(db, Action::Restore, {QString(), QString(), source});
        if (!logged.ok)
            return logged;
        // The file is judged under the write lock, where no other desk's write in progress can
        // make it look damaged.
        const FileForm::Problem form = FileForm::formOf(databasePath);
        if (form.fault == FileForm::Fault::Busy)
            return Outcome::failure(Cause::Busy, QStringLiteral("the file could not be checked"));
        if (!form.none()) {
            unusable = true;
            return Outcome::failure(Cause::Damaged, QStringLiteral("not a database of the program's form"));
        }
        // The current rows are kept under the write lock: no other desk's change can come after
        // the copy and then be replaced without being in it.
        const Copy kept = copyTo(db, keptCopy);
        if (!kept.ok()) {
            keptFailed = true;
            return kept.outcome;
        }
        out.path = kept.path;
        return replaceRows(db, source, contents, attached, out.correctedRooms);
    });
    if (attached)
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

// What SQLite keeps beside a database file while it is written.
const QStringList kCompanionSuffixes{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

// Moves the file at from and what SQLite keeps beside it to the name to; on failure nothing has
// moved.
bool moveWithCompanions(const QString &from, const QString &to)
{
    if (!replaceWith(from, to))
        return false;
    QStringList moved;
    for (const QString &suffix : kCompanionSuffixes) {
        if (!QFileInfo::exists(from + suffix))
            continue;
        if (!replaceWith(from + suffix, to + suffix)) {
            for (const QString &back : moved)
                replaceWith(to + back, from + back);
            replaceWith(to, from);
            return false;
        }
        moved << suffix;
    }
    return true;
}

// The current file cannot be used as a database (or is not there): a new file is made from the
// program's own definitions with the chosen rows, the current file is moved aside with its
// journal, so that the kept copy opens as the file itself would have, and the new one takes
// its place.
Copy restoreWholeFile(const QString &databasePath, const QString &source, const FileForm::Contents &contents,
                      const QString &keptCopy)
{
    Copy out;
    const QFileInfo current(databasePath);
    const QString fresh = unusedName(databasePath + QStringLiteral(".restore"));
    const Outcome made = NewDatabase::make(fresh, {NewDatabase::fileSchema()});
    if (!made.ok)
        return failedAt(Step::Place, made);
    Outcome replaced = Outcome::success();
    {
        Database db;
        if (!db.open(fresh)) {
            replaced = db.lastFailure();
        } else {
            const bool attached = db.execute(Sql::attachForRestore(source)).ok;
            replaced = inWriteTransaction(db, [&] { return replaceRows(db, source, contents, attached, out.correctedRooms); });
            if (attached)
                db.execute(Sql::detachRestoreSource());
        }
    }
    if (!replaced.ok) {
        QFile::remove(fresh);
        return failedAt(Step::Restore, replaced);
    }
    if (!current.exists()) {
        // What SQLite kept beside a file that is gone belongs to no file, least of all the new one.
        for (const QString &suffix : kCompanionSuffixes)
            QFile::remove(databasePath + suffix);
    } else {
        QFile::setPermissions(fresh, current.permissions());
        if (!moveWithCompanions(databasePath, keptCopy)) {
            QFile::remove(fresh);
            return failedAt(Step::KeepCurrent);
        }
        out.path = keptCopy;
    }
    // No journal of the old file can be left beside the new one: it would be rolled back into it.
    if (!replaceWith(fresh, current.absoluteFilePath())) {
        if (!out.path.isEmpty())
            moveWithCompanions(keptCopy, databasePath);
        QFile::remove(fresh);
        return failedAt(Step::Place);
    }
    return out;
}

} // namespace

Copy restore(Database &db, const QString &databasePath, const QString &chosen, const QDateTime &now)
{
    if (!onFile(databasePath))
        return failedAt(Step::Restore, Outcome::failure(Cause::ServerUnreachable));
    const FileForm::Contents contents = inspectSource(chosen);
    if (!contents.problem.none()) {
        Copy out;
        out.failed = Step::Source;
        out.problem = contents.problem;
        return out;
    }
    const QFileInfo current(databasePath);
    if (current.exists() && QFileInfo(chosen).canonicalFilePath() == current.canonicalFilePath())
        return failedAt(Step::SameFile);
    const QString keptCopy = unusedName(current.absoluteDir().filePath(replacedCopyNameFor(now)));
    const QString source = QFileInfo(chosen).absoluteFilePath();

    // The first read of a connection that may write rolls back a journal left by a desk that
    // died in the middle of a write; read-only, the file would look damaged, and a copy of it
    // without its journal would be.
    const Outcome settled = db.open(databasePath) ? db.each(Sql::countSchemaObjects(), [](const RecordSet &) {}) : db.lastFailure();
    if (!settled.ok && settled.cause != Cause::Damaged && settled.cause != Cause::FileMissing)
        return failedAt(Step::Restore, settled);
    if (settled.ok) {
        bool unusable = false;
        Copy out = restoreRows(db, databasePath, source, contents, keptCopy, unusable);
        if (!unusable)
            return out;
    }
    db.close();
    return restoreWholeFile(databasePath, source, contents, keptCopy);
}

} // namespace Backup
