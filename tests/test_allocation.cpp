// The allocation of rooms to the waiting students: the plan's hard rules as a table of cases, its
// soft rules where they decide, its reasons and their texts, its sameness for the same input, and
// the store and undo of a plan against the database (counts equal to residents, a room filled by
// another desk between the plan and the store, students who moved before an undo).
#include "core/Allocation.h"
#include "core/DateTimeText.h"
#include "app/MainWindow.h"
#include "data/Database.h"
#include "pages/allocation/AllocationWindow.h"
#include "tests/checkin_support.h"
#include "tests/support/TestSupport.h"
#include "widgets/Failure.h"

#include <QComboBox>
#include <QListWidget>
#include <QProgressBar>
#include <QRandomGenerator>

using namespace Allocation;
using CheckInTest::addRoom;

namespace {

// A room written "101:4:男" (number, capacity, gender), with options after more colons:
// "lock", "res=院系" or "res=院系/年级", and residents "有=学号/院系/专业/班级" (their gender is
// the room's).
Room roomOf(const QString &spec)
{
    const QStringList parts = spec.split(u':');
    Room r;
    r.roomNo = parts.value(0);
    r.capacity = parts.value(1).toInt();
    r.gender = parts.value(2);
    for (const QString &option : parts.mid(3)) {
        if (option == u"lock") {
            r.locked = true;
        } else if (option.startsWith(u"res=")) {
            const QStringList res = option.mid(4).split(u'/');
            r.reservedDepartment = res.value(0);
            r.reservedGrade = res.value(1);
        } else if (option.startsWith(u"有=")) {
            const QStringList f = option.mid(2).split(u'/');
            r.residents.push_back({f.value(0), r.gender, f.value(1), f.value(2), f.value(3)});
            ++r.occupancy;
        }
    }
    return r;
}

// A student written "学号:性别:院系:专业:班级", with options "apart=学号,学号" and "wish=学号".
Student studentOf(const QString &spec)
{
    const QStringList parts = spec.split(u':');
    Student s;
    s.studentNo = parts.value(0);
    s.name = QStringLiteral("学生") + s.studentNo;
    s.gender = parts.value(1);
    s.department = parts.value(2);
    s.major = parts.value(3);
    s.gradeClass = parts.value(4);
    for (const QString &option : parts.mid(5)) {
        if (option.startsWith(u"apart="))
            s.apart = option.mid(6).split(u',');
        else if (option.startsWith(u"wish="))
            s.roommates = option.mid(5).split(u',');
    }
    return s;
}

Input inputOf(const QStringList &rooms, const QStringList &students)
{
    Input in;
    for (const QString &r : rooms)
        in.rooms.push_back(roomOf(r));
    for (const QString &s : students)
        in.students.push_back(studentOf(s));
    in.departments = QStringList{"计算机", "经管", "外语"};
    return in;
}

// The plan as texts: "学号>宿舍号 reason" for the placed and "学号 reason" for the unplaced, by 学号.
QStringList shown(const Input &in, const Plan &p)
{
    QStringList out;
    for (const Placement &x : p.placed)
        out << in.students[size_t(x.student)].studentNo + u'>' + in.rooms[size_t(x.room)].roomNo + u' ' + placedText(x.why, x.classmates);
    for (const Unplaced &u : p.unplaced)
        out << in.students[size_t(u.student)].studentNo + u' ' + unplacedText(u.why, in.students[size_t(u.student)].gender);
    out.sort();
    return out;
}

std::vector<int> assignmentOf(const Input &in, const Plan &p)
{
    std::vector<int> a(in.students.size(), -1);
    for (const Placement &x : p.placed)
        a[size_t(x.student)] = x.room;
    return a;
}

// Every hard rule over a whole plan: the broken ones, as texts.
QStringList brokenRules(const Input &in, const Plan &p)
{
    QStringList out;
    const std::vector<int> a = assignmentOf(in, p);
    std::vector<int> added(in.rooms.size(), 0);
    std::vector<QString> genderIn(in.rooms.size());
    for (size_t r = 0; r < in.rooms.size(); ++r) {
        genderIn[r] = in.rooms[r].gender;
        for (const Resident &res : in.rooms[r].residents)
            genderIn[r] = genderIn[r].isEmpty() ? res.gender : genderIn[r];
    }
    for (size_t s = 0; s < a.size(); ++s) {
        if (a[s] < 0)
            continue;
        const Student &st = in.students[s];
        const Room &room = in.rooms[size_t(a[s])];
        ++added[size_t(a[s])];
        if (genderIn[size_t(a[s])].isEmpty())
            genderIn[size_t(a[s])] = st.gender;
        if (st.gender != genderIn[size_t(a[s])])
            out << st.studentNo + QStringLiteral(" gender");
        if (room.locked)
            out << st.studentNo + QStringLiteral(" locked");
        if (!room.reservedDepartment.isEmpty()
            && (st.department != room.reservedDepartment || (!room.reservedGrade.isEmpty() && gradeOf(st.gradeClass) != room.reservedGrade)))
            out << st.studentNo + QStringLiteral(" reserved");
        for (size_t t = 0; t < a.size(); ++t) {
            if (t != s && a[t] == a[s] && (st.apart.contains(in.students[t].studentNo) || in.students[t].apart.contains(st.studentNo)))
                out << st.studentNo + QStringLiteral(" apart");
        }
    }
    for (size_t r = 0; r < in.rooms.size(); ++r) {
        if (in.rooms[r].occupancy + added[r] > in.rooms[r].capacity)
            out << in.rooms[r].roomNo + QStringLiteral(" over capacity");
    }
    return out;
}

// A school of random classes and rooms, some partly filled, some without a gender.
Input randomInput(quint32 seed, int students, int rooms)
{
    QRandomGenerator rng(seed);
    Input in;
    in.departments = QStringList{"计算机", "经管", "外语"};
    int made = 0;
    for (int c = 0; made < students; ++c) {
        const int size = std::min(students - made, 3 + int(rng.bounded(10)));
        const QString dep = in.departments[int(rng.bounded(3))];
        const QString major = dep + QString::number(rng.bounded(2));
        const QString gender = rng.bounded(2) ? QStringLiteral("男") : QStringLiteral("女");
        for (int k = 0; k < size; ++k, ++made)
            in.students.push_back({QStringLiteral("S%1").arg(made, 4, 10, QLatin1Char('0')), QString(), gender, dep, major,
                                   QStringLiteral("2026级%1班").arg(c), QString(), {}, {}, 0});
    }
    for (int r = 0; r < rooms; ++r) {
        Room room;
        room.roomNo = QStringLiteral("R%1").arg(r, 3, 10, QLatin1Char('0'));
        room.capacity = 4 + int(rng.bounded(3));
        const int kind = int(rng.bounded(5));
        room.gender = kind == 0 ? QString() : kind % 2 ? QStringLiteral("男") : QStringLiteral("女");
        if (!room.gender.isEmpty() && rng.bounded(4) == 0) {
            room.occupancy = 1 + int(rng.bounded(2));
            for (int k = 0; k < room.occupancy; ++k)
                room.residents.push_back({room.roomNo + QString::number(k), room.gender, QStringLiteral("经管"), QStringLiteral("经管0"),
                                          QStringLiteral("2025级1班")});
        }
        in.rooms.push_back(room);
    }
    return in;
}

QStringList waitingNumbers(const TestSupport::Workspace &ws)
{
    QStringList out;
    for (const QStringList &r : ws.rows("select 学号 from 待分配学生 order by 学号"))
        out << r.first();
    return out;
}

} // namespace

