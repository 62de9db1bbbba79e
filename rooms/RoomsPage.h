#pragma once
// The room information page: registering, listing, changing and deleting rooms.
#include <QObject>

class MainWindow;

class RoomsPage : public QObject {
    Q_OBJECT
public:
    explicit RoomsPage(MainWindow &window);

private:
    MainWindow &m_window;
};
