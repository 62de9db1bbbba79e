// Build-time tool: makes a database file from SQL scripts. It never touches a file that
// already exists, so a rebuild cannot wipe the rows of a database someone has been using.
//   sorvane-makedb OUTPUT SCRIPT...
#include "data/NewDatabase.h"

#include <QCoreApplication>
#include <QFile>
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
    QStringList scripts;
    for (qsizetype i = 2; i < args.size(); ++i) {
        QFile f(args.at(i));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(i)));
            return 1;
        }
        scripts << QString::fromUtf8(f.readAll());
    }
    const Outcome made = NewDatabase::make(output, scripts);
    if (!made.ok) {
        std::fprintf(stderr, "cannot make %s: %s\n", qPrintable(output), qPrintable(made.detail));
        return 1;
    }
    if (made.rowsChanged == 0)
        std::printf("kept existing %s\n", qPrintable(output));
    return 0;
}