class TestAllocation : public QObject {
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void sameInputSamePlan();
    void randomSchoolsKeepTheHardRules();
    void problemsOfTheInput();
    void storeAndUndo();
    void roomFilledByAnotherDeskMeanwhile();
    void undoLeavesThoseWhoMoved();
    void windowPlansMovesConfirmsAndUndoes();
    void windowReservesAndLocksRooms();
};

void TestAllocation::rules_data()
{
    QTest::addColumn<QStringList>("rooms");
    QTest::addColumn<QStringList>("students");
    QTest::addColumn<QStringList>("plan");

    QTest::newRow("gender: no bed for girls")
        << QStringList{"101:4:男"} << QStringList{"1:男:计算机:软件:2026级1班", "2:女:计算机:软件:2026级1班"}
        << QStringList{"1>101 仅剩空位", "2 没有空余的女生床位"};
    QTest::newRow("gender: a room without one takes one gender only")
        << QStringList{"101:4:"} << QStringList{"1:男:计算机:软件:2026级1班", "2:女:计算机:软件:2026级1班"}
        << QStringList{"1 所选宿舍已满", "2>101 仅剩空位"};
    QTest::newRow("gender: not given")
        << QStringList{"101:4:男"} << QStringList{"1::计算机:软件:2026级1班"} << QStringList{"1 性别未填写"};
    QTest::newRow("capacity: the last one left out")
        << QStringList{"101:2:男"} << QStringList{"1:男:计算机:软件:2026级1班", "2:男:计算机:软件:2026级1班", "3:男:计算机:软件:2026级1班"}
        << QStringList{"1>101 与同班1人同住", "2>101 与同班1人同住", "3 所选宿舍已满"};
    QTest::newRow("capacity: residents count")
        << QStringList{"101:2:男:有=R1/经管/会计/2025级1班"} << QStringList{"1:男:计算机:软件:2026级1班", "2:男:计算机:软件:2026级1班"}
        << QStringList{"1>101 仅剩空位", "2 所选宿舍已满"};
    QTest::newRow("lock: never used")
        << QStringList{"101:4:男:lock", "102:4:男"} << QStringList{"1:男:计算机:软件:2026级1班"} << QStringList{"1>102 仅剩空位"};
    QTest::newRow("lock: the only room")
        << QStringList{"101:4:男:lock"} << QStringList{"1:男:计算机:软件:2026级1班"} << QStringList{"1 没有空余的男生床位"};
    QTest::newRow("reservation: kept for its department")
        << QStringList{"101:2:男:res=经管", "102:2:男"}
        << QStringList{"1:男:计算机:软件:2026级1班", "2:男:经管:会计:2026级2班", "3:男:计算机:软件:2026级1班", "4:男:计算机:软件:2026级1班"}
        << QStringList{"1>102 与同班1人同住", "2>101 仅剩空位", "3>102 与同班1人同住", "4 预留给其他院系"};
    QTest::newRow("reservation: department and grade")
        << QStringList{"101:2:男:res=经管/2026"} << QStringList{"1:男:经管:会计:2025级1班", "2:男:经管:会计:2026级1班"}
        << QStringList{"1 预留给其他院系", "2>101 仅剩空位"};
    QTest::newRow("不同住: classmates split")
        << QStringList{"101:2:男", "102:2:男"} << QStringList{"1:男:计算机:软件:2026级1班:apart=2", "2:男:计算机:软件:2026级1班"}
        << QStringList{"1>101 仅剩空位", "2>102 仅剩空位"};
    QTest::newRow("不同住: the only bed is beside them")
        << QStringList{"101:2:男"} << QStringList{"1:男:计算机:软件:2026级1班", "2:男:计算机:软件:2026级1班:apart=1"}
        << QStringList{"1>101 仅剩空位", "2 剩余床位旁有标记为不同住的同学"};
    QTest::newRow("不同住: with a resident")
        << QStringList{"101:2:男:有=R1/经管/会计/2025级1班", "102:2:男"} << QStringList{"1:男:经管:会计:2025级1班:apart=R1"}
        << QStringList{"1>102 仅剩空位"};
    QTest::newRow("class whole into the room that fits it best")
        << QStringList{"101:6:男", "102:4:男"}
        << QStringList{"1:男:计算机:软件:2026级1班", "2:男:计算机:软件:2026级1班", "3:男:计算机:软件:2026级1班", "4:男:计算机:软件:2026级1班"}
        << QStringList{"1>102 与同班3人同住", "2>102 与同班3人同住", "3>102 与同班3人同住", "4>102 与同班3人同住"};
    QTest::newRow("a class larger than a room fills rooms whole")
        << QStringList{"101:4:男", "102:4:男", "103:4:男"}
        << QStringList{"1:男:计算机:软件:2026级1班", "2:男:计算机:软件:2026级1班", "3:男:计算机:软件:2026级1班", "4:男:计算机:软件:2026级1班",
                       "5:男:计算机:软件:2026级1班", "6:男:计算机:软件:2026级2班"}
        << QStringList{"1>101 与同班3人同住", "2>101 与同班3人同住", "3>101 与同班3人同住", "4>101 与同班3人同住", "5>102 同专业",
                       "6>102 同专业"};
    QTest::newRow("a newcomer joins residents of the same major")
        << QStringList{"101:4:男:有=R1/经管/会计/2025级1班", "102:4:男:有=R2/计算机/软件/2025级1班"}
        << QStringList{"1:男:计算机:软件:2026级1班"} << QStringList{"1>102 同专业"};
    QTest::newRow("requested roommates together")
        << QStringList{"101:2:男", "102:2:男"} << QStringList{"1:男:计算机:软件:2026级1班:wish=3", "2:男:经管:会计:2026级2班", "3:男:外语:英语:2026级3班:wish=1"}
        << QStringList{"1>102 与所请室友同住", "2>101 仅剩空位", "3>102 与所请室友同住"};
}

