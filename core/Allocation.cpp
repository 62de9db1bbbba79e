/*
 * Plans the placing of waiting students into rooms and stores it. read gathers the waiting
 * students, the rooms with their residents and the reservations into an Input. plan places
 * students who have a gender, first by whole classes, then by major, by department and one by one,
 * then improves the result by moves and swaps that lower a weighted cost. store writes a chosen
 * plan back in one write transaction, checks each room again and sends back what no longer fits;
 * undo takes a batch back. State holds the working assignment with the per-room counts that cost,
 * move and affinity read, so every change goes through put and take.
 */
#include "core/Allocation.h"

#include "core/DateTimeText.h"
#include "core/OperationLog.h"
#include "core/Transaction.h"
#include "data/AllocationStatements.h"
#include "data/ManagementStatements.h"
#include "data/PackedRows.h"
#include "data/Statements.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <numeric>

namespace Allocation {

namespace {

// The cost weights: an unplaced student 100 000, each (class, room) pair in use 10 000, each
// (major, room) pair 1 000 and each (department, room) pair 100. A partly filled room adds 10, an
// unmet roommate wish 3 and a stranger 1. So a class split over two rooms costs 20 000 against 10
// 000 kept together.
constexpr qint64 kUnplaced = 100000;
constexpr qint64 kClassRoom = 10000;
constexpr qint64 kMajorRoom = 1000;
constexpr qint64 kDepartmentRoom = 100;
constexpr qint64 kPartlyFilled = 10;
constexpr qint64 kRequestApart = 3;
constexpr qint64 kStranger = 1;

QStringList numbersIn(const QString &text)
{
    // Splits on runs of white space, ASCII or full-width commas and semicolons, and 、. "1001，1002
    // 1001" gives 1001 and 1002 once each.
    static const QRegularExpression separators(QStringLiteral("[\\s,，、;；]+"));
    QStringList out = text.split(separators, Qt::SkipEmptyParts);
    out.removeDuplicates();
    return out;
}

// The plan's working state: who is where, with the counts the cost is made of.
class State {
public:
    explicit State(const Input &in)
        : input(in)
        , n(int(in.students.size()))
        , m(int(in.rooms.size()))
    {
        assignment.assign(size_t(n), -1);
        fixedStudent.assign(size_t(n), false);
        newcomers.resize(size_t(m));
        freeBeds.resize(size_t(m));
        gender.resize(size_t(m));
        roomGender.resize(size_t(m));
        residentClass.resize(size_t(m));
        residentMajor.resize(size_t(m));
        residentNos.resize(size_t(m));
        studentClass.resize(size_t(n));
        studentMajor.resize(size_t(n));
        studentDepartment.resize(size_t(n));
        for (int s = 0; s < n; ++s) {
            const Student &st = in.students[size_t(s)];
            byNumber.insert(st.studentNo, s);
            // Keys join their parts with U+001F, which keeps department "A" with major "BC" apart
            // from "AB" with "C". A class is keyed by department, major and class together, so
            // equal class names in two majors stay apart.
            studentClass[size_t(s)] = idOf(classes, st.department + u'\x1f' + st.major + u'\x1f' + st.gradeClass);
            studentMajor[size_t(s)] = idOf(majors, st.department + u'\x1f' + st.major);
            studentDepartment[size_t(s)] = idOf(departments, st.department);
            studentGender.push_back(idOf(genders, st.gender));
        }
        for (int r = 0; r < m; ++r) {
            const Room &room = in.rooms[size_t(r)];
            // Free beds come from the larger of the recorded occupancy and the residents read,
            // never below 0: capacity 4, occupancy 1 and 2 residents listed give 2.
            freeBeds[size_t(r)] = std::max(0, room.capacity - std::max(room.occupancy, int(room.residents.size())));
            roomGender[size_t(r)] = room.gender;
            // A room with no gender of its own takes that of its first resident with one, so an
            // occupied room is treated as being of that gender.
            if (room.gender.isEmpty()) {
                for (const Resident &res : room.residents) {
                    if (!res.gender.isEmpty()) {
                        roomGender[size_t(r)] = res.gender;
                        break;
                    }
                }
            }
            gender[size_t(r)] = roomGender[size_t(r)];
            for (const Resident &res : room.residents) {
                residentClass[size_t(r)].insert(idOf(classes, res.department + u'\x1f' + res.major + u'\x1f' + res.gradeClass));
                residentMajor[size_t(r)].insert(idOf(majors, res.department + u'\x1f' + res.major));
                residentNos[size_t(r)].insert(res.studentNo);
            }
        }
        // 不同住 holds both ways.
        apart.resize(size_t(n));
        // A 不同住 naming a student in the list is copied onto that student, so the rule holds
        // whichever side wrote it. Numbers of students not in the list are kept and still match
        // residents.
        for (int s = 0; s < n; ++s) {
            for (const QString &no : in.students[size_t(s)].apart) {
                apart[size_t(s)].insert(no);
                const int other = byNumber.value(no, -1);
                if (other >= 0)
                    apart[size_t(other)].insert(in.students[size_t(s)].studentNo);
            }
            for (const QString &no : in.students[size_t(s)].roommates) {
                // A wish for an unknown number or for oneself is dropped here; plan lists the
                // unknown ones among its problems.
                const int other = byNumber.value(no, -1);
                if (other >= 0 && other != s)
                    wishes.push_back({s, other});
            }
        }
        // partners lists each wish under both students, so two students who named each other
        // appear twice in each other's lists.
        partners.resize(size_t(n));
        for (const auto &[s, other] : wishes) {
            partners[size_t(s)].push_back(other);
            partners[size_t(other)].push_back(s);
        }
        byCapacity.resize(size_t(m));
        std::iota(byCapacity.begin(), byCapacity.end(), 0);
        // stable_sort keeps rooms of equal capacity in input order, which read sorts by room
        // number.
        std::stable_sort(byCapacity.begin(), byCapacity.end(),
                         [&in](int a, int b) { return in.rooms[size_t(a)].capacity > in.rooms[size_t(b)].capacity; });
    }

    const Input &input;
    const int n, m;
    std::vector<int> assignment;
    std::vector<bool> fixedStudent;
    std::vector<std::vector<int>> newcomers; // per room
    std::vector<int> freeBeds;
    std::vector<QString> gender;     // per room, as it is now (a room without one takes its newcomers')
    std::vector<QString> roomGender; // per room, before the plan
    std::vector<QSet<int>> residentClass, residentMajor;
    std::vector<QSet<QString>> residentNos;
    std::vector<int> studentClass, studentMajor, studentDepartment, studentGender;
    std::vector<QSet<QString>> apart;
    std::vector<std::pair<int, int>> wishes; // asking student, wished student
    std::vector<std::vector<int>> partners; // per student: those in a wish with them (once per wish)
    std::vector<int> byCapacity;            // the rooms, largest first
    QHash<int, QList<int>> roomsOfClass;    // the rooms a class has had newcomers in
    QHash<QString, int> byNumber;
    QHash<QString, int> classes, majors, departments, genders;
    QHash<quint64, int> classIn, majorIn, departmentIn; // (id, room) -> newcomers

