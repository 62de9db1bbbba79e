// The check-out: the look-up by the whole or part of a student number, and the check-out of
// exactly the typed number, which names who leaves and asks first, then lowers the count of that
// resident's own room, all or nothing.
#include "widgets/Failure.h"
#include "widgets/ReportListView.h"
#include "tests/checkin_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace CheckInTest;
using TestSupport::child;
using TestSupport::click;
using TestSupport::pick;
using TestSupport::typeInto;

namespace {

// What the check-out group shows: name label, date label, room box, search box.
QStringList group(MainWindow &w)
{
    return {child<QLabel>(&w, "标签_迁出姓名")->text(), child<QLabel>(&w, "标签_迁出_入住时间")->text(), child<QLineEdit>(&w, "编辑框_登记迁出_房号")->text(),
            child<QLineEdit>(&w, "编辑框_登记迁出_学号查询")->text()};
}

void lookUpBy(MainWindow &w, const QString &key)
{
    typeInto(child<QLineEdit>(&w, "编辑框_登记迁出_学号查询"), key);
    click(child<QPushButton>(&w, "按钮5"));
}

void checkOut(MainWindow &w, const QString &studentNo)
{
    typeInto(child<QLineEdit>(&w, "编辑框_登记迁出_学号查询"), studentNo);
    click(child<QPushButton>(&w, "按钮_确认迁出"));
}

const QStringList kBlank{"姓名:  ", "入住日期为:  ", "", ""};

} // namespace

class TestCheckOut : public QObject {
    Q_OBJECT
private slots:
    void wholeCheckInAndCheckOut();
    void lookUp_data();
    void lookUp();
    void checkOutRemovesExactlyTheTypedNumber_data();
    void checkOutRemovesExactlyTheTypedNumber();
    void partOfANumberRemovesNobody();
    void anotherNumberAfterTheLookUpLowersTheRightRoom();
    void failureHalfWayLeavesNothingHalfDone_data();
    void failureHalfWayLeavesNothingHalfDone();
    void emptyStudentNumberBox_data();
    void emptyStudentNumberBox();
    void countNeverGoesBelowZero();
    void noCheckOutWithoutYes();
    void lookUpPrefersTheWholeNumber();
};

// A student checked into a room through both windows and out again: the count rises and falls,
// the room moves from the full list back to the free one.
void TestCheckOut::wholeCheckInAndCheckOut()
{
    TestSupport::Workspace ws;
    addRoom(ws, "1203", "4", "3");
    TestSupport::MessageLog log;
    log.unqueuedYesNo = Messages::Answer::Yes;
    MainWindow w(ws.dir());
    QCOMPARE(child<QLabel>(&w, "标签_迁出姓名")->text(), QString("姓名:"));
    QVERIFY(child<QLineEdit>(&w, "编辑框_登记迁出_房号")->isReadOnly());

    click(child<QPushButton>(&w, "按钮_查询空房"));
    QCOMPARE(child<ReportListView>(&w, "超级列表框1")->rowCount(), 1);
    child<ReportListView>(&w, "超级列表框1")->selectRow(0);
    QCOMPARE(child<QLineEdit>(&w, "编辑框_入住房号")->text(), QString("1203"));
    typeInto(child<QLineEdit>(&w, "编辑框_入住姓名"), "王伟");
    pick(child<QComboBox>(&w, "组合框_入住性别"), 0);
    typeInto(child<QLineEdit>(&w, "编辑框_入住学号"), "2006010001");
    pick(child<QComboBox>(&w, "组合框_入住年级"), 0);
    pick(child<QComboBox>(&w, "组合框_入住班级"), 0);
    click(child<QPushButton>(&w, "按钮_登记入住"));
    ConfirmWindow *c = openConfirmWindows().value(0);
    QVERIFY(c);
    const QString time = child<QPlainTextEdit>(c, "编辑框1")->toPlainText().split('\n').last().mid(QString("入住登记时间: ").size());
    click(child<QPushButton>(c, "按钮1"));
    QCOMPARE(occupancy(ws, "1203"), QString("4"));
    click(child<QPushButton>(&w, "按钮_查询满房"));
    QCOMPARE(child<ReportListView>(&w, "超级列表框1")->cell(0, 0), QString("1203"));
    QCOMPARE(child<ReportListView>(&w, "超级列表框1")->cell(0, 5), QString("0"));

    lookUpBy(w, "2006010001");
    QCOMPARE(group(w), (QStringList{"姓名:  王伟", "入住日期为:  " + time, "1203", "2006010001"}));
    click(child<QPushButton>(&w, "按钮_确认迁出"));
    QCOMPARE(describeAll(log.boxes),
             (QStringList{plainBox("录入成功"), checkOutQuestion("王伟", "2006010001", "1203"), checkedOut("王伟", "2006010001", "1203")}));
    QCOMPARE(group(w), kBlank);
    QCOMPARE(occupancy(ws, "1203"), QString("3"));
    QCOMPARE(ws.scalar("select count(*) from 个人信息"), QString("0"));
    click(child<QPushButton>(&w, "按钮_查询空房"));
    QCOMPARE(child<ReportListView>(&w, "超级列表框1")->cell(0, 0), QString("1203"));

    // The second press finds the box emptied: nobody is removed, and the number is asked for.
    log.clear();
    const QString before = ws.snapshot();
    click(child<QPushButton>(&w, "按钮_确认迁出"));
    QCOMPARE(describeAll(log.boxes), QStringList{plainBox("请输入学号!")});
    QCOMPARE(ws.snapshot(), before);
    QVERIFY(!w.database().isOpen());
}

