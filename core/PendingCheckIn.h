#pragma once
#include <QDateTime>
#include <QString>

#include "core/RoomRules.h"

// The one check-in being confirmed: copied from the check-in form at each press of "登记入住",
// read by the confirmation window, never cleared.
struct PendingCheckIn {
    QString Name;
    QString Gender;
    QString StudentNo;
    QString RoomNo;
    QString Department;
    QString Major;
    QString GradeClass;
    QString Contact;
    QDateTime CheckInTime; // null until the first press
    // What the desk agreed to when asked before the check-in (a full room, a room kept for the
    // other gender); the check-in's transaction judges the room again with it.
    RoomRules::Consent Consent;
};