    static int idOf(QHash<QString, int> &ids, const QString &key)
    {
        const auto it = ids.constFind(key);
        if (it != ids.cend())
            return *it;
        // Ids run 0, 1, 2 … in order of first sight, so the next id is the table's size.
        const int id = int(ids.size());
        ids.insert(key, id);
        return id;
    }
    // Packs the id into the high 32 bits and the room into the low 32, giving one hash key per
    // (id, room).
    static quint64 key(int id, int room) { return (quint64(quint32(id)) << 32) | quint32(room); }

    // Gives 0 for a pair not present.
    int countIn(const QHash<quint64, int> &h, int id, int room) const { return h.value(key(id, room)); }

    bool reservedFits(int s, int r) const
    {
        const Room &room = input.rooms[size_t(r)];
        // An unreserved room takes anyone. A reserved one needs the same department and, when a
        // grade is set, the same gradeOf, so a room reserved for grade "2023" accepts class
        // "2023级1班".
        if (room.reservedDepartment.isEmpty())
            return true;
        const Student &st = input.students[size_t(s)];
        return st.department == room.reservedDepartment
            && (room.reservedGrade.isEmpty() || gradeOf(st.gradeClass) == room.reservedGrade);
    }
    bool genderFits(int s, int r) const
    {
        const QString &g = input.students[size_t(s)].gender;
        // A student without a gender fits no room; a room takes a student when it has no gender
        // yet or the same one.
        return !g.isEmpty() && (gender[size_t(r)].isEmpty() || gender[size_t(r)] == g);
    }
    // Whether s may share room r with those there now, leaving out student `except`.
    bool apartFits(int s, int r, int except = -1) const
    {
        // A student with no 不同住 entries fits anywhere. Otherwise residents and newcomers both
        // count, except the student named by except.
        const QSet<QString> &mine = apart[size_t(s)];
        if (mine.isEmpty())
            return true;
        for (const QString &no : residentNos[size_t(r)]) {
            if (mine.contains(no))
                return false;
        }
        for (int other : newcomers[size_t(r)]) {
            if (other != except && mine.contains(input.students[size_t(other)].studentNo))
                return false;
        }
        return true;
    }
    Broken why(int s, int r, int except = -1) const
    {
        // The order of the checks decides the reason given when several hold: Locked, then Gender,
        // Reserved, Full, Apart.
        if (input.rooms[size_t(r)].locked)
            return Broken::Locked;
        if (!genderFits(s, r)) {
            // A room without a gender whose only newcomer is the one leaving takes anyone.
            const bool freed = roomGender[size_t(r)].isEmpty() && newcomers[size_t(r)].size() == 1 && newcomers[size_t(r)][0] == except;
            if (!freed || input.students[size_t(s)].gender.isEmpty())
                return Broken::Gender;
        }
        if (!reservedFits(s, r))
            return Broken::Reserved;
        // No free bed is needed when except leaves, as in a swap.
        if (freeBeds[size_t(r)] <= 0 && except < 0)
            return Broken::Full;
        if (!apartFits(s, r, except))
            return Broken::Apart;
        return Broken::None;
    }
    // fits has no student leaving, so a full room fails it.
    bool fits(int s, int r) const { return why(s, r) == Broken::None; }

    void put(int s, int r)
    {
        assignment[size_t(s)] = r;
        newcomers[size_t(r)].push_back(s);
        --freeBeds[size_t(r)];
        // The first newcomer into a room without a gender gives the room that gender.
        if (gender[size_t(r)].isEmpty())
            gender[size_t(r)] = input.students[size_t(s)].gender;
        // roomsOfClass gains r the first time the class arrives there and keeps it after the class
        // leaves; the contains check stops repeats when the class comes back.
        if (++classIn[key(studentClass[size_t(s)], r)] == 1) {
            QList<int> &rooms = roomsOfClass[studentClass[size_t(s)]];
            if (!rooms.contains(r))
                rooms << r;
        }
        ++majorIn[key(studentMajor[size_t(s)], r)];
        ++departmentIn[key(studentDepartment[size_t(s)], r)];
    }
    void take(int s)
    {
        // Only for an assigned student, since r is used as an index.
        const int r = assignment[size_t(s)];
        assignment[size_t(s)] = -1;
        auto &list = newcomers[size_t(r)];
        list.erase(std::find(list.begin(), list.end(), s));
        ++freeBeds[size_t(r)];
        // When the last newcomer leaves, the gender goes back to the room's own, or to the one
        // taken from its residents.
        if (list.empty())
            gender[size_t(r)] = roomGender[size_t(r)];
        const auto drop = [](QHash<quint64, int> &h, quint64 k) {
            // Counts that reach zero are removed, keeping each hash to the pairs in use so that
            // its size is their number.
            if (--h[k] == 0)
                h.remove(k);
        };
        drop(classIn, key(studentClass[size_t(s)], r));
        drop(majorIn, key(studentMajor[size_t(s)], r));
        drop(departmentIn, key(studentDepartment[size_t(s)], r));
    }

