/*
 * Builds the accounts window and runs each button's action on the window's own database
 * connection. Each action opens a Session on that connection, calls one Accounts function, ends
 * the session, and shows the result through report. showAccounts reads the accounts again and
 * enables the controls from two facts: whether any account exists (kept in m_any) and the
 * signed-in role. make, setRole and remove call it afterwards. picked and passwordTaken check
 * input before the database is touched and show their own message when they refuse it. The
 * connection is closed when the window is destroyed.
 */
#include "pages/accounts/AccountsWindow.h"

#include "core/Accounts.h"
#include "pages/accounts/IdleLock.h"
#include "data/Database.h"
#include "widgets/Failure.h"
#include "widgets/Messages.h"
#include "widgets/Named.h"
#include "widgets/ReportListView.h"
#include "widgets/RoleControls.h"
#include "widgets/Session.h"
#include "widgets/WindowConnection.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

AccountsWindow::AccountsWindow(const QString &databasePath, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_databasePath(databasePath)
{
    // Closing the window deletes it, so the destructor runs and closes the window's connection.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("窗口_账号管理"));
    setWindowTitle(QStringLiteral("账号与权限"));
    resize(520, 440);
    // The window's own connection; every Session in this file is opened on it.
    m_database = ownConnection(this);

    m_current = named<QLabel>(this, "标签_账号_当前");
    m_current->setWordWrap(true);
    m_list = named<ReportListView>(this, "超级列表框_账号");
    m_list->setColumns({{QStringLiteral("用户名"), 160, 0}, {QStringLiteral("角色"), 80, 0}, {QStringLiteral("创建时间"), 150, 0}});

    auto *manage = named<QGroupBox>(this, "分组框_账号_管理", QStringLiteral("管理账号"));
    m_name = named<QLineEdit>(manage, "编辑框_账号_用户名");
    // Typing is capped at the same bound that make's TooLong message names.
    m_name->setMaxLength(Accounts::kMostNameLength);
    m_password = named<QLineEdit>(manage, "编辑框_账号_密码");
    m_password->setEchoMode(QLineEdit::Password);
    m_role = named<QComboBox>(manage, "组合框_账号_角色");
    // Each role's number is kept as item data and read back as Role(currentData().toInt()). Admin
    // is index 0, which showAccounts picks for the first account.
    for (Role r : {Role::Admin, Role::Desk, Role::ReadOnly})
        m_role->addItem(roleName(r), int(r));
    m_make = named<QPushButton>(manage, "按钮_账号_新建", QStringLiteral("新建账号"));
    m_reset = named<QPushButton>(manage, "按钮_账号_重设密码", QStringLiteral("重设所选账号密码"));
    m_setRole = named<QPushButton>(manage, "按钮_账号_设角色", QStringLiteral("设为所选角色"));
    m_remove = named<QPushButton>(manage, "按钮_账号_删除", QStringLiteral("删除所选账号"));
    auto *grid = new QGridLayout(manage);
    grid->addWidget(new QLabel(QStringLiteral("用户名:"), manage), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("密码:"), manage), 0, 2);
    grid->addWidget(m_password, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("角色:"), manage), 1, 0);
    grid->addWidget(m_role, 1, 1);
    grid->addWidget(m_make, 1, 3);
    auto *row = new QHBoxLayout;
    row->addWidget(m_reset);
    row->addWidget(m_setRole);
    row->addWidget(m_remove);
    grid->addLayout(row, 2, 0, 1, 4);

    auto *own = named<QGroupBox>(this, "分组框_账号_本人", QStringLiteral("修改本人密码"));
    m_present = named<QLineEdit>(own, "编辑框_账号_原密码");
    m_new = named<QLineEdit>(own, "编辑框_账号_新密码");
    for (QLineEdit *e : {m_present, m_new})
        e->setEchoMode(QLineEdit::Password);
    m_changeOwn = named<QPushButton>(own, "按钮_账号_修改密码", QStringLiteral("修改密码"));
    m_lockMinutes = named<QSpinBox>(own, "数字框_账号_锁定分钟");
    // 0 turns the lock off; the upper bound is 240 minutes.
    m_lockMinutes->setRange(0, 240);
    // The stored value is set before the valueChanged connection below, so filling the box does
    // not write the setting back or restart the lock.
    m_lockMinutes->setValue(IdleLock::minutes());
    m_lockMinutes->setToolTip(QStringLiteral("无人操作这么多分钟后,程序锁定,须再次输入密码;0 为不锁定"));
    auto *ownGrid = new QGridLayout(own);
    ownGrid->addWidget(new QLabel(QStringLiteral("原密码:"), own), 0, 0);
    ownGrid->addWidget(m_present, 0, 1);
    ownGrid->addWidget(new QLabel(QStringLiteral("新密码:"), own), 0, 2);
    ownGrid->addWidget(m_new, 0, 3);
    ownGrid->addWidget(m_changeOwn, 0, 4);
    ownGrid->addWidget(named<QLabel>(own, "标签_账号_锁定分钟", QStringLiteral("空闲多少分钟后锁定:")), 1, 0, 1, 2);
    ownGrid->addWidget(m_lockMinutes, 1, 2);
    // Each change is stored at once and restarts the idle timer with the new wait.
    connect(m_lockMinutes, &QSpinBox::valueChanged, this, [](int minutes) { IdleLock::setMinutes(minutes); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_current);
    layout->addWidget(m_list, 1);
    layout->addWidget(manage);
    layout->addWidget(own);

    connect(m_make, &QPushButton::clicked, this, &AccountsWindow::make);
    // Enter in the password makes the account, as 新建账号 does.
    connect(m_password, &QLineEdit::returnPressed, this, &AccountsWindow::make);
    connect(m_reset, &QPushButton::clicked, this, &AccountsWindow::resetPassword);
    connect(m_setRole, &QPushButton::clicked, this, &AccountsWindow::setRole);
    connect(m_remove, &QPushButton::clicked, this, &AccountsWindow::remove);
    connect(m_changeOwn, &QPushButton::clicked, this, &AccountsWindow::changeOwn);
    // showAccounts runs first because it decides whether m_name is enabled, and the focus choice
    // below depends on that.
    showAccounts();
    // The name comes first, for a 管理员; anyone else can only change their own password.
    (m_name->isEnabled() ? m_name : m_present)->setFocus();
}

