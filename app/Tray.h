#pragma once
// The notification-area icon with its pop-up menu, and the about page with its link.
#include <QIcon>
#include <QObject>
#include <QUrl>
#include <functional>

class MainWindow;
class QMenu;
namespace Ui {
class MainWindow;
}
class QSystemTrayIcon;

class Tray : public QObject {
    Q_OBJECT
public:
    // What the pointer did on the icon, as the tray event's action code.
    enum ActionCode {
        kIgnored = 0,
        kToggleWindow = 2, // left click: hide a visible window, show a hidden one
        kPopUpMenu = 3,    // right click: the tray menu at the pointer
    };

    explicit Tray(MainWindow &window);
    ~Tray() override;

    // The program's icon: the window's, the tray's and the about page's.
    static QIcon programIcon();
    // The maker's picture shown on the about page.
    static QPixmap studioPicture();

    // Runs the program with its main window until "退出" is chosen or the window is closed, then
    // deletes the window (when it still stands) and gives the exit code.
    static int runProgram(MainWindow *window);

    // The tray event: runs the action of a code; every code but the two above is ignored.
    void handleTrayEvent(int actionCode);
    void ShowAboutPage();
    void OpenMakerWebPage();

    // Fills the about page once its controls are made: the picture (decoded when the page is
    // first shown), the texts and the home page link.
    void fillAboutPage(Ui::MainWindow &ui);

    QMenu *menu() const { return m_menu; }
    // The icon in the notification area; made and shown even while the desktop has no such area.
    QSystemTrayIcon *icon() const { return m_icon; }

    // Hands a web address to the desktop. The program never waits for the browser nor tests
    // the outcome; tests put a recorder of their own here so that no browser starts.
    static std::function<void(const QUrl &)> openWebAddress;

private:
    void buildMenu();

    MainWindow &m_window;
    QMenu *m_menu = nullptr;
    QSystemTrayIcon *m_icon = nullptr;
};
