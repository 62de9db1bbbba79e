/*
 * A window that moves one resident to another room. The constructor builds the widgets and calls
 * load, which reads the resident and the rooms that fit their gender into the list; m_loaded is
 * set only when the resident was found, so an opener can drop a window that has nothing to show.
 * Picking a row copies its room number into the edit box, and confirm runs StayMoves::changeRoom
 * through StayNotices::runAsking, reports the cause and closes on success. The window owns its
 * Database and closes it after each step.
 */
#include "queries/RoomChangeWindow.h"

#include "core/RoomTable.h"
#include "core/StayMoves.h"
#include "data/Database.h"
#include "data/Statements.h"
#include "widgets/Guard.h"
#include "widgets/Messages.h"
#include "widgets/ReportListView.h"
#include "widgets/StayNotices.h"
#include "widgets/WaitCursor.h"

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
    // Closing deletes the window, so an opener must not keep its pointer after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setObjectName(QStringLiteral("窗口_调换宿舍"));
    setWindowTitle(QStringLiteral("调换宿舍"));
    resize(460, 340);

    // Parented to the window, so the connection is deleted along with it.
    m_database = new Database(this);
    m_database->setObjectName(QStringLiteral("外部数据库1"));
    connect(m_database, &Database::connectionProblem, this, [this](const QString &text) { Messages::show(this, text); });

    m_student = new QLabel(this);
    m_student->setObjectName(QStringLiteral("标签_调换宿舍_学生"));
    m_rooms = new ReportListView(this);
    m_rooms->setObjectName(QStringLiteral("超级列表框_调换宿舍"));
    m_rooms->setColumns({
        {QStringLiteral("宿舍号"), 70, 0},
        {QStringLiteral("入住性别"), 60, 1},
        {QStringLiteral("可住人数"), 60, 1},
        {QStringLiteral("已住人数"), 60, 1},
        {QStringLiteral("空缺人数"), 60, 1},
        {QStringLiteral("宿舍设施"), 120, 1},
    });
    m_newRoom = new QLineEdit(this);
    m_newRoom->setObjectName(QStringLiteral("编辑框_调换宿舍_新房号"));
    m_confirm = new QPushButton(QStringLiteral("确认"), this);
    m_confirm->setObjectName(QStringLiteral("按钮_调换宿舍_确认"));
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("按钮_调换宿舍_取消"));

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

    // The picked number only fills the box; the user can still type a different one.
    connect(m_rooms, &ReportListView::rowPicked, this, [this](int r) { m_newRoom->setText(m_rooms->cell(r, 0)); });
    connect(m_confirm, &QPushButton::clicked, this, &RoomChangeWindow::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    // Loading in the constructor lets the opener check loaded() before the window is shown.
    load();
}

RoomChangeWindow::~RoomChangeWindow()
{
    m_database->close();
}

void RoomChangeWindow::load()
{
    StayMoves::Pending resident;
    RoomTable rooms;
    // Stays false when the guarded body did not reach its end; load then leaves the window
    // unloaded and shows no message of its own.
    bool checked = false;
    {
        // The wait cursor's scope ends before any message box, so the busy cursor is gone while
        // the user reads.
        WaitCursor wait;
        guarded(this, *m_database, [&] {
            m_database->open(m_databasePath);
            resident = StayMoves::resident(*m_database, m_studentNo);
            if (resident.found) {
                RecordSet rs = m_database->query(Sql::selectFreeRoomsForGender(resident.stay.gender));
                for (rs.moveFirst(); !rs.isEnd(); rs.moveNext()) {
                    // The current room is left out even when it has space, since moving into it
                    // would be refused as the same room.
                    if (rs.text(QStringLiteral("宿舍号")) != resident.stay.roomNo)
                        rooms.appendCurrentRow(rs);
                }
            }
            checked = true;
        });
        // Closed outside the guarded body, so the connection is released on failure too.
        m_database->close();
    }
    if (!checked)
        return;
    if (!resident.found) {
        Messages::show(this, QStringLiteral("没有这个学号的入住信息"));
        return;
    }
    m_loaded = true;
    m_gender = resident.stay.gender;
    m_student->setText(QStringLiteral("学生: %1  学号: %2  性别: %3  现住宿舍: %4")
                           .arg(resident.stay.name, resident.stay.studentNo, resident.stay.gender, resident.stay.roomNo));
    std::vector<QStringList> rows;
    // RoomTable rows start at 1. Vacancy is computed in qint64 and keeps its sign: capacity 4 with
    // 5 residents shows -1.
    for (qsizetype i = 1; i <= rooms.roomCount(); ++i) {
        rows.push_back({rooms.宿舍号[i], rooms.入住性别[i], QString::number(rooms.可住人数[i]), QString::number(rooms.已住人数[i]),
                        QString::number(qint64(rooms.可住人数[i]) - rooms.已住人数[i]), rooms.宿舍设施[i]});
    }
    m_rooms->setRows(std::move(rows));
}

void RoomChangeWindow::confirm()
{
    const QString newRoom = m_newRoom->text();
    // A box holding only blanks is rejected, but the text sent on is left untrimmed.
    if (newRoom.trimmed().isEmpty()) {
        Messages::show(this, QStringLiteral("请输入新宿舍号!"));
        return;
    }
    // runAsking passes the consent that the lambda writes with; an empty result ends confirm with
    // no message here.
    const std::optional<StayMoves::Result> outcome = StayNotices::runAsking(this, [&](RoomRules::Consent consent) {
        std::optional<StayMoves::Result> result;
        WaitCursor wait;
        guarded(this, *m_database, [&] {
            m_database->open(m_databasePath);
            result = StayMoves::changeRoom(*m_database, m_studentNo, newRoom, consent);
        });
        // Closed after the guarded step whether it succeeded or not.
        m_database->close();
        return result;
    });
    if (!outcome)
        return;
    switch (outcome->cause) {
    case StayMoves::Cause::Done:
        // The room change has already happened; the notice about the missing history comes before
        // the success box.
        if (!outcome->historyKept)
            StayNotices::historyNotKept(this);
        Messages::show(this, QStringLiteral("调换成功"));
        close();
        return;
    case StayMoves::Cause::RoomMissing:
        Messages::show(this, QStringLiteral("调换失败,宿舍号不存在"));
        return;
    case StayMoves::Cause::SameRoom:
        Messages::show(this, QStringLiteral("调换失败,新宿舍号与现住宿舍相同"));
        return;
    case StayMoves::Cause::NoSuchResident:
        Messages::show(this, QStringLiteral("调换失败,没有这个学号的入住信息"));
        return;
    // Every other cause ends up here, with a message that nothing was changed.
    default:
        Messages::show(this, QStringLiteral("操作失败,数据未作任何修改。"));
        return;
    }
}