// Each hard rule, and the soft rules where they decide, on the smallest school that shows it;
// the reasons as the window words them.
void TestAllocation::rules()
{
    QFETCH(QStringList, rooms);
    QFETCH(QStringList, students);
    QFETCH(QStringList, plan);
    const Input in = inputOf(rooms, students);
    const Plan p = Allocation::plan(in);
    QCOMPARE(shown(in, p), plan);
    QCOMPARE(brokenRules(in, p), QStringList());
    QCOMPARE(p.cost, Allocation::cost(in, assignmentOf(in, p)));
}

// The same students and rooms given in another order make the same plan.
void TestAllocation::sameInputSamePlan()
{
    Input in = randomInput(7, 120, 40);
    const QStringList first = shown(in, plan(in));
    QCOMPARE(shown(in, plan(in)), first);
    std::reverse(in.students.begin(), in.students.end());
    QCOMPARE(shown(in, plan(in)), first);
}

// Schools of random classes and rooms: no hard rule broken, nobody left out while a fitting bed
// is free, and every class in no fewer rooms than it needs.
void TestAllocation::randomSchoolsKeepTheHardRules()
{
    for (quint32 seed = 1; seed <= 30; ++seed) {
        const Input in = randomInput(seed, 40 + int(seed % 3) * 10, 12 + int(seed % 5) * 2);
        const Plan p = plan(in);
        QVERIFY2(brokenRules(in, p).isEmpty(), qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(brokenRules(in, p).join(u','))));
        QCOMPARE(p.placed.size() + p.unplaced.size(), in.students.size());
        QCOMPARE(p.cost, cost(in, assignmentOf(in, p)));
        const std::vector<int> a = assignmentOf(in, p);
        for (const Unplaced &u : p.unplaced) {
            for (size_t r = 0; r < in.rooms.size(); ++r)
                QVERIFY2(check(in, a, u.student, int(r)) != Broken::None, qPrintable(QStringLiteral("seed %1: a bed left free").arg(seed)));
        }
    }
}

