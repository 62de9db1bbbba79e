#include "core/DataLocation.h"

#include "data/NewDatabase.h"
#include "data/ServerSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace DataLocation {

namespace {

const QString kDatabaseFileName = QStringLiteral("Sorvane.mdb");

// Whether the folder holds a copy's data and the user may write to it, told by a file made there
// and removed again: what the folder's permission bits say is not the whole answer (Windows reports
// every folder writable; access lists, read-only mounts).
bool keepsItsOwnData(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists(kDatabaseFileName) && !dir.exists(ServerSettings::confFileName()))
        return false;
    QTemporaryFile probe(dir.filePath(QStringLiteral(".sorvane-XXXXXX")));
    return probe.open();
}

} // namespace

Folders Folders::ofThisProgram()
{
    Folders f;
    f.program = QDir::cleanPath(QCoreApplication::applicationDirPath());
    f.userData = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    f.userSettings = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
#ifdef Q_OS_WIN
    // The machine's settings folder is the last of the application's settings folders there
    // (C:\ProgramData\Sorvane).
    f.machineSettings = QStandardPaths::standardLocations(QStandardPaths::AppConfigLocation).value(1);
#else
    f.machineSettings = QStringLiteral("/etc/sorvane");
#endif
    return f;
}

Choice choose(const Folders &folders, const QString &named)
{
    Choice c;
    if (!named.isEmpty()) {
        c.place = Place::Named;
        c.databasePath = QFileInfo(named).absoluteFilePath();
    } else if (keepsItsOwnData(folders.program)) {
        c.place = Place::BesideProgram;
        c.databasePath = QDir(folders.program).filePath(kDatabaseFileName);
    } else {
        c.place = Place::UserFolder;
        c.databasePath = QDir(folders.userData).filePath(kDatabaseFileName);
        c.confFolders = {folders.program, folders.userSettings, folders.machineSettings};
        c.confFolders.removeAll(QString());
    }
    ServerSettings::setConfFolders(c.confFolders);
    if (c.place == Place::UserFolder && !QFileInfo::exists(c.databasePath)
        && ServerSettings::forDatabaseFile(c.databasePath).source == ServerSettings::Source::File) {
        c.made = QDir().mkpath(folders.userData) ? NewDatabase::make(c.databasePath, {NewDatabase::fileSchema()})
                                                 : Outcome::failure(Cause::ReadOnly, QStringLiteral("cannot make ") + folders.userData);
    }
    return c;
}

} // namespace DataLocation
