// The lists on screen after writes: a list that shows rooms or residents is read again after
// every stored write, at once when it is on screen, else when its page or window is next shown;
// the first page's rooms and the departments are listed when first shown.
#include "pages/stays/HistoryWindow.h"
#include "widgets/ReportListView.h"
#include "tests/checkin_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace CheckInTest;
using TestSupport::child;
using TestSupport::click;
using TestSupport::typeInto;

namespace {

// The free-room list's 宿舍号 and 已住人数 cells.
QList<QStringList> roomsAndCounts(MainWindow &w)
{
    QList<QStringList> out;
    for (const QStringList &r : TestSupport::shownRows(child<ReportListView>(&w, "超级列表框1")))
        out << QStringList{r.at(0), r.at(4)};
    return out;
}

void checkIn(MainWindow &w, const QString &name, const QString &studentNo, const QString &room)
{
    typeInto(child<QLineEdit>(&w, "编辑框_入住姓名"), name);
    typeInto(child<QLineEdit>(&w, "编辑框_入住学号"), studentNo);
    typeInto(child<QLineEdit>(&w, "编辑框_入住房号"), room);
    click(child<QPushButton>(&w, "按钮_登记入住"));
    ConfirmWindow *confirm = openConfirmWindows().value(0);
    QVERIFY(confirm);
    click(child<QPushButton>(confirm, "按钮1"));
}

void checkOut(MainWindow &w, const QString &studentNo)
{
    typeInto(child<QLineEdit>(&w, "编辑框_登记迁出_学号查询"), studentNo);
    click(child<QPushButton>(&w, "按钮_确认迁出"));
}

} // namespace

class TestRefresh : public QObject {
    Q_OBJECT
private slots:
    void listsFollowCheckInAndCheckOut();
    void openHistoryFollowsACheckOut();
    void departmentsFilledOnSight();
};

void TestRefresh::listsFollowCheckInAndCheckOut()
{
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "1");
    addRoom(ws, "102", "4", "0");
    addResident(ws, "2006010001", "王伟", "101");
    TestSupport::MessageLog log;
    log.unqueuedYesNo = Messages::Answer::Yes;
    MainWindow w(ws.dir());
    w.show();
    // The first page lists the free rooms as it is first shown.
    QTRY_COMPARE(roomsAndCounts(w), (QList<QStringList>{{"101", "1"}, {"102", "0"}}));

    // A resident search and a room search with its members, on the queries page.
    w.showPage(2);
    typeInto(child<QLineEdit>(&w, "编辑框_个人信息查询_按宿舍号"), "101");
    click(child<QPushButton>(&w, "按钮_个人信息查询"));
    typeInto(child<QLineEdit>(&w, "编辑框_宿舍信息查询_按宿舍号"), "101");
    click(child<QPushButton>(&w, "按钮_宿舍信息查询"));
    auto *residents = child<ReportListView>(&w, "超级列表框4");
    auto *rooms = child<ReportListView>(&w, "超级列表框5");
    QCOMPARE(residents->rowCount(), 1);
    QCOMPARE(rooms->cell(0, 5), QString("王伟,"));

    // A check-in on the first page: its list shows the new count at once.
    w.showPage(0);
    checkIn(w, "李强", "2006010002", "101");
    QCOMPARE(occupancy(ws, "101"), QString("2"));
    QCOMPARE(roomsAndCounts(w), (QList<QStringList>{{"101", "2"}, {"102", "0"}}));
    // The queries page's lists are read again when it is shown.
    w.showPage(2);
    QCOMPARE(residents->rowCount(), 2);
    QVERIFY2(rooms->cell(0, 5).contains("李强"), qPrintable(rooms->cell(0, 5)));
    QCOMPARE(rooms->cell(0, 4), QString("2"));

    // A check-out: the same.
    w.showPage(0);
    checkOut(w, "2006010001");
    QCOMPARE(occupancy(ws, "101"), QString("1"));
    QCOMPARE(roomsAndCounts(w), (QList<QStringList>{{"101", "1"}, {"102", "0"}}));
    w.showPage(2);
    QCOMPARE(residents->rowCount(), 1);
    QCOMPARE(residents->cell(0, 0), QString("李强"));
    QCOMPARE(rooms->cell(0, 5), QString("李强,"));
    QCOMPARE(TestSupport::texts(log.boxes), (QStringList{"录入成功", "确定为王伟(2006010001)办理迁出吗?宿舍号:101", "王伟(2006010001)已迁出,宿舍101"}));
    QVERIFY(!w.database().isOpen());
}

// A history window left open shows a check-out made at the main window as an ended stay.
void TestRefresh::openHistoryFollowsACheckOut()
{
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "1");
    addResident(ws, "2006010001", "王伟", "101");
    TestSupport::MessageLog log;
    log.unqueuedYesNo = Messages::Answer::Yes;
    MainWindow w(ws.dir());
    w.show();
    Sql::StayFilter all;
    auto *history = new HistoryWindow(w.state().DatabasePath, all);
    history->show();
    auto *list = child<ReportListView>(history, "超级列表框_住宿记录");
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->cell(0, 4), QString());
    checkOut(w, "2006010001");
    QCOMPARE(list->rowCount(), 1);
    QVERIFY(!list->cell(0, 4).isEmpty());
    QCOMPARE(child<QLabel>(history, "标签_住宿记录_条数")->text(), QString("共1条记录"));
    delete history;
}

// The departments page lists the departments as it is first shown; a read that fails then
// says nothing (the page's own buttons report their failures).
void TestRefresh::departmentsFilledOnSight()
{
    TestSupport::Workspace ws;
    ws.exec("insert into 院系专业 values ('信息工程学院','软件工程|')");
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    w.show();
    w.showPage(3);
    QTRY_COMPARE(child<QListWidget>(&w, "列表框1")->count(), 1);
    QVERIFY(log.boxes.isEmpty());
}

SORVANE_TEST_MAIN(TestRefresh)
#include "test_refresh.moc"