// A wish naming nobody, a wish for the other gender, a reservation for no department: shown as
// problems beside the plan, which is made all the same.
void TestAllocation::problemsOfTheInput()
{
    Input in = inputOf({"101:2:男:res=美术", "102:2:男"}, {"1:男:计算机:软件:2026级1班:wish=9", "2:男:计算机:软件:2026级1班:wish=3", "3:女:外语:英语:2026级3班"});
    const Plan p = plan(in);
    QStringList problems;
    for (const Problem &x : p.problems)
        problems << allocationProblemText(x);
    QCOMPARE(problems, (QStringList{"学生 1 的室友学号 9 不存在", "学生 2 申请的室友 3 性别不同", "宿舍 101 预留给的院系“美术”不存在"}));
    QCOMPARE(p.placed.size(), size_t(2));
}

// A plan stored as one run: the students become residents of their rooms with the time of the
// store, leave the waiting list, and every room's count equals its residents; its undo puts them
// back on the list with their wishes and writes no stay history.
void TestAllocation::storeAndUndo()
{
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "0", "男");
    addRoom(ws, "102", "2", "0", "女");
    CheckInTest::addResident(ws, "R1", "老生", "101");
    ws.exec("update 宿舍信息 set 已住人数=1 where 宿舍号='101'");
    ws.execAll({"insert into 待分配学生(学号,姓名,性别,院系,专业,班级,室友学号,不同住,来自批次) values "
                "('1','甲','男','计算机','软件','2026级1班','2','',0),('2','乙','男','计算机','软件','2026级1班','1','',0),"
                "('3','丙','女','外语','英语','2026级3班','','',0),('4','丁','女','外语','英语','2026级3班','','',0),"
                "('5','戊','女','外语','英语','2026级3班','','',0)"});
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    const Result<Data> read = Allocation::read(db);
    QVERIFY(read.ok());
    QCOMPARE(read.value.input.students.size(), size_t(5));
    const Plan p = plan(read.value.input);
    QCOMPARE(shown(read.value.input, p), (QStringList{"1>101 与同班1人同住", "2>101 与同班1人同住", "3>102 与同班1人同住",
                                                      "4>102 与同班1人同住", "5 所选宿舍已满"}));
    std::vector<std::pair<QString, QString>> placements;
    for (const Placement &x : p.placed)
        placements.push_back({read.value.input.students[size_t(x.student)].studentNo, read.value.input.rooms[size_t(x.room)].roomNo});
    const QDateTime now = QDateTime::currentDateTime();
    const Result<Stored> stored = store(db, placements, now);
    QVERIFY(stored.ok());
    QCOMPARE(stored.value.placed, 4);
    QCOMPARE(stored.value.batch, qint64(1));
    QCOMPARE(ws.rows("select 学号,宿舍号,入住日期 from 个人信息 where 学号 <> 'R1' order by 学号"),
             (QList<QStringList>{{"1", "101", dateTimeText(now)}, {"2", "101", dateTimeText(now)}, {"3", "102", dateTimeText(now)},
                                 {"4", "102", dateTimeText(now)}}));
    QCOMPARE(waitingNumbers(ws), QStringList{"5"});
    QCOMPARE(ws.rows("select 宿舍号,已住人数 from 宿舍信息 order by 宿舍号"), (QList<QStringList>{{"101", "3"}, {"102", "2"}}));
    QCOMPARE(TestSupport::countsOff(ws), QStringList());
    QCOMPARE(ws.rows("select 批次号,人数 from 分配批次"), (QList<QStringList>{{"1", "4"}}));

    const Result<Batch> last = lastBatch(db);
    QVERIFY(last.ok());
    QCOMPARE(last.value.batch, qint64(1));
    QCOMPARE(last.value.moved, QStringList());
    const Result<int> undone = undo(db, 1);
    QVERIFY(undone.ok());
    QCOMPARE(undone.value, 4);
    QCOMPARE(ws.rows("select 学号,室友学号,来自批次 from 待分配学生 order by 学号"),
             (QList<QStringList>{{"1", "2", "1"}, {"2", "1", "1"}, {"3", "", "1"}, {"4", "", "1"}, {"5", "", "0"}}));
    QCOMPARE(ws.rows("select 学号 from 个人信息"), QList<QStringList>{{"R1"}});
    QCOMPARE(ws.rows("select 宿舍号,已住人数 from 宿舍信息 order by 宿舍号"), (QList<QStringList>{{"101", "1"}, {"102", "0"}}));
    QCOMPARE(TestSupport::countsOff(ws), QStringList());
    QCOMPARE(ws.scalar("select count(*) from 住宿记录"), QStringLiteral("0"));
    QCOMPARE(ws.scalar("select count(*) from 分配批次"), QStringLiteral("0"));
    QCOMPARE(lastBatch(db).value.batch, qint64(0));
}

