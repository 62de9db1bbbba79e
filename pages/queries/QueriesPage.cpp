#include "pages/queries/QueriesPage.h"

#include "data/Convert.h"
#include "lists/ListActions.h"
#include "pages/stays/StayMenus.h"
#include "widgets/EnterKey.h"
#include "widgets/Failure.h"
#include "widgets/Anchors.h"
#include "widgets/ListRefresh.h"
#include "widgets/ReportListView.h"
#include "widgets/Session.h"
#include "ui_QueriesPage.h"

#include <QPushButton>
#include <limits>
#include <optional>

QueriesPage::QueriesPage(QWidget *page, const PageContext &context)
    : m_ui(std::make_unique<Ui::QueriesPageForm>())
    , m_page(context)
{
    m_ui->setupUi(page);
    m_residentsShown = std::make_unique<RepeatedRead>(m_ui->超级列表框4, m_page, [this](const PackedRows &rows) { FillStudentQueryList(rows); });
    m_roomsShown = std::make_unique<RepeatedRead>(m_ui->超级列表框5, m_page, [this](const PackedRows &rows) { FillRoomQueryList(rows); });
    Ui::QueriesPageForm &ui = *m_ui;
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
    connect(ui.按钮_统计, &QPushButton::clicked, this, [this] { count(Counts::Of::Residents); });
    connect(ui.按钮_宿舍信息查询, &QPushButton::clicked, this, &QueriesPage::searchRooms);
    connect(ui.按钮_统计1, &QPushButton::clicked, this, [this] { count(Counts::Of::Rooms); });
    // Enter in a search box runs its search.
    for (QLineEdit *box : {ui.编辑框_个人信息查询_按姓名, ui.编辑框_个人信息查询_按学号, ui.编辑框_个人信息查询_按宿舍号})
        enterPresses(box, ui.按钮_个人信息查询);
    for (QLineEdit *box : {ui.编辑框_宿舍信息查询_按宿舍号, ui.编辑框_宿舍信息查询_按空缺人数, ui.编辑框_宿舍信息查询_按网线端口})
        enterPresses(box, ui.按钮_宿舍信息查询);
    ListActions::attach(ui.超级列表框4);
    ListActions::attach(ui.超级列表框5);
    StayMenus::equipResidentList(ui.超级列表框4, m_page.state);
    StayMenus::equipRoomList(ui.超级列表框5, m_page.state);
    // The two searches share a larger window's room, each list taking half the added height.
    constexpr Anchors::Share upperHalf{0, 0, 1, 0.5}, lowerHalf{0, 0.5, 1, 0.5};
    Anchors::follow(page, {{ui.分组框8, upperHalf}, {ui.分组框9, lowerHalf}});
    Anchors::follow(ui.分组框8, {{ui.超级列表框4, upperHalf}});
    Anchors::follow(ui.分组框9, {{ui.超级列表框5, {0, 0, 1, 0.5}}});
}

QueriesPage::~QueriesPage() = default;

// ------------------------------------------------------------------ residents

void QueriesPage::searchResidents()
{
    Ui::QueriesPageForm &ui = *m_ui;
    // One box is used: the room number before the name before the student number. A box counts
    // as filled when it holds anything at all, blanks included.
    QString key;
    std::optional<Residents::Field> field;
    if (const QString t = ui.编辑框_个人信息查询_按学号->text(); !t.isEmpty()) {
        key = t;
        field = Residents::Field::StudentNo;
    }
    if (const QString t = ui.编辑框_个人信息查询_按姓名->text(); !t.isEmpty()) {
        key = t;
        field = Residents::Field::Name;
    }
    if (const QString t = ui.编辑框_个人信息查询_按宿舍号->text(); !t.isEmpty()) {
        key = t;
        field = Residents::Field::RoomNo;
    }
    if (!field) {
        m_page.say(QStringLiteral("请填写其中任意一项查询条件"));
        return;
    }

    m_residentsShown->run([field = *field, key](Database &db) { return Residents::searchRows(db, field, key); });
}

void QueriesPage::FillStudentQueryList(const PackedRows &residents)
{
    // The rows go to the list as read: a big school's list needs no string per cell.
    m_ui->超级列表框4->setPackedRows(residents);
}

void QueriesPage::count(Counts::Of what)
{
    Session session(m_page);
    const Result<QString> counted = Counts::count(session.db(), what);
    // Closed before the box waits for the user, so that no read stays open meanwhile.
    session.end();
    // Shown when a count cannot be read, instead of a count with no number in it.
    if (reportReadFailure(m_page, counted.outcome))
        return;
    const QString noun = what == Counts::Of::Residents ? QStringLiteral("条人物信息记录") : QStringLiteral("条宿舍信息记录");
    m_page.say(QStringLiteral("数据库中共有") + counted.value + noun, QStringLiteral("统计结果"));
}

// ------------------------------------------------------------------ rooms

void QueriesPage::searchRooms()
{
    Ui::QueriesPageForm &ui = *m_ui;
    // One box is used: the vacancy before the network port before the room number (not the
    // order of the boxes on the screen). A box holding only blanks counts as filled. The
    // vacancy is matched in the program: a room is listed when its capacity minus its occupancy
    // equals the wanted number.
    std::optional<Rooms::Selection> selection;
    if (const QString t = ui.编辑框_宿舍信息查询_按宿舍号->text(); !t.isEmpty())
        selection = Rooms::Selection{Rooms::Match::NumberContains, t};
    if (const QString t = ui.编辑框_宿舍信息查询_按网线端口->text(); !t.isEmpty())
        selection = Rooms::Selection{Rooms::Match::PortContains, t};
    if (const QString t = ui.编辑框_宿舍信息查询_按空缺人数->text(); !t.isEmpty()) {
        // A vacancy is a whole number (negative for an over-full room).
        qint64 vacancy = 0;
        if (!Convert::typedWholeNumber(t, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), vacancy)) {
            m_page.say(QStringLiteral("请输入整数"));
            return;
        }
        selection = Rooms::Selection{Rooms::Match::All, QString(), Rooms::Keep::Vacancy, qint32(vacancy)};
    }
    if (!selection) {
        m_page.say(QStringLiteral("请填写任意一项查询条件!"));
        return;
    }

    m_roomsShown->run([selection = *selection](Database &db) { return Rooms::searchRows(db, selection); });
}

void QueriesPage::FillRoomQueryList(const PackedRows &rooms)
{
    m_ui->超级列表框5->setPackedRows(rooms);
}
