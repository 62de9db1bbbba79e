// Opens the database named by the Sorvane.conf beside the path given, as the program's own
// connection does, and says what came of it: "ok ssl=true" (or false: whether the link to the
// server is encrypted), or "failed" with the cause. Used by the sslmode check (tests/ssl/).
#include "data/Database.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: conf_probe DATABASE-PATH\n");
        return 2;
    }
    Database db;
    if (!db.open(QString::fromLocal8Bit(argv[1])) || !db.onServer()) {
        std::printf("failed: %s\n", qPrintable(db.lastError()));
        return 1;
    }
    QString ssl;
    const Outcome read = db.each(QStringLiteral("select ssl::text as s from pg_stat_ssl where pid = pg_backend_pid()"),
                                 [&](const RecordSet &row) { ssl = row.text(QStringLiteral("s")); });
    db.disconnect();
    if (!read.ok) {
        std::printf("failed: %s\n", qPrintable(read.detail));
        return 1;
    }
    std::printf("ok ssl=%s\n", qPrintable(ssl));
    return 0;
}