AccountsWindow::~AccountsWindow()
{
    // The window's own connection ends with the window.
    m_database->close();
}

void AccountsWindow::showAccounts()
{
    // The session is held only for the read and ended before any widget is touched.
    Session session(*m_database, m_databasePath);
    const Result<std::vector<Accounts::Account>> accounts = Accounts::list(session.db());
    session.end();
    std::vector<QStringList> rows;
    if (accounts.ok()) {
        for (const Accounts::Account &a : accounts.value)
            rows.push_back({a.name, roleName(a.role), a.created});
    } else if (accounts.outcome.cause != Cause::ServerUnreachable) {
        Messages::show(this, readFailureText(accounts.outcome, m_databasePath));
    }
    m_list->setPackedRows(PackedRows::of(rows));
    m_any = !rows.empty();

    const Actor me = Database::signedIn();
    // With no accounts anyone manages; once one exists, only a 管理员 does. For example, a reader
    // with accounts present gets manages false.
    const bool manages = !m_any || me.role == Role::Admin;
    if (!m_any)
        m_current->setText(QStringLiteral("尚未建立账号,程序启动时不要求登录。第一个账号为管理员;建立后每次启动都要输入用户名和密码。"));
    else if (me.signedIn())
        m_current->setText(QStringLiteral("当前账号: %1(%2)").arg(me.name, roleName(me.role)));
    else
        m_current->setText(QStringLiteral("当前未登录"));
    // The first account is a 管理员 whatever is picked.
    m_role->setEnabled(m_any && manages);
    if (!m_any)
        m_role->setCurrentIndex(0);
    // Non-managers see why in the tooltip; managers get an empty tooltip, which clears any earlier
    // reason.
    const QString why = manages ? QString() : RoleControls::reasonText(me.role);
    for (QWidget *w : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_password), static_cast<QWidget *>(m_make)}) {
        w->setEnabled(manages);
        w->setToolTip(why);
    }
    // These three act on a selected existing account, so they also need m_any.
    for (QPushButton *b : {m_reset, m_setRole, m_remove}) {
        b->setEnabled(m_any && manages);
        b->setToolTip(why);
    }
    // Changing one's own password and the lock minutes both need a signed-in account.
    for (QWidget *w : {static_cast<QWidget *>(m_present), static_cast<QWidget *>(m_new), static_cast<QWidget *>(m_changeOwn),
                       static_cast<QWidget *>(m_lockMinutes)})
        w->setEnabled(me.signedIn());
}

QString AccountsWindow::picked()
{
    // A negative row means nothing is selected. Column 0 holds 用户名, as set up in the constructor.
    const int row = m_list->selectedRow();
    if (row < 0) {
        Messages::show(this, QStringLiteral("请先在列表中选择一个账号"));
        return QString();
    }
    return m_list->cell(row, 0);
}

bool AccountsWindow::passwordTaken(const QString &password)
{
    // Each refused case shows a message naming its bound; only None lets the caller go on.
    switch (Accounts::passwordProblem(password)) {
    case Accounts::PasswordProblem::None:
        return true;
    case Accounts::PasswordProblem::TooShort:
        Messages::show(this, QStringLiteral("密码至少要有%1个字符").arg(Accounts::kLeastPasswordLength));
        return false;
    case Accounts::PasswordProblem::TooLong:
        Messages::show(this, QStringLiteral("密码最多%1个字符").arg(Accounts::kMostPasswordLength));
        return false;
    }
    // Reached only for a value outside the listed cases, which counts as refused.
    return false;
}