// Between the plan and its store another desk fills a room (or keeps it for the other gender):
// that room's students stay waiting and are named, the others are stored, nothing is over-full.
void TestAllocation::roomFilledByAnotherDeskMeanwhile()
{
    TestSupport::Workspace ws;
    addRoom(ws, "101", "2", "0", "男");
    addRoom(ws, "102", "2", "0", "男");
    addRoom(ws, "103", "2", "0", "男");
    ws.execAll({"insert into 待分配学生(学号,姓名,性别,院系,专业,班级,来自批次) values "
                "('1','甲','男','计算机','软件','2026级1班',0),('2','乙','男','计算机','软件','2026级1班',0),"
                "('3','丙','男','外语','英语','2026级3班',0),('4','丁','男','外语','英语','2026级3班',0),"
                "('5','戊','男','经管','会计','2026级5班',0),('6','己','男','经管','会计','2026级5班',0)"});
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    const Result<Data> read = Allocation::read(db);
    const Plan p = plan(read.value.input);
    QCOMPARE(p.placed.size(), size_t(6));
    std::vector<std::pair<QString, QString>> placements;
    for (const Placement &x : p.placed)
        placements.push_back({read.value.input.students[size_t(x.student)].studentNo, read.value.input.rooms[size_t(x.room)].roomNo});
    // The other desk: a check-in into 101, a gender change of 102, and student 6 checked in by hand
    // (still on the waiting list).
    CheckInTest::addResident(ws, "X1", "别人", "101");
    ws.execAll({"update 宿舍信息 set 已住人数=1 where 宿舍号='101'", "update 宿舍信息 set 入住性别='女' where 宿舍号='102'"});
    CheckInTest::addResident(ws, "6", "己", "103");
    ws.exec("update 宿舍信息 set 已住人数=1 where 宿舍号='103'");
    const Result<Stored> stored = store(db, placements, QDateTime::currentDateTime());
    QVERIFY(stored.ok());
    QCOMPARE(stored.value.sentBack, (QStringList{"1", "2", "3", "4", "6"}));
    QCOMPARE(stored.value.placed, 1);
    QCOMPARE(ws.rows("select 学号,宿舍号 from 个人信息 order by 学号"), (QList<QStringList>{{"5", "103"}, {"6", "103"}, {"X1", "101"}}));
    QCOMPARE(waitingNumbers(ws), (QStringList{"1", "2", "3", "4", "6"}));
    QCOMPARE(TestSupport::countsOff(ws), QStringList());
    QCOMPARE(ws.rows("select 宿舍号,已住人数 from 宿舍信息 order by 宿舍号"), (QList<QStringList>{{"101", "1"}, {"102", "0"}, {"103", "2"}}));
    // The next plan does not offer the student who has a room.
    const Result<Data> again = Allocation::read(db);
    QStringList offered;
    for (const Student &s : again.value.input.students)
        offered << s.studentNo;
    QCOMPARE(offered, (QStringList{"1", "2", "3", "4"}));
}

