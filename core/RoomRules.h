#pragma once
// The rules a student's move into a room follows: the room must exist; a room that is full (or
// over-full) and a room kept for the other gender are allowed only when the person at the desk
// has agreed. The window asks before the write transaction starts (no lock is held while a
// person reads), and the transaction checks again with what was agreed.
#include "data/Outcome.h"

#include <QString>

class Database;

namespace RoomRules {

struct Room {
    bool exists = false;
    qint32 capacity = 0;
    qint32 occupancy = 0;
    QString gender;
    bool full() const { return occupancy >= capacity; }
};

// Expects db open. The room of exactly this number.
Result<Room> readRoom(Database &db, const QString &roomNo);

// Whether a student of studentGender would move into a room kept for the other gender: both
// genders are 男 or 女 and differ. A blank gender on either side is no objection.
bool otherGender(const Room &room, const QString &studentGender);

// What the desk has agreed to.
struct Consent {
    bool full = false;
    bool otherGender = false;
};

enum class Verdict { Admitted, RoomMissing, RoomFull, OtherGender };
Verdict judge(const Room &room, const QString &studentGender, Consent consent);

} // namespace RoomRules
