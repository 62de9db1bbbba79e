#pragma once
// The department settings page: departments and the majors of each.
#include <QObject>

class MainWindow;

class DepartmentsPage : public QObject {
    Q_OBJECT
public:
    explicit DepartmentsPage(MainWindow &window);

private:
    MainWindow &m_window;
};