// Students of a run who checked out or changed rooms since: named by the last run, and left where
// they are by its undo, which puts the rest back.
void TestAllocation::undoLeavesThoseWhoMoved()
{
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "0", "男");
    addRoom(ws, "102", "4", "0", "男");
    ws.execAll({"insert into 待分配学生(学号,姓名,性别,院系,专业,班级,来自批次) values "
                "('1','甲','男','计算机','软件','2026级1班',0),('2','乙','男','计算机','软件','2026级1班',0),"
                "('3','丙','男','计算机','软件','2026级1班',0)"});
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    const Result<Stored> stored = store(db, {{"1", "101"}, {"2", "101"}, {"3", "101"}}, QDateTime::currentDateTime());
    QVERIFY(stored.ok());
    // 1 changed to 102, 2 checked out.
    ws.execAll({"update 个人信息 set 宿舍号='102' where 学号='1'", "update 宿舍信息 set 已住人数=2 where 宿舍号='101'",
                "update 宿舍信息 set 已住人数=1 where 宿舍号='102'", "delete from 个人信息 where 学号='2'",
                "update 宿舍信息 set 已住人数=1 where 宿舍号='101'"});
    const Result<Batch> last = lastBatch(db);
    QCOMPARE(last.value.moved, (QStringList{"1", "2"}));
    const Result<int> undone = undo(db, last.value.batch);
    QVERIFY(undone.ok());
    QCOMPARE(undone.value, 1);
    QCOMPARE(waitingNumbers(ws), QStringList{"3"});
    QCOMPARE(ws.rows("select 学号,宿舍号 from 个人信息"), (QList<QStringList>{{"1", "102"}}));
    QCOMPARE(TestSupport::countsOff(ws), QStringList());
}

