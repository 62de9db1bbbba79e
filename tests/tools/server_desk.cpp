// One desk of the two-desk test: runs check-ins and check-outs through the program's own
// check-in store, one transaction each, on the database of a folder (the Sorvane.mdb there, or
// the server its Sorvane.conf names; the worker itself does not care which).
//
//   server_desk FOLDER DESK OPERATIONS ROOM[,ROOM...]
//
// Each operation either checks a new student of this desk into a random room, or checks out a
// random one of the students this desk has checked in. A failed operation (another desk held the
// lock too long) is counted and left; it must have changed nothing. Prints one line of figures.
#include "core/Residents.h"
#include "core/PendingCheckIn.h"
#include "data/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: server_desk FOLDER DESK OPERATIONS ROOM[,ROOM...]\n");
        return 2;
    }
    const QString path = QDir(args.at(1)).filePath(QStringLiteral("Sorvane.mdb"));
    const QString desk = args.at(2);
    const int operations = args.at(3).toInt();
    const QStringList rooms = args.at(4).split(u',');
    Database::setBusyTimeoutMs(10000);

    QRandomGenerator random(desk.toUInt() * 7919u + 17u);
    QStringList living;
    int checkIns = 0, checkOuts = 0, failed = 0;
    Database db;
    for (int i = 0; i < operations; ++i) {
        db.open(path);
        if (!living.isEmpty() && random.bounded(2) == 0) {
            const qsizetype pick = random.bounded(living.size());
            if (Residents::checkOut(db, living.at(pick)).ok) {
                living.removeAt(pick);
                ++checkOuts;
            } else {
                ++failed;
            }
        } else {
            PendingCheckIn record;
            record.StudentNo = QStringLiteral("%1-%2").arg(desk).arg(i);
            record.Name = QStringLiteral("学生%1").arg(record.StudentNo);
            record.RoomNo = rooms.at(random.bounded(rooms.size()));
            record.CheckInTime = QDateTime::currentDateTime();
            if (Residents::checkIn(db, record).ok) {
                living << record.StudentNo;
                ++checkIns;
            } else {
                ++failed;
            }
        }
        db.close();
    }
    std::printf("desk %s: %d check-ins, %d check-outs, %d failed\n", qPrintable(desk), checkIns, checkOuts, failed);
    return 0;
}