// The look-up shows the first resident whose number contains the typed text; without one it
// says so and the group keeps what it showed.
void TestCheckOut::lookUp_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("expected"); // empty: the failure message, group unchanged
    const QStringList first{"姓名:  王伟", "入住日期为:  2008-09-01 08:00:00", "101"};
    const QStringList second{"姓名:  O'Brien", "入住日期为:  2009-09-01 09:30:00", "20_2"};
    QTest::newRow("whole number") << "2006010001" << first;
    QTest::newRow("part of a number") << "0100" << first;
    QTest::newRow("part of another number") << "0200" << second;
    QTest::newRow("% matches everyone") << "%" << first;
    QTest::newRow("_ matches one character") << "2007_2" << second;
    QTest::newRow("no such number") << "2005" << QStringList{};
    QTest::newRow("a quote") << "'" << QStringList{};
}

void TestCheckOut::lookUp()
{
    QFETCH(QString, key);
    QFETCH(QStringList, expected);
    TestSupport::Workspace ws;
    addResident(ws, "2006010001", "王伟", "101");
    addResident(ws, "2007020002", "O''Brien", "20_2", "2009-09-01 09:30:00");
    const QString before = ws.snapshot();
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    const QStringList start = group(w);
    typeInto(child<QLineEdit>(&w, "编辑框_登记迁出_学号查询"), key);
    click(child<QPushButton>(&w, "按钮5"));
    if (expected.isEmpty()) {
        QCOMPARE(describeAll(log.boxes), QStringList{plainBox("查询数据库失败,或者没有这个学号的入住信息")});
        QCOMPARE(group(w).mid(0, 3), start.mid(0, 3));
    } else {
        QVERIFY(log.boxes.isEmpty());
        QCOMPARE(group(w).mid(0, 3), expected);
    }
    QCOMPARE(child<QLineEdit>(&w, "编辑框_登记迁出_学号查询")->text(), key);
    QCOMPARE(ws.snapshot(), before);
    QVERIFY(!w.database().isOpen());
}

// The check-out compares the whole number exactly: wildcards and parts remove nobody, and the
// room lowered is the removed resident's own.
void TestCheckOut::checkOutRemovesExactlyTheTypedNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("left");     // residents left
    QTest::addColumn<QStringList>("counts");   // counts of 101, 102, 20_2
    QTest::addColumn<QStringList>("leaving");  // name and room named in the question, if one is asked
    QTest::newRow("a number") << "0601" << QStringList{"06_1", "O'1"} << QStringList{"1", "2", "1"} << QStringList{"甲", "101"};
    QTest::newRow("a number holding _") << "06_1" << QStringList{"0601", "O'1"} << QStringList{"2", "1", "1"} << QStringList{"乙", "102"};
    QTest::newRow("a number holding a quote") << "O'1" << QStringList{"0601", "06_1"} << QStringList{"2", "2", "0"} << QStringList{"丙", "20_2"};
    QTest::newRow("% removes nobody") << "%" << QStringList{"0601", "06_1", "O'1"} << QStringList{"2", "2", "1"} << QStringList{};
}

void TestCheckOut::checkOutRemovesExactlyTheTypedNumber()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, left);
    QFETCH(QStringList, counts);
    QFETCH(QStringList, leaving);
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "2");
    addRoom(ws, "102", "4", "2");
    addRoom(ws, "20_2", "4", "1");
    addResident(ws, "0601", "甲", "101");
    addResident(ws, "06_1", "乙", "102");
    addResident(ws, "O''1", "丙", "20_2");
    const bool removes = left.size() < 3;
    const QString before = ws.snapshot();
    TestSupport::MessageLog log;
    log.unqueuedYesNo = Messages::Answer::Yes;
    MainWindow w(ws.dir());
    checkOut(w, typed);
    QCOMPARE(describeAll(log.boxes), removes ? (QStringList{checkOutQuestion(leaving[0], typed, leaving[1]), checkedOut(leaving[0], typed, leaving[1])})
                                             : QStringList{plainBox("删除失败")});
    QStringList residents;
    for (const QStringList &row : ws.rows("select 学号 from 个人信息"))
        residents << row.first();
    QCOMPARE(residents, left);
    QCOMPARE((QStringList{occupancy(ws, "101"), occupancy(ws, "102"), occupancy(ws, "20_2")}), counts);
    if (!removes) {
        QCOMPARE(ws.snapshot(), before);
        QCOMPARE(child<QLineEdit>(&w, "编辑框_登记迁出_学号查询")->text(), typed);
    }
}

