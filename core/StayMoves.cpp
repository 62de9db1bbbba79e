#include "core/StayMoves.h"

#include "core/DateTimeText.h"
#include "core/WriteTransaction.h"
#include "data/Database.h"
#include "data/Statements.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace StayMoves {

namespace {

QString now()
{
    return dateTimeText(QDateTime::currentDateTime());
}

// The first row of a query on 个人信息 or 住宿记录 as a stay.
Pending firstStay(Database &db, const QString &sql, bool finished)
{
    Pending p;
    RecordSet rs = db.query(sql);
    if (rs.isEnd())
        return p;
    p.found = true;
    p.stay = StayHistory::readStay(rs, finished);
    return p;
}

Cause causeOf(RoomRules::Verdict verdict)
{
    switch (verdict) {
    case RoomRules::Verdict::Admitted: return Cause::Done;
    case RoomRules::Verdict::Failed: return Cause::Failed;
    case RoomRules::Verdict::RoomMissing: return Cause::RoomMissing;
    case RoomRules::Verdict::RoomFull: return Cause::RoomFull;
    case RoomRules::Verdict::OtherGender: return Cause::OtherGender;
    }
    return Cause::Failed;
}

// A statement that must change exactly one row.
bool changesOne(Database &db, const QString &sql)
{
    const Database::Outcome o = db.execute(sql);
    return o.ok && o.rowsChanged == 1;
}

} // namespace

Pending finishedStay(Database &db, qint64 key)
{
    if (!StayHistory::exists(db))
        return {};
    return firstStay(db, Sql::selectHistoryRow(key), true);
}

Pending resident(Database &db, const QString &studentNo)
{
    return firstStay(db, Sql::selectResident(studentNo), false);
}

Result undoCheckOut(Database &db, qint64 key, RoomRules::Consent consent)
{
    Result r;
    WriteTransaction tx(db);
    if (!tx.started())
        return r;
    if (!StayHistory::exists(db)) {
        r.cause = db.onServer() ? Cause::NoHistory : Cause::NoSuchStay;
        return r;
    }
    const Pending stay = firstStay(db, Sql::selectHistoryRow(key), true);
    if (!stay.found) {
        r.cause = Cause::NoSuchStay;
        return r;
    }
    {
        RecordSet newest = db.query(Sql::selectNewestHistoryKey(stay.stay.studentNo));
        if (newest.isNone())
            return r;
        if (newest.number(QStringLiteral("记录号")).integer != key) {
            r.cause = Cause::NotNewest;
            return r;
        }
    }
    if (resident(db, stay.stay.studentNo).found) {
        r.cause = Cause::CheckedIn;
        return r;
    }
    r.room = RoomRules::readRoom(db, stay.stay.roomNo);
    r.cause = causeOf(RoomRules::judge(r.room, stay.stay.gender, consent));
    if (r.cause != Cause::Done)
        return r;
    r.cause = Cause::Failed;
    if (!changesOne(db, Sql::insertResidentFromHistory(key)) || !changesOne(db, Sql::deleteHistory(key))
        || !adjustOccupancy(db, stay.stay.roomNo, +1) || !tx.commit())
        return r;
    r.cause = Cause::Done;
    return r;
}

Result changeRoom(Database &db, const QString &studentNo, const QString &newRoom, RoomRules::Consent consent)
{
    Result r;
    WriteTransaction tx(db);
    if (!tx.started())
        return r;
    const Pending current = resident(db, studentNo);
    if (!current.found) {
        r.cause = Cause::NoSuchResident;
        return r;
    }
    if (current.stay.roomNo == newRoom) {
        r.cause = Cause::SameRoom;
        return r;
    }
    r.room = RoomRules::readRoom(db, newRoom);
    r.cause = causeOf(RoomRules::judge(r.room, current.stay.gender, consent));
    if (r.cause != Cause::Done)
        return r;
    r.cause = Cause::Failed;
    const StayHistory::Table table = StayHistory::prepare(db);
    if (table == StayHistory::Table::Failed)
        return r;
    r.historyKept = table == StayHistory::Table::Ready;
    const QString at = now();
    if (r.historyKept && !StayHistory::recordEnd(db, studentNo, at, StayHistory::kRoomChange))
        return r;
    if (!changesOne(db, Sql::moveResident(studentNo, newRoom, at)) || !adjustOccupancy(db, current.stay.roomNo, -1)
        || !adjustOccupancy(db, newRoom, +1) || !tx.commit())
        return r;
    r.cause = Cause::Done;
    return r;
}

