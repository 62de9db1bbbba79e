/*
 * Adds stay entries to the row menus of a resident list and of room lists. It copies a PageContext
 * and reads the database path from it whenever a menu is built. Actions are connected with this
 * object as context, so they stop firing once it is destroyed. Windows are only shown and brought
 * to the front.
 */
#include "queries/StayMenus.h"

#include "lists/ListActions.h"
#include "queries/GraduationWindow.h"
#include "queries/HistoryWindow.h"
#include "queries/RoomChangeWindow.h"
#include "widgets/MainWindowUi.h"
#include "widgets/ReportListView.h"

#include <QMenu>

namespace {

// Shows the window without placing or resizing it.
template <typename Window>
void open(Window *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

// The history window on the stays of one student or one room (compared exactly); without a row
// under the pointer, on every stay, to be searched.
void openHistory(const QString &path, Sql::StayFilter::Column column, const QString &key, bool onRow)
{
    Sql::StayFilter filter;
    // Without a row the filter stays at its default and the history lists every stay.
    if (onRow) {
        filter.column = column;
        filter.key = key;
        filter.exact = true;
    }
    open(new HistoryWindow(path, filter));
}

} // namespace

StayMenus::StayMenus(const PageContext &page)
    : m_page(page)
{
}

void StayMenus::equipResidentList(ReportListView *list)
{
    ListActions::of(list)->setRowEntries([this, list](QMenu *menu, int row) { residentEntries(list, menu, row); });
}

void StayMenus::equipRoomList(ReportListView *list)
{
    ListActions::of(list)->setRowEntries([this, list](QMenu *menu, int row) { roomEntries(list, menu, row); });
}

void StayMenus::residentEntries(ReportListView *list, QMenu *menu, int row)
{
    const QString studentNo = list->cell(row, 1);
    const QString path = m_page.state.DatabasePath;
    menu->addSeparator();
    connect(menu->addAction(kHistory), &QAction::triggered, this,
            [path, studentNo, row] { openHistory(path, Sql::StayFilter::Column::StudentNo, studentNo, row >= 0); });
    QAction *change = menu->addAction(kRoomChange);
    // The room change needs a student, so it is disabled without a row; history stays enabled.
    change->setEnabled(row >= 0);
    connect(change, &QAction::triggered, this, [path, studentNo] {
        auto *window = new RoomChangeWindow(path, studentNo);
        // A window that could not read the student is scheduled for deletion and never shown.
        if (window->loaded())
            open(window);
        else
            window->deleteLater();
    });
    menu->addSeparator();
    // Graduation does not depend on the row and is always enabled.
    connect(menu->addAction(kGraduation), &QAction::triggered, this, [path] { open(new GraduationWindow(path)); });
}

void StayMenus::roomEntries(ReportListView *list, QMenu *menu, int row)
{
    const QString roomNo = list->cell(row, 0);
    const QString path = m_page.state.DatabasePath;
    menu->addSeparator();
    connect(menu->addAction(kHistory), &QAction::triggered, this,
            [path, roomNo, row] { openHistory(path, Sql::StayFilter::Column::RoomNo, roomNo, row >= 0); });
}
