#include "pages/checkin/CheckOut.h"

#include "core/Residents.h"
#include "widgets/Failure.h"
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
const QString kNoStudentNo = QStringLiteral("请输入学号!");
}

void CheckOut::lookUp()
{
    Ui::CheckInPageForm &ui = m_ui;
    if (ui.编辑框_登记迁出_学号查询->text().trimmed().isEmpty()) {
        m_page.say(kNoStudentNo);
        return;
    }
    Session session(m_page);
    // The student of that whole number, or the first the database gives whose number holds it.
    const Result<Residents::List> found = Residents::lookUpForCheckOut(session.db(), ui.编辑框_登记迁出_学号查询->text());
    session.end();
    if (reportReadFailure(m_page, found.outcome))
        return;
    if (found.value.empty()) {
        m_page.say(QStringLiteral("查询数据库失败,或者没有这个学号的入住信息"));
        return;
    }
    const Sql::Resident &resident = found.value.front();
    ui.标签_迁出姓名->setText(QStringLiteral("姓名:  ") + resident.name);
    ui.标签_迁出_入住时间->setText(QStringLiteral("入住日期为:  ") + resident.checkInTime);
    ui.编辑框_登记迁出_房号->setText(resident.roomNo);
}

void CheckOut::checkOut()
{
    Ui::CheckInPageForm &ui = m_ui;
    const QString studentNo = ui.编辑框_登记迁出_学号查询->text();
    if (studentNo.trimmed().isEmpty()) {
        m_page.say(kNoStudentNo);
        return;
    }
    Session session(m_page);
    bool historyKept = true;
    const Outcome removed = Residents::checkOut(session.db(), studentNo, &historyKept);
    session.end();
    if (!removed.ok) {
        const QString failed = QStringLiteral("删除失败");
        m_page.say(writeFailureMessage(removed, m_page.state.DatabasePath, failed, failed));
        return;
    }
    if (!historyKept)
        StayNotices::historyNotKept(&m_page.window);
    m_page.say(QStringLiteral("删除成功"));
    ui.标签_迁出姓名->setText(QStringLiteral("姓名:  "));
    ui.标签_迁出_入住时间->setText(QStringLiteral("入住日期为:  "));
    ui.编辑框_登记迁出_房号->clear();
    ui.编辑框_登记迁出_学号查询->clear();
}