LeaverList listLeavers(Database &db, const Leavers &who)
{
    LeaverList out;
    RecordSet rs = db.query(who.by == Leavers::By::Grade ? Sql::selectResidentsOfGrade(who.value)
                                                         : Sql::selectResidentsOfDepartment(who.value));
    if (rs.isNone())
        return out;
    for (rs.moveFirst(); !rs.isEnd(); rs.moveNext())
        out.residents.push_back(StayHistory::readStay(rs, false));
    out.ok = true;
    return out;
}

Choices leaverChoices(Database &db)
{
    Choices c;
    RecordSet rs = db.query(Sql::selectResidentGradesAndDepartments());
    QSet<QString> grades, departments;
    for (rs.moveFirst(); !rs.isEnd(); rs.moveNext()) {
        const QString gradeClass = rs.text(QStringLiteral("班级"));
        const qsizetype mark = gradeClass.indexOf(u'级');
        if (mark > 0) {
            const QString grade = gradeClass.left(mark + 1);
            if (!grades.contains(grade)) {
                grades.insert(grade);
                c.grades << grade;
            }
        }
        const QString department = rs.text(QStringLiteral("院系"));
        if (!department.isEmpty() && !departments.contains(department)) {
            departments.insert(department);
            c.departments << department;
        }
    }
    return c;
}

Result graduate(Database &db, const Leavers &who, const QStringList &confirmed, const std::function<void(int, int)> &progress)
{
    Result r;
    WriteTransaction tx(db);
    if (!tx.started())
        return r;
    // Taken again under the write lock: exactly the residents the desk saw, or nothing.
    const LeaverList leavers = listLeavers(db, who);
    if (!leavers.ok)
        return r;
    QStringList taken;
    taken.reserve(qsizetype(leavers.residents.size()));
    for (const StayHistory::Stay &s : leavers.residents)
        taken << s.studentNo;
    QStringList expected = confirmed;
    taken.sort();
    expected.sort();
    if (taken != expected) {
        r.cause = Cause::ListChanged;
        return r;
    }
    const StayHistory::Table table = StayHistory::prepare(db);
    if (table == StayHistory::Table::Failed)
        return r;
    r.historyKept = table == StayHistory::Table::Ready;

    const QString at = now();
    const int total = int(leavers.residents.size());
    QStringList rooms; // in order of first appearance, so the counts are written in a fixed order
    QHash<QString, int> leaversOfRoom;
    for (int i = 0; i < total; ++i) {
        const StayHistory::Stay &s = leavers.residents[size_t(i)];
        if (r.historyKept && !StayHistory::recordEnd(db, s.studentNo, at, StayHistory::kGraduation))
            return r;
        if (!changesOne(db, Sql::deleteResident(s.studentNo)))
            return r;
        if (!leaversOfRoom.contains(s.roomNo))
            rooms << s.roomNo;
        ++leaversOfRoom[s.roomNo];
        if (progress && (i + 1) % 100 == 0)
            progress(i + 1, total);
    }
    for (const QString &room : rooms) {
        if (!adjustOccupancy(db, room, -leaversOfRoom.value(room)))
            return r;
    }
    if (!tx.commit())
        return r;
    if (progress)
        progress(total, total);
    r.cause = Cause::Done;
    r.count = total;
    return r;
}

} // namespace StayMoves
