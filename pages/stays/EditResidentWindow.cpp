#include "pages/stays/EditResidentWindow.h"

#include "core/Departments.h"
#include "core/Residents.h"
#include "data/Database.h"
#include "pages/checkin/FormChoices.h"
#include "widgets/DropDownComboBox.h"
#include "widgets/EnterKey.h"
#include "widgets/Failure.h"
#include "widgets/Messages.h"
#include "widgets/Named.h"
#include "widgets/Session.h"
#include "widgets/WindowConnection.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The picked item's text; nothing picked reads as the empty text.
QString pickedText(const QComboBox *combo)
{
    const int i = combo->currentIndex();
    return i < 0 ? QString() : combo->itemText(i);
}

// Picks the item of this text, adding it first when the list lacks it: a stored value is shown as
// stored, whatever the lists offer today. An empty text picks nothing.
void pickText(QComboBox *combo, const QString &text)
{
    if (text.isEmpty()) {
        combo->setCurrentIndex(-1);
        return;
    }
    int i = combo->findText(text);
    if (i < 0) {
        combo->addItem(text);
        i = combo->count() - 1;
    }
    combo->setCurrentIndex(i);
}

// Refills a drop-down from the departments table, keeping what was picked: a stored department
// or major no longer in the list stays as it is until another is picked, so that opening a list
// and closing it again never loses a value.
void refillKeeping(QComboBox *combo, const QStringList &items)
{
    const QString picked = pickedText(combo);
    combo->clear();
    combo->addItems(items);
    pickText(combo, picked);
}

} // namespace

EditResidentWindow::EditResidentWindow(const QString &databasePath, const QString &studentNo)
    : QWidget(nullptr)
    , m_databasePath(databasePath)
    , m_studentNo(studentNo)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setObjectName(QStringLiteral("窗口_修改学生信息"));
    setWindowTitle(QStringLiteral("修改学生信息"));

    m_database = ownConnection(this);

    m_name = named<QLineEdit>(this, "编辑框_修改学生信息_姓名");
    m_gender = named<QComboBox>(this, "组合框_修改学生信息_性别");
    m_gender->addItems({QStringLiteral("男"), QStringLiteral("女")});
    m_department = named<DropDownComboBox>(this, "组合框_修改学生信息_院系");
    m_major = named<DropDownComboBox>(this, "组合框_修改学生信息_专业");
    m_number = named<QLineEdit>(this, "编辑框_修改学生信息_学号");
    m_grade = named<QComboBox>(this, "组合框_修改学生信息_年级");
    m_class = named<QComboBox>(this, "组合框_修改学生信息_班级");
    // The grades the check-in form's layout holds, then every later year as the form offers them.
    m_grade->addItems({QStringLiteral("2006级"), QStringLiteral("2007级"), QStringLiteral("2008级")});
    addGradeAndClassChoices(m_grade, m_class, QDate::currentDate().year() + 1);
    m_phone = named<QLineEdit>(this, "编辑框_修改学生信息_电话");
    m_room = named<QLabel>(this, "标签_修改学生信息_宿舍");
    m_save = named<QPushButton>(this, "按钮_修改学生信息_保存", QStringLiteral("保存"));
    m_cancel = named<QPushButton>(this, "按钮_修改学生信息_取消", QStringLiteral("取消"));

    auto *gradeClass = new QHBoxLayout;
    gradeClass->addWidget(m_grade, 3);
    gradeClass->addWidget(m_class, 2);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("姓名:"), m_name);
    form->addRow(QStringLiteral("性别:"), m_gender);
    form->addRow(QStringLiteral("院系:"), m_department);
    form->addRow(QStringLiteral("专业:"), m_major);
    form->addRow(QStringLiteral("学号:"), m_number);
    form->addRow(QStringLiteral("班级:"), gradeClass);
    form->addRow(QStringLiteral("电话:"), m_phone);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_room);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(340, sizeHint().height());

    connect(m_department, &DropDownComboBox::aboutToDropDown, this, &EditResidentWindow::fillDepartments);
    connect(m_major, &DropDownComboBox::aboutToDropDown, this, &EditResidentWindow::fillMajors);
    connect(m_save, &QPushButton::clicked, this, &EditResidentWindow::save);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    // Enter in a text field saves; Esc closes without saving.
    for (QLineEdit *box : {m_name, m_number, m_phone})
        enterPresses(box, m_save);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, m_cancel, &QPushButton::click);
    load();
}