    bool partlyFilled(int r) const
    {
        const int cap = input.rooms[size_t(r)].capacity;
        // Used beds include residents: capacity 4 with 2 free is partly filled, while 0 or 4 used
        // is not.
        const int used = cap - freeBeds[size_t(r)];
        return used > 0 && used < cap;
    }
    bool stranger(int s, int r) const
    {
        // s is a stranger when the room has residents and none of them shares s's class or major.
        // An empty room, or one holding only newcomers, never counts.
        return !residentNos[size_t(r)].isEmpty() && !residentClass[size_t(r)].contains(studentClass[size_t(s)])
            && !residentMajor[size_t(r)].contains(studentMajor[size_t(s)]);
    }
    // The part of the cost that student s's being in room r makes, given the others where they are:
    // for the move of s from one room to another, the difference of this before and after.
    qint64 share(int s, int r) const
    {
        qint64 c = 0;
        // A (class, room) pair costs once however many share it, so s adds or removes the pair
        // only when s is alone of its class there. A count of 1 gives 10 000 and a count of 2
        // gives nothing.
        if (countIn(classIn, studentClass[size_t(s)], r) == 1)
            c += kClassRoom;
        if (countIn(majorIn, studentMajor[size_t(s)], r) == 1)
            c += kMajorRoom;
        if (countIn(departmentIn, studentDepartment[size_t(s)], r) == 1)
            c += kDepartmentRoom;
        if (stranger(s, r))
            c += kStranger;
        return c;
    }
    // Moves s into room `to` and gives the change of the cost.
    qint64 move(int s, int to)
    {
        // The partly-filled weights of both rooms are taken before and after, since only these two
        // rooms change, and requestCost covers every wish s is in. The difference is therefore the
        // change of the whole cost.
        const int from = assignment[size_t(s)];
        qint64 before = share(s, from) + (partlyFilled(from) ? kPartlyFilled : 0) + (partlyFilled(to) ? kPartlyFilled : 0);
        before += requestCost(s);
        take(s);
        put(s, to);
        qint64 after = share(s, to) + (partlyFilled(from) ? kPartlyFilled : 0) + (partlyFilled(to) ? kPartlyFilled : 0);
        after += requestCost(s);
        // Negative when the move lowers the cost.
        return after - before;
    }
    qint64 requestCost(int s) const
    {
        qint64 c = 0;
        const int r = assignment[size_t(s)];
        // Each wish s is in costs 3 unless both students share a room; an unplaced s pays for
        // every wish.
        for (int other : partners[size_t(s)])
            c += (r >= 0 && assignment[size_t(other)] == r) ? 0 : kRequestApart;
        return c;
    }

