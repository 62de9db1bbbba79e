#pragma once
// The context menus that reach the stays: on a resident list the student's "住宿记录...",
// "调换宿舍..." and "毕业迁出..."; on a room list the room's "住宿记录...", after the list's own
// entries. Each opens its window on the row under the pointer. A page adds them to its lists.
#include <QString>

class ReportListView;
struct WindowState;

namespace StayMenus {

inline const QString kHistory = QStringLiteral("住宿记录...");
inline const QString kRoomChange = QStringLiteral("调换宿舍...");
inline const QString kGraduation = QStringLiteral("毕业迁出...");

// Adds the entries to a list that has its menu already (export, print, copy); the windows open on
// the database state names at the moment of the click. A resident list shows the student number
// in its second column, a room list the room number in its first.
void equipResidentList(ReportListView *list, const WindowState &state);
void equipRoomList(ReportListView *list, const WindowState &state);

} // namespace StayMenus
