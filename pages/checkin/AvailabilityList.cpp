#include "pages/checkin/AvailabilityList.h"

#include "pages/checkin/FormChoices.h"
#include "core/Counts.h"
#include "widgets/Failure.h"
#include "widgets/ListRefresh.h"
#include "widgets/ReportListView.h"
#include "widgets/Session.h"
#include "ui_CheckInPage.h"

#include <QComboBox>

namespace {

// Empties the list and writes the rooms read into it (the rows go in as read: a big school's
// list needs no string per cell).
void FillAvailabilityList(ReportListView &list, const PackedRows &rooms)
{
    list.setPackedRows(rooms);
}

// The read of the rooms a selection lists, with the list's columns.
RepeatedRead::Read roomsOf(const Rooms::Selection &selection)
{
    return [selection](Database &db) {
        using Cell = Rooms::Cell;
        return Rooms::listRows(db, selection, {Cell::Number, Cell::Gender, Cell::Telephone, Cell::Capacity, Cell::Occupancy, Cell::Vacancy, Cell::Facilities});
    };
}

} // namespace

AvailabilityList::AvailabilityList(Ui::CheckInPageForm &ui, const PageContext &page)
    : m_ui(ui)
    , m_page(page)
    , m_shown(ui.超级列表框1, page, [this](const PackedRows &rooms) { FillAvailabilityList(*m_ui.超级列表框1, rooms); })
{
    ui.超级列表框1->setColumns({{QStringLiteral("宿舍号"), 60, 0},
                                {QStringLiteral("入住性别"), 60, 1},
                                {QStringLiteral("电话号码"), 100, 1},
                                {QStringLiteral("可住人数"), 60, 1, true},
                                {QStringLiteral("已住人数"), 60, 1, true},
                                {QStringLiteral("空缺人数"), 60, 1, true},
                                {QStringLiteral("宿舍设施"), 150, 1}});
    connect(ui.按钮_查询特定房号, &QPushButton::clicked, this, &AvailabilityList::searchByNumber);
    // The free rooms may be narrowed to one gender's (with the rooms kept for neither), beside
    // the list's buttons.
    m_gender = new QComboBox(ui.分组框2);
    m_gender->setObjectName(QStringLiteral("组合框_查询空房_性别"));
    m_gender->addItems({QStringLiteral("全部"), QStringLiteral("男"), QStringLiteral("女")});
    m_gender->setToolTip(QStringLiteral("查询空房时只列出该性别的宿舍(及未设入住性别的宿舍)"));
    m_gender->setGeometry(480, 356, 72, 24);
    connect(ui.按钮_查询空房, &QPushButton::clicked, this, [this] {
        Rooms::Selection free{Rooms::Match::All, QString(), Rooms::Keep::WithFreePlaces};
        if (m_gender->currentIndex() > 0)
            free.gender = m_gender->currentText();
        list(free);
    });
    connect(ui.按钮_查询满房, &QPushButton::clicked, this,
            [this] { list({Rooms::Match::All, QString(), Rooms::Keep::Full}); });
    connect(ui.超级列表框1, &ReportListView::rowPicked, this, &AvailabilityList::pickRow);
    // The free rooms are listed when the list is first shown.
    m_shown.readWhenShown(roomsOf({Rooms::Match::All, QString(), Rooms::Keep::WithFreePlaces}));
}

void AvailabilityList::searchByNumber()
{
    const QString key = m_ui.编辑框_房号查询->text();
    if (key.isEmpty()) {
        m_page.say(QStringLiteral("请输入欲查询的宿舍号!"));
        return;
    }
    list({Rooms::Match::NumberContains, key, Rooms::Keep::WithFreePlaces});
}

void AvailabilityList::list(const Rooms::Selection &selection)
{
    const RepeatedRead::Read read = roomsOf(selection);
    Session session(m_page);
    const Result<PackedRows> rooms = read(session.db());
    // Every room was read and none came back: perhaps no room is registered at all, and the
    // office has to do that first.
    bool noRoomStored = false;
    if (rooms.ok() && rooms.value.rowCount() == 0 && selection.match == Rooms::Match::All) {
        const Result<QString> stored = Counts::count(session.db(), Counts::Of::Rooms);
        noRoomStored = stored.ok() && stored.value == QStringLiteral("0");
    }
    m_shown.remember(read);
    session.end();
    showRead(m_page, rooms, [&](const PackedRows &shown) { FillAvailabilityList(*m_ui.超级列表框1, shown); });
    m_ui.超级列表框1->setPlaceholderText(noRoomStored ? noRoomsHint() : QString());
}

void AvailabilityList::pickRow(int row)
{
    Ui::CheckInPageForm &ui = m_ui;
    ui.编辑框_入住房号->setText(ui.超级列表框1->cell(row, 0));
}