// The look-up finds a resident by part of the number; the check-out needs the whole number.
void TestCheckOut::partOfANumberRemovesNobody()
{
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "1");
    addResident(ws, "2006010001", "王伟", "101");
    const QString before = ws.snapshot();
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    lookUpBy(w, "2006");
    const QStringList shown{"姓名:  王伟", "入住日期为:  2008-09-01 08:00:00", "101", "2006"};
    QCOMPARE(group(w), shown);
    click(child<QPushButton>(&w, "按钮_确认迁出"));
    QCOMPARE(describeAll(log.boxes), QStringList{plainBox("删除失败")});
    QCOMPARE(group(w), shown);
    QCOMPARE(ws.snapshot(), before);
}

// After a look-up of one resident the user types another's number: that one is removed, and
// the count lowered is that resident's room, not the one the look-up showed.
void TestCheckOut::anotherNumberAfterTheLookUpLowersTheRightRoom()
{
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "1");
    addRoom(ws, "202", "4", "1");
    addResident(ws, "2006010001", "王伟", "101");
    addResident(ws, "2007020002", "李娜", "202");
    TestSupport::MessageLog log;
    log.unqueuedYesNo = Messages::Answer::Yes;
    MainWindow w(ws.dir());
    lookUpBy(w, "2006010001");
    QCOMPARE(child<QLineEdit>(&w, "编辑框_登记迁出_房号")->text(), QString("101"));
    checkOut(w, "2007020002");
    QCOMPARE(describeAll(log.boxes), (QStringList{checkOutQuestion("李娜", "2007020002", "202"), checkedOut("李娜", "2007020002", "202")}));
    QCOMPARE(ws.rows("select 学号 from 个人信息"), QList<QStringList>{{"2006010001"}});
    QCOMPARE(occupancy(ws, "101"), QString("1"));
    QCOMPARE(occupancy(ws, "202"), QString("0"));
    QCOMPARE(group(w), kBlank);

    // A resident whose room is no longer there can still leave; no room changes.
    log.clear();
    addResident(ws, "2008030003", "赵六", "999");
    const auto rooms = ws.rows("select * from 宿舍信息");
    checkOut(w, "2008030003");
    QCOMPARE(describeAll(log.boxes), (QStringList{checkOutQuestion("赵六", "2008030003", "999"), checkedOut("赵六", "2008030003", "999")}));
    QCOMPARE(ws.scalar("select count(*) from 个人信息 where 学号='2008030003'"), QString("0"));
    QCOMPARE(ws.rows("select * from 宿舍信息"), rooms);
}

// Another desk holding the write lock, a refused count update, or a count that is not a number:
// the resident stays, no count moves, and the group keeps what it showed.
void TestCheckOut::failureHalfWayLeavesNothingHalfDone_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("another desk holds the write lock") << "locked" << "数据库正忙,请稍后再试";
    QTest::newRow("the count update is refused") << "update refused" << "删除失败";
    QTest::newRow("a count that is not a number") << "text count" << kSchemaMismatchMessage;
    QTest::newRow("database file missing") << "missing" << "无法打开数据库文件: <path>";
}

