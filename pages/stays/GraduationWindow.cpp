/*
 * Lists the residents of one grade or one department and checks them all out together. The
 * constructor builds the pickers and the list, then fills the pickers through loadChoices.
 * listLeavers reads the leavers for the picked choice and keeps both the choice and the listed
 * student numbers in m_listed and m_listedNumbers. confirm passes exactly those numbers to
 * StayMoves::graduate, so a graduation needs a listing first and acts on what was listed, not on
 * what the pickers show now. Each read or write opens a Session on the window's own connection and
 * ends it before any message is shown.
 */
#include "pages/stays/GraduationWindow.h"

#include "data/Database.h"
#include "lists/ListActions.h"
#include "widgets/Failure.h"
#include "widgets/Messages.h"
#include "widgets/Named.h"
#include "widgets/ReportListView.h"
#include "widgets/Session.h"
#include "widgets/StayNotices.h"
#include "widgets/WindowConnection.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// How often the progress of a graduation is shown while its rows are written.
constexpr qint64 kProgressEveryMs = 100;
} // namespace

GraduationWindow::GraduationWindow(const QString &databasePath)
    : QWidget(nullptr)
    , m_databasePath(databasePath)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("窗口_毕业迁出"));
    setWindowTitle(QStringLiteral("毕业迁出"));
    resize(640, 440);

    // The window gets its own Database here, and the destructor closes it.
    m_database = ownConnection(this);

    m_byGrade = named<QRadioButton>(this, "单选框_毕业迁出_按年级", QStringLiteral("按年级:"));
    // Grade is checked at the start. The two radio buttons share this parent, so checking one
    // unchecks the other, and picked() reads the grade box unless 按院系 is checked.
    m_byGrade->setChecked(true);
    m_byDepartment = named<QRadioButton>(this, "单选框_毕业迁出_按院系", QStringLiteral("按院系:"));
    m_grade = named<QComboBox>(this, "组合框_毕业迁出_年级");
    m_department = named<QComboBox>(this, "组合框_毕业迁出_院系");
    m_list = named<QPushButton>(this, "按钮_毕业迁出_列出", QStringLiteral("列出"));
    m_leavers = named<ReportListView>(this, "超级列表框_毕业迁出");
    m_leavers->setColumns({
        {QStringLiteral("学号"), 90, 0},
        {QStringLiteral("姓名"), 70, 0},
        {QStringLiteral("班级"), 90, 0},
        {QStringLiteral("院系"), 110, 0},
        {QStringLiteral("宿舍号"), 60, 0},
        {QStringLiteral("入住日期"), 130, 0},
    });
    ListActions::attach(m_leavers);
    m_count = named<QLabel>(this, "标签_毕业迁出_人数");
    m_progress = named<QProgressBar>(this, "进度条_毕业迁出");
    m_progress->setValue(0);
    m_confirm = named<QPushButton>(this, "按钮_毕业迁出_确认", QStringLiteral("毕业迁出"));

    auto *pick = new QGridLayout;
    pick->addWidget(m_byGrade, 0, 0);
    pick->addWidget(m_grade, 0, 1);
    pick->addWidget(m_byDepartment, 1, 0);
    pick->addWidget(m_department, 1, 1);
    // The 列出 button spans both picker rows in the third column.
    pick->addWidget(m_list, 0, 2, 2, 1);
    pick->setColumnStretch(1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_count);
    bottom->addWidget(m_progress, 1);
    bottom->addWidget(m_confirm);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pick);
    layout->addWidget(m_leavers, 1);
    layout->addLayout(bottom);

    connect(m_list, &QPushButton::clicked, this, &GraduationWindow::listLeavers);
    connect(m_confirm, &QPushButton::clicked, this, &GraduationWindow::confirm);
    loadChoices();
}

GraduationWindow::~GraduationWindow()
{
    m_database->close();
}

void GraduationWindow::loadChoices()
{
    Session session(*m_database, m_databasePath);
    const Result<StayMoves::Choices> choices = StayMoves::leaverChoices(session.db());
    session.end();
    // Both boxes are cleared and refilled before the outcome is checked. On a failed read they
    // take whatever choices.value carries, and the reason is shown after.
    m_grade->clear();
    m_grade->addItems(choices.value.grades);
    m_department->clear();
    m_department->addItems(choices.value.departments);
    if (!choices.ok())
        Messages::show(this, readFailureText(choices.outcome, m_databasePath));
}

