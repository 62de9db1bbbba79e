/*
 * Handles the check-out group box: lookUp finds a resident by the typed student number and fills
 * in the name, check-in date and room fields, and checkOut hands the typed number to
 * CheckInStore::storeCheckOut. Both use the main window's one Database. Each action opens it at
 * the path in the shared AppContext and closes it before returning, and lookUp leaves its rows in
 * the shared record set. The two need no set order, because checkOut reads the number field itself
 * rather than anything lookUp found.
 */
#include "checkin/CheckOut.h"

#include "widgets/Guard.h"
#include "app/MainWindow.h"
#include "widgets/Messages.h"
#include "widgets/StayNotices.h"
#include "core/CheckInStore.h"
#include "data/Database.h"
#include "data/Statements.h"
#include "ui_MainWindow.h"

CheckOut::CheckOut(MainWindow &window)
    : m_window(window)
{
    Ui::MainWindow &ui = m_window.ui();
    connect(ui.按钮5, &QPushButton::clicked, this, &CheckOut::lookUp);
    connect(ui.按钮_确认迁出, &QPushButton::clicked, this, &CheckOut::checkOut);
}

void CheckOut::lookUp()
{
    Ui::MainWindow &ui = m_window.ui();
    Database &db = m_window.database();
    AppContext &state = m_window.state();
    guarded(&m_window, db, [&] {
        db.open(state.DatabasePath);
        state.SharedRecordSet = db.query(Sql::selectResidentsByStudentNo(ui.编辑框_登记迁出_学号查询->text()));
        RecordSet &rs = state.SharedRecordSet;
        // isNone or isEnd means the query failed or gave no row. The connection is closed before
        // the message so it is not left open while the message is shown.
        if (rs.isNone() || rs.isEnd()) {
            db.close();
            Messages::show(&m_window, QStringLiteral("查询数据库失败,或者没有这个学号的入住信息"));
            return;
        }
        // The first resident the database gives; further matches are not shown.
        const QString name = rs.text(QStringLiteral("姓名"));
        const QString checkedInAt = rs.text(QStringLiteral("入住日期"));
        const QString roomNo = rs.text(QStringLiteral("宿舍号"));
        ui.标签_迁出姓名->setText(QStringLiteral("姓名:  ") + name);
        ui.标签_迁出_入住时间->setText(QStringLiteral("入住日期为:  ") + checkedInAt);
        ui.编辑框_登记迁出_房号->setText(roomNo);
        db.close();
    });
}

void CheckOut::checkOut()
{
    Ui::MainWindow &ui = m_window.ui();
    Database &db = m_window.database();
    const QString studentNo = ui.编辑框_登记迁出_学号查询->text();
    bool checked = false; // false: the guard has already reported a file of the wrong form
    auto result = CheckInStore::CheckOutResult::Failed;
    bool historyKept = true;
    guarded(&m_window, db, [&] {
        db.open(m_window.state().DatabasePath);
        result = CheckInStore::storeCheckOut(db, studentNo, &historyKept);
        checked = true;
    });
    // Closed outside the guarded block, so the connection is shut whether or not the block ran to
    // its end.
    db.close();
    // checked stays false only when the block stopped before storeCheckOut returned; in that case
    // no further message is shown here.
    if (!checked)
        return;
    if (result != CheckInStore::CheckOutResult::Removed) {
        Messages::show(&m_window, QStringLiteral("删除失败"));
        return;
    }
    // historyKept is only read after a Removed result. The resident row is gone either way, and
    // this extra notice comes before the success message.
    if (!historyKept)
        StayNotices::historyNotKept(&m_window);
    Messages::show(&m_window, QStringLiteral("删除成功"));
    // The labels go back to their bare captions and both fields are emptied, so the group box
    // looks as it does before any look-up.
    ui.标签_迁出姓名->setText(QStringLiteral("姓名:  "));
    ui.标签_迁出_入住时间->setText(QStringLiteral("入住日期为:  "));
    ui.编辑框_登记迁出_房号->clear();
    ui.编辑框_登记迁出_学号查询->clear();
}