void AccountsWindow::report(const QString &done, const Outcome &outcome)
{
    // On success the given text is shown; on failure it is replaced by a message for the cause.
    if (outcome.ok) {
        Messages::show(this, done);
        return;
    }
    switch (outcome.cause) {
    case Cause::DuplicateKey:
        Messages::show(this, QStringLiteral("该用户名已经存在"));
        break;
    case Cause::NoSuchRow:
        Messages::show(this, QStringLiteral("该账号已不存在"));
        break;
    case Cause::LoginRefused:
        Messages::show(this, QStringLiteral("原密码不正确"));
        break;
    case Cause::NotPermitted:
        // A refusal whose detail is "the last administrator" gets its own message; other refusals
        // get the general kNotPermitted text.
        Messages::show(this, outcome.detail == QLatin1String("the last administrator") ? QStringLiteral("至少要保留一个管理员账号")
                                                                                         : kNotPermitted);
        break;
    // Unreachable servers stay silent, as in showAccounts.
    case Cause::ServerUnreachable:
        break;
    default:
        // Any other cause goes through writeFailureMessage, given the duplicate-name and
        // save-failed texts.
        Messages::show(this, writeFailureMessage(outcome, m_databasePath, QStringLiteral("该用户名已经存在"), QStringLiteral("保存失败")));
        break;
    }
}

void AccountsWindow::make()
{
    const QString name = m_name->text();
    switch (Accounts::nameProblem(name)) {
    case Accounts::NameProblem::None:
        break;
    case Accounts::NameProblem::Empty:
        Messages::show(this, QStringLiteral("请输入用户名"));
        return;
    case Accounts::NameProblem::TooLong:
        Messages::show(this, QStringLiteral("用户名最多%1个字符").arg(Accounts::kMostNameLength));
        return;
    case Accounts::NameProblem::NotPlain:
        Messages::show(this, QStringLiteral("用户名不能以空格开头或结尾,也不能含有控制字符"));
        return;
    }
    if (!passwordTaken(m_password->text()))
        return;
    // Read before the create, since showAccounts will change m_any afterwards.
    const bool first = !m_any;
    const Role role = Role(m_role->currentData().toInt());
    Session session(*m_database, m_databasePath);
    const Outcome made = Accounts::create(session.db(), name, m_password->text(), role);
    session.end();
    // The password is cleared whether or not the account was made.
    m_password->clear();
    if (made.ok && first) {
        // The one who made the first account works on as that 管理员; from the next start on,
        // every start asks for an account.
        Database::setSignedIn({name, Role::Admin, Actor::nobody().desk});
        // Now that someone is signed in, the idle timer can run.
        IdleLock::start(m_databasePath);
        report(QStringLiteral("已建立管理员账号%1。今后每次启动都要登录。").arg(name), made);
    } else {
        report(QStringLiteral("已建立账号%1").arg(name), made);
    }
    // On failure the name stays in the box so it can be corrected.
    if (made.ok)
        m_name->clear();
    // Rereading refreshes the current-account text and enables the role box once the first account
    // exists.
    showAccounts();
}

void AccountsWindow::resetPassword()
{
    const QString name = picked();
    // picked has already shown a message when nothing is selected. The new password comes from the
    // same box make uses.
    if (name.isEmpty() || !passwordTaken(m_password->text()))
        return;
    Session session(*m_database, m_databasePath);
    const Outcome done = Accounts::resetPassword(session.db(), name, m_password->text());
    session.end();
    m_password->clear();
    report(QStringLiteral("已重设账号%1的密码").arg(name), done);
}

void AccountsWindow::setRole()
{
    const QString name = picked();
    if (name.isEmpty())
        return;
    // The role picked in the box is given to the selected account.
    const Role role = Role(m_role->currentData().toInt());
    Session session(*m_database, m_databasePath);
    const Outcome done = Accounts::setRole(session.db(), name, role);
    session.end();
    report(QStringLiteral("账号%1的角色已设为%2").arg(name, roleName(role)), done);
    showAccounts();
}

void AccountsWindow::remove()
{
    const QString name = picked();
    if (name.isEmpty())
        return;
    // If the confirmation is declined, nothing is sent to the database.
    if (!Messages::askSafely(this, QStringLiteral("确定删除账号%1吗?操作日志中该账号的记录仍会保留。").arg(name), QStringLiteral("删除账号")))
        return;
    Session session(*m_database, m_databasePath);
    const Outcome done = Accounts::remove(session.db(), name);
    session.end();
    report(QStringLiteral("已删除账号%1").arg(name), done);
    showAccounts();
}

void AccountsWindow::changeOwn()
{
    // Only the new password is checked here. A wrong old password comes back as LoginRefused,
    // which report shows as 原密码不正确.
    if (!passwordTaken(m_new->text()))
        return;
    Session session(*m_database, m_databasePath);
    const Outcome done = Accounts::changeOwnPassword(session.db(), m_present->text(), m_new->text());
    session.end();
    m_present->clear();
    m_new->clear();
    report(QStringLiteral("密码已修改"), done);
}