    // How much a room draws a student: classmates, then the same major, then department, then a
    // wished roommate there.
    int affinity(int s, int r) const
    {
        int a = 0;
        // Weights: 1 000 per class newcomer there plus 1 000 more when the residents hold the
        // class, 100 the same way for the major, 10 per department newcomer and 50 per partner
        // there. Two classmates placed, with the class among the residents, give 3 000 + 300 + 20
        // = 3 320.
        a += 1000 * (countIn(classIn, studentClass[size_t(s)], r) + (residentClass[size_t(r)].contains(studentClass[size_t(s)]) ? 1 : 0));
        a += 100 * (countIn(majorIn, studentMajor[size_t(s)], r) + (residentMajor[size_t(r)].contains(studentMajor[size_t(s)]) ? 1 : 0));
        a += 10 * countIn(departmentIn, studentDepartment[size_t(s)], r);
        for (int other : partners[size_t(s)])
            a += assignment[size_t(other)] == r ? 50 : 0;
        return a;
    }
};

// A group placed together where one room takes them all (the best fit), or room by room into
// empty rooms that it fills whole; what cannot be so placed is given back.
std::vector<int> placeTogether(State &st, std::vector<int> members, bool fillEmpty)
{
    while (!members.empty()) {
        // Each round looks for one room that can take every remaining member.
        const int count = int(members.size());
        int best = -1;
        int bestSlack = 0, bestAffinity = 0;
        bool bestNeutral = false;
        for (int r = 0; r < st.m; ++r) {
            const int slack = st.freeBeds[size_t(r)] - count;
            // A room too small, or one with more spare beds than the best so far, is skipped
            // before the costlier fit checks.
            if (slack < 0 || (best >= 0 && slack > bestSlack))
                continue;
            bool all = true;
            for (int s : members) {
                if (!st.fits(s, r)) {
                    all = false;
                    break;
                }
            }
            if (!all)
                continue;
            // Affinity is measured for the first member only, since the group shares its key.
            const int aff = st.affinity(members.front(), r);
            const bool neutral = st.roomGender[size_t(r)].isEmpty();
            // The fewest spare beds win, then higher affinity, then a room with a gender of its
            // own over a genderless one. Rooms that would keep 0 and 2 spare beds after the group:
            // the 0 is taken.
            if (best < 0 || slack < bestSlack || (slack == bestSlack && (aff > bestAffinity || (aff == bestAffinity && !neutral && bestNeutral)))) {
                best = r;
                bestSlack = slack;
                bestAffinity = aff;
                bestNeutral = neutral;
            }
        }
        if (best >= 0) {
            for (int s : members)
                st.put(s, best);
            // An empty result means every member is placed.
            return {};
        }
        // Without fillEmpty, a group that no single room takes comes back whole.
        if (!fillEmpty)
            return members;
        // Empty rooms the group fills whole, as few as can hold it: the rooms it needs are counted
        // from the largest, and each is the smallest that still lets the rest be held by the
        // others, so the large rooms are kept for the groups that need them.
        std::vector<int> open; // empty rooms the group may use, largest first
        for (int r : st.byCapacity) {
            const int cap = st.input.rooms[size_t(r)].capacity;
            // Open rooms are empty of residents and newcomers, no larger than the group, and fit
            // for its first member.
            if (cap > 0 && cap <= count && st.freeBeds[size_t(r)] == cap && st.newcomers[size_t(r)].empty() && st.fits(members.front(), r))
                open.push_back(r);
        }
        if (open.empty())
            return members;
        int need = 0, held = 0;
        // need counts the largest open rooms it takes to reach the group's size; held stays short
        // when the open rooms together are not enough.
        while (need < int(open.size()) && held < count)
            held += st.input.rooms[size_t(open[size_t(need++)])].capacity;
        int empty = open.front();
        // Example: 10 members and open capacities 6, 4, 4, 2 give need 2. The 6 with a 4 holds 10,
        // and so does the first 4 with the 6. The second 4 is no smaller, and the 2 with the 6
        // holds only 8, so the first 4-bed room is chosen. With need 1, or held short, the largest
        // open room is used.
        if (held >= count && need > 1) {
            // The largest need - 1 rooms other than the one chosen hold the rest: for a room of
            // the smaller sizes, the largest need - 1 rooms are the first ones of the list.
            int others = 0;
            for (int k = 0; k < need - 1; ++k)
                others += st.input.rooms[size_t(open[size_t(k)])].capacity;
            int smallest = 0;
            for (size_t k = 0; k < open.size(); ++k) {
                const int cap = st.input.rooms[size_t(open[k])].capacity;
                // The room itself may be among the first need - 1; then the need-th takes its place.
                const int rest = int(k) < need - 1 ? others - cap + st.input.rooms[size_t(open[size_t(need - 1)])].capacity : others;
                // The smallest such room, the first in number among equals (the list keeps their order).
                if (cap + rest >= count && (smallest == 0 || cap < smallest)) {
                    smallest = cap;
                    empty = open[k];
                }
            }
        }
        int fitting = 0;
        for (int s : members)
            fitting += st.fits(s, empty) ? 1 : 0;
        // A room is filled only if enough members fit to fill it whole; otherwise the group comes
        // back.
        if (fitting < st.input.rooms[size_t(empty)].capacity)
            return members;
        std::vector<int> rest;
        // Members that fit go in until the beds are used, and the others are tried again next
        // round. In the example, the 6 left after the 4-bed room are offered a single room again.
        for (int s : members) {
            if (st.freeBeds[size_t(empty)] > 0 && st.fits(s, empty))
                st.put(s, empty);
            else
                rest.push_back(s);
        }
        members = std::move(rest);
    }
    // Reached when the loop ends with every member placed.
    return {};
}

// Groups of students by a key, largest first, ties by their first 学号.
// Groups of one gender each.
std::vector<std::vector<int>> groupsBy(const State &st, const std::vector<int> &students, const std::vector<int> &keyOf)
{
    QHash<qint64, int> at;
    std::vector<std::vector<int>> groups;
    for (int s : students) {
        // The group key goes in the high bits and the gender id in the low 16, so every group is
        // of one gender.
        const qint64 k = (qint64(keyOf[size_t(s)]) << 16) | st.studentGender[size_t(s)];
        auto it = at.find(k);
        if (it == at.end()) {
            it = at.insert(k, int(groups.size()));
            groups.emplace_back();
        }
        groups[size_t(*it)].push_back(s);
    }
    // stable_sort puts larger groups first and orders equal sizes by the 学号 of their first member,
    // the lowest when the students come in 学号 order as plan passes them.
    std::stable_sort(groups.begin(), groups.end(), [&st](const std::vector<int> &a, const std::vector<int> &b) {
        if (a.size() != b.size())
            return a.size() > b.size();
        return st.input.students[size_t(a.front())].studentNo < st.input.students[size_t(b.front())].studentNo;
    });
    return groups;
}

// Students of a group marked 不同住 with one another: the later of each pair is left to be
// placed alone, so the group may share a room.
std::vector<int> splitApart(const State &st, std::vector<int> group, std::vector<int> &alone)
{
    std::vector<int> kept;
    for (int s : group) {
        bool clash = false;
        // Earlier members stay. A later one with a 不同住 against any kept member goes to alone;
        // apart holds both ways, so checking one side is enough.
        for (int k : kept) {
            if (st.apart[size_t(s)].contains(st.input.students[size_t(k)].studentNo)) {
                clash = true;
                break;
            }
        }
        (clash ? alone : kept).push_back(s);
    }
    return kept;
}

// One student, where they are drawn most; among equals the room closest to full.
bool placeAlone(State &st, int s)
{
    int best = -1, bestAffinity = -1, bestFree = 0;
    for (int r = 0; r < st.m; ++r) {
        if (!st.fits(s, r))
            continue;
        // A room where s would be a stranger loses 1 from its affinity.
        const int aff = st.affinity(s, r) - (st.stranger(s, r) ? 1 : 0);
        const int free = st.freeBeds[size_t(r)];
        const bool started = free < st.input.rooms[size_t(r)].capacity;
        // The score doubles affinity and adds 1 for a started room, so a started room wins among
        // equal affinity. A stranger room (−2 + 1 = −1) loses to an empty one (0). Ties go to
        // fewer free beds, then to the lower room index.
        const int score = aff * 2 + (started ? 1 : 0);
        if (best < 0 || score > bestAffinity || (score == bestAffinity && free < bestFree)) {
            best = r;
            bestAffinity = score;
            bestFree = free;
        }
    }
    // When no room fits, the student stays unplaced and false is returned.
    if (best < 0)
        return false;
    st.put(s, best);
    return true;
}

// Moves and swaps that lower the cost, until none does (or the passes run out).
void improve(State &st, const Progress &progress, int &shown)
{
    // At most 8 passes; the loop ends sooner when a pass finds no gain.
    for (int pass = 0; pass < 8; ++pass) {
        bool better = false;
        for (int s = 0; s < st.n; ++s) {
            // Unplaced and fixed students are never moved.
            if (st.assignment[size_t(s)] < 0 || st.fixedStudent[size_t(s)])
                continue;
            const int from = st.assignment[size_t(s)];
            // The rooms worth trying: those of its class, its major and its wished roommates.
            QList<int> rooms = st.roomsOfClass.value(st.studentClass[size_t(s)]);
            for (int other : st.partners[size_t(s)]) {
                if (st.assignment[size_t(other)] >= 0)
                    rooms << st.assignment[size_t(other)];
            }
            std::sort(rooms.begin(), rooms.end());
            rooms.erase(std::unique(rooms.begin(), rooms.end()), rooms.end());
            for (int to : rooms) {
                // Once s has moved, it is no longer in from, so the rest of the rooms are passed
                // over.
                if (to == from || st.assignment[size_t(s)] != from)
                    continue;
                // A plain move is kept only when the cost falls; otherwise s moves straight back,
                // which restores every count.
                if (st.freeBeds[size_t(to)] > 0 && st.fits(s, to)) {
                    const qint64 d = st.move(s, to);
                    if (d < 0) {
                        better = true;
                        break;
                    }
                    st.move(s, from);
                    continue;
                }
                // A swap with a newcomer there of another class.
                const std::vector<int> there = st.newcomers[size_t(to)];
                for (int t : there) {
                    // Fixed students and classmates of s are left out.
                    if (st.fixedStudent[size_t(t)] || st.studentClass[size_t(t)] == st.studentClass[size_t(s)])
                        continue;
                    // Each half is checked with the other student leaving, so a full room, or a
                    // genderless room whose only newcomer is t, is allowed.
                    if (st.why(s, to, t) != Broken::None || st.why(t, from, s) != Broken::None)
                        continue;
                    ++st.freeBeds[size_t(to)]; // the swap goes through one bed more for a moment
                    const qint64 d1 = st.move(s, to);
                    const qint64 d2 = st.move(t, from);
                    --st.freeBeds[size_t(to)];
                    // The swap is kept when the two changes together lower the cost; otherwise it
                    // is undone in reverse order, with a bed lent to from for the moment.
                    if (d1 + d2 < 0) {
                        better = true;
                        break;
                    }
                    ++st.freeBeds[size_t(from)];
                    st.move(t, to);
                    st.move(s, from);
                    --st.freeBeds[size_t(from)];
                }
                if (st.assignment[size_t(s)] != from)
                    break;
            }
        }
        if (progress) {
            // Each pass raises the share shown by 10, to at most 990, leaving 1000 for the end; a
            // false from progress stops at once.
            shown = std::min(990, shown + 10);
            if (!progress(shown))
                return;
        }
        if (!better)
            break;
    }
}

} // namespace

QString gradeOf(const QString &gradeClass)
{
    // The grade is the class's leading digits: "2023级1班" gives "2023", and a class not starting
    // with a digit is its own grade.
    qsizetype k = 0;
    while (k < gradeClass.size() && gradeClass.at(k).isDigit())
        ++k;
    return k > 0 ? gradeClass.left(k) : gradeClass;
}

FreeBeds freeBeds(const Input &input)
{
    FreeBeds out;
    const State st(input);
    for (int r = 0; r < st.m; ++r) {
        // Locked rooms offer no beds.
        if (input.rooms[size_t(r)].locked)
            continue;
        const int free = st.freeBeds[size_t(r)];
        // Beds are counted by the room's gender before the plan: 男, 女, or none, which counts for
        // either. A room with any other gender text adds to none of the three.
        if (st.roomGender[size_t(r)] == u"男")
            out.male += free;
        else if (st.roomGender[size_t(r)] == u"女")
            out.female += free;
        else if (st.roomGender[size_t(r)].isEmpty())
            out.either += free;
    }
    return out;
}

qint64 cost(const Input &input, const std::vector<int> &assignment)
{
    State st(input);
    qint64 c = 0;
    for (int s = 0; s < st.n; ++s) {
        // Each unplaced student adds 100 000; the others are put in turn, so the counts match the
        // assignment.
        if (assignment[size_t(s)] < 0)
            c += kUnplaced;
        else
            st.put(s, assignment[size_t(s)]);
    }
    // Each hash holds one entry per (id, room) pair present: a class of 6 placed as 4 and 2 gives
    // 2 × 10 000.
    c += kClassRoom * st.classIn.size() + kMajorRoom * st.majorIn.size() + kDepartmentRoom * st.departmentIn.size();
    for (int r = 0; r < st.m; ++r) {
        if (st.partlyFilled(r))
            c += kPartlyFilled;
        for (int s : st.newcomers[size_t(r)])
            c += st.stranger(s, r) ? kStranger : 0;
    }
    for (const auto &[asker, wished] : st.wishes) {
        // Each wish costs 3 unless asker and wished share a room; an unplaced asker always pays.
        if (assignment[size_t(asker)] < 0 || assignment[size_t(asker)] != assignment[size_t(wished)])
            c += kRequestApart;
    }
    return c;
}

Broken check(const Input &input, const std::vector<int> &assignment, int s, int r)
{
    State st(input);
    // Everyone else is put first, so the answer reflects the whole assignment without s; Full
    // counts the beds the others take.
    for (int k = 0; k < st.n; ++k) {
        if (k != s && assignment[size_t(k)] >= 0)
            st.put(k, assignment[size_t(k)]);
    }
    return st.why(s, r);
}

Plan plan(const Input &input, const std::vector<std::pair<int, int>> &fixed, const Progress &progress)
{
    Plan out;
    State st(input);
    int shown = 0;
    // goOn never lets the shown share go back, and gives false only when progress refuses.
    const auto goOn = [&](int share) {
        shown = std::max(shown, share);
        return !progress || progress(shown);
    };
    // The input's problems, shown beside the plan.
    for (const Student &s : input.students) {
        for (const QString &no : s.roommates) {
            const int other = st.byNumber.value(no, -1);
            // Problems are only listed and do not stop the plan.
            if (other < 0)
                out.problems.push_back({Trouble::UnknownRoommate, s.studentNo, no});
            else if (input.students[size_t(other)].gender != s.gender)
                out.problems.push_back({Trouble::OtherGenderRoommate, s.studentNo, no});
        }
    }
    for (const Room &room : input.rooms) {
        if (!room.reservedDepartment.isEmpty() && !input.departments.contains(room.reservedDepartment))
            out.problems.push_back({Trouble::UnknownDepartment, room.roomNo, room.reservedDepartment});
    }
    // The beds before any placement, used at the end to tell NoBedOfGender from RoomsFull.
    const FreeBeds before = freeBeds(input);

    // The students in the order of their numbers; the rooms as given (sorted by the caller).
    std::vector<int> order(size_t(st.n));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return input.students[size_t(a)].studentNo < input.students[size_t(b)].studentNo; });
    // Fixed pairs out of range are skipped, and a student listed twice keeps the first room. Fixed
    // students skip every fit check, and improve never moves them.
    for (const auto &[s, r] : fixed) {
        if (s >= 0 && s < st.n && r >= 0 && r < st.m && st.assignment[size_t(s)] < 0) {
            st.put(s, r);
            st.fixedStudent[size_t(s)] = true;
        }
    }
    std::vector<int> waiting;
    for (int s : order) {
        // Students without a gender are never placed and end with NoGender.
        if (st.assignment[size_t(s)] < 0 && !input.students[size_t(s)].gender.isEmpty())
            waiting.push_back(s);
    }
    // The rooms without a gender go, largest first, to the gender that lacks beds the most, so
    // that no student is left out for a bed the other gender did not need.
    {
        QHash<QString, int> lacking;
        // lacking starts at the number waiting of each gender and loses the free beds already of
        // that gender. Genderless rooms then go, largest first, to the gender lacking most, with
        // ties going to the smaller text.
        for (int s : waiting)
            ++lacking[input.students[size_t(s)].gender];
        for (int r = 0; r < st.m; ++r) {
            if (!input.rooms[size_t(r)].locked && !st.gender[size_t(r)].isEmpty() && lacking.contains(st.gender[size_t(r)]))
                lacking[st.gender[size_t(r)]] -= st.freeBeds[size_t(r)];
        }
        for (int r : st.byCapacity) {
            if (!st.gender[size_t(r)].isEmpty() || input.rooms[size_t(r)].locked || st.freeBeds[size_t(r)] <= 0)
                continue;
            QString most;
            for (auto it = lacking.cbegin(); it != lacking.cend(); ++it) {
                // Example: with 男 lacking 10 and 女 lacking 3, an 8-bed room goes to 男 (2 still
                // lacking) and the next 6-bed room to 女.
                if (it.value() > 0 && (most.isEmpty() || it.value() > lacking.value(most) || (it.value() == lacking.value(most) && it.key() < most)))
                    most = it.key();
            }
            // Once no gender lacks beds, the remaining genderless rooms stay open to either.
            if (most.isEmpty())
                break;
            st.gender[size_t(r)] = most;
            lacking[most] -= st.freeBeds[size_t(r)];
        }
    }
    // A refusal from progress gives an empty Plan.
    if (!goOn(50))
        return {};
    // Classes first, largest first: each into one room that fits it whole, else filling empty
    // rooms whole; then what is left of them by major, then by department, then one by one.
    std::vector<int> alone;
    std::vector<int> rest;
    for (std::vector<int> &group : groupsBy(st, waiting, st.studentClass)) {
        // Students kept apart from their group are held back and placed one by one at the end.
        const std::vector<int> kept = splitApart(st, group, alone);
        for (int s : placeTogether(st, kept, true))
            rest.push_back(s);
    }
    if (!goOn(400))
        return {};
    // Leftovers are sorted by 学号 again before each grouping, so the group order and ties stay the
    // same from run to run. Only major groups may fill empty rooms whole; department groups take a
    // single room or come back.
    for (const std::vector<int> *keys : {&st.studentMajor, &st.studentDepartment}) {
        std::sort(rest.begin(), rest.end(),
                  [&](int a, int b) { return input.students[size_t(a)].studentNo < input.students[size_t(b)].studentNo; });
        std::vector<int> left;
        for (std::vector<int> &group : groupsBy(st, rest, *keys)) {
            for (int s : placeTogether(st, splitApart(st, group, alone), keys == &st.studentMajor))
                left.push_back(s);
        }
        rest = std::move(left);
    }
    // Students held apart join the rest, and all are placed one by one in 学号 order.
    rest.insert(rest.end(), alone.begin(), alone.end());
    std::sort(rest.begin(), rest.end(), [&](int a, int b) { return input.students[size_t(a)].studentNo < input.students[size_t(b)].studentNo; });
    std::vector<int> unplaced;
    for (int s : rest) {
        if (!placeAlone(st, s))
            unplaced.push_back(s);
    }
    if (!goOn(700))
        return {};
    improve(st, progress, shown);
    if (progress && !progress(1000))
        return {};

    // The reasons, from what each room holds in the end.
    for (int s : order) {
        const int r = st.assignment[size_t(s)];
        if (r < 0)
            continue;
        Placement p;
        p.student = s;
        p.room = r;
        // Class newcomers in the room other than s itself, plus residents with the same
        // department, major and class.
        const int classmates = st.countIn(st.classIn, st.studentClass[size_t(s)], r) - 1;
        int residentClassmates = 0;
        for (const Resident &res : input.rooms[size_t(r)].residents) {
            const Student &me = input.students[size_t(s)];
            residentClassmates += (res.department == me.department && res.major == me.major && res.gradeClass == me.gradeClass) ? 1 : 0;
        }
        bool requested = false;
        for (int other : st.partners[size_t(s)])
            requested = requested || st.assignment[size_t(other)] == r;
        // The first reason that holds is given: classmates, then the major (another newcomer or a
        // resident), then another newcomer of the department, then a wish met, else a free bed.
        if (classmates + residentClassmates > 0) {
            p.why = Why::Classmates;
            p.classmates = classmates + residentClassmates;
        } else if (st.countIn(st.majorIn, st.studentMajor[size_t(s)], r) > 1 || st.residentMajor[size_t(r)].contains(st.studentMajor[size_t(s)])) {
            p.why = Why::SameMajor;
        } else if (st.countIn(st.departmentIn, st.studentDepartment[size_t(s)], r) > 1) {
            p.why = Why::SameDepartment;
        } else if (requested) {
            p.why = Why::Requested;
        } else {
            p.why = Why::FreeBed;
        }
        out.placed.push_back(p);
    }
    for (int s : order) {
        if (st.assignment[size_t(s)] >= 0)
            continue;
        const Student &me = input.students[size_t(s)];
        Unplaced u;
        u.student = s;
        if (me.gender.isEmpty()) {
            u.why = WhyNot::NoGender;
        } else {
            // Beds before the plan for the student's gender, plus the genderless ones.
            const int bedsBefore = (me.gender == u"男" ? before.male : me.gender == u"女" ? before.female : 0) + before.either;
            bool open = false, reservedOnly = true;
            for (int r = 0; r < st.m; ++r) {
                // open means some unlocked room still has a bed and fits the gender now. If every
                // such room is reserved for others the reason is ReservedForOthers, else
                // KeptApart.
                if (input.rooms[size_t(r)].locked || st.freeBeds[size_t(r)] <= 0 || !st.genderFits(s, r))
                    continue;
                open = true;
                if (st.reservedFits(s, r))
                    reservedOnly = false;
            }
            // Without an open bed, the reason is NoBedOfGender when there were none at the start
            // and RoomsFull when others took them.
            u.why = !open ? (bedsBefore == 0 ? WhyNot::NoBedOfGender : WhyNot::RoomsFull)
                          : (reservedOnly ? WhyNot::ReservedForOthers : WhyNot::KeptApart);
        }
        out.unplaced.push_back(u);
    }
    // The cost is computed anew from the final assignment.
    out.cost = cost(input, st.assignment);
    return out;
}

