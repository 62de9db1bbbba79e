#pragma once
// Copies of the database file: a backup on request, the automatic backup on the first start of
// each day, and putting a backup back in place. File mode only: a server's data is backed up with
// the server's own tools.
#include <QDateTime>
#include <QString>

class Database;

namespace Backup {

// Whether the database is a file (no Sorvane.conf beside it names a server): only then does the
// program back it up and restore it.
bool onFile(const QString &databasePath);

// Sorvane-YYYYMMDD-HHMMSS.mdb for the given moment.
QString fileNameFor(const QDateTime &when);

struct Outcome {
    QString cause; // empty when done
    QString path;  // the file written (the backup, or the copy of the file a restore replaced)
};

// Expects db open on the file. Writes a consistent copy of it to target (an existing file there
// is replaced only once the copy is complete), while other desks may go on writing.
Outcome backupTo(Database &db, const QString &target);

// The folder of the automatic backups: "backups" beside the database file.
QString folderFor(const QString &databasePath);

// The automatic backup: when the database is a file that exists and the backups folder holds no
// backup of this day yet, writes one there and removes the oldest beyond keep. Gives an empty
// path when nothing was due.
Outcome daily(const QString &databasePath, const QDateTime &now, int keep = 30);

// The name a restore gives the copy of the file it replaces: Sorvane-恢复前-YYYYMMDD-HHMMSS.mdb.
QString replacedCopyNameFor(const QDateTime &when);

// Whether the file at path can be put in the place of the database: the empty text when it can,
// else what is wrong with it, as a sentence for the user.
QString problemOfSource(const QString &path);

// Puts the backup at chosen in the place of the database at databasePath, after checking that
// chosen has the form of the program's database, and after keeping the current file as a dated
// copy beside it. The rows of the three tables are replaced in one write transaction on db, so
// other desks that have the file open see the restored rows. A current file that cannot be opened
// as a database, or a chosen file that keeps its texts in another encoding than the current one,
// is put in place as a whole file instead. Nothing changes when the check or a step fails.
Outcome restore(Database &db, const QString &databasePath, const QString &chosen, const QDateTime &now);

} // namespace Backup
