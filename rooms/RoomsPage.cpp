#include "rooms/RoomsPage.h"

#include "widgets/Guard.h"
#include "app/MainWindow.h"
#include "widgets/Messages.h"
#include "data/Convert.h"
#include "data/Statements.h"
#include "core/RoomTable.h"
#include "ui_MainWindow.h"

#include <QPushButton>

RoomsPage::RoomsPage(MainWindow &window)
    : m_window(window)
{
    Ui::MainWindow &ui = m_window.ui();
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

RoomTable RoomsPage::readForm() const
{
    Ui::MainWindow &ui = m_window.ui();
    RoomTable room;
    room.宿舍号[0] = ui.编辑框_宿舍房号登记->text();
    room.宿舍电话[0] = ui.编辑框_宿舍电话登记->text();
    room.可住人数[0] = Convert::toInt32(ui.编辑框_宿舍可住人数登记->text());
    room.网线端口[0] = ui.编辑框_宿舍网线端口号登记->text();
    room.宿舍设施[0] = ui.编辑框_宿舍设施登记->toPlainText();
    // With nothing picked the index is -1 and the item text is empty.
    const int gender = ui.组合框_宿舍性别登记->currentIndex();
    room.入住性别[0] = ui.组合框_宿舍性别登记->itemText(gender);
    return room;
}

// 信息录入: stores the form as a new room whose occupancy starts at 0. The table refuses a room
// number that is already stored; the list then keeps its rows.
void RoomsPage::registerRoom()
{
    Database &db = m_window.database();
    guarded(&m_window, db, [&] {
        db.open(m_window.state().DatabasePath);
        const RoomTable room = readForm();
        const Database::Outcome outcome = db.execute(Sql::insertRoom(
            room.宿舍号[0], room.可住人数[0], room.宿舍设施[0], room.宿舍电话[0], room.网线端口[0], room.入住性别[0]));
        if (outcome.ok) {
            listAllRooms();
            db.close();
        } else {
            db.close();
            Messages::show(&m_window, QStringLiteral("录入失败,请检查房号是否重复"));
        }
    });
}

// 信息修改: writes the form over the room whose number the form shows. The number itself is
// never changed and the occupancy is not touched; a number that names no room changes nothing.
void RoomsPage::modifyRoom()
{
    Database &db = m_window.database();
    guarded(&m_window, db, [&] {
        db.open(m_window.state().DatabasePath);
        const RoomTable room = readForm();
        db.execute(Sql::updateRoom(room.可住人数[0], room.宿舍电话[0], room.宿舍设施[0], room.入住性别[0],
                                   room.网线端口[0], room.宿舍号[0]));
        db.close();
        listAllRooms();
    });
}

// 删除房间: removes the room of the selected list row, whatever the form shows. With no row
// selected nothing is deleted (an unselected list must not read as the room numbered ""); the
// list is rebuilt either way, so it shows the table as it is now.
void RoomsPage::deleteRoom()
{
    Database &db = m_window.database();
    ReportListView *list = m_window.ui().超级列表框2;
    guarded(&m_window, db, [&] {
        db.open(m_window.state().DatabasePath);
        const int row = list->selectedRow();
        if (row >= 0)
            db.execute(Sql::deleteRoom(list->cell(row, 0)));
        listAllRooms();
    });
}

void RoomsPage::showAllRooms()
{
    guarded(&m_window, m_window.database(), [&] { listAllRooms(); });
}

void RoomsPage::listAllRooms()
{
    Database &db = m_window.database();
    AppContext &state = m_window.state();
    RoomTable rooms;
    db.open(state.DatabasePath);
    state.SharedRecordSet = db.query(Sql::selectAllRooms());
    RecordSet &rs = state.SharedRecordSet;
    rs.moveFirst();
    while (!rs.isEnd()) {
        rooms.appendCurrentRow(rs);
        rs.moveNext();
    }
    FillRoomList(rooms);
    db.close();
}

void RoomsPage::FillRoomList(const RoomTable &rooms)
{
    std::vector<QStringList> rows;
    rows.reserve(size_t(rooms.roomCount()));
    for (qsizetype k = 1; k < rooms.宿舍号.size(); ++k) {
        rows.push_back({rooms.宿舍号[k], rooms.入住性别[k], rooms.宿舍电话[k], QString::number(rooms.可住人数[k]),
                        rooms.网线端口[k], rooms.宿舍设施[k]});
    }
    m_window.ui().超级列表框2->setRows(std::move(rows));
}

// The row event: the picked row becomes the form's content. It is raised only for a row (a
// cleared selection leaves the form alone) and touches neither the database nor the list.
void RoomsPage::pickRow(int row)
{
    Ui::MainWindow &ui = m_window.ui();
    const ReportListView *list = ui.超级列表框2;
    ui.编辑框_宿舍房号登记->setText(list->cell(row, 0));
    ui.编辑框_宿舍电话登记->setText(list->cell(row, 2));
    ui.编辑框_宿舍可住人数登记->setText(list->cell(row, 3));
    ui.编辑框_宿舍网线端口号登记->setText(list->cell(row, 4));
    ui.编辑框_宿舍设施登记->setPlainText(list->cell(row, 5));
    ui.组合框_宿舍性别登记->setCurrentIndex(list->cell(row, 1) == QStringLiteral("男") ? 0 : 1);
}
