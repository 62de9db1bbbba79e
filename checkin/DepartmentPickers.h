#pragma once
// 组合框_入住院系 and 组合框_入住专业: reloaded from the departments table each time they drop down.
#include <QObject>

class MainWindow;

class DepartmentPickers : public QObject {
    Q_OBJECT
public:
    explicit DepartmentPickers(MainWindow &window);

private:
    MainWindow &m_window;
};
