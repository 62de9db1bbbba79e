#pragma once
// The residents: the searches, and the check-in and check-out. Widget-free.
//
// A check-in and a check-out each run as one write transaction: the write lock is taken at its
// start, so that the count read and the write that follows cannot interleave with another
// desk's, and a failure anywhere leaves nothing half-done. Each room's 已住人数 moves with its
// residents.
#include "core/PendingCheckIn.h"
#include "core/RoomRules.h"
#include "data/Database.h"
#include "data/Outcome.h"
#include "data/Statements.h"

#include <QString>
#include <limits>
#include <optional>
#include <vector>

namespace Residents {

using List = std::vector<Sql::Resident>;

// The column a search looks in for its key.
enum class Field { StudentNo, Name, RoomNo };

// The residents whose field holds the key, in the order the database gives them; at most
// `most` of them.
Result<List> search(Database &db, Field field, const QString &key,
                    size_t most = std::numeric_limits<size_t>::max());

// The resident stored under exactly this student number, if any (empty when none is).
Result<std::optional<Sql::Resident>> find(Database &db, const QString &studentNo);
// The check-out's look-up: the resident with exactly the typed number (the usual case: the desk
// has the student's card), else the first whose number holds the typed text, in the order the
// database gives them; empty when neither is stored.
Result<std::optional<Sql::Resident>> lookUp(Database &db, const QString &typed);

// The same search as the texts a list of residents shows, packed (see PackedRows): per resident
// 姓名, 学号, 性别, 院系, 专业, 班级, 个人联系方式, 入住日期 and 宿舍号, as stored.
Result<PackedRows> searchRows(Database &db, Field field, const QString &key);

// What the desk is asked before a check-in is stored, read without any lock (a person answers
// the questions; the transaction that follows checks the room again).
struct CheckInQuestions {
    bool roomExists = false;
    bool full = false;           // 已住人数 at or above 可住人数
    qint32 occupancy = 0, capacity = 0;
    QString otherGender;         // the room's 入住性别 (男 or 女) when the student's is the other one
};
Result<CheckInQuestions> questionsBeforeCheckIn(Database &db, const PendingCheckIn &record);

// Stores the resident and raises the room's count, in one transaction. A room number that names
// no room (deleted meanwhile at another desk) is refused (NoSuchRow); a student number already
// stored is refused (DuplicateKey). The room is judged again inside the transaction by the rule
// the questions follow (RoomRules::judge) with what the desk agreed to (record.Consent): a room
// that another desk filled, or kept for the other gender, since the questions were read is
// refused (Cause::Other) and nothing stored; *refused then holds the verdict and *room the room
// as the transaction found it.
Outcome checkIn(Database &db, const PendingCheckIn &record, RoomRules::Verdict *refused = nullptr, RoomRules::Room *room = nullptr);

// Removes the resident with exactly this number and lowers the count of that resident's own
// room (never below 0), in one transaction. No such resident: NoSuchRow, nothing changed. A
// resident whose room no longer exists is removed and no room changes. The finished stay is kept in
// the history in the same transaction; historyKept tells whether it could be (a server database
// without the history table keeps none).
Outcome checkOut(Database &db, const QString &studentNo, bool *historyKept = nullptr);

// A correction of a resident's details (the clerk's 修改学生信息): every column but the room and the
// check-in time, which a correction never changes (a move is a room change).
struct Details {
    QString studentNo, name, gender, department, major, gradeClass, contact;
};

struct Correction {
    enum class Verdict {
        Done,
        Failed,      // the database failed: failure says why
        Gone,        // nobody is stored under the old number any more
        NumberTaken, // another resident has the new number: holder
        OtherGender, // the new gender does not fit the room, and the desk did not agree to it
    } verdict = Verdict::Failed;
    Outcome failure = Outcome::success();
    Sql::Resident holder;  // NumberTaken: the resident stored under the new number
    RoomRules::Room room;  // OtherGender: the resident's room as read under the lock
};

// Writes details over the resident stored under exactly studentNo, in one write transaction that
// also moves the student's finished stays in the history to the new number (when it differs), so
// the history follows the student; the history's other columns stay as they were when each stay
// ended. The room, the check-in time and every count stay as they are. Refused, nothing changed:
// a new number that another resident has (NumberTaken, naming that resident); a resident no
// longer stored (Gone); a change of gender that makes it the other one than the room's 入住性别
// (OtherGender), unless otherGenderAgreed. A gender left as it was is never asked about. The
// history table is never made here: a file without one has nothing to move.
Correction correct(Database &db, const QString &studentNo, const Details &details, bool otherGenderAgreed);

// Moves one room's count by delta, never below 0, inside a write transaction. A room that is not
// there changes nothing and gives NoSuchRow.
Outcome adjustOccupancy(Database &db, const QString &roomNo, int delta);

// A resident's values as one row of a 个人信息 record set gives them.
Sql::Resident fromRow(const RecordSet &row);

} // namespace Residents
