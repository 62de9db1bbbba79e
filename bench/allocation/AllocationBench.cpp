// The allocation's benchmark: the plan and its store on a big intake (scale 1: 5,000 students into
// 1,500 rooms of 4 to 6 beds; scale 4: 20,000 into 6,000), each beside its lower bound, and the
// yardstick of the plan's quality: the exact optimum of the same cost (core/Allocation.h) on small
// random schools, computed by the integer-programming solver CBC from a program written here.
//
//   sorvane-bench-allocation [--scales 1,4] [--yardstick 30] [--solver-seconds 120] [--work DIR] [--seed N]
//
// cbc is looked for on the PATH (Debian package coinor-cbc; bench/allocation-run installs it) and
// run as a program; without it the yardstick is skipped and said so.
#include "core/Allocation.h"
#include "data/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

using namespace Allocation;

namespace {

// A school's intake: classes of `classMin`..`classMax` students of one or both genders, in
// departments and majors; rooms of 4 to 6 beds, most with a gender, some partly filled by residents
// of other classes.
Input intake(quint32 seed, int students, int rooms, int classMin, int classMax, bool neutralRooms)
{
    // The same seed gives the same intake, so runs can be repeated and compared. Classes are cut
    // until enough students are made, and the last is trimmed to what remains: with 4,990 of 5,000
    // made, the next class has 10 whatever size was drawn.
    QRandomGenerator rng(seed);
    Input in;
    for (int d = 0; d < 12; ++d)
        in.departments << QStringLiteral("院系%1").arg(d);
    int made = 0;
    for (int c = 0; made < students; ++c) {
        const int size = std::min(students - made, classMin + int(rng.bounded(classMax - classMin + 1)));
        const int dep = int(rng.bounded(in.departments.size()));
        const QString major = QStringLiteral("专业%1-%2").arg(dep).arg(rng.bounded(4));
        // Each value has even odds; in a mixed class students alternate, even k girls and odd k
        // boys.
        const int mixed = int(rng.bounded(3)); // 0: boys, 1: girls, 2: both
        for (int k = 0; k < size; ++k, ++made) {
            Student s;
            // Student numbers pad made to six digits, so they are unique and sort in creation
            // order.
            s.studentNo = QStringLiteral("2026%1").arg(made, 6, 10, QLatin1Char('0'));
            s.name = QStringLiteral("新生%1").arg(made);
            s.gender = mixed == 0 ? QStringLiteral("男") : mixed == 1 ? QStringLiteral("女") : (k % 2 ? QStringLiteral("男") : QStringLiteral("女"));
            s.department = in.departments[dep];
            s.major = major;
            s.gradeClass = QStringLiteral("2026级%1班").arg(c);
            in.students.push_back(s);
        }
    }
    for (int r = 0; r < rooms; ++r) {
        Room room;
        // Rooms are grouped by hundred: r = 0 gives 100, r = 105 gives 205.
        room.roomNo = QStringLiteral("%1%2").arg(1 + r / 100).arg(r % 100, 2, 10, QLatin1Char('0'));
        room.capacity = 4 + int(rng.bounded(3));
        const int kind = int(rng.bounded(10));
        // With neutralRooms, kind 0 (one draw in ten) leaves the room without a gender; otherwise
        // odd kinds make boys' rooms and even kinds girls' rooms.
        room.gender = neutralRooms && kind == 0 ? QString() : kind % 2 ? QStringLiteral("男") : QStringLiteral("女");
        // About one gendered room in five gets 1 to 3 residents of the room's gender, one
        // department and a 2025 class, always fewer than its 4 to 6 beds.
        if (!room.gender.isEmpty() && rng.bounded(5) == 0) {
            room.occupancy = 1 + int(rng.bounded(3));
            const int dep = int(rng.bounded(in.departments.size()));
            for (int k = 0; k < room.occupancy; ++k)
                room.residents.push_back({room.roomNo + u'-' + QString::number(k), room.gender, in.departments[dep],
                                          QStringLiteral("专业%1-0").arg(dep), QStringLiteral("2025级%1班").arg(rng.bounded(5))});
        }
        in.rooms.push_back(room);
    }
    // Sorted as strings by room number; a room's index in in.rooms, which Placement.room and the
    // integer program's r both use, is its place in that order.
    std::sort(in.rooms.begin(), in.rooms.end(), [](const Room &a, const Room &b) { return a.roomNo < b.roomNo; });
    return in;
}

// Department, major and class are joined with the unit separator, so classes with the same name in
// different majors stay apart.
QString classOf(const Student &s)
{
    return s.department + u'\x1f' + s.major + u'\x1f' + s.gradeClass;
}

struct Quality {
    qint64 lowerBound = 0;   // Σ over classes of ceil(size / largest room): the fewest rooms the classes need
    qint64 classRooms = 0;   // Σ over classes of the rooms the plan gives them
    int classes = 0;         // classes with a placed student
    int fewest = 0;          // classes in as few rooms as they need
    qint64 genderBound = 0;  // the same, each gender of a class in rooms of its own
    int fewestByGender = 0;
    int placed = 0;
    // Hard-rule breaks: a student in a room of the other gender, or a room holding more than its
    // capacity.
    QStringList broken;
};

// Everything is counted from the plan's placements; largest is the biggest room capacity, used for
// the bounds whatever residents a room already holds.
Quality judge(const Input &in, const Plan &p)
{
    Quality q;
    int largest = 0;
    for (const Room &r : in.rooms)
        largest = std::max(largest, r.capacity);
    QHash<QString, int> sizes;
    QHash<QString, QSet<int>> rooms;
    QHash<QString, int> boys; // per class
    // Newcomers per room index, so each room's total can be checked against its capacity after the
    // loop.
    std::vector<int> added(in.rooms.size(), 0);
    for (const Placement &x : p.placed) {
        const Student &s = in.students[size_t(x.student)];
        ++sizes[classOf(s)];
        boys[classOf(s)] += s.gender == u"男" ? 1 : 0;
        rooms[classOf(s)].insert(x.room);
        ++added[size_t(x.room)];
        const Room &r = in.rooms[size_t(x.room)];
        if (!r.gender.isEmpty() && r.gender != s.gender)
            q.broken << s.studentNo + QStringLiteral(" gender");
    }
    for (size_t r = 0; r < in.rooms.size(); ++r) {
        if (in.rooms[r].occupancy + added[r] > in.rooms[r].capacity)
            q.broken << in.rooms[r].roomNo + QStringLiteral(" over");
    }
    q.placed = int(p.placed.size());
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        // Ceiling division: a class of 23 with a largest room of 6 needs (23 + 5) / 6 = 4 rooms,
        // but split into 13 boys and 10 girls it needs 3 + 2 = 5.
        const int need = (it.value() + largest - 1) / largest;
        // A class of both genders needs rooms for each.
        const int male = boys.value(it.key()), female = it.value() - male;
        const int needByGender = (male + largest - 1) / largest + (female + largest - 1) / largest;
        q.lowerBound += need;
        q.genderBound += needByGender;
        q.classRooms += rooms.value(it.key()).size();
        ++q.classes;
        // A class counts as in fewest rooms when its room count is at most the bound.
        q.fewest += rooms.value(it.key()).size() <= need ? 1 : 0;
        q.fewestByGender += rooms.value(it.key()).size() <= needByGender ? 1 : 0;
    }
    return q;
}

