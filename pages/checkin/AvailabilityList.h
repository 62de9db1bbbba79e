#pragma once
// 分组框2 "房间列表": the rooms with free places (by number or all of them) or the full rooms,
// in 超级列表框1; picking a row puts its room number into the check-in form.
#include "core/Rooms.h"
#include "widgets/ListRefresh.h"
#include "widgets/PageContext.h"

#include <QObject>

class QComboBox;

namespace Ui {
class CheckInPageForm;
}

class AvailabilityList : public QObject {
    Q_OBJECT
public:
    // On the check-in page's controls.
    AvailabilityList(Ui::CheckInPageForm &ui, const PageContext &page);

private:
    void searchByNumber(); // 按钮_查询特定房号
    void list(const Rooms::Selection &selection);
    void pickRow(int row);

    Ui::CheckInPageForm &m_ui;
    PageContext m_page;
    RepeatedRead m_shown; // the last rooms listed, read again after writes
    QComboBox *m_gender = nullptr; // 组合框_查询空房_性别
};
