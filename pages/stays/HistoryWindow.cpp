/*
 * Lists stays and undoes a check-out. The constructor builds the search row and the list, sets the
 * column box and key from the filter it is given, and shows that filter's stays. search builds a
 * Sql::StayFilter from the controls. showStays stores the filter in m_filter, reads the stays and
 * reports problems. readStaysAgain reads m_filter again without any message whenever ListRefresh
 * calls for it. undoCheckOut takes the picked row's stay key, runs StayMoves::undoCheckOut through
 * StayNotices::runAsking, reports the reason and then shows m_filter again.
 */
#include "pages/stays/HistoryWindow.h"

#include "core/StayMoves.h"
#include "data/Database.h"
#include "lists/ListActions.h"
#include "widgets/Failure.h"
#include "widgets/Messages.h"
#include "widgets/Named.h"
#include "widgets/ReportListView.h"
#include "widgets/ListRefresh.h"
#include "widgets/Session.h"
#include "widgets/StayNotices.h"
#include "widgets/WindowConnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The same form is used to display the date boxes and to write the dates into a filter, so the
// text sent matches what the user sees.
const QString kDateForm = QStringLiteral("yyyy-MM-dd");
} // namespace

HistoryWindow::HistoryWindow(const QString &databasePath, const Sql::StayFilter &filter)
    : QWidget(nullptr)
    , m_databasePath(databasePath)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("窗口_住宿记录"));
    setWindowTitle(QStringLiteral("住宿记录"));
    resize(640, 400);

    m_database = ownConnection(this);

    auto *searchRow = new QHBoxLayout;
    m_column = named<QComboBox>(this, "组合框_住宿记录_查询项");
    m_column->addItems({QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("宿舍号")});
    m_key = named<QLineEdit>(this, "编辑框_住宿记录_查询");
    m_byDate = named<QCheckBox>(this, "选择框_住宿记录_按日期", QStringLiteral("按日期:"));
    // The period defaults to the last year up to today. search applies it only when 按日期 is
    // checked.
    m_from = named<QDateEdit>(this, "日期框_住宿记录_起", QDate::currentDate().addYears(-1));
    m_to = named<QDateEdit>(this, "日期框_住宿记录_止", QDate::currentDate());
    for (QDateEdit *d : {m_from, m_to}) {
        d->setDisplayFormat(kDateForm);
        d->setCalendarPopup(true);
    }
    m_search = named<QPushButton>(this, "按钮_住宿记录_查询", QStringLiteral("查询"));
    searchRow->addWidget(m_column);
    searchRow->addWidget(m_key, 1);
    searchRow->addWidget(m_byDate);
    searchRow->addWidget(m_from);
    searchRow->addWidget(new QLabel(QStringLiteral("至"), this));
    searchRow->addWidget(m_to);
    searchRow->addWidget(m_search);

    m_list = named<ReportListView>(this, "超级列表框_住宿记录");
    ListActions::attach(m_list, QStringLiteral("住宿记录"));
    m_list->setColumns({
        {QStringLiteral("学号"), 90, 0},
        {QStringLiteral("姓名"), 70, 0},
        {QStringLiteral("宿舍号"), 60, 0},
        {QStringLiteral("入住日期"), 130, 0},
        {QStringLiteral("迁出日期"), 130, 0},
        {QStringLiteral("迁出方式"), 70, 0},
    });

    auto *bottomRow = new QHBoxLayout;
    m_status = named<QLabel>(this, "标签_住宿记录_条数");
    m_undo = named<QPushButton>(this, "按钮_住宿记录_撤销迁出", QStringLiteral("撤销迁出"));
    bottomRow->addWidget(m_status, 1);
    bottomRow->addWidget(m_undo);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottomRow);

    connect(m_search, &QPushButton::clicked, this, &HistoryWindow::search);
    connect(m_key, &QLineEdit::returnPressed, this, &HistoryWindow::search);
    connect(m_undo, &QPushButton::clicked, this, &HistoryWindow::undoCheckOut);
    // The stays listed are read again after writes anywhere in the program (a check-out at the
    // main window shows here as an ended stay).
    ListRefresh::keep(m_list, [this] { readStaysAgain(); });

    // Column None leaves the box at its first item, 学号.
    switch (filter.column) {
    case Sql::StayFilter::Column::StudentNo: m_column->setCurrentIndex(0); break;
    case Sql::StayFilter::Column::Name: m_column->setCurrentIndex(1); break;
    case Sql::StayFilter::Column::RoomNo: m_column->setCurrentIndex(2); break;
    case Sql::StayFilter::Column::None: break;
    }
    // The key is only shown here. showStays takes the filter as given, so the date boxes are not
    // applied when the window opens.
    m_key->setText(filter.key);
    showStays(filter);
}

HistoryWindow::~HistoryWindow()
{
    m_database->close();
}