// VmHWM is the process's peak resident memory in kB since it started, so the figure printed for
// each scale also covers every scale run before it.
qint64 peakMemoryKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atoll(line.c_str() + 6);
    }
    return 0;
}

// For the three run times this is the middle one; an empty vector gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A database file holding the intake: its rooms with their residents and the waiting students.
bool fillDatabase(const QString &path, const Input &in)
{
    // Starts from a fresh copy of the empty database each time so no rows from a previous store
    // remain; the copy is made owner read-write so it can be written whatever the template's mode.
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(SORVANE_EMPTY_DB), path))
        return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // All rows go in one write transaction; each resident's 姓名 is set to their student number.
    Database db;
    if (!db.open(path) || !db.beginWrite())
        return false;
    for (const Room &r : in.rooms) {
        db.execute(QStringLiteral("insert into 宿舍信息(宿舍号,可住人数,已住人数,入住性别) values (?,?,?,?)"),
                   {r.roomNo, r.capacity, r.occupancy, r.gender});
        for (const Resident &res : r.residents)
            db.execute(QStringLiteral("insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级) values (?,?,?,?,?,?,?)"),
                       {res.studentNo, res.studentNo, r.roomNo, res.gender, res.department, res.major, res.gradeClass});
    }
    for (const Student &s : in.students)
        db.execute(QStringLiteral("insert into 待分配学生(学号,姓名,性别,院系,专业,班级,来自批次) values (?,?,?,?,?,?,0)"),
                   {s.studentNo, s.name, s.gender, s.department, s.major, s.gradeClass});
    const bool ok = db.commit();
    db.close();
    return ok;
}

