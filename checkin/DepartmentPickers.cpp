#include "checkin/DepartmentPickers.h"

#include "widgets/Guard.h"
#include "app/MainWindow.h"
#include "widgets/DropDownComboBox.h"
#include "data/Database.h"
#include "data/MajorList.h"
#include "data/Statements.h"
#include "ui_MainWindow.h"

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

DepartmentPickers::DepartmentPickers(MainWindow &window)
    : m_window(window)
{
    auto &ui = m_window.ui();
    connect(ui.组合框_入住院系, &DropDownComboBox::aboutToDropDown, this, [this] { FillDepartmentDropDown(); });
    connect(ui.组合框_入住专业, &DropDownComboBox::aboutToDropDown, this, [this] { FillMajorDropDown(); });
}

void DepartmentPickers::FillDepartmentDropDown()
{
    Database &db = m_window.database();
    AppContext &state = m_window.state();
    guarded(&m_window, db, [&] {
        db.open(state.DatabasePath);
        state.SharedRecordSet = db.query(Sql::selectDepartmentNames());
        RecordSet &rows = state.SharedRecordSet;
        rows.moveFirst();
        // Gathered before the list is touched, so that a file of the wrong form leaves it as it was.
        QStringList names;
        for (; !rows.isEnd(); rows.moveNext())
            names << rows.text(QStringLiteral("院系分类"));
        refill(m_window.ui().组合框_入住院系, names);
        db.close();
    });
}

void DepartmentPickers::FillMajorDropDown()
{
    Database &db = m_window.database();
    AppContext &state = m_window.state();
    auto &ui = m_window.ui();
    guarded(&m_window, db, [&] {
        db.open(state.DatabasePath);
        QComboBox *departments = ui.组合框_入住院系;
        const QString department = departments->currentIndex() >= 0 ? departments->currentText() : QString();
        state.SharedRecordSet = db.query(Sql::selectMajorList(department));
        const QStringList majors = MajorList::read(state.SharedRecordSet.text(QStringLiteral("专业分类")));
        refill(ui.组合框_入住专业, majors);
        db.close();
    });
}
