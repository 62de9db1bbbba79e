#include "app/Tray.h"

#include "widgets/MakerInfo.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {

const QString kMenuTitle = QStringLiteral("托盘菜单");
const QString kTrayTip = QStringLiteral("Keldrin工作室系列软件");

// The tray platform's pointer actions as the tray event's action codes.
int actionCodeFor(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return Tray::kToggleWindow;
    case QSystemTrayIcon::Context:
        return Tray::kPopUpMenu;
    default:
        return Tray::kIgnored;
    }
}

} // namespace

Tray::Tray(QWidget &window, std::function<void()> showAbout)
    : m_window(window)
    , m_showAbout(std::move(showAbout))
{
    buildMenu();

    // The icon is made and shown whether or not a notification area is there yet: at log-in the
    // desktop's tray often starts a few seconds after the program, and a shown icon is put into
    // a tray as soon as one appears.
    m_icon = new QSystemTrayIcon(m_window.windowIcon(), this);
    m_icon->setToolTip(kTrayTip);
    // The menu is popped up by the tray event itself, never handed to the platform.
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { handleTrayEvent(actionCodeFor(reason)); });
    m_icon->show();
}

int Tray::runProgram(QWidget *window)
{
    QPointer<QWidget> shown(window);
    // Closing the window ends the program too.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &QObject::destroyed, qApp, [] { QCoreApplication::exit(0); });
    const int code = QCoreApplication::exec();
    // Every loop has ended, a message box's own among them: nothing runs on the window any more.
    delete shown;
    return code;
}

Tray::~Tray()
{
    delete m_menu;
}

void Tray::buildMenu()
{
    // The window's one menu, never shown as a menu bar: only popped up from the tray icon.
    m_menu = new QMenu(kMenuTitle, &m_window);
    m_menu->setObjectName(kMenuTitle);
    m_menu->setWindowTitle(kMenuTitle);
    connect(m_menu->addAction(QStringLiteral("关于我们")), &QAction::triggered, this, &Tray::ShowAboutPage);
    m_menu->addSeparator();
    connect(m_menu->addAction(QStringLiteral("检查更新")), &QAction::triggered, this, [] { MakerInfo::openWebPage(); });
    // Ends every event loop, a message box's or another window's own included (each gives its
    // "cancel" answer); the window is deleted once they have all returned (runProgram), never
    // under a box that is still showing.
    connect(m_menu->addAction(QStringLiteral("退出")), &QAction::triggered, this, [] { QCoreApplication::exit(0); });
}

void Tray::handleTrayEvent(int actionCode)
{
    if (actionCode == kToggleWindow)
        m_window.setVisible(!m_window.isVisible());
    if (actionCode == kPopUpMenu)
        m_menu->popup(QCursor::pos());
}

void Tray::ShowAboutPage()
{
    m_window.show();
    if (m_window.isMinimized())
        m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    m_window.raise();
    m_window.activateWindow();
    m_showAbout();
}
