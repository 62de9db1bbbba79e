#include "rooms/RoomsPage.h"

#include "data/Convert.h"
#include "widgets/Failure.h"
#include "widgets/ReportListView.h"
#include "widgets/Session.h"
#include "ui_MainWindow.h"

#include <QPushButton>

RoomsPage::RoomsPage(const PageContext &page)
    : m_page(page)
{
    Ui::MainWindow &ui = m_page.ui;
    ui.超级列表框2->setColumns({
        {QStringLiteral("宿舍号"), 60, 0},
        {QStringLiteral("入住性别"), 60, 1},
        {QStringLiteral("电话号码"), 100, 1},
        {QStringLiteral("可住人数"), 60, 1, true},
        {QStringLiteral("网线端口"), 60, 1},
        {QStringLiteral("宿舍设施"), 150, 1},
    });

    connect(ui.按钮_房间信息录入, &QPushButton::clicked, this, [this] { registerRoom(); });
    connect(ui.按钮_修改房间信息, &QPushButton::clicked, this, [this] { modifyRoom(); });
    connect(ui.按钮所有房间列表, &QPushButton::clicked, this, [this] { showAllRooms(); });
    connect(ui.按钮_删除房间, &QPushButton::clicked, this, [this] { deleteRoom(); });
    connect(ui.超级列表框2, &ReportListView::rowPicked, this, [this](int row) { pickRow(row); });
}

Sql::Room RoomsPage::readForm() const
{
    Ui::MainWindow &ui = m_page.ui;
    Sql::Room room;
    room.roomNo = ui.编辑框_宿舍房号登记->text();
    room.telephone = ui.编辑框_宿舍电话登记->text();
    room.capacity = Convert::toInt32(ui.编辑框_宿舍可住人数登记->text());
    room.networkPort = ui.编辑框_宿舍网线端口号登记->text();
    room.facilities = ui.编辑框_宿舍设施登记->toPlainText();
    // With nothing picked the index is -1 and the item text is empty.
    const int gender = ui.组合框_宿舍性别登记->currentIndex();
    room.gender = ui.组合框_宿舍性别登记->itemText(gender);
    return room;
}

// 信息录入: stores the form as a new room whose occupancy starts at 0. The table refuses a room
// number that is already stored; the list then keeps its rows.
void RoomsPage::registerRoom()
{
    const Sql::Room room = readForm();
    Session session(m_page);
    const Outcome stored = Rooms::registerRoom(session.db(), room);
    if (stored.ok) {
        listAllRooms(session);
        return;
    }
    session.end();
    m_page.say(QStringLiteral("录入失败,请检查房号是否重复"));
}

// 信息修改: writes the form over the room whose number the form shows. The number itself is
// never changed and the occupancy is not touched; a number that names no room changes nothing.
void RoomsPage::modifyRoom()
{
    const Sql::Room room = readForm();
    Session session(m_page);
    Rooms::modifyRoom(session.db(), room);
    listAllRooms(session);
}

// 删除房间: removes the room of the selected list row, whatever the form shows. With no row
// selected nothing is deleted (an unselected list must not read as the room numbered ""); the
// list is rebuilt either way, so it shows the table as it is now.
void RoomsPage::deleteRoom()
{
    const ReportListView *list = m_page.ui.超级列表框2;
    const int row = list->selectedRow();
    Session session(m_page);
    if (row >= 0)
        Rooms::deleteRoom(session.db(), list->cell(row, 0));
    listAllRooms(session);
}

void RoomsPage::showAllRooms()
{
    Session session(m_page);
    listAllRooms(session);
}

void RoomsPage::listAllRooms(Session &session)
{
    const Result<Rooms::List> rooms = Rooms::select(session.db(), {});
    session.end();
    if (reportReadFailure(m_page, rooms.outcome))
        return;
    FillRoomList(rooms.value);
}

void RoomsPage::FillRoomList(const Rooms::List &rooms)
{
    std::vector<QStringList> rows;
    rows.reserve(rooms.size());
    for (const Sql::Room &room : rooms) {
        rows.push_back({room.roomNo, room.gender, room.telephone, QString::number(room.capacity), room.networkPort,
                        room.facilities});
    }
    m_page.ui.超级列表框2->setRows(std::move(rows));
}

// The row event: the picked row becomes the form's content. It is raised only for a row (a
// cleared selection leaves the form alone) and touches neither the database nor the list.
void RoomsPage::pickRow(int row)
{
    Ui::MainWindow &ui = m_page.ui;
    const ReportListView *list = ui.超级列表框2;
    ui.编辑框_宿舍房号登记->setText(list->cell(row, 0));
    ui.编辑框_宿舍电话登记->setText(list->cell(row, 2));
    ui.编辑框_宿舍可住人数登记->setText(list->cell(row, 3));
    ui.编辑框_宿舍网线端口号登记->setText(list->cell(row, 4));
    ui.编辑框_宿舍设施登记->setPlainText(list->cell(row, 5));
    ui.组合框_宿舍性别登记->setCurrentIndex(list->cell(row, 1) == QStringLiteral("男") ? 0 : 1);
}
