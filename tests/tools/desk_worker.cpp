// A desk without a window, started by the reliability tests as a process of its own.
//
//   desk_worker run <db> <prefix> <ops> <seed> <busy-ms> [flags]
//     Runs <ops> check-ins and check-outs (0: until killed) through the program's own check-in
//     store, opening and closing the database for every operation as a handler does. New
//     residents get the student number <prefix>-<pid>-<n>; a check-out takes any resident whose
//     number starts with "S", so two desks sometimes race for the same resident. The rooms are
//     the rooms stored in the file. Prints "ready" once set up. Flags, joined by commas: "wait"
//     waits for a line on standard input before the first operation; "progress" prints one "."
//     after every finished operation; "pause" rests 5 ms after each, as a person at a desk
//     would, so that other desks waiting for the lock get it. At the end it prints one summary line:
//     "done checkin=<n> checkout=<n> nosuch=<n> failed-checkin=<n> failed-checkout=<n>".
//
//   desk_worker die-in-write <db>
//     Begins a write transaction, changes every resident's name with a page cache so small that
//     changed pages go into the file before the commit, and kills itself before committing: the
//     journal it leaves beside the file is the only way back to the file's last committed state.
//
// Exit code 0 on success, 2 on bad arguments, 3 when the database cannot be used.
#include "core/PendingCheckIn.h"
#include "data/Database.h"
#include "data/Statements.h"

#include "core/Residents.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>
#include <csignal>
#include <unistd.h>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void waitForLine()
{
    std::string line;
    std::getline(std::cin, line);
}

QStringList roomsOf(Database &db)
{
    QStringList rooms;
    RecordSet rs = db.query(Sql::selectAllRooms(db.dialect()));
    for (rs.moveFirst(); !rs.isEnd(); rs.moveNext())
        rooms << rs.text(QStringLiteral("宿舍号"));
    if (!rs.status().ok)
        say(QStringLiteral("cannot read the rooms: ") + rs.status().detail);
    return rooms;
}

QStringList residentsOf(Database &db)
{
    QStringList numbers;
    RecordSet rs = db.query(Sql::selectResidentsByStudentNo(db.dialect(), QStringLiteral("S")));
    for (rs.moveFirst(); !rs.isEnd(); rs.moveNext()) {
        const QString no = rs.text(QStringLiteral("学号"));
        if (no.startsWith(u'S'))
            numbers << no;
    }
    return numbers;
}

int run(const QString &path, const QString &prefix, qint64 ops, quint32 seed, const QStringList &flags)
{
    QRandomGenerator rng(seed);
    Database db;
    if (!db.open(path)) {
        say(QStringLiteral("cannot open: ") + db.lastError());
        return 3;
    }
    const QStringList rooms = roomsOf(db);
    db.close();
    if (rooms.isEmpty()) {
        say(QStringLiteral("no rooms"));
        return 3;
    }
    say(QStringLiteral("ready"));
    if (flags.contains(QLatin1String("wait")))
        waitForLine();
    const bool progress = flags.contains(QLatin1String("progress"));
    const bool pause = flags.contains(QLatin1String("pause"));

    const QString self = QStringLiteral("%1-%2-").arg(prefix).arg(::getpid());
    qint64 checkIns = 0, checkOuts = 0, noSuch = 0, failedIn = 0, failedOut = 0, serial = 0;
    for (qint64 done = 0; ops == 0 || done < ops; ++done) {
        db.open(path);
        const QStringList present = rng.bounded(2) == 0 ? residentsOf(db) : QStringList();
        if (present.isEmpty()) {
            PendingCheckIn r;
            r.StudentNo = self + QString::number(++serial);
            r.Name = QStringLiteral("学生") + QString::number(serial);
            r.Gender = rng.bounded(2) ? QStringLiteral("男") : QStringLiteral("女");
            r.RoomNo = rooms.at(int(rng.bounded(quint32(rooms.size()))));
            r.Department = QStringLiteral("经济技术分院");
            r.Major = QStringLiteral("计算机技术应用");
            r.GradeClass = QStringLiteral("2007级3班");
            r.Contact = QStringLiteral("13800000000");
            r.CheckInTime = QDateTime::currentDateTime();
            // These desks agree to every room, as a clerk answering 是 to the questions does.
            r.Consent = {true, true};
            if (Residents::checkIn(db, r).ok)
                ++checkIns;
            else
                ++failedIn;
        } else {
            const QString no = present.at(int(rng.bounded(quint32(present.size()))));
            const Outcome out = Residents::checkOut(db, no);
            if (out.ok)
                ++checkOuts;
            else if (out.cause == Cause::NoSuchRow)
                ++noSuch;
            else
                ++failedOut;
        }
        db.close();
        if (pause)
            ::usleep(5000);
        if (progress) {
            std::fputc('.', stdout);
            std::fflush(stdout);
        }
    }
    if (progress)
        std::fputc('\n', stdout);
    say(QStringLiteral("done checkin=%1 checkout=%2 nosuch=%3 failed-checkin=%4 failed-checkout=%5")
            .arg(checkIns)
            .arg(checkOuts)
            .arg(noSuch)
            .arg(failedIn)
            .arg(failedOut));
    return 0;
}

int dieInWrite(const QString &path)
{
    Database db;
    if (!db.open(path) || !db.execute(QStringLiteral("pragma cache_size = 2")).ok || !db.beginWrite()) {
        say(QStringLiteral("cannot open: ") + db.lastError());
        return 3;
    }
    const Outcome changed = db.execute(QStringLiteral("update 个人信息 set 姓名 = 姓名 || '在写到一半时死去的桌面写下的名字'"));
    if (!changed.ok) {
        say(QStringLiteral("cannot write: ") + db.lastError());
        return 3;
    }
#ifdef Q_OS_WIN
    // Ended from outside as a crash ends a process (the exit code of an access violation).
    ::TerminateProcess(::GetCurrentProcess(), 0xC0000005);
#else
    ::kill(::getpid(), SIGKILL);
#endif
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 7 && args.at(1) == QLatin1String("run")) {
        Database::setBusyTimeoutMs(args.at(6).toInt());
        return run(args.at(2), args.at(3), args.at(4).toLongLong(), args.at(5).toUInt(),
                   args.size() >= 8 ? args.at(7).split(u',') : QStringList());
    }
    if (args.size() == 3 && args.at(1) == QLatin1String("die-in-write"))
        return dieInWrite(args.at(2));
    std::fputs("usage: desk_worker run <db> <prefix> <ops> <seed> <busy-ms> [flags]\n"
               "       desk_worker die-in-write <db>\n", stderr);
    return 2;
}
