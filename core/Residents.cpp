/*
 * Reads residents and changes them: check-in, check-out and correction of a resident's details. A
 * write takes one of two paths. On a server outside a transaction whose database keeps no log, it
 * is one statement read back by figureOf and retried on conflict. Otherwise it runs in a write
 * transaction that first records the log row (which checks the actor's permission), then judges
 * and changes the rows. The room's 已住人数 follows each stored or removed resident through
 * adjustOccupancy.
 */
#include "core/Residents.h"

#include "core/DateTimeText.h"
#include "core/RoomRules.h"
#include "core/StayHistory.h"
#include "core/OperationLog.h"
#include "core/Transaction.h"
#include "data/Convert.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>

namespace Residents {

// Reads the room's count and writes back count + delta, floored at 0 and clamped to 32 bits. For
// example, a count of 0 with a delta of -1 stores 0. A missing room gives NoSuchRow.
Outcome adjustOccupancy(Database &db, const QString &roomNo, int delta)
{
    qint64 count = 0;
    bool found = false;
    const Outcome read = db.each(Sql::selectOccupancy(roomNo), [&](const RecordSet &row) {
        count = row.integer(QStringLiteral("已住人数"));
        found = true;
    });
    if (!read.ok)
        return read;
    if (!found)
        return Outcome::failure(Cause::NoSuchRow);
    return changedOneRow(db.execute(Sql::updateOccupancy(Convert::clamp32(std::max<qint64>(0, count + delta)), roomNo)));
}

Sql::Resident fromRow(const RecordSet &row)
{
    Sql::Resident r;
    r.name = row.text(QStringLiteral("姓名"));
    r.studentNo = row.text(QStringLiteral("学号"));
    r.gender = row.text(QStringLiteral("性别"));
    r.department = row.text(QStringLiteral("院系"));
    r.major = row.text(QStringLiteral("专业"));
    r.gradeClass = row.text(QStringLiteral("班级"));
    r.contact = row.text(QStringLiteral("个人联系方式"));
    r.checkInTime = row.text(QStringLiteral("入住日期"));
    r.roomNo = row.text(QStringLiteral("宿舍号"));
    return r;
}

namespace {

QString searchStatement(const Database &db, Field field, const QString &key)
{
    const Sql::Dialect d = db.dialect();
    return field == Field::StudentNo ? Sql::selectResidentsByStudentNo(d, key)
        : field == Field::Name       ? Sql::selectResidentsByName(d, key)
                                     : Sql::selectResidentsByRoom(d, key);
}

} // namespace

// Uses the same statement as search, but reads the nine columns as text into packed rows, with no
// limit.
Result<PackedRows> searchRows(Database &db, Field field, const QString &key)
{
    static const QStringList columns{QStringLiteral("姓名"), QStringLiteral("学号"),     QStringLiteral("性别"),
                                     QStringLiteral("院系"), QStringLiteral("专业"),     QStringLiteral("班级"),
                                     QStringLiteral("个人联系方式"), QStringLiteral("入住日期"), QStringLiteral("宿舍号")};
    Result<PackedRows> out;
    out.outcome = db.readTexts(searchStatement(db, field, key), columns, out.value);
    return out;
}

Result<List> search(Database &db, Field field, const QString &key, size_t most)
{
    const QString sql = searchStatement(db, field, key);
    Result<List> out;
    try {
        RecordSet rs = db.query(sql);
        // The loop stops at most rows. The outcome is still the record set's status, so stopping
        // early is not a failure.
        for (; !rs.isEnd() && out.value.size() < most; rs.moveNext())
            out.value.push_back(fromRow(rs));
        out.outcome = rs.status();
    } catch (const SchemaMismatch &mismatch) {
        out.outcome = Outcome::failure(Cause::WrongForm, mismatch.detail);
    }
    return out;
}

Result<std::optional<Sql::Resident>> find(Database &db, const QString &studentNo)
{
    Result<std::optional<Sql::Resident>> out;
    try {
        RecordSet rs = db.query(Sql::selectResident(studentNo));
        // Only the first row is taken, even if more match the student number.
        if (!rs.isNone() && !rs.isEnd())
            out.value = fromRow(rs);
        out.outcome = rs.status();
    } catch (const SchemaMismatch &mismatch) {
        out.outcome = Outcome::failure(Cause::WrongForm, mismatch.detail);
    }
    return out;
}

Result<std::optional<Sql::Resident>> lookUp(Database &db, const QString &typed)
{
    // An exact match comes first. Only when it succeeds and finds no one does the first search hit
    // by student number take its place, and that search's outcome replaces the first one.
    Result<std::optional<Sql::Resident>> found = find(db, typed);
    if (found.ok() && !found.value) {
        Result<List> holding = search(db, Field::StudentNo, typed, 1);
        found.outcome = holding.outcome;
        if (!holding.value.empty())
            found.value = std::move(holding.value.front());
    }
    return found;
}

Result<CheckInQuestions> questionsBeforeCheckIn(Database &db, const PendingCheckIn &record)
{
    const Result<RoomRules::Room> room = RoomRules::readRoom(db, record.RoomNo);
    Result<CheckInQuestions> out;
    out.outcome = room.outcome;
    // A failed read or a missing room returns without filling in the answers. A room kept for the
    // other gender sets otherGender to the room's gender.
    if (!room.ok() || !room.value.exists)
        return out;
    const RoomRules::Room &r = room.value;
    out.value.roomExists = true;
    out.value.occupancy = r.occupancy;
    out.value.capacity = r.capacity;
    out.value.full = r.full();
    if (RoomRules::otherGender(r, record.Gender))
        out.value.otherGender = r.gender;
    return out;
}

namespace {
// The one row of a whole write made in one statement on the server: the figure in column, or the
// statement's failure.
Result<qint64> figureOf(Database &db, const QString &sql, const QString &column)
{
    // A statement that returns no row gives 0. A real figure is truncated to a whole number.
    Result<qint64> out;
    out.value = 0;
    try {
        RecordSet rs = db.queryWriting(sql);
        if (!rs.isEnd()) {
            const Convert::Number n = rs.number(column);
            out.value = n.whole ? n.integer : qint64(n.real);
        }
        out.outcome = rs.status();
    } catch (const SchemaMismatch &mismatch) {
        out.outcome = Outcome::failure(Cause::WrongForm, mismatch.detail);
    }
    return out;
}
} // namespace

Outcome checkIn(Database &db, const PendingCheckIn &record, RoomRules::Verdict *refused, RoomRules::Room *room)
{
    // The room as the write found it, when it was refused.
    const auto refusal = [&](const RoomRules::Room &found) {
        const RoomRules::Verdict verdict = RoomRules::judge(found, record.Gender, record.Consent);
        // A missing room gives NoSuchRow and leaves refused and room untouched. Any other refusal
        // fills whichever of them is given.
        if (verdict == RoomRules::Verdict::RoomMissing)
            return Outcome::failure(Cause::NoSuchRow);
        if (refused)
            *refused = verdict;
        if (room)
            *room = found;
        return Outcome::failure(Cause::Other, QStringLiteral("the room was refused"));
    };
    // The single-statement path is taken only when the server keeps no log: with a log, the row
    // must be stored in the same transaction.
    if (db.onServer() && !db.inTransaction() && !OperationLog::keptOnServer(db)) {
        // One statement, so one round trip: the room's count raised and the resident stored when
        // the room takes the student with what the desk agreed to, or nothing (a duplicate number
        // fails the whole statement). Only a refusal reads the room again, to say why.
        const Sql::Resident resident{record.StudentNo, record.Name,        record.RoomNo,
                                     record.Gender,    record.Department,  record.Major,
                                     record.GradeClass, record.Contact,    dateTimeText(record.CheckInTime)};
        return retriedOnConflict(db, [&] {
            const Result<qint64> stored = figureOf(
                db, Sql::AtOnce::checkIn(resident, record.Consent.full, record.Consent.otherGender), QStringLiteral("入住"));
            if (!stored.ok())
                return stored.outcome;
            // A 入住 figure of 1 means the resident was stored. Any other figure reads the room
            // again, only to report why it was refused.
            if (stored.value == 1)
                return Outcome::success(1);
            const Result<RoomRules::Room> found = RoomRules::readRoom(db, record.RoomNo);
            return found.ok() ? refusal(found.value) : found.outcome;
        });
    }
    return inWriteTransaction(db, [&] {
        // The log row is recorded before anything else, so an actor without permission stops here
        // before any row changes. Its content is the resident's details joined with spaces.
        const Outcome logged = OperationLog::record(
            db, Action::CheckIn,
            {record.StudentNo, record.RoomNo,
             QStringList{record.Name, record.Gender, record.Department, record.Major, record.GradeClass, record.Contact}.join(u' ')});
        if (!logged.ok)
            return logged;
        // The room is judged again under the lock: another desk may have deleted it, filled it or
        // kept it for the other gender since the questions were read.
        const Result<RoomRules::Room> found = RoomRules::readRoom(db, record.RoomNo);
        if (!found.ok())
            return found.outcome;
        if (RoomRules::judge(found.value, record.Gender, record.Consent) != RoomRules::Verdict::Admitted)
            return refusal(found.value);
        // The count is raised before the insert. Both happen in the same transaction, and a failed
        // insert makes the transaction's outcome a failure.
        const Outcome raised = adjustOccupancy(db, record.RoomNo, +1);
        if (!raised.ok)
            return raised;
        const Sql::Resident resident{record.StudentNo, record.Name,        record.RoomNo,
                                     record.Gender,    record.Department,  record.Major,
                                     record.GradeClass, record.Contact,    dateTimeText(record.CheckInTime)};
        return changedOneRow(db.execute(Sql::insertResident(resident)));
    });
}

Outcome checkOut(Database &db, const QString &studentNo, bool *historyKept)
{
    if (db.onServer() && !db.inTransaction() && !OperationLog::keptOnServer(db)) {
        // One statement, so one round trip once the history table is known: the resident
        // removed, the stay kept in the history, the room's count lowered.
        const Result<bool> table = StayHistory::exists(db);
        if (!table.ok())
            return table.outcome;
        return retriedOnConflict(db, [&] {
            const Result<qint64> removed = figureOf(
                db, Sql::AtOnce::checkOut(studentNo, table.value, dateTimeText(QDateTime::currentDateTime()), StayHistory::kCheckOut),
                QStringLiteral("迁出"));
            if (!removed.ok())
                return removed.outcome;
            // Removing no one gives NoSuchRow. historyKept is set only when someone was removed.
            if (removed.value == 0)
                return Outcome::failure(Cause::NoSuchRow);
            if (historyKept)
                *historyKept = table.value;
            return Outcome::success(int(removed.value));
        });
    }
    return inWriteTransaction(db, [&] {
        // The rooms of the residents about to be removed, read under the same lock as the removal.
        QStringList rooms;
        {
            RecordSet residents = db.query(Sql::selectResidentRoom(studentNo));
            if (residents.isNone())
                return residents.status();
            for (; !residents.isEnd(); residents.moveNext())
                rooms << residents.text(QStringLiteral("宿舍号"));
            if (!residents.status().ok)
                return residents.status();
        }
        // A student number with no residents gives NoSuchRow before any log row is written.
        if (rooms.isEmpty())
            return Outcome::failure(Cause::NoSuchRow);
        // When rows carry the number, the log names every room read, joined with 、.
        const Outcome logged = OperationLog::record(db, Action::CheckOut, {studentNo, rooms.join(u'、'), QString()});
        if (!logged.ok)
            return logged;
        // The stay ends here: its history row is written in the same transaction as the removal.
        const Result<bool> table = StayHistory::prepare(db);
        if (!table.ok())
            return table.outcome;
        // The history row is written before the delete, while the resident's row can still be
        // read.
        if (table.value) {
            const Outcome kept = StayHistory::recordEnd(db, studentNo, dateTimeText(QDateTime::currentDateTime()), StayHistory::kCheckOut);
            if (!kept.ok)
                return kept;
        }
        if (historyKept)
            *historyKept = table.value;
        const Outcome removed = db.execute(Sql::deleteResident(studentNo));
        if (!removed.ok)
            return removed;
        if (removed.rowsChanged == 0)
            return Outcome::failure(Cause::NoSuchRow);
        // Each room read is lowered by one, once for each row that named it.
        for (const QString &room : rooms) {
            // A resident whose room no longer exists is removed all the same.
            const Outcome adjusted = adjustOccupancy(db, room, -1);
            if (!adjusted.ok && adjusted.cause != Cause::NoSuchRow)
                return adjusted;
        }
        // The delete's own outcome is returned, with its count of rows changed.
        return removed;
    });
}

Correction correct(Database &db, const QString &studentNo, const Details &details, bool otherGenderAgreed)
{
    Correction c;
    using Verdict = Correction::Verdict;
    Verdict verdict = Verdict::Done;
    const Outcome done = inWriteTransaction(db, [&]() -> Outcome {
        // stop keeps the reason in verdict and fails the transaction's work. A stop's verdict then
        // wins over the failure when the result is built.
        const auto stop = [&](Verdict why) {
            verdict = why;
            return Outcome::failure(Cause::Other);
        };
        const Result<std::optional<Sql::Resident>> current = find(db, studentNo);
        if (!current.ok())
            return current.outcome;
        if (!current.value)
            return stop(Verdict::Gone);
        const Sql::Resident &was = *current.value;
        const auto detailsText = [](const QStringList &cells) { return cells.join(u' '); };
        // The log row is recorded before the checks below, with the details before and after
        // joined by →.
        const Outcome logged = OperationLog::record(
            db, Action::EditResident,
            {studentNo, was.roomNo,
             detailsText({was.studentNo, was.name, was.gender, was.department, was.major, was.gradeClass, was.contact}) + QStringLiteral(" → ")
                 + detailsText({details.studentNo, details.name, details.gender, details.department, details.major, details.gradeClass,
                                details.contact})});
        if (!logged.ok)
            return logged;
        const bool renumbered = details.studentNo != studentNo;
        // A new number already held by another resident stops the change, and that holder is
        // returned in c.holder.
        if (renumbered) {
            const Result<std::optional<Sql::Resident>> holder = find(db, details.studentNo);
            if (!holder.ok())
                return holder.outcome;
            if (holder.value) {
                c.holder = *holder.value;
                return stop(Verdict::NumberTaken);
            }
        }
        // A gender change is checked against the room unless the desk agreed. c.room is filled
        // even when the room is missing or accepts the change, and a missing room does not stop
        // the change.
        if (details.gender != was.gender && !otherGenderAgreed) {
            const Result<RoomRules::Room> room = RoomRules::readRoom(db, was.roomNo);
            if (!room.ok())
                return room.outcome;
            c.room = room.value;
            if (room.value.exists && RoomRules::otherGender(room.value, details.gender))
                return stop(Verdict::OtherGender);
        }
        // The room number and check-in time are kept from the stored row; only the details change.
        const Sql::Resident now{details.studentNo, details.name,       was.roomNo,     details.gender, details.department,
                                details.major,     details.gradeClass, details.contact, was.checkInTime};
        const Outcome written = changedOneRow(db.execute(Sql::updateResidentDetails(studentNo, now)));
        if (!written.ok || !renumbered)
            return written;
        // The finished stays follow the student to the new number: every one of them, or nothing.
        const Result<bool> table = StayHistory::exists(db);
        if (!table.ok())
            return table.outcome;
        if (!table.value)
            return written;
        // The stays are counted before the renumbering so that the update can be checked as all or
        // nothing. Three stays with two rows changed fail with NotStored, reporting "2 of 3".
        qint64 stays = 0;
        const Outcome counted = db.each(Sql::countHistoryOfStudent(studentNo),
                                        [&](const RecordSet &row) { stays = row.number(QStringLiteral("数")).integer; });
        if (!counted.ok)
            return counted;
        const Outcome moved = db.execute(Sql::renumberHistory(studentNo, details.studentNo));
        if (moved.ok && moved.rowsChanged != stays)
            return Outcome::failure(Cause::NotStored, QStringLiteral("the history update changed %1 of %2 rows").arg(moved.rowsChanged).arg(stays));
        return moved.ok ? written : moved;
    });
    if (verdict != Verdict::Done) {
        c.verdict = verdict;
        return c;
    }
    // With no stop, a failed transaction is Failed and carries its outcome in c.failure.
    c.verdict = done.ok ? Verdict::Done : Verdict::Failed;
    c.failure = done.ok ? Outcome::success() : done;
    return c;
}

} // namespace Residents
