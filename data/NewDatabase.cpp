/*
 * Makes a database file from SQL scripts without leaving a half-made one: make runs every
 * statement in one transaction into a ".partial" file beside the target, over its own connection,
 * and renames that file into place only after the commit. fileSchema supplies the built-in table
 * definitions.
 */
#include "data/NewDatabase.h"

#include "data/SqlScript.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace NewDatabase {

QString fileSchema()
{
    QFile file(QStringLiteral(":/sorvane/database/schema.sql"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

Outcome make(const QString &path, const QStringList &scripts)
{
    if (QFile::exists(path))
        return Outcome::success(0);
    const QString partial = path + QStringLiteral(".partial");
    // Removes a partial file left by an earlier failed attempt, so the transaction starts on an
    // empty file.
    QFile::remove(partial);
    // A fresh name on each call keeps this connection apart from any other the program holds.
    const QString name = QStringLiteral("sorvane-new-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Outcome made = Outcome::success(1);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(partial);
        if (!db.open() || !db.transaction()) {
            made = Outcome::failure(Cause::ReadOnly, db.lastError().text());
        } else {
            for (const QString &script : scripts) {
                for (const QString &statement : Sql::scriptStatements(script)) {
                    QSqlQuery query(db);
                    if (!query.exec(statement)) {
                        made = Outcome::failure(Cause::Other, query.lastError().text() + QStringLiteral("\n") + statement);
                        break;
                    }
                }
                // The inner break leaves only the current script; this also skips the scripts
                // after it.
                if (!made.ok)
                    break;
            }
            if (made.ok && !db.commit())
                made = Outcome::failure(Cause::ReadOnly, db.lastError().text());
        }
        db.close();
    }
    // Runs after the block has destroyed db and every query, so no handle to the connection is
    // still alive.
    QSqlDatabase::removeDatabase(name);
    if (made.ok && !QFile::rename(partial, path))
        made = Outcome::failure(Cause::ReadOnly, QStringLiteral("cannot rename ") + partial);
    // Also covers a failed rename.
    if (!made.ok)
        QFile::remove(partial);
    return made;
}

} // namespace NewDatabase
