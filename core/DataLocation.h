#pragma once
// Where the program's data lives, chosen once at start.
//
// - A database named on the command line (sorvane --database PATH) is used as it is, for a
//   shared folder or a test copy; a Sorvane.conf beside it names a server instead.
// - A copy of the program run from a folder of its own keeps its data beside itself: when the
//   program's folder holds Sorvane.mdb or Sorvane.conf and the user may write to it, the
//   database is Sorvane.mdb there, or the server its Sorvane.conf names.
// - Otherwise the program is installed for every user of the machine (/usr/bin, C:\Program
//   Files): each user's database is Sorvane.mdb in their own data folder, made from the empty
//   table definitions on the first start. Sorvane.conf is then looked for beside the program,
//   in the user's settings folder, then in the machine's, and the first one found names the
//   server for every database file of the process.
// Backups go into "backups" beside the database in use (core/Backup.h), wherever it is.
#include "data/Outcome.h"

#include <QString>
#include <QStringList>

namespace DataLocation {

struct Folders {
    QString program;         // the program's own folder
    QString userData;        // ~/.local/share/Sorvane, %LOCALAPPDATA%\Sorvane
    QString userSettings;    // ~/.config/Sorvane, %LOCALAPPDATA%\Sorvane
    QString machineSettings; // /etc/sorvane, %PROGRAMDATA%\Sorvane

    // The folders of this program and the user running it (the application's name must be set).
    static Folders ofThisProgram();
};

enum class Place {
    Named,         // the file named on the command line
    BesideProgram, // Sorvane.mdb in the program's folder
    UserFolder,    // Sorvane.mdb in the user's data folder
};

struct Choice {
    Place place = Place::BesideProgram;
    QString databasePath;
    QStringList confFolders; // where Sorvane.conf is looked for; empty: beside the database file
    // For the user's folder: the making of its folder and of a new file from the table
    // definitions when none was there (rowsChanged 1 when one was made). ReadOnly when the
    // folder or the file could not be made.
    Outcome made = Outcome::success();
};

// Chooses where the data lives (named: the --database argument, or empty), sets the folders
// Sorvane.conf is looked for in (ServerSettings::setConfFolders) and, in the user's folder,
// makes the database file when it is missing and no Sorvane.conf names a server.
Choice choose(const Folders &folders, const QString &named);

} // namespace DataLocation
