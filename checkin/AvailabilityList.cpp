/*
 * Fills the main window's room list with rooms that are full or have free places, taken from the
 * whole room table or from a room-number search, and copies a picked room number into the check-in
 * form. The constructor sets the columns and connects three buttons and the list's row pick; every
 * search goes through list, which opens the database, reads the query into the window's shared
 * record set, filters the rows and closes the database, all inside guarded.
 */
#include "checkin/AvailabilityList.h"

#include "widgets/Guard.h"
#include "app/MainWindow.h"
#include "widgets/Messages.h"
#include "data/Convert.h"
#include "data/Database.h"
#include "data/Statements.h"
#include "core/RoomTable.h"
#include "checkin/FormChoices.h"
#include "ui_MainWindow.h"

#include <cmath>
#include <vector>

namespace {

// Slack for counts that are not whole, so a rounding residue does not make a full room look free.
constexpr double kTolerance = 0.0000001;

// Whole counts compare exactly; otherwise the difference is compared with kTolerance, so capacity
// 4 with occupancy 3.9999999999 is full, while 4 with 3.5 has free places.
bool conditionHolds(AvailabilityList::Condition condition, const Convert::Number &capacity,
                    const Convert::Number &occupancy)
{
    if (capacity.whole && occupancy.whole) {
        return condition == AvailabilityList::Condition::Full ? capacity.integer == occupancy.integer
                                                              : capacity.integer > occupancy.integer;
    }
    const double difference = capacity.asDouble() - occupancy.asDouble();
    return condition == AvailabilityList::Condition::Full ? std::fabs(difference) <= kTolerance
                                                          : difference > kTolerance;
}

// RoomTable rows run from 1 to roomCount; the free-places column is computed in 64 bits, so
// capacity 6 and occupancy 4 show 2.
void FillAvailabilityList(ReportListView &list, const RoomTable &rooms)
{
    std::vector<QStringList> rows;
    rows.reserve(size_t(rooms.roomCount()));
    for (qsizetype i = 1; i <= rooms.roomCount(); ++i) {
        rows.push_back({rooms.宿舍号[i], rooms.入住性别[i], rooms.宿舍电话[i],
                        QString::number(rooms.可住人数[i]), QString::number(rooms.已住人数[i]),
                        QString::number(qint64(rooms.可住人数[i]) - qint64(rooms.已住人数[i])),
                        rooms.宿舍设施[i]});
    }
    list.setRows(std::move(rows));
}

} // namespace

AvailabilityList::AvailabilityList(MainWindow &window)
    : m_window(window)
{
    Ui::MainWindow &ui = m_window.ui();
    ui.超级列表框1->setColumns({{QStringLiteral("宿舍号"), 60, 0},
                                {QStringLiteral("入住性别"), 60, 1},
                                {QStringLiteral("电话号码"), 100, 1},
                                {QStringLiteral("可住人数"), 60, 1, true},
                                {QStringLiteral("已住人数"), 60, 1, true},
                                {QStringLiteral("空缺人数"), 60, 1, true},
                                {QStringLiteral("宿舍设施"), 150, 1}});
    connect(ui.按钮_查询特定房号, &QPushButton::clicked, this, &AvailabilityList::searchByNumber);
    // The free-room and full-room buttons both read every room and differ only in the condition.
    connect(ui.按钮_查询空房, &QPushButton::clicked, this,
            [this] { list(Sql::selectAllRooms(), Condition::HasFreePlaces); });
    connect(ui.按钮_查询满房, &QPushButton::clicked, this,
            [this] { list(Sql::selectAllRooms(), Condition::Full); });
    connect(ui.超级列表框1, &ReportListView::rowPicked, this, &AvailabilityList::pickRow);
}

void AvailabilityList::searchByNumber()
{
    const QString key = m_window.ui().编辑框_房号查询->text();
    if (key.isEmpty()) {
        Messages::show(&m_window, QStringLiteral("请输入欲查询的宿舍号!"));
        return;
    }
    // A number search shows only the matching rooms that still have free places.
    list(Sql::selectRoomsByNumber(key), Condition::HasFreePlaces);
}

void AvailabilityList::list(const QString &sql, Condition condition)
{
    Database &db = m_window.database();
    AppContext &state = m_window.state();
    guarded(&m_window, db, [&] {
        RoomTable rooms;
        db.open(state.DatabasePath);
        state.SharedRecordSet = db.query(sql);
        RecordSet &rs = state.SharedRecordSet;
        qsizetype read = 0;
        // read counts every row returned, kept or not, so the hint below depends on the table
        // having no rooms rather than on the filter.
        for (rs.moveFirst(); !rs.isEnd(); rs.moveNext(), ++read) {
            const Convert::Number capacity = rs.number(QStringLiteral("可住人数"));
            const Convert::Number occupancy = rs.number(QStringLiteral("已住人数"));
            if (!conditionHolds(condition, capacity, occupancy))
                continue;
            rooms.appendCurrentRow(rs);
        }
        FillAvailabilityList(*m_window.ui().超级列表框1, rooms);
        // Every room was read and there was none: the office has to register rooms first.
        m_window.ui().超级列表框1->setPlaceholderText(sql == Sql::selectAllRooms() && read == 0 ? noRoomsHint() : QString());
        db.close();
    });
}

void AvailabilityList::pickRow(int row)
{
    Ui::MainWindow &ui = m_window.ui();
    // Column 0 is 宿舍号, as set in the constructor.
    ui.编辑框_入住房号->setText(ui.超级列表框1->cell(row, 0));
}
