/*
 * Runs the sign-in dialog: the constructor builds the name and password form, then fills
 * m_throttle from the log so wrong tries from earlier starts still count. signIn() passes the
 * typed name and password with that throttle to Accounts::signIn. On success it keeps the actor
 * and accepts; on failure it clears the password and explains the cause. needed() is static and
 * opens its own throwaway Database to decide whether a start must show this dialog at all.
 */
#include "pages/accounts/LoginWindow.h"

#include "core/OperationLog.h"
#include "data/DatabaseScope.h"
#include "widgets/Failure.h"
#include "widgets/Messages.h"
#include "widgets/Named.h"
#include "widgets/Session.h"
#include "widgets/WindowConnection.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LoginWindow::LoginWindow(const QString &databasePath, QWidget *parent)
    : QDialog(parent)
    , m_databasePath(databasePath)
{
    setObjectName(QStringLiteral("窗口_登录"));
    setWindowTitle(QStringLiteral("登录 - 通用Sorvane系统"));
    m_database = ownConnection(this);

    m_name = named<QLineEdit>(this, "编辑框_登录_用户名");
    // Both fields are capped at the lengths that Accounts defines.
    m_name->setMaxLength(Accounts::kMostNameLength);
    m_password = named<QLineEdit>(this, "编辑框_登录_密码");
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(Accounts::kMostPasswordLength);
    m_ok = named<QPushButton>(this, "按钮_登录_确定", QStringLiteral("登录"));
    // As the default button, Enter in either field signs in.
    m_ok->setDefault(true);
    auto *cancel = named<QPushButton>(this, "按钮_登录_取消", QStringLiteral("退出"));

    auto *form = new QFormLayout;
    form->addRow(named<QLabel>(this, "标签_登录_用户名", QStringLiteral("用户名:")), m_name);
    form->addRow(named<QLabel>(this, "标签_登录_密码", QStringLiteral("密码:")), m_password);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(320, sizeHint().height());

    m_name->setFocus();
    // Wrong tries an earlier start left at this computer still count.
    {
        Session session(*m_database, m_databasePath);
        // Done before any try is possible, so the first signIn() already sees the earlier wrong
        // tries in m_throttle.
        Accounts::resumeFromLog(session.db(), m_throttle);
    }
    connect(m_ok, &QPushButton::clicked, this, &LoginWindow::signIn);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool LoginWindow::needed(const QString &databasePath)
{
    // A local Database under a DatabaseScope, not a window connection, since no window exists yet.
    // A failed read gives state.ok() false, so the function returns false.
    Database db;
    DatabaseScope scope(db, databasePath);
    const Result<OperationLog::State> state = OperationLog::state(scope.db());
    return state.ok() && state.value.accounts > 0;
}

void LoginWindow::signIn()
{
    Session session(*m_database, m_databasePath);
    const Accounts::SignIn result = Accounts::signIn(session.db(), m_name->text(), m_password->text(), m_throttle);
    session.end();
    if (result.outcome.ok) {
        // Kept for actor(); the password is cleared before the dialog closes.
        m_actor = result.actor;
        m_password->clear();
        accept();
        return;
    }
    // Every failure clears the password and puts the cursor back in it for the next try.
    m_password->clear();
    m_password->setFocus();
    switch (result.outcome.cause) {
    case Cause::LoginRefused:
        Messages::show(this, kLoginRefused);
        break;
    case Cause::LoginWait:
        // For a wait, outcome.count is shown as the number of seconds left.
        Messages::show(this, QStringLiteral("登录失败次数过多,请%1秒后再试").arg(result.outcome.count));
        break;
    default:
        if (result.outcome.cause != Cause::ServerUnreachable)
            Messages::show(this, readFailureText(result.outcome, m_databasePath));
        break;
    }
}
