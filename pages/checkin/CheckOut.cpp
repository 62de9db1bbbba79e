/*
 * Handles 分组框3's two buttons, both starting from typedNumber, which asks for a number when the box
 * is blank. lookUp shows the resident found in the labels and the room field. checkOut reads the
 * resident first and names them in a yes/no question, then removes the stay in a second session,
 * warns when the stay history was not kept, and empties the group's fields. Each session ends
 * before anything is shown, so no connection stays open while a message or question waits.
 */
#include "pages/checkin/CheckOut.h"

#include "core/Residents.h"
#include "widgets/Failure.h"
#include "widgets/Messages.h"
#include "widgets/Session.h"
#include "widgets/StayNotices.h"
#include "ui_CheckInPage.h"

CheckOut::CheckOut(Ui::CheckInPageForm &ui, const PageContext &page)
    : m_ui(ui)
    , m_page(page)
{
    connect(ui.按钮5, &QPushButton::clicked, this, &CheckOut::lookUp);
    connect(ui.按钮_确认迁出, &QPushButton::clicked, this, &CheckOut::checkOut);
}

namespace {
// The reply typedNumber gives, shared by both buttons.
const QString kNoStudentNo = QStringLiteral("请输入学号!");
}

std::optional<QString> CheckOut::typedNumber()
{
    const QString typed = m_ui.编辑框_登记迁出_学号查询->text();
    // A box of spaces only counts as empty, but the text is returned untrimmed, spaces included.
    if (!typed.trimmed().isEmpty())
        return typed;
    m_page.say(kNoStudentNo);
    return std::nullopt;
}

void CheckOut::lookUp()
{
    const std::optional<QString> typed = typedNumber();
    if (!typed)
        return;
    Session session(m_page);
    const Result<std::optional<Sql::Resident>> found = Residents::lookUp(session.db(), *typed);
    session.end();
    // A read failure is reported by reportReadFailure and nothing else is shown.
    if (reportReadFailure(m_page, found.outcome))
        return;
    // A successful read with no resident gets its own message.
    if (!found.value) {
        m_page.say(QStringLiteral("查询数据库失败,或者没有这个学号的入住信息"));
        return;
    }
    const Sql::Resident &resident = *found.value;
    Ui::CheckInPageForm &ui = m_ui;
    // The labels keep their caption and the value is appended; checkOut restores the bare
    // captions.
    ui.标签_迁出姓名->setText(QStringLiteral("姓名:  ") + resident.name);
    ui.标签_迁出_入住时间->setText(QStringLiteral("入住日期为:  ") + resident.checkInTime);
    ui.编辑框_登记迁出_房号->setText(resident.roomNo);
}

void CheckOut::checkOut()
{
    const std::optional<QString> typed = typedNumber();
    if (!typed)
        return;
    const QString studentNo = *typed;
    const QString failed = QStringLiteral("删除失败");
    // Who leaves is read first and named in the question, so a mistyped number cannot check out
    // the wrong student unasked.
    Session reading(m_page);
    const Result<std::optional<Sql::Resident>> found = Residents::find(reading.db(), studentNo);
    reading.end();
    if (reportReadFailure(m_page, found.outcome))
        return;
    if (!found.value) {
        m_page.say(failed);
        return;
    }
    const Sql::Resident who = *found.value;
    // The question and the final message name the student as name(number), e.g. 张三(2023001).
    const QString named = who.name + u'(' + who.studentNo + u')';
    if (!Messages::askYesNo(&m_page.window, QStringLiteral("确定为") + named + QStringLiteral("办理迁出吗?宿舍号:") + who.roomNo))
        return;
    // A fresh session for the write, opened only after the question was answered yes.
    Session session(m_page);
    // Starts true; Residents::checkOut may set it false when it removes the stay without keeping
    // its history.
    bool historyKept = true;
    const Outcome removed = Residents::checkOut(session.db(), studentNo, &historyKept);
    session.end();
    if (!removed.ok) {
        // The same text serves both variants that writeFailureMessage picks between.
        m_page.say(writeFailureMessage(removed, m_page.state.DatabasePath, failed, failed));
        return;
    }
    // The check-out still succeeded; this is an extra notice before the message below.
    if (!historyKept)
        StayNotices::historyNotKept(&m_page.window);
    m_page.say(named + QStringLiteral("已迁出,宿舍") + who.roomNo);
    Ui::CheckInPageForm &ui = m_ui;
    // Clears what lookUp filled, and the search box too, so the next check-out starts empty.
    ui.标签_迁出姓名->setText(QStringLiteral("姓名:  "));
    ui.标签_迁出_入住时间->setText(QStringLiteral("入住日期为:  "));
    ui.编辑框_登记迁出_房号->clear();
    ui.编辑框_登记迁出_学号查询->clear();
}
