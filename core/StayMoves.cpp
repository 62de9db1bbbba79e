#include "core/StayMoves.h"

#include "core/DateTimeText.h"
#include "core/Residents.h"
#include "core/Rooms.h"
#include "core/OperationLog.h"
#include "core/Transaction.h"
#include "data/Database.h"
#include "data/Convert.h"
#include "data/Statements.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace StayMoves {

namespace {

// Lowers the count of a room that leavers left. A room deleted since the residents moved in is
// gone already: its leavers are moved all the same.
Outcome leftRoom(Database &db, const QString &roomNo, int leavers)
{
    const Outcome lowered = Residents::adjustOccupancy(db, roomNo, -leavers);
    return lowered.ok || lowered.cause != Cause::NoSuchRow ? lowered : Outcome::success();
}

QString now()
{
    return dateTimeText(QDateTime::currentDateTime());
}

Reason reasonOf(RoomRules::Verdict verdict)
{
    switch (verdict) {
    case RoomRules::Verdict::Admitted: return Reason::Done;
    case RoomRules::Verdict::RoomMissing: return Reason::RoomMissing;
    case RoomRules::Verdict::RoomFull: return Reason::RoomFull;
    case RoomRules::Verdict::OtherGender: return Reason::OtherGender;
    }
    return Reason::Failed;
}

// Keeps a failed step's outcome as the move's failure; true when the step failed.
bool failed(Result &r, const Outcome &step)
{
    if (step.ok)
        return false;
    r.failure = step;
    return true;
}

// Runs a move in one write transaction. The body gives Reason::Done to commit, or another reason
// to roll back with; a database failure rolls back as well and is kept in the result.
template <typename Body>
Result move(Database &db, Body &&body)
{
    Result r;
    Reason reason = Reason::Done;
    const Outcome done = inWriteTransaction(db, [&]() -> Outcome {
        reason = body(r);
        if (reason == Reason::Failed)
            return r.failure.ok ? Outcome::failure(Cause::Other) : r.failure;
        return reason == Reason::Done ? Outcome::success() : Outcome::failure(Cause::Other);
    });
    if (reason != Reason::Done && reason != Reason::Failed) {
        r.reason = reason;
        r.failure = Outcome::success();
    } else if (!done.ok) {
        r.reason = Reason::Failed;
        r.failure = done;
    } else {
        r.reason = Reason::Done;
    }
    return r;
}

// The first row a query gives, as a stay; found false when none.
struct Found {
    Outcome outcome = Outcome::success();
    bool found = false;
    StayHistory::Stay stay;
};
Found firstStay(Database &db, const QString &sql, bool finished)
{
    Found f;
    RecordSet rs = db.query(sql);
    if (!rs.isEnd()) {
        f.found = true;
        f.stay = StayHistory::readStay(rs, finished);
    }
    f.outcome = rs.status();
    return f;
}

} // namespace

Result undoCheckOut(Database &db, qint64 key, RoomRules::Consent consent)
{
    return move(db, [&](Result &r) {
        const ::Result<bool> kept = StayHistory::exists(db);
        if (failed(r, kept.outcome))
            return Reason::Failed;
        if (!kept.value)
            return db.onServer() ? Reason::NoHistory : Reason::NoSuchStay;
        const Found stay = firstStay(db, Sql::selectHistoryRow(key), true);
        if (failed(r, stay.outcome))
            return Reason::Failed;
        if (!stay.found)
            return Reason::NoSuchStay;
        const Sql::Resident &who = stay.stay.resident;
        if (failed(r, OperationLog::record(db, Action::UndoCheckOut, {who.studentNo, who.roomNo, who.name})))
            return Reason::Failed;
        {
            RecordSet newest = db.query(Sql::selectNewestHistoryKey(who.studentNo));
            if (failed(r, newest.status()))
                return Reason::Failed;
            if (newest.number(QStringLiteral("记录号")).integer != key)
                return Reason::NotNewest;
        }
        const Found current = firstStay(db, Sql::selectResident(who.studentNo), false);
        if (failed(r, current.outcome))
            return Reason::Failed;
        if (current.found)
            return Reason::CheckedIn;
        const ::Result<RoomRules::Room> room = RoomRules::readRoom(db, who.roomNo);
        if (failed(r, room.outcome))
            return Reason::Failed;
        r.room = room.value;
        const Reason admitted = reasonOf(RoomRules::judge(room.value, who.gender, consent));
        if (admitted != Reason::Done)
            return admitted;
        for (const Outcome &step : {changedOneRow(db.execute(Sql::insertResidentFromHistory(key))),
                                    changedOneRow(db.execute(Sql::deleteHistory(key)))}) {
            if (failed(r, step))
                return Reason::Failed;
        }
        r.failure = Residents::adjustOccupancy(db, who.roomNo, +1);
        return r.failure.ok ? Reason::Done : Reason::Failed;
    });
}