EditResidentWindow::~EditResidentWindow()
{
    m_database->close();
}

void EditResidentWindow::load()
{
    Session session(*m_database, m_databasePath);
    const Result<std::optional<Sql::Resident>> found = Residents::find(session.db(), m_studentNo);
    session.end();
    if (!found.ok()) {
        Messages::show(this, readFailureText(found.outcome, m_databasePath));
        return;
    }
    if (!found.value) {
        Messages::show(this, QStringLiteral("没有这个学号的入住信息"));
        return;
    }
    m_loaded = true;
    const Sql::Resident &who = *found.value;
    m_name->setText(who.name);
    pickText(m_gender, who.gender);
    pickText(m_department, who.department);
    pickText(m_major, who.major);
    m_number->setText(who.studentNo);
    // 班级 is stored as the grade and the class one after the other ("2022级3班"); a text of
    // another form is kept whole in the grade's place.
    const qsizetype mark = who.gradeClass.indexOf(u'级');
    pickText(m_grade, mark < 0 ? who.gradeClass : who.gradeClass.left(mark + 1));
    pickText(m_class, mark < 0 ? QString() : who.gradeClass.mid(mark + 1));
    m_phone->setText(who.contact);
    m_roomNo = who.roomNo;
    m_room->setText(QStringLiteral("宿舍号: %1    入住日期: %2").arg(who.roomNo, who.checkInTime));
}

void EditResidentWindow::fillDepartments()
{
    Session session(*m_database, m_databasePath);
    const Result<QStringList> names = Departments::names(session.db(), Departments::Listing::DropDown);
    session.end();
    if (!names.ok()) {
        Messages::show(this, readFailureText(names.outcome, m_databasePath));
        return;
    }
    refillKeeping(m_department, names.value);
}

void EditResidentWindow::fillMajors()
{
    Session session(*m_database, m_databasePath);
    const Result<QStringList> majors = Departments::majors(session.db(), pickedText(m_department));
    session.end();
    if (!majors.ok()) {
        Messages::show(this, readFailureText(majors.outcome, m_databasePath));
        return;
    }
    refillKeeping(m_major, majors.value);
}

void EditResidentWindow::save()
{
    if (m_name->text().trimmed().isEmpty() || m_number->text().trimmed().isEmpty()) {
        Messages::show(this, QStringLiteral("请填写姓名和学号!"));
        return;
    }
    const Residents::Details details{m_number->text(),        m_name->text(),       pickedText(m_gender),
                                     pickedText(m_department), pickedText(m_major),
                                     pickedText(m_grade) + pickedText(m_class), m_phone->text()};
    // The gender is asked about with the file closed, as the check-in asks: the transaction that
    // follows reads the room again.
    bool agreed = false;
    Residents::Correction done;
    for (;;) {
        Session session(*m_database, m_databasePath);
        done = Residents::correct(session.db(), m_studentNo, details, agreed);
        session.end();
        if (done.verdict != Residents::Correction::Verdict::OtherGender || agreed)
            break;
        if (!Messages::askYesNo(this, QStringLiteral("宿舍%1为%2生宿舍,仍要把性别改为%3吗?")
                                          .arg(m_roomNo, done.room.gender, details.gender)))
            return;
        agreed = true;
    }
    using Verdict = Residents::Correction::Verdict;
    switch (done.verdict) {
    case Verdict::Done:
        Messages::show(this, QStringLiteral("修改成功"));
        emit saved(m_studentNo, details.studentNo);
        close();
        return;
    case Verdict::NumberTaken:
        Messages::show(this, QStringLiteral("修改失败,学号%1已被%2(宿舍%3)使用")
                                 .arg(details.studentNo, done.holder.name, done.holder.roomNo));
        return;
    case Verdict::Gone:
        Messages::show(this, QStringLiteral("修改失败,没有这个学号的入住信息"));
        return;
    default:
        Messages::show(this, writeFailureMessage(done.failure, m_databasePath,
                                                 QStringLiteral("修改失败,学号%1已被使用").arg(details.studentNo),
                                                 QStringLiteral("修改失败,数据未作任何修改。")));
        return;
    }
}
