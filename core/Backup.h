#pragma once
// Copies of the database file: a backup on request, the automatic backup on the first start of
// each day, and putting a backup back in place. File mode only: a server's data is backed up with
// the server's own tools.
#include "data/Database.h"
#include "data/Outcome.h"

#include <QDateTime>
#include <QString>

namespace Backup {

// Whether the database is a file (no Sorvane.conf beside it names a server): only then does the
// program back it up and restore it.
bool onFile(const QString &databasePath);

// Sorvane-YYYYMMDD-HHMMSS.mdb for the given moment.
QString fileNameFor(const QDateTime &when);

// The step at which a copy or a restore stopped.
enum class Step {
    None,        // done
    Folder,      // the backups folder could not be made
    Copy,        // the database could not be copied (outcome says why)
    Place,       // the complete copy could not be put under its name
    Source,      // the chosen file does not have the database's form (problem says how)
    SameFile,    // the chosen file is the database itself
    KeepCurrent, // the current file could not be kept as a dated copy
    Restore,     // the rows could not be replaced (outcome says why)
};

struct Copy {
    Step failed = Step::None;
    Outcome outcome = Outcome::success();
    QString path;    // the file written: the backup, or the kept copy of a restored database
    QString problem; // Step::Source: what is wrong with the chosen file
    bool ok() const { return failed == Step::None; }
};

// Expects db open on the file. Writes a consistent copy of it to target (an existing file there
// is replaced only once the copy is complete), while other desks may go on writing.
Copy backupTo(Database &db, const QString &target);

// The folder of the automatic backups: "backups" beside the database file.
QString folderFor(const QString &databasePath);

// The automatic backup: when the database is a file that exists and the backups folder holds no
// backup of this day yet, writes one there and removes the oldest beyond keep. Gives an empty
// path when nothing was due.
Copy daily(const QString &databasePath, const QDateTime &now, int keep = 30);

// The name a restore gives the copy of the file it replaces: Sorvane-恢复前-YYYYMMDD-HHMMSS.mdb.
QString replacedCopyNameFor(const QDateTime &when);

// What is wrong with the file at path as a backup to restore: the empty text when nothing is.
QString problemOfSource(const QString &path);

// Puts the backup at chosen in the place of the database at databasePath, after checking that
// chosen has the form of the program's database, and after keeping the current file as a dated
// copy beside it. The rows of the three tables are replaced in one write transaction on db, so
// other desks that have the file open see the restored rows. A current file that cannot be opened
// as a database, or a chosen file that keeps its texts in another encoding than the current one,
// is put in place as a whole file instead. Nothing changes when the check or a step fails.
Copy restore(Database &db, const QString &databasePath, const QString &chosen, const QDateTime &now);

} // namespace Backup
