#pragma once
// The state the whole program shares while it runs.
#include "core/PendingCheckIn.h"
#include "data/Database.h"

#include <QString>

struct AppContext {
    // The program's directory, "/" and "Sorvane.mdb"; set when the main window is created.
    QString DatabasePath;
    // The record set of the main window's last query.
    RecordSet SharedRecordSet;
    PendingCheckIn pendingCheckIn;
};
