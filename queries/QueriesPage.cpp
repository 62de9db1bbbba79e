#include "queries/QueriesPage.h"

#include "core/RoomTable.h"

#include "widgets/Guard.h"
#include "app/MainWindow.h"
#include "widgets/Messages.h"
#include "data/Convert.h"
#include "data/Statements.h"
#include "core/MemberLists.h"
#include "ui_MainWindow.h"

#include <QPushButton>
#include <cmath>

namespace {

// Shown when a count cannot be read at all (for instance the database file is missing),
// instead of a count with no number in it.
const QString kQueryFailed = QStringLiteral("查询数据库出错!");

} // namespace

QueriesPage::QueriesPage(MainWindow &window)
    : m_window(window)
{
    auto &ui = m_window.ui();
    ui.超级列表框4->setColumns({
        {QStringLiteral("姓名"), 65, 0},
        {QStringLiteral("学号"), 82, 1},
        {QStringLiteral("性别"), 40, 1},
        {QStringLiteral("院系"), 80, 1},
        {QStringLiteral("专业"), 80, 1},
        {QStringLiteral("班级"), 70, 1},
        {QStringLiteral("联系方式"), 80, 1},
        {QStringLiteral("入住日期"), 88, 0},
        {QStringLiteral("宿舍号"), 50, 1},
    });
    ui.超级列表框5->setColumns({
        {QStringLiteral("宿舍号"), 60, 0},
        {QStringLiteral("宿舍电话"), 70, 1},
        {QStringLiteral("网线端口"), 70, 1},
        {QStringLiteral("可住人数"), 70, 1, true},
        {QStringLiteral("空缺人数"), 70, 1, true},
        {QStringLiteral("成员名单"), 295, 1},
    });
    connect(ui.按钮_个人信息查询, &QPushButton::clicked, this, &QueriesPage::searchResidents);
    connect(ui.按钮_统计, &QPushButton::clicked, this, &QueriesPage::countResidents);
    connect(ui.按钮_宿舍信息查询, &QPushButton::clicked, this, &QueriesPage::searchRooms);
    connect(ui.按钮_统计1, &QPushButton::clicked, this, &QueriesPage::countRooms);
}

// ------------------------------------------------------------------ residents

void QueriesPage::searchResidents()
{
    auto &ui = m_window.ui();
    // One box is used: the room number before the name before the student number. A box counts
    // as filled when it holds anything at all, blanks included.
    QString key;
    QString (*statement)(const QString &) = nullptr;
    if (const QString t = ui.编辑框_个人信息查询_按学号->text(); !t.isEmpty()) {
        key = t;
        statement = &Sql::selectResidentsByStudentNo;
    }
    if (const QString t = ui.编辑框_个人信息查询_按姓名->text(); !t.isEmpty()) {
        key = t;
        statement = &Sql::selectResidentsByName;
    }
    if (const QString t = ui.编辑框_个人信息查询_按宿舍号->text(); !t.isEmpty()) {
        key = t;
        statement = &Sql::selectResidentsByRoom;
    }
    if (!statement) {
        Messages::show(&m_window, QStringLiteral("请填写其中任意一项查询条件"));
        return;
    }

    Database &db = m_window.database();
    guarded(&m_window, db, [&] {
        db.open(m_window.state().DatabasePath);
        m_window.state().SharedRecordSet = db.query(statement(key));
        FillStudentQueryList();
    });
}

void QueriesPage::FillStudentQueryList()
{
    RecordSet &rs = m_window.state().SharedRecordSet;
    rs.moveFirst();
    std::vector<QStringList> rows;
    while (!rs.isEnd()) {
        rows.push_back({
            rs.text(QStringLiteral("姓名")),
            rs.text(QStringLiteral("学号")),
            rs.text(QStringLiteral("性别")),
            rs.text(QStringLiteral("院系")),
            rs.text(QStringLiteral("专业")),
            rs.text(QStringLiteral("班级")),
            rs.text(QStringLiteral("个人联系方式")),
            rs.text(QStringLiteral("入住日期")),
            rs.text(QStringLiteral("宿舍号")),
        });
        rs.moveNext();
    }
    m_window.ui().超级列表框4->setRows(std::move(rows));
    m_window.database().close();
}

void QueriesPage::countResidents()
{
    Database &db = m_window.database();
    guarded(&m_window, db, [&] {
        db.open(m_window.state().DatabasePath);
        RecordSet &rs = m_window.state().SharedRecordSet;
        rs = db.query(Sql::countResidents());
        const bool failed = rs.isNone();
        const QString count = rs.anyAsText(QStringLiteral("学号"));
        // Closed before the box waits for the user, so that no read stays open meanwhile.
        db.close();
        if (failed)
            Messages::show(&m_window, kQueryFailed);
        else
            Messages::show(&m_window, QStringLiteral("数据库中共有") + count + QStringLiteral("条人物信息记录"),
                           QStringLiteral("统计结果"));
    });
}

