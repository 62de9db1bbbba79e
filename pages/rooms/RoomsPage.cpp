#include "pages/rooms/RoomsPage.h"

#include "data/Convert.h"
#include "lists/ListActions.h"
#include "pages/stays/StayMenus.h"
#include "widgets/Failure.h"
#include "widgets/Anchors.h"
#include "widgets/ListRefresh.h"
#include "widgets/ReportListView.h"
#include "widgets/Session.h"
#include "ui_RoomsPage.h"

#include <QPushButton>
#include <optional>

RoomsPage::RoomsPage(QWidget *page, const PageContext &context)
    : m_ui(std::make_unique<Ui::RoomsPageForm>())
    , m_page(context)
{
    m_ui->setupUi(page);
    m_shown = std::make_unique<RepeatedRead>(m_ui->超级列表框2, m_page, [this](const PackedRows &rows) { FillRoomList(rows); });
    Ui::RoomsPageForm &ui = *m_ui;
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
    // Tab goes on to the next control; facilities are never written with a tab in them.
    ui.编辑框_宿舍设施登记->setTabChangesFocus(true);
    ListActions::attach(ui.超级列表框2);
    StayMenus::equipRoomList(ui.超级列表框2, m_page.state);
    Anchors::follow(page, {{ui.分组框4, Anchors::kGrow}, {ui.分组框5, Anchors::kStayRight}});
    Anchors::follow(ui.分组框4, {{ui.超级列表框2, Anchors::kGrow},
                                {ui.按钮所有房间列表, Anchors::kStayBelow},
                                {ui.按钮_删除房间, Anchors::kStayBelow}});
}

RoomsPage::~RoomsPage() = default;

std::optional<Sql::Room> RoomsPage::readForm() const
{
    Ui::RoomsPageForm &ui = *m_ui;
    qint32 capacity = 0;
    if (!Rooms::capacityOf(ui.编辑框_宿舍可住人数登记->text(), capacity)) {
        m_page.say(QStringLiteral("可住人数必须是0到999之间的整数"));
        return std::nullopt;
    }
    Sql::Room room;
    room.roomNo = ui.编辑框_宿舍房号登记->text();
    room.telephone = ui.编辑框_宿舍电话登记->text();
    room.capacity = capacity;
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
    const std::optional<Sql::Room> room = readForm();
    if (!room)
        return;
    Session session(m_page);
    const Outcome stored = Rooms::registerRoom(session.db(), *room);
    if (stored.ok) {
        listAllRooms(session, true);
        return;
    }
    session.end();
    m_page.say(writeFailureMessage(stored, m_page.state.DatabasePath, QStringLiteral("录入失败,请检查房号是否重复"),
                                   QStringLiteral("录入失败")));
}

// 信息修改: writes the form over the room whose number the form shows. The number itself is
// never changed and the occupancy is not touched; a number that names no room changes nothing.
// A capacity below the room's occupancy is asked about first.
void RoomsPage::modifyRoom()
{
    const std::optional<Sql::Room> room = readForm();
    if (!room)
        return;
    const QString failed = QStringLiteral("修改失败");
    // The room is read, the question (if any) asked with the file closed, and the change stored;
    // when nothing needs asking, one opening of the file serves the read, the write and the list.
    std::optional<Session> session(std::in_place, m_page);
    const Result<std::optional<Sql::Room>> stored = Rooms::find(session->db(), room->roomNo);
    if (!stored.ok()) {
        session.reset();
        m_page.say(writeFailureMessage(stored.outcome, m_page.state.DatabasePath, failed, failed));
        return;
    }
    if (stored.value && room->capacity < stored.value->occupancy) {
        session.reset();
        if (!Messages::askYesNo(&m_page.window, QStringLiteral("可住人数少于已住人数(%1),仍要修改吗?").arg(stored.value->occupancy)))
            return;
        session.emplace(m_page);
    }
    const Outcome modified = Rooms::modifyRoom(session->db(), *room);
    if (!modified.ok) {
        session.reset();
        m_page.say(writeFailureMessage(modified, m_page.state.DatabasePath, failed, failed));
        return;
    }
    listAllRooms(*session, true);
}

