#pragma once
// The context menus that reach the stays: on a resident list the student's "住宿记录...",
// "调换宿舍...", "修改学生信息..." and "毕业迁出..."; on a room list the room's "住宿记录...", after
// the list's own entries. Each opens its window on the row under the pointer; a double click on a
// resident row opens "修改学生信息" on it. A page adds them to its lists.
#include <QString>

class QWidget;
class ReportListView;
struct WindowState;

namespace StayMenus {

inline const QString kHistory = QStringLiteral("住宿记录...");
inline const QString kRoomChange = QStringLiteral("调换宿舍...");
inline const QString kGraduation = QStringLiteral("毕业迁出...");
inline const QString kEdit = QStringLiteral("修改学生信息...");

// Adds the entries to a list that has its menu already (export, print, copy); the windows open on
// the database state names at the moment of the click. A resident list shows the student number
// in its second column, a room list the room number in its first.
void equipResidentList(ReportListView *list, const WindowState &state);
void equipRoomList(ReportListView *list, const WindowState &state);

// The windows themselves, for the other ways to them (the main window's tools). The history of
// one student (compared exactly), or of everyone when studentNo is empty; the room change and the
// correction of one student (a student who cannot be read is told about, and nothing opens); the
// graduation. Each gives the window it opened, or null.
QWidget *openHistory(const QString &databasePath, const QString &studentNo);
QWidget *openRoomChange(const QString &databasePath, const QString &studentNo);
QWidget *openEdit(const QString &databasePath, const QString &studentNo);
QWidget *openGraduation(const QString &databasePath);

} // namespace StayMenus