namespace {

// Whether the allocation's tables are there (a file made before them, or a server database not
// yet upgraded, has none).
Result<bool> tablesKept(Database &db)
{
    Result<bool> out;
    // The value stays false when the statement gives no row.
    out.outcome = db.each(Sql::Allocation::selectTablesExist(db.dialect()),
                          [&](const RecordSet &rs) { out.value = rs.integer(QStringLiteral("有")) > 0; });
    return out;
}

// Makes the tables in a file made before them; on a server they come from its upgrade script.
Outcome makeTables(Database &db)
{
    // On a server the tables are only checked for, and missing tables give WrongForm.
    if (db.onServer()) {
        const Result<bool> kept = tablesKept(db);
        if (!kept.ok())
            return kept.outcome;
        return kept.value ? Outcome::success() : Outcome::failure(Cause::WrongForm, QStringLiteral("the allocation's tables are missing"));
    }
    // In a file each create statement runs in turn, stopping at the first failure.
    for (const QString &statement : Sql::Allocation::createTables()) {
        const Outcome made = db.execute(statement);
        if (!made.ok)
            return made;
    }
    return Outcome::success();
}

template <typename Each>
Outcome inChunks(const QStringList &all, Each &&each)
{
    // 500 at a time: 1 201 numbers give calls of 500, 500 and 201, stopping at the first failure.
    constexpr qsizetype kAtOnce = 500;
    for (qsizetype from = 0; from < all.size(); from += kAtOnce) {
        const Outcome done = each(all.mid(from, kAtOnce));
        if (!done.ok)
            return done;
    }
    return Outcome::success();
}

} // namespace

