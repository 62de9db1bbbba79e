#pragma once
// 组合框_入住院系 and 组合框_入住专业: reloaded from the departments table each time they drop down.
//
// The items stored in the form stand only until the first drop-down. Which department the major
// list was loaded for is not remembered: the major list offers the majors of the department
// picked at the moment it drops down, and picking a department leaves the major list alone.
#include "widgets/PageContext.h"

#include <QObject>

namespace Ui {
class CheckInPageForm;
}

class DepartmentPickers : public QObject {
    Q_OBJECT
public:
    // On the check-in page's controls.
    DepartmentPickers(Ui::CheckInPageForm &ui, const PageContext &page);

    // Refills 组合框_入住院系 with every stored department; nothing is picked afterwards.
    void FillDepartmentDropDown();
    // Refills 组合框_入住专业 with the majors of the department picked in 组合框_入住院系.
    void FillMajorDropDown();

private:
    Ui::CheckInPageForm &m_ui;
    PageContext m_page;
};
