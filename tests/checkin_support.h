#pragma once
// What the check-in page's tests share: the confirmation windows now open, rooms and residents
// put into the file, and a second desk holding the write lock (from TestSupport).
#include "app/MainWindow.h"
#include "pages/checkin/ConfirmWindow.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QPointer>

namespace CheckInTest {

using TestSupport::openConfirmWindows;

// A room as the test's own connection stores it; capacity and occupancy are SQL literals so a
// test can store a floating value.
inline void addRoom(const TestSupport::Workspace &ws, const QString &no, const QString &capacity, const QString &occupancy,
                    const QString &gender = QStringLiteral("男"), const QString &telephone = QStringLiteral("8669399"),
                    const QString &facilities = QStringLiteral("桌椅4套"), const QString &port = QStringLiteral("1-24"))
{
    ws.exec(QStringLiteral("insert into 宿舍信息(宿舍号,可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别) values ('%1',%2,%3,'%4','%5','%6','%7')")
                .arg(no, capacity, occupancy, facilities, telephone, port, gender));
}

inline void addResident(const TestSupport::Workspace &ws, const QString &studentNo, const QString &name, const QString &roomNo,
                        const QString &checkedInAt = QStringLiteral("2008-09-01 08:00:00"))
{
    ws.exec(QStringLiteral("insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) values ('%1','%2','%3','男','经济技术分院','电子商务','2006级1班','866','%4')")
                .arg(studentNo, name, roomNo, checkedInAt));
}

inline QString occupancy(const TestSupport::Workspace &ws, const QString &room)
{
    return ws.scalar(QStringLiteral("select 已住人数 from 宿舍信息 where 宿舍号='%1'").arg(room));
}

// What a message box showed, in one comparable text: title, text and buttons.
inline QString describe(const Messages::Box &box)
{
    const QString buttons = box.buttons == Messages::Buttons::Ok         ? QStringLiteral("OK")
                            : box.buttons == Messages::Buttons::OkCancel ? QStringLiteral("OK/Cancel")
                            : box.buttons == Messages::Buttons::OkCancelSafe ? QStringLiteral("OK/Cancel, Cancel the default")
                                                                         : QStringLiteral("是/否");
    return QStringLiteral("[%1] %2 (%3)").arg(box.title, box.text, buttons);
}

inline QStringList describeAll(const QList<Messages::Box> &boxes)
{
    QStringList out;
    for (const Messages::Box &b : boxes)
        out << describe(b);
    return out;
}

// An OK-only box without a title of its own.
inline QString plainBox(const QString &text)
{
    return describe({text, QString(), Messages::Buttons::Ok});
}

// A 是/否 question without a title of its own.
inline QString yesNoBox(const QString &text)
{
    return describe({text, QString(), Messages::Buttons::YesNo});
}

// The question the check-out asks before it removes a resident.
inline QString checkOutQuestion(const QString &name, const QString &studentNo, const QString &room)
{
    return yesNoBox(QStringLiteral("确定为%1(%2)办理迁出吗?宿舍号:%3").arg(name, studentNo, room));
}

// The message after a check-out, naming who left.
inline QString checkedOut(const QString &name, const QString &studentNo, const QString &room)
{
    return plainBox(QStringLiteral("%1(%2)已迁出,宿舍%3").arg(name, studentNo, room));
}

} // namespace CheckInTest
