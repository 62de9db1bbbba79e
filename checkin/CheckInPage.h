#pragma once
// The check-in management page: the check-in form, the room availability list and the check-out.
#include <QObject>

class MainWindow;

class CheckInPage : public QObject {
    Q_OBJECT
public:
    explicit CheckInPage(MainWindow &window);

private:
    MainWindow &m_window;
};