// The store's floor: the same rows written by set statements in one transaction (the plan put
// into a table first): the residents made from the waiting rows, the waiting rows removed, the
// runs' rows written, each room raised by its newcomers. What any store of the plan must write.
double storeFloorMs(const QString &path, const std::vector<std::pair<QString, QString>> &placements)
{
    // Returns -1 when the file cannot be opened; the time covers the whole transaction, including
    // filling the plan's table.
    Database db;
    if (!db.open(path))
        return -1;
    QElapsedTimer t;
    t.start();
    db.beginWrite();
    // Keyed by student number with an index on room, so the join, delete and per-room count below
    // look the plan up instead of scanning it.
    db.execute(QStringLiteral("create temp table 方案(学号 text primary key, 宿舍号 text)"));
    db.execute(QStringLiteral("create index temp.方案_宿舍号 on 方案(宿舍号)"));
    for (const auto &[no, room] : placements)
        db.execute(QStringLiteral("insert into 方案 values (?,?)"), {no, room});
    db.execute(QStringLiteral("insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) "
                              "select w.学号,w.姓名,p.宿舍号,w.性别,w.院系,w.专业,w.班级,w.个人联系方式,'2026-09-01 08:00:00' "
                              "from 待分配学生 w join 方案 p on p.学号 = w.学号"));
    db.execute(QStringLiteral("insert into 分配记录(批次号,学号,宿舍号) select 1, 学号, 宿舍号 from 方案"));
    db.execute(QStringLiteral("delete from 待分配学生 where 学号 in (select 学号 from 方案)"));
    // The correlated count adds each room's newcomers; the where clause limits the update to rooms
    // that received any.
    db.execute(QStringLiteral("update 宿舍信息 set 已住人数 = 已住人数 + (select count(*) from 方案 p where p.宿舍号 = 宿舍信息.宿舍号) "
                              "where 宿舍号 in (select 宿舍号 from 方案)"));
    db.execute(QStringLiteral("insert into 分配批次 values (1, '2026-09-01 08:00:00', 1)"));
    db.commit();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    db.close();
    return ms;
}

// ---- The yardstick ----

