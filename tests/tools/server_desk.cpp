// One desk of the two-desk test and of the busy office: runs check-ins, check-outs and room
// changes through the program's own core, one write each, on the database of a folder (the
// Sorvane.mdb there, or the server its Sorvane.conf names; the worker itself does not care which).
//
//   server_desk FOLDER DESK OPERATIONS ROOM[,ROOM...]
//   server_desk FOLDER DESK SECONDSs ROOM[,ROOM...]     (for that long, with room changes too)
//
// Each operation either checks a new student of this desk into a random room, or checks out a
// random one of the students this desk has checked in (or, when run for a time, moves one into
// another random room). A failed operation (another desk held the lock too long, or the server
// refused it as busy) is counted and left; it must have changed nothing. Prints one line of
// figures.
#include "core/Residents.h"
#include "core/StayMoves.h"
#include "core/PendingCheckIn.h"
#include "data/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QRandomGenerator>
#include <cstdio>
#include <limits>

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
    const bool timed = args.at(3).endsWith(u's');
    const int operations = timed ? std::numeric_limits<int>::max() : args.at(3).toInt();
    const qint64 untilMs = timed ? args.at(3).chopped(1).toLongLong() * 1000 : 0;
    QElapsedTimer clock;
    clock.start();
    const QStringList rooms = args.at(4).split(u',');
    Database::setBusyTimeoutMs(10000);

    QRandomGenerator random(desk.toUInt() * 7919u + 17u);
    QStringList living;
    int checkIns = 0, checkOuts = 0, moves = 0, failed = 0;
    Database db;
    for (int i = 0; i < operations && (!timed || clock.elapsed() < untilMs); ++i) {
        db.open(path);
        if (timed && !living.isEmpty() && random.bounded(3) == 0) {
            const QString &who = living.at(random.bounded(living.size()));
            const StayMoves::Result moved = StayMoves::changeRoom(db, who, rooms.at(random.bounded(rooms.size())), {true, true});
            if (moved.reason == StayMoves::Reason::Done)
                ++moves;
            else if (moved.reason != StayMoves::Reason::SameRoom)
                ++failed;
        } else if (!living.isEmpty() && random.bounded(2) == 0) {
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
            // These desks agree to every room, as a clerk answering 是 to the questions does.
            record.Consent = {true, true};
            if (Residents::checkIn(db, record).ok) {
                living << record.StudentNo;
                ++checkIns;
            } else {
                ++failed;
            }
        }
        db.close();
    }
    if (timed)
        std::printf("desk %s: %d check-ins, %d check-outs, %d room changes, %d failed in %.1f s, %d living\n", qPrintable(desk),
                    checkIns, checkOuts, moves, failed, double(clock.elapsed()) / 1000, int(living.size()));
    else
        std::printf("desk %s: %d check-ins, %d check-outs, %d failed\n", qPrintable(desk), checkIns, checkOuts, failed);
    return 0;
}
