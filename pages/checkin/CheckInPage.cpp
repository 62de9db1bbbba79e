#include "pages/checkin/CheckInPage.h"

#include "data/Database.h"
#include "pages/checkin/AvailabilityList.h"
#include "pages/checkin/CheckOut.h"
#include "pages/checkin/ConfirmWindow.h"
#include "pages/checkin/DepartmentPickers.h"
#include "pages/checkin/FormChoices.h"
#include "lists/ListActions.h"
#include "pages/stays/StayMenus.h"
#include "widgets/Anchors.h"
#include "widgets/EnterKey.h"
#include "ui_CheckInPage.h"

#include <QDateTime>

namespace {
// The picked item's text; nothing picked reads as the empty text.
QString pickedText(const QComboBox *combo)
{
    const int i = combo->currentIndex();
    return i < 0 ? QString() : combo->itemText(i);
}
} // namespace

CheckInPage::CheckInPage(QWidget *page, const PageContext &context)
    : m_ui(std::make_unique<Ui::CheckInPageForm>())
    , m_page(context)
{
    m_ui->setupUi(page);
    Ui::CheckInPageForm &ui = *m_ui;
    // The window's connection 外部数据库1 sits in the check-out group box; it goes with it.
    m_page.database.setParent(ui.分组框3);
    m_pickers = std::make_unique<DepartmentPickers>(ui, m_page);
    m_availability = std::make_unique<AvailabilityList>(ui, m_page);
    m_checkOut = std::make_unique<CheckOut>(ui, m_page);
    connect(ui.按钮_登记入住, &QPushButton::clicked, this, &CheckInPage::submit);
    addGradeAndClassChoices(ui.组合框_入住年级, ui.组合框_入住班级, QDate::currentDate().year() + 1);
    // The search boxes run their search; the check-in form's last field submits the form.
    enterPresses(ui.编辑框_房号查询, ui.按钮_查询特定房号);
    enterPresses(ui.编辑框_登记迁出_学号查询, ui.按钮5);
    enterPresses(ui.编辑框_入住房号, ui.按钮_登记入住);
    ListActions::attach(ui.超级列表框1);
    StayMenus::equipRoomList(ui.超级列表框1, m_page.state);
    // A larger window gives its room to the room list; the form keeps to the right, the
    // check-out to the bottom.
    Anchors::follow(page, {{ui.分组框2, Anchors::kGrow}, {ui.分组框1, Anchors::kStayRight}, {ui.分组框3, Anchors::kBelowAndWide}});
    Anchors::follow(ui.分组框2, {{ui.超级列表框1, Anchors::kGrow},
                                {ui.标签8, Anchors::kStayBelow},
                                {ui.编辑框_房号查询, Anchors::kStayBelow},
                                {ui.按钮_查询特定房号, Anchors::kStayBelow},
                                {ui.按钮_查询空房, Anchors::kStayBelow},
                                {ui.按钮_查询满房, Anchors::kStayBelow},
                                {ui.分组框2->findChild<QWidget *>(QStringLiteral("组合框_查询空房_性别")), Anchors::kStayBelow}});
}

CheckInPage::~CheckInPage()
{
    // The confirmation window reads the main window's state; it goes with the main window,
    // storing nothing.
    delete m_confirm.data();
}

ConfirmWindow *CheckInPage::confirmWindow() const
{
    return m_confirm && m_confirm->isVisible() ? m_confirm.data() : nullptr;
}

void CheckInPage::submit()
{
    Ui::CheckInPageForm &ui = *m_ui;
    // Without a name, a student number and a room there is nothing to confirm.
    for (const QLineEdit *required : {ui.编辑框_入住姓名, ui.编辑框_入住学号, ui.编辑框_入住房号}) {
        if (required->text().trimmed().isEmpty()) {
            m_page.say(QStringLiteral("请填写姓名、学号和宿舍号!"));
            return;
        }
    }
    PendingCheckIn record;
    record.Name = ui.编辑框_入住姓名->text();
    record.Gender = pickedText(ui.组合框_入住性别);
    record.StudentNo = ui.编辑框_入住学号->text();
    record.Department = pickedText(ui.组合框_入住院系);
    record.Major = pickedText(ui.组合框_入住专业);
    record.GradeClass = pickedText(ui.组合框_入住年级) + pickedText(ui.组合框_入住班级);
    record.RoomNo = ui.编辑框_入住房号->text();
    record.Contact = ui.编辑框_入住联系电话->text();
    record.CheckInTime = QDateTime::currentDateTime();
    m_page.state.pendingCheckIn = record;

    // One confirmation window at a time: a press while it is open refreshes that window, so a
    // check-in can never be confirmed twice.
    if (ConfirmWindow *open = confirmWindow()) {
        open->showSummary();
    } else {
        m_confirm = new ConfirmWindow(m_page.state);
        connect(m_confirm, &ConfirmWindow::stored, this, &CheckInPage::clearStudent);
        m_confirm->show();
    }
    m_confirm->raise();
    m_confirm->activateWindow();
}

// After a stored check-in the student's own fields are emptied for the next student; the
// gender, department, major, grade and class stay picked, as a class is checked in in a row.
// A form already holding another student's number is left alone.
void CheckInPage::clearStudent(const QString &studentNo)
{
    Ui::CheckInPageForm &ui = *m_ui;
    if (ui.编辑框_入住学号->text() != studentNo)
        return;
    for (QLineEdit *own : {ui.编辑框_入住姓名, ui.编辑框_入住学号, ui.编辑框_入住联系电话, ui.编辑框_入住房号})
        own->clear();
}
