#pragma once
#include <QDateTime>
#include <QString>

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
};