Result changeRoom(Database &db, const QString &studentNo, const QString &newRoom, RoomRules::Consent consent)
{
    return move(db, [&](Result &r) {
        const Found current = firstStay(db, Sql::selectResident(studentNo), false);
        if (failed(r, current.outcome))
            return Reason::Failed;
        if (!current.found)
            return Reason::NoSuchResident;
        const Sql::Resident &who = current.stay.resident;
        if (failed(r, OperationLog::record(db, Action::RoomChange, {studentNo, newRoom, who.roomNo + QStringLiteral(" → ") + newRoom})))
            return Reason::Failed;
        if (who.roomNo == newRoom)
            return Reason::SameRoom;
        const ::Result<RoomRules::Room> room = RoomRules::readRoom(db, newRoom);
        if (failed(r, room.outcome))
            return Reason::Failed;
        r.room = room.value;
        const Reason admitted = reasonOf(RoomRules::judge(room.value, who.gender, consent));
        if (admitted != Reason::Done)
            return admitted;
        const ::Result<bool> table = StayHistory::prepare(db);
        if (failed(r, table.outcome))
            return Reason::Failed;
        r.historyKept = table.value;
        const QString at = now();
        if (r.historyKept) {
            r.failure = StayHistory::recordEnd(db, studentNo, at, StayHistory::kRoomChange);
            if (!r.failure.ok)
                return Reason::Failed;
        }
        for (const auto &step : std::initializer_list<std::function<Outcome()>>{
                 [&] { return changedOneRow(db.execute(Sql::moveResident(studentNo, newRoom, at))); },
                 [&] { return leftRoom(db, who.roomNo, 1); },
                 [&] { return Residents::adjustOccupancy(db, newRoom, +1); }}) {
            r.failure = step();
            if (!r.failure.ok)
                return Reason::Failed;
        }
        return Reason::Done;
    });
}

::Result<ChangeChoices> changeChoices(Database &db, const QString &studentNo)
{
    ::Result<ChangeChoices> out;
    try {
        const Found current = firstStay(db, Sql::selectResident(studentNo), false);
        out.outcome = current.outcome;
        if (!current.outcome.ok || !current.found)
            return out;
        out.value.found = true;
        out.value.resident = current.stay.resident;
        RecordSet rs = db.query(Sql::selectFreeRoomsForGender(db.dialect(), out.value.resident.gender));
        for (; !rs.isEnd(); rs.moveNext()) {
            Sql::Room room = Rooms::fromRow(rs);
            if (room.roomNo != out.value.resident.roomNo)
                out.value.freeRooms.push_back(std::move(room));
        }
        out.outcome = rs.status();
    } catch (const SchemaMismatch &mismatch) {
        out.outcome = Outcome::failure(Cause::WrongForm, mismatch.detail);
    }
    return out;
}

::Result<PackedRows> listLeavers(Database &db, const Leavers &who)
{
    // Only the cells the window shows are read, straight into the packed rows: a grade is
    // thousands of residents.
    static const QStringList shown{QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级"),
                                   QStringLiteral("院系"), QStringLiteral("宿舍号"), QStringLiteral("入住日期")};
    ::Result<PackedRows> out;
    out.outcome = db.readRows(who.by == Leavers::By::Grade ? Sql::selectResidentsOfGrade(db.dialect(), who.value)
                                                           : Sql::selectResidentsOfDepartment(db.dialect(), who.value),
                              shown, [&out](const RowCells &row) {
                                  for (int c = 0; c < 6; ++c)
                                      out.value.appendCell(row.text(c));
                                  out.value.endRow();
                              });
    // A walk broken off in the middle of a row leaves the rows before it.
    if (!out.ok())
        out.value.dropOpenRow();
    return out;
}

::Result<Choices> leaverChoices(Database &db)
{
    ::Result<Choices> out;
    // Every resident's two cells, read packed: a big school's choices need no value object per
    // cell, and most cells repeat one already seen.
    PackedRows rows;
    out.outcome = db.readTexts(Sql::selectResidentGradesAndDepartments(db.dialect()), {QStringLiteral("班级"), QStringLiteral("院系")}, rows);
    if (!out.ok())
        return out;
    QSet<QStringView> grades, departments;
    for (qsizetype i = 0; i < rows.rowCount(); ++i) {
        const QStringView gradeClass = rows.at(i, 0);
        const qsizetype mark = gradeClass.indexOf(u'级');
        if (mark > 0) {
            const QStringView grade = gradeClass.left(mark + 1);
            if (!grades.contains(grade)) {
                grades.insert(grade);
                out.value.grades << grade.toString();
            }
        }
        const QStringView department = rows.at(i, 1);
        if (!department.isEmpty() && !departments.contains(department)) {
            departments.insert(department);
            out.value.departments << department.toString();
        }
    }
    // The newest grade first: the grade leaving is most often among the last ones listed
    // otherwise, and a long list is read from its top.
    std::sort(out.value.grades.begin(), out.value.grades.end(), [](const QString &a, const QString &b) { return b < a; });
    return out;
}