Result<Data> read(Database &db)
{
    Result<Data> out;
    out.outcome = inReadTransaction(db, [&] {
        const Result<bool> kept = tablesKept(db);
        if (!kept.ok())
            return kept.outcome;
        out.value.kept = kept.value;
        Input &in = out.value.input;
        Outcome step = Outcome::success();
        // Without the tables no students are read, only rooms and departments.
        if (kept.value) {
            step = db.each(Sql::Allocation::selectWaiting(db.dialect()), [&](const RecordSet &rs) {
                Student st;
                st.studentNo = rs.text(QStringLiteral("学号"));
                st.name = rs.text(QStringLiteral("姓名"));
                st.gender = rs.text(QStringLiteral("性别"));
                st.department = rs.text(QStringLiteral("院系"));
                st.major = rs.text(QStringLiteral("专业"));
                st.gradeClass = rs.text(QStringLiteral("班级"));
                st.contact = rs.text(QStringLiteral("个人联系方式"));
                st.roommates = numbersIn(rs.text(QStringLiteral("室友学号")));
                st.apart = numbersIn(rs.text(QStringLiteral("不同住")));
                st.fromBatch = rs.integer(QStringLiteral("来自批次"));
                in.students.push_back(st);
            });
            if (!step.ok)
                return step;
        }
        QHash<QString, int> at;
        // One row per resident. A row with an empty 学号 adds its room without a resident, and each
        // room's fields come from its first row.
        step = db.each(Sql::Allocation::selectRoomsWithResidents(db.dialect()), [&](const RecordSet &rs) {
            const QString roomNo = rs.text(QStringLiteral("宿舍号"));
            auto it = at.find(roomNo);
            if (it == at.end()) {
                Room room;
                room.roomNo = roomNo;
                room.capacity = int(rs.integer(QStringLiteral("可住人数")));
                room.occupancy = int(rs.integer(QStringLiteral("已住人数")));
                room.gender = rs.text(QStringLiteral("入住性别"));
                it = at.insert(roomNo, int(in.rooms.size()));
                in.rooms.push_back(room);
            }
            const QString no = rs.text(QStringLiteral("学号"));
            if (!no.isEmpty())
                in.rooms[size_t(*it)].residents.push_back({no, rs.text(QStringLiteral("性别")), rs.text(QStringLiteral("院系")),
                                                           rs.text(QStringLiteral("专业")), rs.text(QStringLiteral("班级"))});
        });
        if (!step.ok)
            return step;
        if (kept.value) {
            step = db.each(Sql::Allocation::selectReservations(db.dialect()), [&](const RecordSet &rs) {
                const int r = at.value(rs.text(QStringLiteral("宿舍号")), -1);
                // A reservation for a room not read is skipped.
                if (r < 0)
                    return;
                Room &room = in.rooms[size_t(r)];
                room.reservedDepartment = rs.text(QStringLiteral("院系"));
                // The grade is kept only with a department; a row with neither may still lock the
                // room.
                room.reservedGrade = room.reservedDepartment.isEmpty() ? QString() : rs.text(QStringLiteral("年级"));
                room.locked = rs.integer(QStringLiteral("锁定")) != 0;
            });
            if (!step.ok)
                return step;
        }
        return db.each(Sql::Allocation::selectDepartmentNames(),
                       [&](const RecordSet &rs) { in.departments << rs.text(QStringLiteral("院系分类")); });
    });
    // Rooms in the order of their numbers: the plan breaks its ties by it.
    std::stable_sort(out.value.input.rooms.begin(), out.value.input.rooms.end(),
                     [](const Room &a, const Room &b) { return a.roomNo < b.roomNo; });
    return out;
}