void HistoryWindow::search()
{
    Sql::StayFilter filter;
    filter.key = m_key->text();
    // A column is set only when a key is typed. Otherwise filter.column keeps the default of
    // Sql::StayFilter.
    if (!filter.key.isEmpty()) {
        static const Sql::StayFilter::Column columns[] = {Sql::StayFilter::Column::StudentNo, Sql::StayFilter::Column::Name,
                                                          Sql::StayFilter::Column::RoomNo};
        // qBound maps an index of -1 (no item picked) to 学号 and keeps the index within the three
        // columns.
        filter.column = columns[qBound(0, m_column->currentIndex(), 2)];
    }
    if (m_byDate->isChecked()) {
        // Equal dates pass, which lists a single day. A start after the end is refused before any
        // read.
        if (m_from->date() > m_to->date()) {
            Messages::show(this, QStringLiteral("起始日期不能晚于截止日期"));
            return;
        }
        // The dates are set only when the box is checked. Otherwise from and to keep their
        // defaults.
        filter.from = m_from->date().toString(kDateForm);
        filter.to = m_to->date().toString(kDateForm);
    }
    showStays(filter);
}

void HistoryWindow::showStays(const Sql::StayFilter &filter)
{
    m_filter = filter;
    Session session(*m_database, m_databasePath);
    Result<StayHistory::Listing> listing = StayHistory::find(session.db(), filter);
    // onServer is read while the session is still open, before end().
    const bool onServer = session.db().onServer();
    session.end();
    // The rows are replaced even on a failed read, and the count is taken from the view, so label
    // and list always agree.
    m_list->setPackedRows(std::move(listing.value.rows));
    m_status->setText(QStringLiteral("共%1条记录").arg(m_list->rowCount()));
    if (!listing.ok())
        Messages::show(this, readFailureText(listing.outcome, m_databasePath));
    else if (!listing.value.historyKept && onServer)
        StayNotices::historyNotKept(this);
}

void HistoryWindow::readStaysAgain()
{
    Session session(*m_database, m_databasePath);
    Result<StayHistory::Listing> listing = StayHistory::find(session.db(), m_filter);
    session.end();
    // A failed reread keeps the current rows and count and says nothing.
    if (!listing.ok())
        return;
    m_list->setPackedRows(std::move(listing.value.rows));
    m_status->setText(QStringLiteral("共%1条记录").arg(m_list->rowCount()));
}

void HistoryWindow::undoCheckOut()
{
    // The list is shown again below, after the message.
    const ListRefresh::ReadHere here(m_list);
    // Each row carries its stay's key past the cells shown, so a list sorted by a column still
    // gives the stay the user picked.
    const int row = m_list->selectedRow();
    // selectedRow gives a negative value when nothing is selected.
    if (row < 0) {
        Messages::show(this, QStringLiteral("请先选择一条已迁出的住宿记录"));
        return;
    }
    const QString keyText = m_list->cell(row, StayHistory::Listing::kKeyCell);
    // An empty key cell marks a stay with no check-out yet, so there is nothing to undo.
    if (keyText.isEmpty()) {
        Messages::show(this, QStringLiteral("该学生正在入住,没有可撤销的迁出"));
        return;
    }
    const qint64 key = keyText.toLongLong();
    // Cells 1 and 2 are 姓名 and 宿舍号. They are read before the undo, so the success message uses the
    // values as listed.
    const QString name = m_list->cell(row, 1), roomNo = m_list->cell(row, 2);

    const std::optional<StayMoves::Result> outcome = StayNotices::runAsking(this, [&](RoomRules::Consent consent) {
        Session session(*m_database, m_databasePath);
        return StayMoves::undoCheckOut(session.db(), key, consent);
    });
    // An empty outcome returns without any message and without reading the list again.
    if (!outcome)
        return;
    const StayMoves::Result &result = *outcome;
    switch (result.reason) {
    case StayMoves::Reason::Done:
        Messages::show(this, QStringLiteral("撤销成功,%1已迁回宿舍%2").arg(name, roomNo));
        break;
    case StayMoves::Reason::RoomMissing:
        Messages::show(this, QStringLiteral("撤销失败,宿舍号不存在"));
        break;
    case StayMoves::Reason::NotNewest:
        Messages::show(this, QStringLiteral("撤销失败,只能撤销该学生最近一次迁出"));
        break;
    case StayMoves::Reason::CheckedIn:
        Messages::show(this, QStringLiteral("撤销失败,该学生现已入住"));
        break;
    case StayMoves::Reason::NoSuchStay:
        Messages::show(this, QStringLiteral("撤销失败,这条住宿记录已不存在"));
        break;
    case StayMoves::Reason::NoHistory:
        StayNotices::historyNotKept(this);
        break;
    default:
        Messages::show(this, StayNotices::failureText(result.failure, m_databasePath));
        break;
    }
    // The list is read again after every reason, including failures, with the same m_filter as
    // before.
    showStays(m_filter);
}
