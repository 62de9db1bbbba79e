// Build-time tool: makes a database file from SQL scripts. It never touches a file that
// already exists, so a rebuild cannot wipe the rows of a database someone has been using.
//   sorvane-makedb OUTPUT SCRIPT...
#include "data/SqlScript.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: sorvane-makedb OUTPUT SCRIPT...\n");
        return 2;
    }
    const QString output = args.at(1);
    if (QFile::exists(output)) {
        std::printf("kept existing %s\n", qPrintable(output));
        return 0;
    }
    const QString partial = output + QStringLiteral(".partial");
    QFile::remove(partial);
    int rc = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("makedb"));
        db.setDatabaseName(partial);
        if (!db.open()) {
            std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(partial), qPrintable(db.lastError().text()));
            return 1;
        }
        db.transaction();
        for (int i = 2; i < args.size() && rc == 0; ++i) {
            QFile f(args.at(i));
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(i)));
                rc = 1;
                break;
            }
            for (const QString &stmt : Sql::scriptStatements(QString::fromUtf8(f.readAll()))) {
                QSqlQuery q(db);
                if (!q.exec(stmt)) {
                    std::fprintf(stderr, "%s: %s\n%s\n", qPrintable(args.at(i)), qPrintable(q.lastError().text()), qPrintable(stmt));
                    rc = 1;
                    break;
                }
            }
        }
        if (rc == 0)
            db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("makedb"));
    if (rc == 0 && !QFile::rename(partial, output)) {
        std::fprintf(stderr, "cannot move %s into place\n", qPrintable(partial));
        rc = 1;
    }
    if (rc != 0)
        QFile::remove(partial);
    return rc;
}