Result<Stored> store(Database &db, const std::vector<std::pair<QString, QString>> &placements, const QDateTime &now)
{
    Result<Stored> out;
    // One timestamp text is used for the resident rows and the batch row alike.
    const QString at = dateTimeText(now);
    out.outcome = inWriteTransaction(db, [&] {
        out.value = Stored();
        // The run is a bulk write as an import is: the same permission, a log row of its own.
        Outcome step = OperationLog::record(db, Action::Import, {QString(), QString(), QStringLiteral("新生分配 %1 人").arg(placements.size())});
        if (step.ok)
            step = makeTables(db);
        if (!step.ok)
            return step;
        QStringList numbers, rooms;
        QHash<QString, QString> roomOf;
        QHash<QString, QStringList> studentsOf;
        // Rooms are listed in first-seen order, and studentsOf groups the plan's students by room.
        for (const auto &[no, room] : placements) {
            numbers << no;
            roomOf.insert(no, room);
            if (!studentsOf.contains(room))
                rooms << room;
            studentsOf[room] << no;
        }
        // Each student still waiting, each room as it is now, under the write lock.
        QSet<QString> waiting;
        QHash<QString, QString> genderOf;
        // Chunked so each statement names at most 500 numbers.
        step = inChunks(numbers, [&](const QStringList &some) {
            return db.each(Sql::Allocation::selectWaitingAmong(some), [&](const RecordSet &rs) { waiting.insert(rs.text(QStringLiteral("学号"))); });
        });
        if (!step.ok)
            return step;
        struct Now {
            qint64 capacity = 0, occupancy = 0;
            QString gender;
        };
        QHash<QString, Now> roomsNow;
        step = inChunks(rooms, [&](const QStringList &some) {
            return db.each(Sql::Allocation::selectRoomsForStore(some), [&](const RecordSet &rs) {
                roomsNow.insert(rs.text(QStringLiteral("宿舍号")),
                                {rs.integer(QStringLiteral("可住人数")), rs.integer(QStringLiteral("已住人数")), rs.text(QStringLiteral("入住性别"))});
            });
        });
        if (!step.ok)
            return step;
        // The batch number stays 1 when the statement gives no row.
        qint64 batch = 1;
        step = db.each(Sql::Allocation::selectNextBatch(), [&](const RecordSet &rs) { batch = rs.integer(QStringLiteral("号")); });
        if (!step.ok)
            return step;
        // The genders of the placed, as their waiting rows hold them.
        step = db.each(Sql::Allocation::selectWaiting(db.dialect()), [&](const RecordSet &rs) {
            const QString no = rs.text(QStringLiteral("学号"));
            // The whole waiting list is read, and only the planned students' genders are kept.
            if (roomOf.contains(no))
                genderOf.insert(no, rs.text(QStringLiteral("性别")));
        });
        if (!step.ok)
            return step;
        int placed = 0;
        // The students that go are written by set statements over the plan put in a table of
        // the connection's own: a few statements for the whole run instead of three per student.
        for (const QString &statement : Sql::Allocation::preparePlanTable()) {
            step = db.execute(statement);
            if (!step.ok)
                return step;
        }
        for (const QString &room : rooms) {
            QStringList students = studentsOf.value(room);
            // A student no longer waiting is removed from the room's list and sent back.
            students.removeIf([&](const QString &no) {
                if (waiting.contains(no))
                    return false;
                out.value.sentBack << no; // stored meanwhile by another desk, or taken off the list
                return true;
            });
            const auto it = roomsNow.constFind(room);
            // The room must exist and take the remaining students within capacity: capacity 4,
            // occupancy 2 and 3 students send back all 3, since a room's group is never split.
            bool fits = it != roomsNow.cend() && it->occupancy + students.size() <= it->capacity;
            // Each student must have the room's gender when it has one; && stops before it is read
            // for a room not found.
            for (const QString &no : students)
                fits = fits && (it->gender.isEmpty() || genderOf.value(no) == it->gender);
            if (!fits) {
                out.value.sentBack << students;
                continue;
            }
            for (const QString &no : students) {
                // One plan row per student, then the occupancy is raised once for the room.
                step = changedOneRow(db.execute(Sql::Allocation::insertPlanRow(), {no, room}));
                if (!step.ok)
                    return step;
            }
            if (!students.isEmpty()) {
                step = changedOneRow(db.execute(Sql::raiseOccupancy(), {qint32(students.size()), room}));
                if (!step.ok)
                    return step;
                placed += int(students.size());
            }
        }
        // With nothing placed, no set statement and no batch row are written.
        if (placed == 0)
            return Outcome::success();
        // Each set statement must change exactly placed rows; any other count becomes NotStored
        // with both numbers.
        const auto all = [placed](const Outcome &written) {
            return written.ok && written.rowsChanged != placed
                ? Outcome::failure(Cause::NotStored, QStringLiteral("%1 rows of %2").arg(written.rowsChanged).arg(placed))
                : written;
        };
        // Residents are made before the waiting rows they come from are deleted.
        step = all(db.execute(Sql::Allocation::insertResidentsOfPlan(), {at}));
        if (step.ok)
            step = all(db.execute(Sql::Allocation::insertPlacementsOfPlan(), {batch}));
        if (step.ok)
            step = all(db.execute(Sql::Allocation::deleteWaitingOfPlan()));
        if (!step.ok)
            return step;
        step = changedOneRow(db.execute(Sql::Allocation::insertBatch(), {batch, at, placed}));
        if (!step.ok)
            return step;
        out.value.batch = batch;
        out.value.placed = placed;
        return Outcome::success(placed);
    });
    // sentBack is sorted whether or not the transaction succeeded.
    out.value.sentBack.sort();
    return out;
}

