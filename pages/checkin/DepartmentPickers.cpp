#include "pages/checkin/DepartmentPickers.h"

#include "core/Departments.h"
#include "widgets/DropDownComboBox.h"
#include "widgets/Failure.h"
#include "widgets/Session.h"
#include "ui_CheckInPage.h"

namespace {
// Removes every item (the pick goes with them) and appends the new ones, leaving nothing
// picked: the user picks from the list that is about to drop down.
void refill(QComboBox *combo, const QStringList &items)
{
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(-1);
}
} // namespace

DepartmentPickers::DepartmentPickers(Ui::CheckInPageForm &ui, const PageContext &page)
    : m_ui(ui)
    , m_page(page)
{
    connect(ui.组合框_入住院系, &DropDownComboBox::aboutToDropDown, this, [this] { FillDepartmentDropDown(); });
    connect(ui.组合框_入住专业, &DropDownComboBox::aboutToDropDown, this, [this] { FillMajorDropDown(); });
}

void DepartmentPickers::FillDepartmentDropDown()
{
    Session session(m_page);
    const Result<QStringList> names = Departments::names(session.db(), Departments::Listing::DropDown);
    session.end();
    showRead(m_page, names, [&](const QStringList &items) { refill(m_ui.组合框_入住院系, items); });
}

void DepartmentPickers::FillMajorDropDown()
{
    QComboBox *departments = m_ui.组合框_入住院系;
    const QString department = departments->currentIndex() >= 0 ? departments->currentText() : QString();
    Session session(m_page);
    const Result<QStringList> majors = Departments::majors(session.db(), department);
    session.end();
    showRead(m_page, majors, [&](const QStringList &items) { refill(m_ui.组合框_入住专业, items); });
}
