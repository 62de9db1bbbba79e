/*
 * Adds the stay entries to the row menus of resident and room lists, adds a double-click action to
 * resident lists, and opens the history, room change, edit and graduation windows.
 * equipResidentList and equipRoomList register a callback with the list's ListActions, which
 * builds the entries each time the menu opens; the callback reads the row's key cell and the
 * database path then. Every window goes through open; windows that must read a student first go
 * through openLoaded. The lambdas capture the WindowState by reference, so it must outlive the
 * list.
 */
#include "pages/stays/StayMenus.h"

#include "lists/ListActions.h"
#include "pages/stays/EditResidentWindow.h"
#include "pages/stays/GraduationWindow.h"
#include "pages/stays/HistoryWindow.h"
#include "pages/stays/RoomChangeWindow.h"
#include "widgets/PageContext.h"
#include "widgets/ReportListView.h"
#include "widgets/WindowPlace.h"

#include <QApplication>

#include <QMenu>

namespace StayMenus {

namespace {

// Returns the window it was given, so the public openers can hand it back as a QWidget.
template <typename Window>
Window *open(Window *window)
{
    // Centred on the window whose list opened it, at its last size.
    WindowPlace::open(window, QApplication::activeWindow(), window->size());
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// A window that reads its student first, shown only when it could.
template <typename Window>
Window *openLoaded(Window *window)
{
    // A window that could not read its student is scheduled for deletion, and the caller gets null
    // instead of a window.
    if (window->loaded())
        return open(window);
    window->deleteLater();
    return nullptr;
}

// The history window on the stays of one student or one room (compared exactly); without a row
// under the pointer, on every stay, to be searched.
HistoryWindow *openHistory(const QString &path, Sql::StayFilter::Column column, const QString &key, bool onRow)
{
    // A default filter, left unchanged when there is no row, selects every stay.
    Sql::StayFilter filter;
    if (onRow) {
        filter.column = column;
        filter.key = key;
        filter.exact = true;
    }
    return open(new HistoryWindow(path, filter));
}

void residentEntries(ReportListView *list, const WindowState &state, QMenu *menu, int row)
{
    // With row -1 (no row under the pointer), history ignores this key and the student actions
    // below are disabled, so only graduation and the unfiltered history use the menu.
    const QString studentNo = list->cell(row, 1);
    const QString path = state.DatabasePath;
    menu->addSeparator();
    // The path and key are copied when the menu is built, so an action opens on the values of that
    // moment, not of the click.
    QObject::connect(menu->addAction(kHistory), &QAction::triggered, list,
                     [path, studentNo, row] { openHistory(path, Sql::StayFilter::Column::StudentNo, studentNo, row >= 0); });
    QAction *change = menu->addAction(kRoomChange);
    change->setEnabled(row >= 0);
    QObject::connect(change, &QAction::triggered, list, [path, studentNo] { openRoomChange(path, studentNo); });
    QAction *edit = menu->addAction(kEdit);
    edit->setEnabled(row >= 0);
    QObject::connect(edit, &QAction::triggered, list, [path, studentNo] { openEdit(path, studentNo); });
    menu->addSeparator();
    // Graduation concerns no single row and stays enabled whatever was clicked.
    QObject::connect(menu->addAction(kGraduation), &QAction::triggered, list, [path] { openGraduation(path); });
}

void roomEntries(ReportListView *list, const WindowState &state, QMenu *menu, int row)
{
    const QString roomNo = list->cell(row, 0);
    const QString path = state.DatabasePath;
    menu->addSeparator();
    QObject::connect(menu->addAction(kHistory), &QAction::triggered, list,
                     [path, roomNo, row] { openHistory(path, Sql::StayFilter::Column::RoomNo, roomNo, row >= 0); });
}

} // namespace

void equipResidentList(ReportListView *list, const WindowState &state)
{
    ListActions::of(list)->setRowEntries([list, &state](QMenu *menu, int row) { residentEntries(list, state, menu, row); });
    QObject::connect(list, &QAbstractItemView::doubleClicked, list, [list, &state](const QModelIndex &index) {
        // A double click on empty space gives an invalid index and opens nothing.
        if (index.isValid())
            openEdit(state.DatabasePath, list->cell(index.row(), 1));
    });
}

void equipRoomList(ReportListView *list, const WindowState &state)
{
    ListActions::of(list)->setRowEntries([list, &state](QMenu *menu, int row) { roomEntries(list, state, menu, row); });
}

QWidget *openHistory(const QString &databasePath, const QString &studentNo)
{
    // An empty student number turns the exact filter off, so the window lists every stay.
    return openHistory(databasePath, Sql::StayFilter::Column::StudentNo, studentNo, !studentNo.isEmpty());
}

QWidget *openRoomChange(const QString &databasePath, const QString &studentNo)
{
    return openLoaded(new RoomChangeWindow(databasePath, studentNo));
}

QWidget *openEdit(const QString &databasePath, const QString &studentNo)
{
    return openLoaded(new EditResidentWindow(databasePath, studentNo));
}

QWidget *openGraduation(const QString &databasePath)
{
    return open(new GraduationWindow(databasePath));
}

} // namespace StayMenus