Outcome reserve(Database &db, const QString &roomNo, const QString &department, const QString &grade, bool locked)
{
    return inWriteTransaction(db, [&] {
        Outcome step = OperationLog::record(db, Action::Import,
                                            {QString(), roomNo,
                                             locked ? QStringLiteral("锁定宿舍")
                                                    : department.isEmpty() ? QStringLiteral("解除宿舍预留") : QStringLiteral("宿舍预留给 ") + department});
        if (step.ok)
            step = makeTables(db);
        // Any reservation of the room is deleted first, so a room holds at most one reservation
        // made here.
        if (step.ok)
            step = db.execute(Sql::Allocation::deleteReservation(), {roomNo});
        // An empty department without a lock only releases the room.
        if (!step.ok || (department.isEmpty() && !locked))
            return step;
        // The grade is kept only with a department, and the lock is stored as 1 or 0.
        return changedOneRow(db.execute(Sql::Allocation::insertReservation(), {roomNo, department, department.isEmpty() ? QString() : grade, locked ? 1 : 0}));
    });
}

Result<Batch> lastBatch(Database &db)
{
    Result<Batch> out;
    out.outcome = inReadTransaction(db, [&] {
        const Result<bool> kept = tablesKept(db);
        // Without the tables nothing is read and the batch stays empty.
        if (!kept.ok() || !kept.value)
            return kept.outcome;
        Outcome step = db.each(Sql::Allocation::selectLastBatch(), [&](const RecordSet &rs) {
            out.value.batch = rs.integer(QStringLiteral("批次号"));
            out.value.at = rs.text(QStringLiteral("分配时间"));
            out.value.placed = int(rs.integer(QStringLiteral("人数")));
        });
        // A batch of 0 means no row was given, and the read ends there.
        if (!step.ok || out.value.batch == 0)
            return step;
        return db.each(Sql::Allocation::selectPlacementsOfBatch(out.value.batch), [&](const RecordSet &rs) {
            // moved lists students of that batch whose present room is no longer the one it gave
            // them.
            if (rs.text(QStringLiteral("现宿舍号")) != rs.text(QStringLiteral("宿舍号")))
                out.value.moved << rs.text(QStringLiteral("学号"));
        });
    });
    return out;
}

Result<int> undo(Database &db, qint64 batch)
{
    Result<int> out;
    out.outcome = inWriteTransaction(db, [&] {
        out.value = 0;
        Outcome made = OperationLog::record(db, Action::Import, {QString(), QString(), QStringLiteral("撤销新生分配 批次%1").arg(batch)});
        if (made.ok)
            made = makeTables(db);
        if (!made.ok)
            return made;
        struct Back {
            QString no, room, roommates, apart;
        };
        std::vector<Back> back;
        Outcome step = db.each(Sql::Allocation::selectPlacementsOfBatch(batch), [&](const RecordSet &rs) {
            // Only students still in the room the batch gave them go back; moved ones stay where
            // they are.
            if (rs.text(QStringLiteral("现宿舍号")) == rs.text(QStringLiteral("宿舍号")))
                back.push_back({rs.text(QStringLiteral("学号")), rs.text(QStringLiteral("宿舍号")), rs.text(QStringLiteral("室友学号")),
                                rs.text(QStringLiteral("不同住"))});
        });
        if (!step.ok)
            return step;
        QMap<QString, qint32> leaving;
        for (const Back &b : back) {
            // Each student returns to the waiting list with their wishes and the batch number,
            // then their resident row is deleted; each statement must change one row.
            step = changedOneRow(db.execute(Sql::Allocation::insertWaitingFromResident(), {b.roommates, b.apart, batch, b.no}));
            if (step.ok)
                step = changedOneRow(db.execute(Sql::Marked::deleteResident(), {b.no}));
            if (!step.ok)
                return step;
            // QMap keeps rooms ordered, so occupancy is lowered with one statement per room, in
            // room-number order.
            ++leaving[b.room];
        }
        for (auto it = leaving.cbegin(); it != leaving.cend(); ++it) {
            step = changedOneRow(db.execute(Sql::Allocation::lowerOccupancy(), {it.value(), it.key()}));
            if (!step.ok)
                return step;
        }
        // The placement and batch rows are deleted without a row-count check.
        step = db.execute(Sql::Allocation::deletePlacementsOfBatch(), {batch});
        if (step.ok)
            step = db.execute(Sql::Allocation::deleteBatch(), {batch});
        if (!step.ok)
            return step;
        // The count returned is of students taken back; moved ones are not counted.
        out.value = int(back.size());
        return Outcome::success(out.value);
    });
    return out;
}

} // namespace Allocation
