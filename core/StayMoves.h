#pragma once
// The actions that move a student out of or between rooms beyond the single check-out: undoing a
// check-out, changing rooms, and the check-out of a whole graduating grade or department. Each
// runs as one write transaction on the given (open) connection, keeps every room's 已住人数
// equal to its residents, and changes nothing when it does not succeed.
#include "core/RoomRules.h"
#include "core/StayHistory.h"
#include "data/PackedRows.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class Database;

namespace StayMoves {

// Why a move was not made, beyond the database's own failures.
enum class Reason {
    Done,
    Failed,         // the database failed: Result::failure says why
    NoSuchStay,     // the history row is gone
    NotNewest,      // a later stay of the student has ended since
    CheckedIn,      // the student lives in a room now
    NoSuchResident, // nobody lives here under that number
    SameRoom,       // the new room is the room the student lives in
    RoomMissing,    // the room does not exist
    RoomFull,       // full, and the desk did not agree to it
    OtherGender,    // kept for the other gender, and the desk did not agree to it
    ListChanged,    // the leavers are no longer those the desk confirmed
    NoHistory,      // a server database without the history table: there is nothing to undo
};

struct Result {
    Reason reason = Reason::Failed;
    Outcome failure = Outcome::success(); // why, when reason is Failed
    bool historyKept = true; // false: the server keeps no history (the move was made all the same)
    RoomRules::Room room;    // the room moved into, as read inside the transaction
    int count = 0;           // graduation: how many left
};

// Puts the student of the finished stay `key` back into the same room with the same data and
// the original 入住日期, removes that history row and raises the room's count. Only the newest
// finished stay of a student who is not checked in can be undone; the check-in rules apply.
Result undoCheckOut(Database &db, qint64 key, RoomRules::Consent consent);

// Moves the resident with exactly this number into newRoom: the old stay goes into the history
// ("调宿"), the resident's 宿舍号 becomes newRoom and 入住日期 now, the old room's count falls
// by one and the new room's rises by one. The check-in rules apply to the new room.
Result changeRoom(Database &db, const QString &studentNo, const QString &newRoom, RoomRules::Consent consent);

// The resident with exactly this number, and the free rooms of that resident's gender (without
// the resident's own), for the room change to offer. found false: no such resident.
struct ChangeChoices {
    bool found = false;
    Sql::Resident resident;
    std::vector<Sql::Room> freeRooms;
};
::Result<ChangeChoices> changeChoices(Database &db, const QString &studentNo);

// Graduation: the residents of a grade (the beginning of 班级, "2022级") or of a 院系.
struct Leavers {
    enum class By { Grade, Department } by = By::Grade;
    QString value;
};
// Expects db open. The residents it takes, in stored order, as the cells the graduation window
// shows: 学号, 姓名, 班级, 院系, 宿舍号, 入住日期.
::Result<PackedRows> listLeavers(Database &db, const Leavers &who);
// The grades ("2022级": 班级 up to and including its first 级), each once, the newest first (in
// descending order of their texts), and the departments of the residents, each once, in order of
// first appearance.
struct Choices {
    QStringList grades, departments;
};
::Result<Choices> leaverChoices(Database &db);

// Checks out every resident `who` takes, in one transaction, with a "毕业迁出" history row each
// and every room lowered by exactly its leavers. confirmed holds the student numbers the desk saw
// and agreed to: when the residents taken are no longer exactly those, nothing is done
// (ListChanged). progress(done, total) is called now and then while the rows are written.
Result graduate(Database &db, const Leavers &who, const QStringList &confirmed,
                const std::function<void(int, int)> &progress = {});

} // namespace StayMoves
