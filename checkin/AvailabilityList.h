#pragma once
// 分组框2 "房间列表": the rooms with free places (by number or all of them) or the full rooms,
// in 超级列表框1; picking a row puts its room number into the check-in form.
#include <QObject>

class MainWindow;

class AvailabilityList : public QObject {
    Q_OBJECT
public:
    explicit AvailabilityList(MainWindow &window);

    enum class Condition { HasFreePlaces, Full };

private:
    void searchByNumber(); // 按钮_查询特定房号
    void list(const QString &sql, Condition condition);
    void pickRow(int row);

    MainWindow &m_window;
};