// The integer program of the plan's cost (see core/Allocation.h) over an input without roommate
// wishes, 不同住 marks, reservations or locks, in CPLEX LP form; students of one class and gender
// are alike, so the variables count them per room.
QString integerProgram(const Input &in)
{
    // Students of one class and gender form a group; the key adds the gender after the record
    // separator, so both genders of a class are separate groups sharing one cls.
    struct Group {
        int size = 0;
        QString gender, cls, major, department;
    };
    QMap<QString, Group> groups;
    for (const Student &s : in.students) {
        Group &g = groups[classOf(s) + u'\x1e' + s.gender];
        ++g.size;
        g.gender = s.gender;
        g.cls = classOf(s);
        g.major = s.department + u'\x1f' + s.major;
        g.department = s.department;
    }
    // Classes, majors and departments are numbered in first-seen order over the groups, which QMap
    // visits in key order; these indices name the y, z and w variables.
    QStringList classes, majors, departments;
    for (const Group &g : groups) {
        if (!classes.contains(g.cls))
            classes << g.cls;
        if (!majors.contains(g.major))
            majors << g.major;
        if (!departments.contains(g.department))
            departments << g.department;
    }
    const QList<Group> gs = groups.values();
    const int R = int(in.rooms.size());
    QStringList objective, constraints, bounds, general, binary;
    // n_k_r is how many students of group k go to room r.
    const auto n = [](int k, int r) { return QStringLiteral("n_%1_%2").arg(k).arg(r); };
    // Free beds are capacity minus residents, never below 0; a room with none gets no n variables.
    std::vector<int> freeBeds(static_cast<size_t>(R));
    for (int r = 0; r < R; ++r)
        freeBeds[size_t(r)] = std::max(0, in.rooms[size_t(r)].capacity - in.rooms[size_t(r)].occupancy);
    // Unplaced.
    for (int k = 0; k < gs.size(); ++k) {
        QStringList sum;
        for (int r = 0; r < R; ++r) {
            if (freeBeds[size_t(r)] == 0)
                continue;
            const Room &room = in.rooms[size_t(r)];
            if (!room.gender.isEmpty() && room.gender != gs[k].gender)
                continue;
            sum << n(k, r);
            // Each n is an integer from 0 to the smaller of the group's size and the room's free
            // beds: a group of 3 in a room with 5 free beds gives 0 <= n <= 3.
            bounds << QStringLiteral("0 <= %1 <= %2").arg(n(k, r)).arg(std::min(gs[k].size, freeBeds[size_t(r)]));
            general << n(k, r);
            // A newcomer beside residents of neither their class nor their major.
            bool known = room.residents.empty();
            // known holds when the room has no residents or some resident shares the group's class
            // or its major; otherwise each newcomer placed there costs 1.
            for (const Resident &res : room.residents)
                known = known || res.department + u'\x1f' + res.major + u'\x1f' + res.gradeClass == gs[k].cls
                    || res.department + u'\x1f' + res.major == gs[k].major;
            if (!known)
                objective << QStringLiteral("1 %1").arg(n(k, r));
            // The class, major and department each in the room.
            const QString y = QStringLiteral("y_%1_%2").arg(classes.indexOf(gs[k].cls)).arg(r);
            const QString z = QStringLiteral("z_%1_%2").arg(majors.indexOf(gs[k].major)).arg(r);
            const QString w = QStringLiteral("w_%1_%2").arg(departments.indexOf(gs[k].department)).arg(r);
            const QString e = QStringLiteral("e_%1").arg(r);
            // Big-M links: any n above 0 forces y, z, w and e to 1, so the room counts as holding
            // the class, major and department and as not empty.
            for (const QString &v : {y, z, w, e})
                constraints << QStringLiteral("%1 - %2 %3 <= 0").arg(n(k, r)).arg(std::min(gs[k].size, freeBeds[size_t(r)])).arg(v);
            // Rooms without a gender take one: g_r = 1 for boys.
            if (room.gender.isEmpty())
                constraints << (gs[k].gender == u"男" ? QStringLiteral("%1 - %2 g_%3 <= 0").arg(n(k, r)).arg(freeBeds[size_t(r)]).arg(r)
                                                      : QStringLiteral("%1 + %2 g_%3 <= %2").arg(n(k, r)).arg(freeBeds[size_t(r)]).arg(r));
        }
        const QString u = QStringLiteral("u_%1").arg(k);
        // Placed plus unplaced u equals the group's size, and each unplaced student costs 100000,
        // more than any other term; with no room open to the group the row reads u = size.
        constraints << (sum.isEmpty() ? u : sum.join(QStringLiteral(" + ")) + QStringLiteral(" + ") + u) + QStringLiteral(" = %1").arg(gs[k].size);
        objective << QStringLiteral("100000 %1").arg(u);
        general << u;
    }
    // A y, z or w variable is shared by every group of its class, major or department in that
    // room, so it is declared and priced once.
    QSet<QString> seenBinary;
    for (int r = 0; r < R; ++r) {
        const Room &room = in.rooms[size_t(r)];
        QStringList sum;
        for (int k = 0; k < gs.size(); ++k) {
            if (freeBeds[size_t(r)] > 0 && (room.gender.isEmpty() || room.gender == gs[k].gender))
                sum << n(k, r);
        }
        if (!sum.isEmpty())
            constraints << sum.join(QStringLiteral(" + ")) + QStringLiteral(" <= %1").arg(freeBeds[size_t(r)]);
        if (room.gender.isEmpty() && !sum.isEmpty())
            binary << QStringLiteral("g_%1").arg(r);
        if (room.capacity <= 0)
            continue;
        // Partly filled: p >= e - f, f only when full, e = 1 with residents.
        const QString e = QStringLiteral("e_%1").arg(r), f = QStringLiteral("f_%1").arg(r), p = QStringLiteral("p_%1").arg(r);
        binary << e << f << p;
        if (room.occupancy > 0)
            constraints << QStringLiteral("%1 = 1").arg(e);
        constraints << QStringLiteral("%1 - %2 + %3 >= 0").arg(p, e, f);
        // f can be 1 only when capacity <= occupancy + newcomers, i.e. the room is full; p >= e -
        // f then charges 10 for a room that is used but not full. Capacity 6, 2 residents, 3
        // newcomers: 6f <= 5 forces f = 0, and e = 1 forces p = 1.
        constraints << (sum.isEmpty() ? QStringLiteral("%1 %2 <= %3").arg(room.capacity).arg(f).arg(room.occupancy)
                                      : QStringLiteral("%1 %2 - %3 <= %4").arg(room.capacity).arg(f).arg(sum.join(QStringLiteral(" - "))).arg(room.occupancy));
        objective << QStringLiteral("10 %1").arg(p);
        for (int k = 0; k < gs.size(); ++k) {
            if (freeBeds[size_t(r)] == 0 || !(room.gender.isEmpty() || room.gender == gs[k].gender))
                continue;
            const QString y = QStringLiteral("y_%1_%2").arg(classes.indexOf(gs[k].cls)).arg(r);
            const QString z = QStringLiteral("z_%1_%2").arg(majors.indexOf(gs[k].major)).arg(r);
            const QString w = QStringLiteral("w_%1_%2").arg(departments.indexOf(gs[k].department)).arg(r);
            // The weights rank the goals: each extra room a class spreads into costs 10000, a
            // major 1000, a department 100.
            const std::pair<QString, int> weighted[3] = {{y, 10000}, {z, 1000}, {w, 100}};
            for (const auto &[v, weight] : weighted) {
                if (seenBinary.contains(v))
                    continue;
                seenBinary.insert(v);
                binary << v;
                objective << QStringLiteral("%1 %2").arg(weight).arg(v);
            }
        }
    }
    QString lp;
    QTextStream out(&lp);
    // The sections follow the CPLEX LP layout: objective, constraints numbered c0, c1, …, bounds,
    // then the General (integer) and Binary variables.
    out << "Minimize\n obj: " << objective.join(QStringLiteral(" + ")) << "\nSubject To\n";
    for (int i = 0; i < constraints.size(); ++i)
        out << " c" << i << ": " << constraints[i] << "\n";
    out << "Bounds\n";
    for (const QString &b : bounds)
        out << " " << b << "\n";
    out << "General\n " << general.join(u' ') << "\nBinary\n " << binary.join(u' ') << "\nEnd\n";
    return lp;
}