// The window driven as the clerk does: opened from the data page, the rooms narrowed, a plan made
// and shown with its reasons, room by room and summed up; a student moved against a rule after
// the question; the plan stored; the run undone. What is shown and what is stored, each step.
void TestAllocation::windowPlansMovesConfirmsAndUndoes()
{
    using CheckInTest::describeAll;
    using TestSupport::child;
    using TestSupport::click;
    TestSupport::Workspace ws;
    addRoom(ws, "101", "2", "0", "男");
    addRoom(ws, "102", "2", "0", "男");
    addRoom(ws, "201", "4", "0", "女");
    addRoom(ws, "301", "4", "0", "男");
    ws.execAll({"insert into 待分配学生(学号,姓名,性别,院系,专业,班级,来自批次) values "
                "('1','甲','男','计算机','软件','2026级1班',0),('2','乙','男','计算机','软件','2026级1班',0),"
                "('3','丙','男','外语','英语','2026级3班',0),('4','丁','女','外语','英语','2026级4班',0)"});
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    child<QTabWidget>(&w, "高级选择夹1")->setCurrentIndex(5);
    QCoreApplication::processEvents();
    click(child<QPushButton>(&w, "按钮_新生分配"));
    auto *a = TestSupport::window<AllocationWindow>(QStringLiteral("窗口_新生分配"));
    QVERIFY(a);
    QCOMPARE(a->windowTitle(), QStringLiteral("新生分配"));
    QCOMPARE(child<QLabel>(a, "标签_分配_待分配")->text(),
             QStringLiteral("待分配学生 4 人(男 3,女 1);空床位: 男生 8,女生 4,未设性别 0"));
    auto *rooms = child<QListWidget>(a, "列表框_分配_宿舍");
    QCOMPARE(rooms->count(), 4);
    // Narrowed by the beginning of the number, by a pattern, by gender.
    const auto listed = [rooms] {
        QStringList out;
        for (int k = 0; k < rooms->count(); ++k)
            out << rooms->item(k)->text();
        return out;
    };
    TestSupport::typeInto(child<QLineEdit>(a, "编辑框_分配_宿舍号"), QStringLiteral("1"));
    QCOMPARE(listed(), (QStringList{"101(男,空2)", "102(男,空2)"}));
    TestSupport::typeInto(child<QLineEdit>(a, "编辑框_分配_宿舍号"), QStringLiteral("?01"));
    QCOMPARE(listed(), (QStringList{"101(男,空2)", "201(女,空4)", "301(男,空4)"}));
    TestSupport::pick(child<QComboBox>(a, "组合框_分配_性别"), 2);
    QCOMPARE(listed(), (QStringList{"201(女,空4)"}));
    TestSupport::pick(child<QComboBox>(a, "组合框_分配_性别"), 0);
    TestSupport::typeInto(child<QLineEdit>(a, "编辑框_分配_宿舍号"), QString());
    QCOMPARE(rooms->count(), 4);
    rooms->item(3)->setCheckState(Qt::Unchecked); // 301
    click(child<QPushButton>(a, "按钮_分配_生成方案"));
    QCOMPARE(child<QProgressBar>(a, "进度条_分配")->value(), 1000);
    auto *preview = child<ReportListView>(a, "超级列表框_分配方案");
    QCOMPARE(TestSupport::shownRows(preview),
             (QList<QStringList>{{"1", "甲", "男", "计算机", "软件", "2026级1班", "101", "与同班1人同住"},
                                 {"2", "乙", "男", "计算机", "软件", "2026级1班", "101", "与同班1人同住"},
                                 {"3", "丙", "男", "外语", "英语", "2026级3班", "102", "仅剩空位"},
                                 {"4", "丁", "女", "外语", "英语", "2026级4班", "201", "仅剩空位"}}));
    QCOMPARE(TestSupport::shownRows(child<ReportListView>(a, "超级列表框_分配宿舍")),
             (QList<QStringList>{{"101", "2", "0", "2", "甲(1)、乙(2)"}, {"102", "2", "0", "1", "丙(3)"}, {"201", "4", "0", "1", "丁(4)"}}));
    QCOMPARE(child<QLabel>(a, "标签_分配_汇总")->text(), QStringLiteral("已分配 4 / 4 人,使用宿舍 3 间,班级集中在最少宿舍中 3 / 3 个。"));

    // 丙 into the full 101: the rule broken is asked about; 取消 keeps the plan, 确定 moves.
    preview->setCurrentIndex(preview->model()->index(2, 0));
    TestSupport::typeInto(child<QLineEdit>(a, "编辑框_分配_目标宿舍"), QStringLiteral("101"));
    log.answers.push_back(Messages::Answer::Cancel);
    click(child<QPushButton>(a, "按钮_分配_调整"));
    QCOMPARE(describeAll(log.boxes), QStringList{"[新生分配] 宿舍已满,确定把 3 调整到宿舍 101 吗? (OK/Cancel)"});
    QCOMPARE(preview->cell(2, 6), QStringLiteral("102"));
    // 丁 into a boys' room is refused by the question too; into 101 the boy 丙 goes with 取消 no.
    log.clear();
    TestSupport::typeInto(child<QLineEdit>(a, "编辑框_分配_目标宿舍"), QStringLiteral("201"));
    log.answers.push_back(Messages::Answer::Ok);
    click(child<QPushButton>(a, "按钮_分配_调整"));
    QCOMPARE(describeAll(log.boxes), QStringList{"[新生分配] 性别与宿舍不符,确定把 3 调整到宿舍 201 吗? (OK/Cancel)"});
    QCOMPARE(preview->cell(2, 6), QStringLiteral("201"));
    QCOMPARE(preview->cell(2, 7), QStringLiteral("手动调整"));
    // Moved back to his own room's kind: 102 breaks no rule and asks nothing.
    log.clear();
    preview->setCurrentIndex(preview->model()->index(2, 0));
    TestSupport::typeInto(child<QLineEdit>(a, "编辑框_分配_目标宿舍"), QStringLiteral("102"));
    click(child<QPushButton>(a, "按钮_分配_调整"));
    QCOMPARE(log.boxes.size(), 0);
    QCOMPARE(preview->cell(2, 6), QStringLiteral("102"));

    log.answers.push_back(Messages::Answer::Ok);
    click(child<QPushButton>(a, "按钮_分配_确认"));
    QCOMPARE(describeAll(log.boxes), (QStringList{"[新生分配] 确定按方案为 4 名学生分配宿舍吗? (OK/Cancel)",
                                                  "[新生分配] 分配完成(批次 1),4 名学生已入住。 (OK)"}));
    QCOMPARE(ws.rows("select 学号,宿舍号 from 个人信息 order by 学号"),
             (QList<QStringList>{{"1", "101"}, {"2", "101"}, {"3", "102"}, {"4", "201"}}));
    QCOMPARE(waitingNumbers(ws), QStringList());
    QCOMPARE(TestSupport::countsOff(ws), QStringList());
    QCOMPARE(child<QLabel>(a, "标签_分配_待分配")->text(), QStringLiteral("待分配学生 0 人(男 0,女 0);空床位: 男生 5,女生 3,未设性别 0"));
    QCOMPARE(preview->rowCount(), 0);

    log.clear();
    log.answers.push_back(Messages::Answer::Ok);
    click(child<QPushButton>(a, "按钮_分配_撤销"));
    QCOMPARE(log.boxes.size(), 2);
    QVERIFY2(log.boxes[0].text.startsWith(QStringLiteral("确定撤销批次 1(")), qPrintable(log.boxes[0].text));
    QCOMPARE(log.boxes[0].buttons, Messages::Buttons::OkCancelSafe);
    QCOMPARE(log.boxes[1].text, QStringLiteral("已撤销批次 1,4 名学生回到待分配名单。"));
    QCOMPARE(waitingNumbers(ws), (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(ws.scalar("select count(*) from 个人信息"), QStringLiteral("0"));
    QCOMPARE(TestSupport::countsOff(ws), QStringList());
    QCOMPARE(child<QLabel>(a, "标签_分配_待分配")->text(), QStringLiteral("待分配学生 4 人(男 3,女 1);空床位: 男生 8,女生 4,未设性别 0"));
    a->close();
}

// A room reserved for a department, a room locked, and freed again, through the window: stored in
// 宿舍预留, shown in the room list, and kept by the plan.
void TestAllocation::windowReservesAndLocksRooms()
{
    using TestSupport::child;
    using TestSupport::click;
    TestSupport::Workspace ws;
    addRoom(ws, "101", "2", "0", "男");
    addRoom(ws, "102", "1", "0", "男");
    ws.exec("insert into 待分配学生(学号,姓名,性别,院系,专业,班级,来自批次) values "
            "('1','甲','男','计算机','软件','2026级1班',0),('2','乙','男','外语','英语','2026级3班',0)");
    TestSupport::MessageLog log;
    AllocationWindow *a = openAllocation(ws.databasePath(), nullptr);
    QVERIFY(a);
    auto *rooms = child<QListWidget>(a, "列表框_分配_宿舍");
    const auto listed = [rooms] {
        QStringList out;
        for (int k = 0; k < rooms->count(); ++k)
            out << rooms->item(k)->text() + (rooms->item(k)->checkState() == Qt::Checked ? QStringLiteral(" ✓") : QString());
        return out;
    };
    const auto plan = [a] {
        click(child<QPushButton>(a, "按钮_分配_生成方案"));
        return TestSupport::shownColumn(child<ReportListView>(a, "超级列表框_分配方案"), 6)
            + TestSupport::shownColumn(child<ReportListView>(a, "超级列表框_分配方案"), 7);
    };
    rooms->setCurrentRow(0);
    TestSupport::typeInto(child<QLineEdit>(a, "编辑框_分配_预留院系"), QStringLiteral("外语"));
    click(child<QPushButton>(a, "按钮_分配_预留"));
    QCOMPARE(ws.rows("select 宿舍号,院系,年级,锁定 from 宿舍预留"), (QList<QStringList>{{"101", "外语", "", "0"}}));
    QCOMPARE(listed(), (QStringList{"101(男,空2) 预留:外语 ✓", "102(男,空1) ✓"}));
    QCOMPARE(plan(), (QStringList{"102", "101", "仅剩空位", "仅剩空位"}));

    rooms->setCurrentRow(1);
    click(child<QPushButton>(a, "按钮_分配_锁定"));
    QCOMPARE(ws.rows("select 宿舍号,院系,锁定 from 宿舍预留 order by 宿舍号"), (QList<QStringList>{{"101", "外语", "0"}, {"102", "", "1"}}));
    QCOMPARE(listed(), (QStringList{"101(男,空2) 预留:外语 ✓", "102(男,空1) 已锁定"}));
    QCOMPARE(plan(), (QStringList{"101", "", "仅剩空位", "预留给其他院系"}));

    rooms->setCurrentRow(1);
    click(child<QPushButton>(a, "按钮_分配_解除"));
    QCOMPARE(ws.rows("select 宿舍号 from 宿舍预留"), (QList<QStringList>{{"101"}}));
    QCOMPARE(listed(), (QStringList{"101(男,空2) 预留:外语 ✓", "102(男,空1) ✓"}));
    QCOMPARE(log.boxes.size(), 0);
    a->close();
}

SORVANE_TEST_MAIN(TestAllocation)
#include "test_allocation.moc"
