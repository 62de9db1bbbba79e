#pragma once
// The notification-area icon with its pop-up menu: "关于我们", "检查更新" and "退出".
#include <QObject>
#include <functional>

class QMenu;
class QSystemTrayIcon;
class QWidget;

class Tray : public QObject {
    Q_OBJECT
public:
    // What the pointer did on the icon, as the tray event's action code.
    enum ActionCode {
        kIgnored = 0,
        kToggleWindow = 2, // left click: hide a visible window, show a hidden one
        kPopUpMenu = 3,    // right click: the tray menu at the pointer
    };

    // The tray of window, with its icon; showAbout brings the about page to the front.
    Tray(QWidget &window, std::function<void()> showAbout);
    ~Tray() override;

    // Runs the program with its main window until "退出" is chosen or the window is closed, then
    // deletes the window (when it still stands) and gives the exit code.
    static int runProgram(QWidget *window);

    // The tray event: runs the action of a code; every code but the two above is ignored.
    void handleTrayEvent(int actionCode);
    // "关于我们": the window shown, raised and unminimised, on its about page.
    void ShowAboutPage();

    QMenu *menu() const { return m_menu; }
    // The icon in the notification area; made and shown even while the desktop has no such area.
    QSystemTrayIcon *icon() const { return m_icon; }

private:
    void buildMenu();

    QWidget &m_window;
    std::function<void()> m_showAbout;
    QMenu *m_menu = nullptr;
    QSystemTrayIcon *m_icon = nullptr;
};