// 删除房间: removes the room of the selected list row, whatever the form shows. With no row
// selected nothing is deleted (an unselected list must not read as the room numbered "") and
// the list is rebuilt, so it shows the table as it is now. A room anyone still lives in is never
// deleted; an empty one only after the user agrees.
void RoomsPage::deleteRoom()
{
    const ReportListView *list = m_ui->超级列表框2;
    const int row = list->selectedRow();
    if (row < 0) {
        Session session(m_page);
        listAllRooms(session);
        return;
    }
    const QString roomNo = list->cell(row, 0);
    const QString failed = QStringLiteral("删除失败");
    const auto refuse = [&](qint64 residents) {
        m_page.say(QStringLiteral("删除失败,该宿舍还住着%1名学生,请先办理迁出").arg(residents));
    };
    {
        Session session(m_page);
        const Result<qint64> residents = Rooms::residentCount(session.db(), roomNo);
        session.end();
        if (!residents.ok()) {
            m_page.say(writeFailureMessage(residents.outcome, m_page.state.DatabasePath, failed, failed));
            return;
        }
        if (residents.value > 0) {
            refuse(residents.value);
            return;
        }
    }
    if (!Messages::askYesNo(&m_page.window, QStringLiteral("确定要删除宿舍%1吗?").arg(roomNo)))
        return;
    // The residents are counted again in the transaction that deletes: someone may have moved in
    // while the question was open.
    Session session(m_page);
    const Outcome deleted = Rooms::deleteRoom(session.db(), roomNo);
    if (!deleted.ok) {
        session.end();
        if (deleted.cause == Cause::Occupied)
            refuse(deleted.count);
        else
            m_page.say(writeFailureMessage(deleted, m_page.state.DatabasePath, failed, failed));
        return;
    }
    listAllRooms(session, true);
}

void RoomsPage::showAllRooms()
{
    Session session(m_page);
    listAllRooms(session);
}

void RoomsPage::listAllRooms(Session &session, bool saved)
{
    // This read is the list's refresh after the handler's own write.
    const ListRefresh::ReadHere here(m_ui->超级列表框2);
    const RepeatedRead::Read read = [](Database &db) {
        using Cell = Rooms::Cell;
        return Rooms::listRows(db, {}, {Cell::Number, Cell::Gender, Cell::Telephone, Cell::Capacity, Cell::Port, Cell::Facilities});
    };
    const Result<PackedRows> rooms = read(session.db());
    m_shown->remember(read);
    session.end();
    if (saved && reportListAfterSave(m_page, rooms.outcome))
        return;
    showRead(m_page, rooms, [&](const PackedRows &shown) { FillRoomList(shown); });
}

void RoomsPage::FillRoomList(const PackedRows &rooms)
{
    // The rows go to the list as read: a big school's list needs no string per cell.
    m_ui->超级列表框2->setPackedRows(rooms);
}

// The row event: the picked row becomes the form's content. It is raised only for a row (a
// cleared selection leaves the form alone) and touches neither the database nor the list.
void RoomsPage::pickRow(int row)
{
    Ui::RoomsPageForm &ui = *m_ui;
    const ReportListView *list = ui.超级列表框2;
    ui.编辑框_宿舍房号登记->setText(list->cell(row, 0));
    ui.编辑框_宿舍电话登记->setText(list->cell(row, 2));
    ui.编辑框_宿舍可住人数登记->setText(list->cell(row, 3));
    ui.编辑框_宿舍网线端口号登记->setText(list->cell(row, 4));
    ui.编辑框_宿舍设施登记->setPlainText(list->cell(row, 5));
    ui.组合框_宿舍性别登记->setCurrentIndex(list->cell(row, 1) == QStringLiteral("男") ? 0 : 1);
}
