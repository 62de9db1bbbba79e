/*
 * Moves one resident into another room. load reads the resident and the free rooms through
 * StayMoves::changeChoices. It keeps the name, number and current room for the final message, and
 * sets m_loaded only when the resident is found. Picking a row copies its room number into the
 * box. confirm sends the typed number, listed or not, to StayMoves::changeRoom through
 * StayNotices::runAsking. The window closes only when the change is done.
 */
#include "pages/stays/RoomChangeWindow.h"

#include "core/StayMoves.h"
#include "data/Database.h"
#include "widgets/Failure.h"
#include "widgets/Messages.h"
#include "widgets/Named.h"
#include "widgets/ReportListView.h"
#include "widgets/Session.h"
#include "widgets/StayNotices.h"
#include "widgets/WindowConnection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RoomChangeWindow::RoomChangeWindow(const QString &databasePath, const QString &studentNo)
    : QWidget(nullptr)
    , m_databasePath(databasePath)
    , m_studentNo(studentNo)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // While the window is open, input to the program's other windows is blocked.
    setWindowModality(Qt::ApplicationModal);
    setObjectName(QStringLiteral("窗口_调换宿舍"));
    setWindowTitle(QStringLiteral("调换宿舍"));
    resize(460, 340);

    m_database = ownConnection(this);

    m_student = named<QLabel>(this, "标签_调换宿舍_学生");
    m_rooms = named<ReportListView>(this, "超级列表框_调换宿舍");
    m_rooms->setColumns({
        {QStringLiteral("宿舍号"), 70, 0},
        {QStringLiteral("入住性别"), 60, 1},
        {QStringLiteral("可住人数"), 60, 1},
        {QStringLiteral("已住人数"), 60, 1},
        {QStringLiteral("空缺人数"), 60, 1},
        {QStringLiteral("宿舍设施"), 120, 1},
    });
    m_newRoom = named<QLineEdit>(this, "编辑框_调换宿舍_新房号");
    m_confirm = named<QPushButton>(this, "按钮_调换宿舍_确认", QStringLiteral("确认"));
    m_cancel = named<QPushButton>(this, "按钮_调换宿舍_取消", QStringLiteral("取消"));

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("新宿舍号:"), this));
    row->addWidget(m_newRoom, 1);
    row->addWidget(m_confirm);
    row->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_student);
    layout->addWidget(new QLabel(QStringLiteral("可调入的空房:"), this));
    layout->addWidget(m_rooms, 1);
    layout->addLayout(row);

    // Cell 0 is 宿舍号. The box stays editable after a pick, so any number can still be typed.
    connect(m_rooms, &ReportListView::rowPicked, this, [this](int r) { m_newRoom->setText(m_rooms->cell(r, 0)); });
    connect(m_confirm, &QPushButton::clicked, this, &RoomChangeWindow::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    load();
}

RoomChangeWindow::~RoomChangeWindow()
{
    m_database->close();
}

void RoomChangeWindow::load()
{
    Session session(*m_database, m_databasePath);
    const Result<StayMoves::ChangeChoices> choices = StayMoves::changeChoices(session.db(), m_studentNo);
    session.end();
    if (!choices.ok()) {
        Messages::show(this, readFailureText(choices.outcome, m_databasePath));
        return;
    }
    if (!choices.value.found) {
        Messages::show(this, QStringLiteral("没有这个学号的入住信息"));
        return;
    }
    m_loaded = true;
    const Sql::Resident &who = choices.value.resident;
    // m_who holds the name followed by the student number in parentheses.
    m_who = who.name + u'(' + who.studentNo + u')';
    m_fromRoom = who.roomNo;
    m_student->setText(QStringLiteral("学生: %1  学号: %2  性别: %3  现住宿舍: %4").arg(who.name, who.studentNo, who.gender, who.roomNo));
    std::vector<QStringList> rows;
    for (const Sql::Room &room : choices.value.freeRooms) {
        rows.push_back({room.roomNo, room.gender, QString::number(room.capacity), QString::number(room.occupancy),
                        QString::number(qint64(room.capacity) - room.occupancy), room.facilities});
    }
    m_rooms->setRows(std::move(rows));
}

void RoomChangeWindow::confirm()
{
    const QString newRoom = m_newRoom->text();
    // Only blank text is refused. The number is sent as typed, without trimming.
    if (newRoom.trimmed().isEmpty()) {
        Messages::show(this, QStringLiteral("请输入新宿舍号!"));
        return;
    }
    const std::optional<StayMoves::Result> outcome = StayNotices::runAsking(this, [&](RoomRules::Consent consent) {
        Session session(*m_database, m_databasePath);
        return StayMoves::changeRoom(session.db(), m_studentNo, newRoom, consent);
    });
    // An empty outcome leaves the window open with nothing shown.
    if (!outcome)
        return;
    switch (outcome->reason) {
    case StayMoves::Reason::Done:
        if (!outcome->historyKept)
            StayNotices::historyNotKept(this);
        // The old room is the one read by load, not read again.
        Messages::show(this, QStringLiteral("调换成功:%1由宿舍%2调到宿舍%3").arg(m_who, m_fromRoom, newRoom));
        // Only Done closes the window. Every other reason leaves it open for another try.
        close();
        return;
    case StayMoves::Reason::RoomMissing:
        Messages::show(this, QStringLiteral("调换失败,宿舍号不存在"));
        return;
    case StayMoves::Reason::SameRoom:
        Messages::show(this, QStringLiteral("调换失败,新宿舍号与现住宿舍相同"));
        return;
    case StayMoves::Reason::NoSuchResident:
        Messages::show(this, QStringLiteral("调换失败,没有这个学号的入住信息"));
        return;
    default:
        Messages::show(this, StayNotices::failureText(outcome->failure, m_databasePath));
        return;
    }
}