StayMoves::Leavers GraduationWindow::picked() const
{
    StayMoves::Leavers who;
    who.by = m_byDepartment->isChecked() ? StayMoves::Leavers::By::Department : StayMoves::Leavers::By::Grade;
    // The value is the current text of the matching box. It is empty when that box has no items,
    // and listLeavers refuses an empty value.
    who.value = who.by == StayMoves::Leavers::By::Grade ? m_grade->currentText() : m_department->currentText();
    return who;
}

void GraduationWindow::listLeavers()
{
    const StayMoves::Leavers who = picked();
    if (who.value.isEmpty()) {
        Messages::show(this, QStringLiteral("请选择年级或院系"));
        return;
    }
    Session session(*m_database, m_databasePath);
    Result<PackedRows> found = StayMoves::listLeavers(session.db(), who);
    session.end();
    // m_listed and m_listedNumbers are replaced before the outcome is checked, so a failed read
    // leaves nothing for confirm to act on.
    m_listed = who;
    m_listedNumbers.clear();
    if (!found.ok())
        found.value = {};
    m_listedNumbers.reserve(found.value.rowCount());
    // Cell 0 of each row is the 学号 column. For example, three rows give three numbers and the
    // label "共3人".
    for (qsizetype r = 0; r < found.value.rowCount(); ++r)
        m_listedNumbers << found.value.at(r, 0).toString();
    // The numbers are copied out first, because the rows are moved into the view here.
    m_leavers->setPackedRows(std::move(found.value));
    m_count->setText(QStringLiteral("共%1人").arg(m_listedNumbers.size()));
    m_progress->setValue(0);
    if (!found.ok())
        Messages::show(this, readFailureText(found.outcome, m_databasePath));
}

void GraduationWindow::confirm()
{
    if (m_listedNumbers.isEmpty()) {
        Messages::show(this, QStringLiteral("没有要迁出的学生,请先列出"));
        return;
    }
    if (!Messages::askSafely(this, QStringLiteral("确定为%1的%2名学生办理毕业迁出吗?").arg(m_listed.value).arg(m_listedNumbers.size()),
                             QStringLiteral("毕业迁出")))
        return;

    // The bar counts rows. For example, 250 listed gives a range of 0 to 250, and the callback
    // sets it to the number done.
    m_progress->setRange(0, int(m_listedNumbers.size()));
    m_progress->setValue(0);
    setEnabled(false); // no second press while the rows are being written
    StayMoves::Result result;
    {
        Session session(*m_database, m_databasePath);
        // The bar moves, and the window is drawn again, at most ten times a second, and once more
        // at the end: each drawing of the window costs as much as writing hundreds of rows.
        QElapsedTimer sinceShown;
        sinceShown.start();
        result = StayMoves::graduate(session.db(), m_listed, m_listedNumbers, [this, &sinceShown](int done, int total) {
            // A call is skipped unless 100 ms have passed or done has reached total, so the last
            // call is always shown. Writing 1000 rows in 2 s gives about 20 updates plus the final
            // one.
            if (done < total && sinceShown.elapsed() < kProgressEveryMs)
                return;
            sinceShown.restart();
            m_progress->setValue(done);
            // User input is excluded, and the window is disabled, so the repaint lets no click in
            // while the transaction runs.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    }
    // The window is enabled again whatever the outcome, before any message.
    setEnabled(true);
    switch (result.reason) {
    case StayMoves::Reason::Done:
        if (!result.historyKept)
            StayNotices::historyNotKept(this);
        Messages::show(this, QStringLiteral("毕业迁出完成,共迁出%1名学生").arg(result.count));
        m_leavers->setRows({});
        m_listedNumbers.clear();
        m_count->setText(QStringLiteral("共0人"));
        // The choices are read again, since a grade or department may have no residents left after
        // the graduation.
        loadChoices();
        return;
    case StayMoves::Reason::ListChanged:
        // m_listedNumbers is kept. The message asks for a new listing because the stored list no
        // longer matches.
        m_progress->setValue(0);
        Messages::show(this, QStringLiteral("名单已有变化,请重新列出后再确认,数据未作任何修改。"));
        return;
    default:
        m_progress->setValue(0);
        Messages::show(this, StayNotices::failureText(result.failure, m_databasePath, QStringLiteral("毕业迁出失败,数据未作任何修改。")));
        return;
    }
}
