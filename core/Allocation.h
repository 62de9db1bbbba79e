#pragma once
// The allocation of rooms to the students waiting for one: a plan, computed without touching the
// database, and its store and undo.
//
// The plan keeps the hard rules always: a student goes only into a room of their gender (a room
// without a gender takes the gender of its residents, or of the first newcomers it is given), never
// beyond a room's capacity, never into a locked room, into a reserved room only when of its
// department (and grade), never together with someone either of them marked as 不同住. Within them
// it lowers one number, the plan's cost (see cost() and the README):
//
//   cost = 100000 × students left unplaced
//        +  10000 × Σ over classes      of the rooms holding newcomers of the class
//        +   1000 × Σ over majors       of the rooms holding newcomers of the major
//        +    100 × Σ over departments  of the rooms holding newcomers of the department
//        +     10 × rooms partly filled after the plan (0 < residents < capacity)
//        +      3 × roommate requests not met (each asking student whose wished roommate is
//                   elsewhere)
//        +      1 × newcomers put into a room with residents, none of the newcomer's class or major
//
// A class is 院系+专业+班级 (the 班级 text holds the grade, as "2026级1班"). The plan is the same for
// the same input: every tie is broken by 学号 and 宿舍号.
#include "data/Database.h"
#include "data/Outcome.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace Allocation {

struct Student {
    QString studentNo, name, gender, department, major, gradeClass, contact;
    QStringList roommates; // the 学号 of the roommates asked for
    QStringList apart;     // the 学号 of those not to share a room with (不同住)
    qint64 fromBatch = 0;  // the stored run whose undo put them back on the list (0: an import)
};

struct Resident {
    QString studentNo, gender, department, major, gradeClass;
};

struct Room {
    QString roomNo;
    int capacity = 0;
    int occupancy = 0; // 已住人数
    QString gender;    // 入住性别; empty: none set
    std::vector<Resident> residents;
    bool locked = false;
    QString reservedDepartment; // empty: not reserved
    QString reservedGrade;      // with a department: only that grade (empty: any)
};

struct Input {
    std::vector<Student> students;
    std::vector<Room> rooms;           // the rooms the run may use
    QStringList departments;           // the departments the school has (for the reservations' check)
};

// Why a student was put where the plan puts them, from what the room holds at the end.
enum class Why { Classmates, SameMajor, SameDepartment, Requested, FreeBed };
// Why a student is left unplaced.
enum class WhyNot {
    NoGender,          // the student's gender is not given
    NoBedOfGender,     // the chosen rooms have no free bed for the gender at all
    RoomsFull,         // there were beds of the gender, all taken by others of the run
    ReservedForOthers, // the free beds left are in rooms reserved for other departments
    KeptApart,         // the free beds left are beside someone marked 不同住
};
// A problem of the input that the plan goes round, shown beside it.
enum class Trouble {
    UnknownRoommate,   // a wished roommate's 学号 is no student's (student, other)
    OtherGenderRoommate, // a wished roommate is of the other gender (student, other)
    UnknownDepartment, // a room is reserved for a department the school does not have (room, department)
};

struct Placement {
    int student = -1; // index into Input::students
    int room = -1;    // index into Input::rooms
    Why why = Why::FreeBed;
    int classmates = 0; // with Why::Classmates: how many of the class live there with them
};
struct Unplaced {
    int student = -1;
    WhyNot why = WhyNot::RoomsFull;
};
struct Problem {
    Trouble trouble;
    QString subject; // the student's 学号, or the room's 宿舍号
    QString other;   // the roommate's 学号, or the department
};

struct Plan {
    std::vector<Placement> placed; // in the order of 学号
    std::vector<Unplaced> unplaced;
    std::vector<Problem> problems;
    qint64 cost = 0;
};

// The free beds per gender before a run ("男", "女"): rooms with no gender count for both.
struct FreeBeds {
    int male = 0, female = 0, either = 0;
};
FreeBeds freeBeds(const Input &input);

// Called now and then: the share done (0..1000); false stops the plan (the result is then empty).
using Progress = std::function<bool(int done)>;

// The plan: every student placed or unplaced with a reason. Students already fixed by the caller
// (a placement the user locked) are given as fixed: student index → room index; they stay there.
Plan plan(const Input &input, const std::vector<std::pair<int, int>> &fixed = {}, const Progress &progress = {});

// The plan's cost by the definition above; assignment[s] is the room index of student s, or -1.
qint64 cost(const Input &input, const std::vector<int> &assignment);

// Whether student s may go into room r beside those already there (assignment for the other
// newcomers): gender, capacity, lock, reservation, 不同住. Used to check a move the user makes.
enum class Broken { None, Gender, Full, Locked, Reserved, Apart };
Broken check(const Input &input, const std::vector<int> &assignment, int s, int r);

// The grade of a student's 班级 ("2026级1班" → "2026"), or the 班级 when it starts without digits.
QString gradeOf(const QString &gradeClass);

// ---- Reading and storing ----

// Expects db open. The waiting students, the rooms with their residents, the reservations and
// locks, and the departments; whether the allocation's tables are there at all (kept false: none).
struct Data {
    Input input;
    bool kept = true;
};
Result<Data> read(Database &db);

// A stored run.
struct Stored {
    qint64 batch = 0;
    int placed = 0;
    // The students whose room was filled or changed by another desk meanwhile: back on the plan's
    // unplaced list (RoomsFull), nothing of theirs stored.
    QStringList sentBack;
};
// Stores the placements (student 学号 → room 宿舍号) in one write transaction as one numbered run:
// each room read again under the write lock; a room that no longer has the beds (filled by another
// desk) or whose gender no longer fits takes none of its students, who stay waiting and are named
// in sentBack; the others become residents with 入住日期 now, leave the waiting list, and their
// rooms' 已住人数 rise by exactly them.
Result<Stored> store(Database &db, const std::vector<std::pair<QString, QString>> &placements, const QDateTime &now);

// Reserves a room for a department (and grade: empty for any), locks it (never used by a run), or
// with an empty department and unlocked frees it; one write transaction.
Outcome reserve(Database &db, const QString &roomNo, const QString &department, const QString &grade, bool locked);

// The last stored run, and those of its students who moved since (checked out or changed rooms).
struct Batch {
    qint64 batch = 0; // 0: none stored
    QString at;
    int placed = 0;
    QStringList moved; // "学号" of those no longer in the room the run gave them
};
Result<Batch> lastBatch(Database &db);
// Undoes a run in one write transaction: its students still in the rooms it gave them go back to
// the waiting list (with their roommate wishes), the rooms' 已住人数 fall by exactly them, and the
// run is removed. No stay history is written. Gives how many went back.
Result<int> undo(Database &db, qint64 batch);

} // namespace Allocation
