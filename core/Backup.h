#pragma once
// Copies of the database file: a backup on request, the automatic backup on the first start of
// each day, and putting a backup back in place. File mode only: a server's data is backed up with
// the server's own tools.
#include "data/Database.h"
#include "data/FileForm.h"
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
    Source,      // the chosen file does not have the database's form or values (problem says how)
    SameFile,    // the chosen file is the database itself
    KeepCurrent, // the current file could not be kept as a dated copy
    Restore,     // the rows could not be replaced (outcome says why)
};

struct Copy {
    Step failed = Step::None;
    Outcome outcome = Outcome::success();
    QString path;              // the file written: the backup, or the kept copy of a restored database
    FileForm::Problem problem; // Step::Source: what is wrong with the chosen file
    int correctedRooms = 0;    // a restore: rooms whose 已住人数 the chosen file kept other than their residents
    bool ok() const { return failed == Step::None; }
};

// Expects db open on the file. Writes a consistent copy of it to target (an existing file there
// is replaced only once the copy is complete), while other desks may go on writing. The copy gets
// the database file's own permissions.
Copy backupTo(Database &db, const QString &target);

// The folder of the automatic backups: "backups" beside the database file. It is made open to
// those who may read the database file, and to nobody else.
QString folderFor(const QString &databasePath);

// The automatic backup: when the database is a file that exists and the backups folder holds no
// backup of this day yet, writes one there and removes the oldest beyond keep. Gives an empty
// path when nothing was due.
Copy daily(const QString &databasePath, const QDateTime &now, int keep = 30);

// The name a restore gives the copy of the file it replaces: Sorvane-恢复前-YYYYMMDD-HHMMSS.mdb.
QString replacedCopyNameFor(const QDateTime &when);

// The file at path as a backup to restore: what is wrong with its form or its values, else what it
// holds that a restore leaves out (tables and columns that are not the program's).
FileForm::Contents inspectSource(const QString &path);

// Puts the rows of the backup at chosen in the place of the database's at databasePath, after
// checking chosen as inspectSource does. Only the rows of the program's tables and columns come
// over, into the program's own tables: nothing else of the chosen file (its triggers, views,
// other tables) does.
//
// The current file is first read through db, which may write: a journal that a desk dying in the
// middle of a write left beside it is rolled back before anything judges or copies the file.
// When it is then a sound database of the program's form, one write transaction on db keeps a
// consistent copy of it as a dated file beside it and replaces the rows of every table: no other
// desk's change can fall between the copy and the restore, and other desks that have the file
// open see the restored rows. Otherwise (no file, or one that cannot be used as a database) a new
// file is made from the program's table definitions with the chosen rows, the old file is moved
// aside as the dated copy together with any journal beside it, and the new one takes its place.
//
// Rooms whose 已住人数 the chosen file kept other than their residents are set to their
// residents (correctedRooms). Nothing changes when the check or a step fails.
Copy restore(Database &db, const QString &databasePath, const QString &chosen, const QDateTime &now);

} // namespace Backup
