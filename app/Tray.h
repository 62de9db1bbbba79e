#pragma once
// The notification-area icon with its pop-up menu, and the about page's link.
#include <QObject>

class MainWindow;

class Tray : public QObject {
    Q_OBJECT
public:
    explicit Tray(MainWindow &window);

private:
    MainWindow &m_window;
};