// ------------------------------------------------------------------ rooms

void QueriesPage::searchRooms()
{
    auto &ui = m_window.ui();
    // One box is used: the vacancy before the network port before the room number (not the
    // order of the boxes on the screen). A box holding only blanks counts as filled.
    enum class Kind { None, RoomNo, Port, Vacancy } kind = Kind::None;
    QString key;
    if (const QString t = ui.编辑框_宿舍信息查询_按宿舍号->text(); !t.isEmpty()) {
        key = t;
        kind = Kind::RoomNo;
    }
    if (const QString t = ui.编辑框_宿舍信息查询_按网线端口->text(); !t.isEmpty()) {
        key = t;
        kind = Kind::Port;
    }
    if (const QString t = ui.编辑框_宿舍信息查询_按空缺人数->text(); !t.isEmpty()) {
        key = t;
        kind = Kind::Vacancy;
    }
    if (kind == Kind::None) {
        Messages::show(&m_window, QStringLiteral("请填写任意一项查询条件!"));
        return;
    }

    Database &db = m_window.database();
    guarded(&m_window, db, [&] {
        db.open(m_window.state().DatabasePath);
        if (kind == Kind::Vacancy) {
            searchRoomsByVacancy(Convert::toInt32(key));
            return;
        }
        m_window.state().SharedRecordSet =
            db.query(kind == Kind::Port ? Sql::selectRoomsByPort(key) : Sql::selectRoomsByNumber(key));
        FillRoomQueryList();
    });
}

// The vacancy is matched in the program: every room is read, and a room is listed when its
// capacity minus its occupancy equals the wanted number.
void QueriesPage::searchRoomsByVacancy(qint32 vacancy)
{
    RecordSet &rs = m_window.state().SharedRecordSet;
    rs = m_window.database().query(Sql::selectAllRooms());
    rs.moveFirst();
    RoomTable rooms;
    while (!rs.isEnd()) {
        const Convert::Number capacity = rs.number(QStringLiteral("可住人数"));
        const Convert::Number occupancy = rs.number(QStringLiteral("已住人数"));
        if (std::fabs(capacity.asDouble() - occupancy.asDouble() - double(vacancy)) <= 1e-07)
            rooms.appendCurrentRow(rs);
        rs.moveNext();
    }
    showRooms(rooms);
    m_window.database().close();
}

void QueriesPage::FillRoomQueryList()
{
    RecordSet &rs = m_window.state().SharedRecordSet;
    rs.moveFirst();
    RoomTable rooms;
    while (!rs.isEnd()) {
        rooms.appendCurrentRow(rs);
        rs.moveNext();
    }
    showRooms(rooms);
    m_window.database().close();
}

void QueriesPage::showRooms(const RoomTable &rooms)
{
    const QStringList members = memberTexts(rooms);
    std::vector<QStringList> rows;
    rows.reserve(size_t(rooms.roomCount()));
    for (qsizetype i = 1; i <= rooms.roomCount(); ++i) {
        rows.push_back({
            rooms.宿舍号[i],
            rooms.宿舍电话[i],
            rooms.网线端口[i],
            QString::number(rooms.可住人数[i]),
            QString::number(qint64(rooms.可住人数[i]) - rooms.已住人数[i]), // a negative vacancy keeps its sign
            members.at(i - 1),
        });
    }
    m_window.ui().超级列表框5->setRows(std::move(rows));
}

// The member text of every room: the names of the residents whose room number contains the
// room's number. The residents are read once, on a record set of this step's own, so the
// shared record set is left alone.
QStringList QueriesPage::memberTexts(const RoomTable &rooms)
{
    const QStringList roomNumbers = rooms.宿舍号.mid(1);
    std::vector<MemberLists::Resident> residents;
    if (!roomNumbers.isEmpty()) {
        RecordSet members = m_window.database().query(Sql::selectResidentRoomsAndNames());
        members.moveFirst();
        while (!members.isEnd()) {
            residents.push_back({members.text(QStringLiteral("宿舍号")), members.text(QStringLiteral("姓名"))});
            members.moveNext();
        }
        members.close();
    }
    return MemberLists::memberTexts(roomNumbers, residents);
}

void QueriesPage::countRooms()
{
    Database &db = m_window.database();
    guarded(&m_window, db, [&] {
        db.open(m_window.state().DatabasePath);
        RecordSet &rs = m_window.state().SharedRecordSet;
        rs = db.query(Sql::countRooms());
        const bool failed = rs.isNone();
        const QString count = rs.anyAsText(QStringLiteral("宿舍号"));
        db.close();
        if (failed)
            Messages::show(&m_window, kQueryFailed);
        else
            Messages::show(&m_window, QStringLiteral("数据库中共有") + count + QStringLiteral("条宿舍信息记录"),
                           QStringLiteral("统计结果"));
    });
}
