#include "queries/StayMenus.h"

#include "queries/GraduationWindow.h"
#include "queries/HistoryWindow.h"
#include "queries/RoomChangeWindow.h"
#include "ui_MainWindow.h"
#include "widgets/ReportListView.h"

#include <QMenu>

namespace {

// The menu pops up without a loop of its own, so the window goes on while it is open.
QMenu *popUp(ReportListView *list, const QPoint &pos)
{
    auto *menu = new QMenu(list);
    menu->setObjectName(QStringLiteral("菜单_") + list->objectName());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QMetaObject::invokeMethod(menu, [menu, list, pos] { menu->popup(list->viewport()->mapToGlobal(pos)); }, Qt::QueuedConnection);
    return menu;
}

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
    Ui::MainWindow &ui = m_page.ui;
    ui.超级列表框4->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui.超级列表框4, &QWidget::customContextMenuRequested, this, &StayMenus::residentMenu);
    for (ReportListView *list : {ui.超级列表框1, ui.超级列表框2, ui.超级列表框5}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint &pos) { roomMenu(list, pos); });
    }
}

void StayMenus::residentMenu(const QPoint &pos)
{
    ReportListView *list = m_page.ui.超级列表框4;
    const int row = list->indexAt(pos).row();
    const QString studentNo = list->cell(row, 1);
    const QString path = m_page.state.DatabasePath;
    QMenu *menu = popUp(list, pos);

    connect(menu->addAction(kHistory), &QAction::triggered, this,
            [path, studentNo, row] { openHistory(path, Sql::StayFilter::Column::StudentNo, studentNo, row >= 0); });
    QAction *change = menu->addAction(kRoomChange);
    change->setEnabled(row >= 0);
    connect(change, &QAction::triggered, this, [path, studentNo] {
        auto *window = new RoomChangeWindow(path, studentNo);
        if (window->loaded())
            open(window);
        else
            window->deleteLater();
    });
    menu->addSeparator();
    connect(menu->addAction(kGraduation), &QAction::triggered, this, [path] { open(new GraduationWindow(path)); });
}

void StayMenus::roomMenu(ReportListView *list, const QPoint &pos)
{
    const int row = list->indexAt(pos).row();
    const QString roomNo = list->cell(row, 0);
    const QString path = m_page.state.DatabasePath;
    QMenu *menu = popUp(list, pos);
    connect(menu->addAction(kHistory), &QAction::triggered, this,
            [path, roomNo, row] { openHistory(path, Sql::StayFilter::Column::RoomNo, roomNo, row >= 0); });
}