// The optimum the solver (CBC, Debian package coinor-cbc) proves for the program, or -1 (with why).
qint64 optimum(const QString &solver, const QString &dir, int k, const QString &lp, int seconds, QString &why)
{
    // Files are named by school number in the work folder, so each school's program and solution
    // remain there after the run.
    const QString lpPath = QDir(dir).filePath(QStringLiteral("yardstick-%1.lp").arg(k));
    const QString outPath = QDir(dir).filePath(QStringLiteral("yardstick-%1.sol").arg(k));
    QFile f(lpPath);
    if (!f.open(QIODevice::WriteOnly)) {
        why = QStringLiteral("cannot write ") + lpPath;
        return -1;
    }
    f.write(lp.toUtf8());
    f.close();
    // The old solution is removed so a run that writes none cannot leave a previous answer to be
    // read.
    QFile::remove(outPath);
    QProcess p;
    // A school the solver cannot prove within its time is reported as such, with the best plan it
    // found (an upper bound of the optimum).
    p.start(solver, {lpPath, QStringLiteral("sec"), QString::number(seconds), QStringLiteral("solve"), QStringLiteral("solu"), outPath});
    // The wait allows the solver's own limit plus 60 s; a timeout or a nonzero exit is reported as
    // no answer.
    if (!p.waitForFinished(seconds * 1000 + 60000) || p.exitCode() != 0) {
        why = QStringLiteral("no answer from the solver within %1 s").arg(seconds + 60);
        return -1;
    }
    QFile o(outPath);
    o.open(QIODevice::ReadOnly);
    // The solution's first line starts with the status and ends with the objective value; only
    // "Optimal" is accepted, and the value is rounded since every coefficient and variable in the
    // program is whole.
    const QString first = QString::fromUtf8(o.readLine()).trimmed();
    if (!first.startsWith(QStringLiteral("Optimal"))) {
        why = QStringLiteral("not proved within %1 s; best found %2").arg(seconds).arg(first.section(u' ', -1));
        return -1;
    }
    return qint64(std::llround(first.section(u' ', -1).toDouble()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each row as soon as it is known
    QStringList scales{QStringLiteral("1"), QStringLiteral("4")};
    int yardstick = 30;
    int solverSeconds = 120;
    quint32 seed = 2026;
    QString work = QDir::temp().filePath(QStringLiteral("sorvane-bench-allocation"));
    const QStringList args = app.arguments();
    // Options come as name-value pairs; an unknown name is skipped together with its value, and a
    // final name without a value is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--scales")
            scales = args[i + 1].split(u',');
        else if (args[i] == u"--yardstick")
            yardstick = args[i + 1].toInt();
        else if (args[i] == u"--work")
            work = args[i + 1];
        else if (args[i] == u"--solver-seconds")
            solverSeconds = args[i + 1].toInt();
        else if (args[i] == u"--seed")
            seed = args[i + 1].toUInt();
    }
    QDir().mkpath(work);
    std::printf("新生分配 benchmark\n\n");
    std::printf("| scale | students | rooms | plan ms (median of 3) | placed | class rooms | lower bound | classes in fewest rooms | "
                "classes in fewest rooms, by gender | store ms | store floor ms | peak memory MB |\n|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    bool failed = false;
    for (const QString &scaleText : scales) {
        const double scale = scaleText.toDouble();
        // Scale 1 gives 5,000 students and 1,500 rooms, scale 4 gives 20,000 and 6,000; small
        // scales are held to at least 20 students and 6 rooms.
        const int students = std::max(20, int(5000 * scale));
        const int rooms = std::max(6, int(1500 * scale));
        // Every scale uses the same seed, classes of 20 to 45, and some rooms without a gender.
        const Input in = intake(seed, students, rooms, 20, 45, true);
        std::vector<double> times;
        Plan p;
        // Three timed runs, the median printed; p keeps the last run's plan for judging and
        // storing.
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            p = plan(in);
            times.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        const Quality q = judge(in, p);
        // Any hard-rule break makes the exit status 1.
        failed = failed || !q.broken.isEmpty();
        // The store, on a file holding the intake, and its floor on a fresh copy.
        std::vector<std::pair<QString, QString>> placements;
        for (const Placement &x : p.placed)
            placements.push_back({in.students[size_t(x.student)].studentNo, in.rooms[size_t(x.room)].roomNo});
        const QString path = QDir(work).filePath(QStringLiteral("intake-%1.mdb").arg(scaleText));
        double storeMs = -1, floorMs = -1;
        // The store is timed on a freshly filled file, then the file is filled again so the floor
        // starts from the same rows.
        if (fillDatabase(path, in)) {
            Database db;
            db.open(path);
            QElapsedTimer t;
            t.start();
            const Result<Stored> stored = store(db, placements, QDateTime::currentDateTime());
            storeMs = double(t.nsecsElapsed()) / 1e6;
            db.close();
            // A store that fails or places a different count than the plan fails the run.
            if (!stored.ok() || stored.value.placed != int(placements.size())) {
                std::printf("store failed\n");
                failed = true;
            }
            if (fillDatabase(path, in))
                floorMs = storeFloorMs(path, placements);
        }
        // storeMs and floorMs stay -1 when the database could not be filled; the shares print 100
        // % when no class got a student.
        std::printf("| %s | %d | %d | %.0f | %d | %lld | %lld (by gender %lld) | %d of %d (%.1f %%) | %d of %d (%.1f %%) | %.0f | %.0f | %.0f |\n",
                    qPrintable(scaleText), students, rooms, median(times), q.placed, q.classRooms, q.lowerBound, q.genderBound, q.fewest, q.classes,
                    q.classes ? 100.0 * q.fewest / q.classes : 100.0, q.fewestByGender, q.classes,
                    q.classes ? 100.0 * q.fewestByGender / q.classes : 100.0, storeMs, floorMs, double(peakMemoryKb()) / 1024);
        if (!q.broken.isEmpty())
            std::printf("hard rules broken: %s\n", qPrintable(q.broken.mid(0, 5).join(u',')));
    }

    if (yardstick > 0) {
        const QString solver = QStandardPaths::findExecutable(QStringLiteral("cbc"));
        if (solver.isEmpty()) {
            std::printf("\nyardstick skipped: cbc not found (Debian package coinor-cbc; bash bench/allocation-run installs it)\n");
        } else {
            std::printf("\nyardstick: the plan's cost against the exact optimum (cbc) on %d small schools\n\n", yardstick);
            std::printf("| school | students | rooms | plan cost | optimum | gap %% |\n|---|---|---|---|---|---|\n");
            double sum = 0, worst = 0;
            int solved = 0, worstAt = 0;
            for (int k = 1; k <= yardstick; ++k) {
                // Each school has its own generator from seed + k, so school k is the same in
                // every run with that seed: 30 to 60 students, 10 to 20 rooms, classes of 3 to 12.
                QRandomGenerator rng(seed + quint32(k));
                const int students = 30 + int(rng.bounded(31));
                const int rooms = 10 + int(rng.bounded(11));
                const Input in = intake(seed * 7 + quint32(k), students, rooms, 3, 12, true);
                const Plan p = plan(in);
                const Quality q = judge(in, p);
                failed = failed || !q.broken.isEmpty();
                QString why;
                const qint64 best = optimum(solver, work, k, integerProgram(in), solverSeconds, why);
                // A school without a proved positive optimum is printed with its reason and left
                // out of the average and the worst, since the gap divides by best.
                if (best <= 0) {
                    std::printf("| %d | %d | %d | %lld | %s | |\n", k, students, rooms, p.cost, qPrintable(why));
                    continue;
                }
                // Gap relative to the optimum: a plan cost of 10,300 against an optimum of 10,000
                // gives 3.00 %.
                const double gap = 100.0 * double(p.cost - best) / double(best);
                // The plan cannot beat a proved optimum of the same cost, so a negative gap means
                // the two cost models disagree, and the run fails.
                if (gap < -1e-9) {
                    std::printf("plan below the optimum: the program's cost and the integer program differ\n");
                    failed = true;
                }
                sum += gap;
                ++solved;
                if (gap > worst) {
                    worst = gap;
                    worstAt = k;
                }
                std::printf("| %d | %d | %d | %lld | %lld | %.2f |\n", k, students, rooms, p.cost, best, gap);
            }
            std::printf("\naverage gap %.2f %% over %d schools (target ≤ 2 %%); worst %.2f %% (school %d)\n", solved ? sum / solved : 0.0,
                        solved, worst, worstAt);
        }
    }
    // Status 1 when a hard rule broke, a store failed, or a plan came in below an optimum.
    return failed ? 1 : 0;
}
