#pragma once
// Where the data lives: the database file beside the program, or, when a Sorvane.conf stands in
// the same folder, a PostgreSQL server named by that file's [database] group:
//
//   [database]
//   host=db.school.local      ; a host name or address, or the folder of the server's socket
//   port=5432                 ; optional
//   dbname=sorvane
//   user=office1              ; optional (default: the desk's login name)
//   sslmode=require           ; optional: disable, allow, prefer, require, verify-ca, verify-full
//   connect_timeout=5         ; optional, seconds to wait for the server to answer
//
// Every value is a plain name or number: a value with a blank, "=", a quote or "://" makes the
// file unusable.
//
// A password never stands in this file: the server's own password file (~/.pgpass, or the file
// named by PGPASSFILE) supplies it. A file that holds a password key is not used at all.
#include <QString>
#include <QStringList>

struct ServerSettings {
    enum class Source {
        File,       // no Sorvane.conf: the database file itself
        Server,     // a usable server description
        Unusable,   // a Sorvane.conf that cannot be used; problem says why
    };
    Source source = Source::File;
    QString confPath;
    QString host;
    int port = -1; // -1: the client library's default (5432)
    QString dbname;
    QString user;
    QString sslmode;
    int connectTimeoutSeconds = 5;
    QString problem; // for Unusable: a sentence for the user, without any secret

    // host:port/dbname, the way the server is named to the user.
    QString serverText() const;

    // The settings that apply to the database file at databasePath: read from the first
    // Sorvane.conf found in the folders set by setConfFolders, or, when none are set, in the
    // database file's own folder. Read again only when that file has changed since the last call.
    static ServerSettings forDatabaseFile(const QString &databasePath);
    // The folders Sorvane.conf is looked for in, in order, for every database file of the process
    // (see core/DataLocation.h). Empty, as at start: the folder of the database file.
    static void setConfFolders(const QStringList &folders);
    // The driver's connect options for these settings: applicationName names the program in the
    // server's list of sessions; then the time limits, how a silent link is noticed, and the
    // string literal rule Sql::quote needs.
    QString connectOptions(const QString &applicationName, int statementTimeoutMs) const;

    // Everything a connection is made with, as one text: a kept link is used again only while
    // the settings give the same.
    QString linkKey() const;

    // Reads a settings file now, without the cache.
    static ServerSettings read(const QString &confPath);

    static QString confFileName() { return QStringLiteral("Sorvane.conf"); }
};