void TestCheckOut::failureHalfWayLeavesNothingHalfDone()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    SORVANE_SKIP_ON_SERVER();
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "2");
    addResident(ws, "2006010001", "王伟", "101");
    TestSupport::MessageLog log;
    log.unqueuedYesNo = Messages::Answer::Yes;
    MainWindow w(ws.dir());
    lookUpBy(w, "2006010001");
    const QStringList shown = group(w);
    QCOMPARE(shown.at(2), QString("101"));
    if (situation == "update refused")
        ws.exec("create trigger refuse before update on 宿舍信息 begin select raise(abort, 'refused'); end");
    if (situation == "text count")
        ws.exec("update 宿舍信息 set 已住人数='two'");
    if (situation == "missing")
        QVERIFY(QFile::rename(ws.databasePath(), ws.databasePath() + ".away"));
    {
        std::unique_ptr<TestSupport::AnotherDeskWriting> lock;
        if (situation == "locked")
            lock = std::make_unique<TestSupport::AnotherDeskWriting>(ws.databasePath());
        click(child<QPushButton>(&w, "按钮_确认迁出"));
        if (situation == "missing")
            click(child<QPushButton>(&w, "按钮5"));
    }
    if (situation == "missing") {
        QVERIFY(!QFile::exists(ws.databasePath()));
        QVERIFY(QFile::rename(ws.databasePath() + ".away", ws.databasePath()));
        const QString missing = QString(message).replace("<path>", ws.databasePath());
        QCOMPARE(describeAll(log.boxes), (QStringList{plainBox(missing), plainBox(missing)}));
    } else {
        QCOMPARE(describeAll(log.boxes), (QStringList{checkOutQuestion("王伟", "2006010001", "101"), plainBox(message)}));
    }
    QCOMPARE(group(w), shown);
    QCOMPARE(ws.rows("select 学号 from 个人信息"), QList<QStringList>{{"2006010001"}});
    QCOMPARE(occupancy(ws, "101"), situation == "text count" ? QString("two") : QString("2"));
    QVERIFY(!w.database().isOpen());
}

// An empty student number box (blanks alone count as empty) looks nobody up and removes nobody,
// not even a resident stored with an empty number.
void TestCheckOut::emptyStudentNumberBox_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    for (const char *button : {"按钮5", "按钮_确认迁出"}) {
        QTest::addRow("%s, empty", button) << QString(button) << "";
        QTest::addRow("%s, blanks", button) << QString(button) << "  ";
    }
}

void TestCheckOut::emptyStudentNumberBox()
{
    QFETCH(QString, button);
    QFETCH(QString, typed);
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "2");
    addResident(ws, "", "无学号", "101");
    addResident(ws, "2006010001", "王伟", "101");
    const QString before = ws.snapshot();
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    const QStringList start = group(w);
    typeInto(child<QLineEdit>(&w, "编辑框_登记迁出_学号查询"), typed);
    click(child<QPushButton>(&w, button));
    QCOMPARE(describeAll(log.boxes), QStringList{plainBox("请输入学号!")});
    QCOMPARE(group(w).mid(0, 3), start.mid(0, 3));
    QCOMPARE(ws.snapshot(), before);
}

// A check-out from a room whose stored count is already 0 leaves it at 0, never below.
void TestCheckOut::countNeverGoesBelowZero()
{
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "0");
    addResident(ws, "2006010001", "王伟", "101");
    TestSupport::MessageLog log;
    log.unqueuedYesNo = Messages::Answer::Yes;
    MainWindow w(ws.dir());
    checkOut(w, "2006010001");
    QCOMPARE(describeAll(log.boxes), (QStringList{checkOutQuestion("王伟", "2006010001", "101"), checkedOut("王伟", "2006010001", "101")}));
    QCOMPARE(ws.scalar("select count(*) from 个人信息"), QString("0"));
    QCOMPARE(occupancy(ws, "101"), QString("0"));
}

// 否 (the question's default) removes nobody, whether the number was looked up first or typed
// alone; the group keeps what it showed and the typed number stays for another try.
void TestCheckOut::noCheckOutWithoutYes()
{
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "1");
    addResident(ws, "2006010001", "王伟", "101");
    const QString before = ws.snapshot();
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    checkOut(w, "2006010001");
    QCOMPARE(describeAll(log.boxes), QStringList{checkOutQuestion("王伟", "2006010001", "101")});
    QCOMPARE(group(w), (QStringList{"姓名:", "入住时间:", "", "2006010001"}));
    log.clear();
    lookUpBy(w, "2006010001");
    const QStringList shown = group(w);
    click(child<QPushButton>(&w, "按钮_确认迁出"));
    QCOMPARE(describeAll(log.boxes), QStringList{checkOutQuestion("王伟", "2006010001", "101")});
    QCOMPARE(group(w), shown);
    QCOMPARE(ws.snapshot(), before);
}

// A whole number typed is looked up as that student, even when another resident stored before
// has a number holding it; a part of a number still finds the first that holds it.
void TestCheckOut::lookUpPrefersTheWholeNumber()
{
    TestSupport::Workspace ws;
    addResident(ws, "12006010001", "李娜", "202");
    addResident(ws, "2006010001", "王伟", "101");
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    lookUpBy(w, "2006010001");
    QCOMPARE(group(w).mid(0, 3), (QStringList{"姓名:  王伟", "入住日期为:  2008-09-01 08:00:00", "101"}));
    lookUpBy(w, "200601000");
    QCOMPARE(group(w).mid(0, 3), (QStringList{"姓名:  李娜", "入住日期为:  2008-09-01 08:00:00", "202"}));
    QVERIFY(log.boxes.isEmpty());
}

SORVANE_TEST_MAIN(TestCheckOut)
#include "test_checkout.moc"
