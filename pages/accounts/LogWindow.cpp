/*
 * Builds the "操作日志" window: a grid of filters, the log list, a row count and a check result, all
 * on a database connection the window owns. search() copies the filter controls into a
 * Sql::LogFilter, runs OperationLog::search for at most kMostRows rows and hands the packed rows
 * to the list. check() runs OperationLog::verify and puts its verdict both in a label and in a
 * message box. Both open a Session on the window's connection and end it before looking at the
 * result. A ServerUnreachable failure shows no message from this window, and the list keeps what
 * it had.
 */
#include "pages/accounts/LogWindow.h"

#include "core/OperationLog.h"
#include "data/Database.h"
#include "lists/ListActions.h"
#include "widgets/Failure.h"
#include "widgets/Messages.h"
#include "widgets/Named.h"
#include "widgets/ReportListView.h"
#include "widgets/Session.h"
#include "widgets/WindowConnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LogWindow::LogWindow(const QString &databasePath, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_databasePath(databasePath)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("窗口_操作日志"));
    setWindowTitle(QStringLiteral("操作日志"));
    resize(820, 480);
    // The connection that search() and check() open their sessions on; the destructor closes it.
    m_database = ownConnection(this);

    m_byDate = named<QCheckBox>(this, "选择框_操作日志_按日期", QStringLiteral("日期:"));
    // The period starts one month back and ends today, but search() uses it only while m_byDate is
    // ticked.
    m_from = named<QDateEdit>(this, "日期框_操作日志_起", QDate::currentDate().addMonths(-1));
    m_to = named<QDateEdit>(this, "日期框_操作日志_止", QDate::currentDate());
    for (QDateEdit *d : {m_from, m_to}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    m_account = named<QLineEdit>(this, "编辑框_操作日志_账号");
    m_studentNo = named<QLineEdit>(this, "编辑框_操作日志_学号");
    m_roomNo = named<QLineEdit>(this, "编辑框_操作日志_宿舍号");
    m_action = named<QComboBox>(this, "组合框_操作日志_操作");
    m_action->addItem(QStringLiteral("全部"));
    // Index 0 "全部" means no action filter; findText keeps a name shared by several actions from
    // being listed twice.
    for (int a = int(Action::CheckIn); a <= int(Action::ChangeOwnPassword); ++a) {
        const QString name = Permissions::actionName(Action(a));
        if (m_action->findText(name) < 0)
            m_action->addItem(name);
    }
    auto *searchButton = named<QPushButton>(this, "按钮_操作日志_查询", QStringLiteral("查询"));

    auto *grid = new QGridLayout;
    grid->addWidget(m_byDate, 0, 0);
    grid->addWidget(m_from, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("至"), this), 0, 2);
    grid->addWidget(m_to, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("操作:"), this), 0, 4);
    grid->addWidget(m_action, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("账号:"), this), 1, 0);
    grid->addWidget(m_account, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("学号:"), this), 1, 2);
    grid->addWidget(m_studentNo, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("宿舍号:"), this), 1, 4);
    grid->addWidget(m_roomNo, 1, 5);
    grid->addWidget(searchButton, 1, 6);

    m_list = named<ReportListView>(this, "超级列表框_操作日志");
    m_list->setColumns({
        {QStringLiteral("序号"), 60, 1},
        {QStringLiteral("时间"), 130, 0},
        {QStringLiteral("账号"), 80, 0},
        {QStringLiteral("电脑"), 80, 0},
        {QStringLiteral("操作"), 80, 0},
        {QStringLiteral("学号"), 80, 0},
        {QStringLiteral("宿舍号"), 60, 0},
        {QStringLiteral("内容"), 240, 0},
    });
    ListActions::attach(m_list, QStringLiteral("操作日志"));

    m_count = named<QLabel>(this, "标签_操作日志_条数");
    m_checked = named<QLabel>(this, "标签_操作日志_核对");
    auto *checkButton = named<QPushButton>(this, "按钮_操作日志_核对", QStringLiteral("核对操作日志"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_count, 1);
    bottom->addWidget(m_checked, 2);
    bottom->addWidget(checkButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);

    connect(searchButton, &QPushButton::clicked, this, &LogWindow::search);
    // Enter in any of the three text boxes runs the same search as the button.
    for (QLineEdit *e : {m_account, m_studentNo, m_roomNo})
        connect(e, &QLineEdit::returnPressed, this, &LogWindow::search);
    connect(checkButton, &QPushButton::clicked, this, &LogWindow::check);
    // Runs once here so the window opens already showing rows.
    search();
}

LogWindow::~LogWindow()
{
    // With WA_DeleteOnClose this runs when the window is closed, releasing the connection from
    // ownConnection.
    m_database->close();
}

void LogWindow::search()
{
    Sql::LogFilter filter;
    if (m_byDate->isChecked()) {
        // A reversed period is refused before any query; the list keeps its previous rows.
        if (m_from->date() > m_to->date()) {
            Messages::show(this, QStringLiteral("起始日期不能晚于截止日期"));
            return;
        }
        filter.from = m_from->date();
        filter.to = m_to->date();
    }
    // Leading and trailing spaces are dropped from each text filter.
    filter.account = m_account->text().trimmed();
    filter.studentNo = m_studentNo->text().trimmed();
    filter.roomNo = m_roomNo->text().trimmed();
    // Only a real action is set; "全部" leaves filter.action untouched.
    if (m_action->currentIndex() > 0)
        filter.action = m_action->currentText();
    Session session(*m_database, m_databasePath);
    Result<PackedRows> rows = OperationLog::search(session.db(), filter, kMostRows);
    session.end();
    if (!rows.ok()) {
        // Other causes are turned into text by readFailureText; an unreachable server gets no
        // message here.
        if (rows.outcome.cause != Cause::ServerUnreachable)
            Messages::show(this, readFailureText(rows.outcome, m_databasePath));
        return;
    }
    // Read before the move below, which may leave rows.value empty.
    const qsizetype shown = rows.value.rowCount();
    m_list->setPackedRows(std::move(rows.value));
    // Reaching the cap means more rows may exist: 5000 rows gives "显示最新的5000条,请缩小查询范围", while 4999
    // gives "共4999条记录".
    m_count->setText(shown >= kMostRows ? QStringLiteral("显示最新的%1条,请缩小查询范围").arg(kMostRows)
                                        : QStringLiteral("共%1条记录").arg(shown));
}

void LogWindow::check()
{
    Session session(*m_database, m_databasePath);
    const Result<OperationLog::Check> checked = OperationLog::verify(session.db());
    session.end();
    if (!checked.ok()) {
        if (checked.outcome.cause != Cause::ServerUnreachable)
            Messages::show(this, readFailureText(checked.outcome, m_databasePath));
        return;
    }
    // An intact chain shows its row count; a broken one gets OperationLog::brokenText built from
    // the last good row. The label keeps the text after the message box closes.
    const QString text = checked.value.intact ? QStringLiteral("操作日志完好,共%1条").arg(checked.value.rows)
                                              : OperationLog::brokenText(checked.value.lastGood);
    m_checked->setText(text);
    Messages::show(this, text);
}
