/*
 * Locks the program after the signed-in account has given no input for a set time. start makes a
 * single IdleLock, keeps it in g_lock as a child of the application and filters every application
 * event through it. Key, mouse-button, mouse-move and wheel events restart a single-shot timer.
 * When the timer runs out, lock opens LockWindow, an application-modal dialog that closes only
 * when the password is accepted. The wait is the stored minutes, or the setWaitMs value when that
 * is positive; changing either restarts the timer. No timer runs while the wait is zero or nobody
 * is signed in.
 */
#include "pages/accounts/IdleLock.h"

#include "core/Accounts.h"
#include "data/Database.h"
#include "widgets/Failure.h"
#include "widgets/Messages.h"
#include "widgets/Named.h"
#include "widgets/Session.h"
#include "widgets/UserSettings.h"
#include "widgets/WindowConnection.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kLockMinutesKey = QStringLiteral("accounts/lockMinutes");
IdleLock *g_lock = nullptr;
// A positive value replaces the minutes-based wait; zero falls back to the setting.
int g_waitMsOverride = 0;

int waitMs()
{
    // For example, 5 stored minutes give 300000 ms, and 0 minutes gives 0, which stops the timer
    // in restart.
    return g_waitMsOverride > 0 ? g_waitMsOverride : IdleLock::minutes() * 60'000;
}

// The window over the locked program: the account's password, nothing else. It closes only when
// the password is right.
class LockWindow : public QDialog {
public:
    explicit LockWindow(const QString &databasePath)
        : QDialog(nullptr)
        , m_databasePath(databasePath)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("窗口_解锁"));
        setWindowTitle(QStringLiteral("已锁定 - 通用Sorvane系统"));
        setWindowModality(Qt::ApplicationModal);
        m_database = ownConnection(this);
        const Actor me = Database::signedIn();
        auto *who = named<QLabel>(this, "标签_解锁_账号",
                                  QStringLiteral("程序已锁定。请输入账号 %1 的密码:").arg(me.name));
        m_password = named<QLineEdit>(this, "编辑框_解锁_密码");
        m_password->setEchoMode(QLineEdit::Password);
        auto *ok = named<QPushButton>(this, "按钮_解锁_确定", QStringLiteral("解锁"));
        ok->setDefault(true);
        auto *row = new QHBoxLayout;
        row->addWidget(m_password, 1);
        row->addWidget(ok);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(who);
        layout->addLayout(row);
        connect(ok, &QPushButton::clicked, this, &LockWindow::unlock);
        m_password->setFocus();
    }

    // Escape and the window's close button leave it locked.
    void reject() override {}

private:
    void unlock()
    {
        Session session(*m_database, m_databasePath);
        // The same account signs in again. m_throttle lives as long as the window, so repeated
        // wrong passwords lead to LoginWait, whose count is the seconds shown.
        const Accounts::SignIn again = Accounts::signIn(session.db(), Database::signedIn().name, m_password->text(), m_throttle);
        session.end();
        m_password->clear();
        if (again.outcome.ok) {
            accept();
            return;
        }
        if (again.outcome.cause == Cause::LoginWait)
            Messages::show(this, QStringLiteral("登录失败次数过多,请%1秒后再试").arg(again.outcome.count));
        else if (again.outcome.cause == Cause::LoginRefused)
            Messages::show(this, kLoginRefused);
        else if (again.outcome.cause != Cause::ServerUnreachable)
            Messages::show(this, readFailureText(again.outcome, m_databasePath));
    }

    QString m_databasePath;
    Database *m_database = nullptr;
    QLineEdit *m_password = nullptr;
    Accounts::Throttle m_throttle;
};

} // namespace

int IdleLock::minutes()
{
    // A negative stored value reads as 0, meaning no lock.
    return qMax(0, userSettings().value(kLockMinutesKey, 0).toInt());
}

void IdleLock::setMinutes(int minutes)
{
    QSettings kept = userSettings();
    kept.setValue(kLockMinutesKey, qMax(0, minutes));
    // The timer restarts so the new wait takes effect at once.
    if (g_lock)
        g_lock->restart();
}

void IdleLock::setWaitMs(int ms)
{
    g_waitMsOverride = ms;
    if (g_lock)
        g_lock->restart();
}

void IdleLock::start(const QString &databasePath)
{
    // A second start only takes the new path and restarts the timer, so one lock serves the whole
    // program.
    if (g_lock) {
        g_lock->m_databasePath = databasePath;
        g_lock->restart();
        return;
    }
    g_lock = new IdleLock(databasePath);
    // Filtering on the application sees input meant for every window.
    qApp->installEventFilter(g_lock);
    g_lock->restart();
}

IdleLock::IdleLock(const QString &databasePath)
    : QObject(qApp)
    , m_databasePath(databasePath)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &IdleLock::lock);
}

void IdleLock::restart()
{
    const int ms = waitMs();
    // Stopping, rather than starting with a wait of zero, keeps the lock from firing at once.
    if (ms <= 0 || !Database::signedIn().signedIn()) {
        m_timer->stop();
        return;
    }
    m_timer->start(ms);
}

bool IdleLock::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        // Input under the lock does not count: the lock stays until the password is given.
        if (!m_shown || !m_shown->isVisible())
            restart();
        break;
    default:
        break;
    }
    // Returning false lets every event go on to its target.
    return false;
}

void IdleLock::lock()
{
    // No second lock window opens while one is visible, and nothing is locked when nobody is
    // signed in.
    if ((m_shown && m_shown->isVisible()) || !Database::signedIn().signedIn())
        return;
    auto *window = new LockWindow(m_databasePath);
    m_shown = window;
    // Idle counting starts again only once the right password closes the window.
    connect(window, &QDialog::accepted, this, &IdleLock::restart);
    window->show();
    window->raise();
    window->activateWindow();
}