Result graduate(Database &db, const Leavers &who, const QStringList &confirmed, const std::function<void(int, int)> &progress)
{
    const bool byGrade = who.by == Leavers::By::Grade;
    Result result = move(db, [&](Result &r) {
        // Taken again under the write lock: exactly the residents the desk saw, or nothing. Only
        // the number and the room of each are needed here.
        PackedRows leavers;
        const Outcome read = db.readTexts(byGrade ? Sql::selectNumbersAndRoomsOfGrade(db.dialect(), who.value)
                                         : Sql::selectNumbersAndRoomsOfDepartment(db.dialect(), who.value),
                                 {QStringLiteral("学号"), QStringLiteral("宿舍号")}, leavers);
        if (failed(r, read))
            return Reason::Failed;
        const int total = int(leavers.rowCount());
        QStringList taken;
        taken.reserve(total);
        for (int i = 0; i < total; ++i)
            taken << leavers.at(i, 0).toString();
        QStringList expected = confirmed;
        taken.sort();
        expected.sort();
        if (taken != expected)
            return Reason::ListChanged;
        if (failed(r, OperationLog::record(db, Action::Graduation,
                                           {QString(), QString(),
                                            QStringLiteral("%1 %2 人: ").arg(who.value).arg(total) + taken.join(u'、')})))
            return Reason::Failed;
        const ::Result<bool> table = StayHistory::prepare(db);
        if (failed(r, table.outcome))
            return Reason::Failed;
        r.historyKept = table.value;

        QStringList rooms; // in order of first appearance, so the counts are written in a fixed order
        QHash<QString, int> leaversOfRoom;
        for (int i = 0; i < total; ++i) {
            const QString room = leavers.at(i, 1).toString();
            if (!leaversOfRoom.contains(room))
                rooms << room;
            ++leaversOfRoom[room];
        }
        // The counts of the rooms the leavers leave, in one statement. A room deleted since its
        // residents moved in is not there: its leavers are moved all the same.
        QHash<QString, qint32> occupancy;
        if (!rooms.isEmpty()) {
            const Outcome counted = db.each(Sql::selectOccupancyOfRooms(rooms), [&](const RecordSet &row) {
                occupancy.insert(row.text(QStringLiteral("宿舍号")), row.integer(QStringLiteral("已住人数")));
            });
            if (failed(r, counted))
                return Reason::Failed;
        }

        const QString at = now();
        if (db.onServer()) {
            // Over a network every statement waits for its answer: the leavers are copied and
            // removed a thousand at a statement, and the rooms' counts set in statements of a
            // thousand rooms, so that a grade costs a few round trips instead of one per student.
            constexpr int kBatch = 1000;
            for (int from = 0; from < total; from += kBatch) {
                QStringList numbers;
                for (int i = from; i < std::min(total, from + kBatch); ++i)
                    numbers << leavers.at(i, 0).toString();
                if (r.historyKept) {
                    r.failure = db.execute(Sql::AtOnce::recordEnds(numbers, at, StayHistory::kGraduation));
                    if (r.failure.ok && r.failure.rowsChanged != numbers.size())
                        r.failure = Outcome::failure(Cause::NotStored);
                    if (!r.failure.ok)
                        return Reason::Failed;
                }
                r.failure = db.execute(Sql::AtOnce::deleteResidents(numbers));
                if (r.failure.ok && r.failure.rowsChanged != numbers.size())
                    r.failure = Outcome::failure(Cause::NoSuchRow);
                if (!r.failure.ok)
                    return Reason::Failed;
                if (progress)
                    progress(int(from + numbers.size()), total);
            }
            QList<QPair<QString, qint32>> counts;
            for (const QString &room : rooms) {
                const auto count = occupancy.constFind(room);
                if (count != occupancy.cend())
                    counts.append({room, Convert::clamp32(std::max<qint64>(0, qint64(*count) - leaversOfRoom.value(room)))});
            }
            for (qsizetype from = 0; from < counts.size(); from += kBatch) {
                r.failure = db.execute(Sql::AtOnce::setOccupancies(counts.mid(from, kBatch)));
                if (!r.failure.ok)
                    return Reason::Failed;
            }
            r.failure = Outcome::success();
            r.count = total;
            return Reason::Done;
        }
        for (int i = 0; i < total; ++i) {
            const QString studentNo = leavers.at(i, 0).toString();
            if (r.historyKept) {
                r.failure = StayHistory::recordEnd(db, studentNo, at, StayHistory::kGraduation);
                if (!r.failure.ok)
                    return Reason::Failed;
            }
            r.failure = changedOneRow(db.execute(Sql::Marked::deleteResident(), {studentNo}));
            if (!r.failure.ok)
                return Reason::Failed;
            if (progress && (i + 1) % 100 == 0)
                progress(i + 1, total);
        }
        for (const QString &room : rooms) {
            const auto count = occupancy.constFind(room);
            if (count == occupancy.cend())
                continue;
            const qint64 left = std::max<qint64>(0, qint64(*count) - leaversOfRoom.value(room));
            r.failure = changedOneRow(db.execute(Sql::Marked::updateOccupancy(), {Convert::clamp32(left), room}));
            if (!r.failure.ok)
                return Reason::Failed;
        }
        r.failure = Outcome::success();
        r.count = total;
        return Reason::Done;
    });
    if (result.reason == Reason::Done && progress)
        progress(result.count, result.count);
    return result;
}

} // namespace StayMoves
