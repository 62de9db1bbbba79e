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

    // Without a row under the pointer the history window opens on every stay, to be searched.
    QAction *history = menu->addAction(kHistory);
    connect(history, &QAction::triggered, this, [path, studentNo, row] {
        Sql::StayFilter filter;
        if (row >= 0) {
            filter.column = Sql::StayFilter::Column::StudentNo;
            filter.key = studentNo;
            filter.exact = true;
        }
        open(new HistoryWindow(path, filter));
    });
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
    QAction *history = menu->addAction(kHistory);
    connect(history, &QAction::triggered, this, [path, roomNo, row] {
        Sql::StayFilter filter;
        if (row >= 0) {
            filter.column = Sql::StayFilter::Column::RoomNo;
            filter.key = roomNo;
            filter.exact = true;
        }
        open(new HistoryWindow(path, filter));
    });
}
