/*
 * Shows the pending check-in in a window of its own and stores it when the user confirms.
 * confirmationSummary turns the AppContext's pendingCheckIn into the text shown. The window has no
 * parent and owns a Database child for its one store. confirm stores at most once and then closes;
 * cancel and every other way of closing only close the connection. Because the window deletes
 * itself on close, each close ends its life.
 */
#include "checkin/ConfirmWindow.h"

#include "app/AppContext.h"
#include "core/DateTimeText.h"
#include "widgets/Guard.h"
#include "widgets/Messages.h"
#include "core/CheckInStore.h"
#include "data/Database.h"
#include "ui_ConfirmWindow.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QStringList>

QString confirmationSummary(const PendingCheckIn &record)
{
    const QStringList lines{
        QStringLiteral("姓名: ") + record.Name,
        QStringLiteral("性别: ") + record.Gender,
        QStringLiteral("学号: ") + record.StudentNo,
        QStringLiteral("院系: ") + record.Department,
        QStringLiteral("专业: ") + record.Major,
        QStringLiteral("班级: ") + record.GradeClass,
        QStringLiteral("入住房号: ") + record.RoomNo,
        QStringLiteral("联系方式: ") + record.Contact,
        QStringLiteral("入住登记时间: ") + dateTimeText(record.CheckInTime),
    };
    // The lines are joined with CR LF, and appendPlainText splits them into one paragraph per
    // field.
    return lines.join(QStringLiteral("\r\n"));
}

ConfirmWindow::ConfirmWindow(AppContext &state)
    : QWidget(nullptr)
    , m_ui(std::make_unique<Ui::ConfirmWindow>())
    , m_state(state)
{
    m_ui->setupUi(this);
    // close() deletes the window, so a QPointer held to it, such as CheckInPage's m_confirm, turns
    // null once it is gone.
    setAttribute(Qt::WA_DeleteOnClose);
    move(50, 50);
    setWindowTitle(QStringLiteral("确认窗口"));

    // Parented to the window, so it is deleted with it. Its connectionProblem text is shown over
    // this window rather than over the main one.
    m_database = new Database(this);
    m_database->setObjectName(QStringLiteral("外部数据库1"));
    connect(m_database, &Database::connectionProblem, this, [this](const QString &text) { Messages::show(this, text); });

    connect(m_ui->按钮1, &QPushButton::clicked, this, &ConfirmWindow::confirm);
    connect(m_ui->按钮2, &QPushButton::clicked, this, &ConfirmWindow::cancel);
    // Enter confirms and Esc cancels, wherever the focus is in the window.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
        connect(new QShortcut(key, this), &QShortcut::activated, m_ui->按钮1, &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, m_ui->按钮2, &QPushButton::click);
    // Filled once here. The text is a copy, so a record changed later is shown only after
    // showSummary runs again.
    showSummary();
}

ConfirmWindow::~ConfirmWindow()
{
    // Normally close has already closed the connection by this point; closing here also covers a
    // window deleted without passing through closeEvent.
    m_database->close();
}

void ConfirmWindow::showSummary()
{
    m_ui->编辑框1->clear();
    m_ui->编辑框1->appendPlainText(confirmationSummary(m_state.pendingCheckIn));
}

void ConfirmWindow::confirm()
{
    // Both Return and Enter click 按钮1, so a second press can arrive while the result message is
    // open. m_finished is set before storing, so that press returns here and the record is stored
    // once.
    if (m_finished)
        return;
    m_finished = true;

    bool checked = false; // false: the guard has already told the user the file is of the wrong form
    bool stored = false;
    guarded(this, *m_database, [&] {
        m_database->open(m_state.DatabasePath);
        stored = CheckInStore::storeCheckIn(*m_database, m_state.pendingCheckIn);
        checked = true;
    });
    m_database->close();
    // Every false result gets the same text, which points at a repeated 学号; nothing is shown when
    // the block did not finish.
    if (checked)
        Messages::show(this, stored ? QStringLiteral("录入成功") : QStringLiteral("录入失败,请检查学号是否重复"));
    // The window closes after a failure as well; the pending record in AppContext is left as it
    // was.
    close();
}

void ConfirmWindow::cancel()
{
    m_database->close();
    close();
}

void ConfirmWindow::closeEvent(QCloseEvent *event)
{
    // However the window is closed, nothing is stored on the way out.
    m_database->close();
    // Passing the event on to QWidget leaves it accepted, so the close goes ahead.
    QWidget::closeEvent(event);
}
