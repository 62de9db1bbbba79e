// Stay history: what a check-out keeps, the history window of a student and of a room, undoing a
// check-out, changing rooms and the graduation of a grade or department. After every test each
// room's 已住人数 equals its residents.
#include "pages/stays/GraduationWindow.h"
#include "pages/stays/HistoryWindow.h"
#include "pages/stays/RoomChangeWindow.h"
#include "pages/stays/StayMenus.h"
#include "core/DateTimeText.h"
#include "widgets/ReportListView.h"
#include "tests/checkin_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QHeaderView>
#include <QPushButton>

using namespace CheckInTest;
using TestSupport::child;
using TestSupport::click;
using TestSupport::pick;
using TestSupport::shownRows;
using TestSupport::typeInto;
using TestSupport::contextMenu;
using TestSupport::window;

namespace {

// The nine columns that 个人信息 and 住宿记录 share, in one order, so a resident row read before an action
// compares field by field with a history row read after it; history() adds 迁出方式 as a tenth field.
const QString kResidentColumns = "学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期";

// Sets every room's count to its residents, after a fixture put them in.
const QString kRecount = "update 宿舍信息 set 已住人数=(select count(*) from 个人信息 where 个人信息.宿舍号=宿舍信息.宿舍号)";

// Tests bracket an action with two calls and compare stored dates with them as plain strings, e.g.
// ended >= t0 && ended <= t1. That ordering holds while these texts and the stored dates share one
// fixed-width form, such as 2008-09-01 08:00:00.
QString now()
{
    return dateTimeText(QDateTime::currentDateTime());
}

// Every table, the history included where the database has it (a file made before it has not).
QString stateOf(const TestSupport::Workspace &ws)
{
    QString out = ws.snapshot();
    // hasHistory is a count of 0 or 1. On a server, to_regclass yields null for a missing table,
    // so no pg_class row matches. On SQLite, sqlite_master has one row of type table per table.
    // Asking first lets stateOf run on a database whose history table was dropped.
    const QString hasHistory = TestSupport::Workspace::onServer()
        ? ws.scalar("select count(*) from pg_catalog.pg_class where oid = to_regclass('住宿记录')")
        : ws.scalar("select count(*) from sqlite_master where type='table' and name='住宿记录'");
    if (hasHistory != "0") {
        // Fields are joined by the unit separator \x1f and each row ends with a newline, so
        // ("ab","c") and ("a","bc") give different text. Ordering by 记录号 makes two reads of the
        // same data equal.
        for (const QStringList &row : ws.rows("select * from 住宿记录 order by 记录号"))
            out += row.join(u'\x1f') + u'\n';
    }
    return out;
}

QList<QStringList> history(const TestSupport::Workspace &ws)
{
    // One list per history record, in 记录号 order: the nine resident fields, then 迁出方式. A check-out
    // is therefore expected as the resident's earlier row plus one word, e.g. before + {"迁出"}.
    return ws.rows("select " + kResidentColumns + ",迁出方式 from 住宿记录 order by 记录号");
}

QStringList resident(const TestSupport::Workspace &ws, const QString &studentNo)
{
    // value(0) yields an empty list when no resident has the number; the tests use that to see
    // that someone has left.
    return ws.rows("select " + kResidentColumns + " from 个人信息 where 学号='" + studentNo + "'").value(0);
}

void addResidentOf(const TestSupport::Workspace &ws, const QString &no, const QString &name, const QString &room,
                   const QString &gender, const QString &gradeClass, const QString &department, const QString &at)
{
    // Only the fields passed in vary: 专业 is 电子商务 and 个人联系方式 is 866 in each row. No room count is
    // touched, so callers set 已住人数 through addRoom or run kRecount afterwards. A quote inside a
    // name must arrive already doubled, as in O''Brien.
    ws.exec(QStringLiteral("insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) values ('%1','%2','%3','%4','%5','电子商务','%6','866','%7')")
                .arg(no, name, room, gender, department, gradeClass, at));
}

void addFinishedStay(const TestSupport::Workspace &ws, const QString &no, const QString &name, const QString &room,
                     const QString &from, const QString &to, const QString &how)
{
    // Writes an ended stay straight into the history, with 男, 经济技术分院 and 2006级1班 fixed. No
    // resident row or room count changes, so rooms keep matching their residents.
    ws.exec(QStringLiteral("insert into 住宿记录(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期,迁出日期,迁出方式) values ('%1','%2','%3','男','经济技术分院','电子商务','2006级1班','866','%4','%5','%6')")
                .arg(no, name, room, from, to, how));
}

void closeWindows()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName().startsWith("窗口_"))
            w->close();
    }
    // Closing may only schedule deletion. Delivering the posted DeferredDelete events destroys
    // such windows now, so the next test's window<>() lookup cannot find one left from before.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The resident list showing the residents whose number contains key.
void searchResidents(MainWindow &w, const QString &key)
{
    // Run before the lookups so that child<>() can find the resident page's query box and button.
    w.buildEveryPage();
    typeInto(child<QLineEdit>(&w, "编辑框_个人信息查询_按学号"), key);
    click(child<QPushButton>(&w, "按钮_个人信息查询"));
}

void searchRooms(MainWindow &w, const QString &key)
{
    w.buildEveryPage();
    typeInto(child<QLineEdit>(&w, "编辑框_宿舍信息查询_按宿舍号"), key);
    click(child<QPushButton>(&w, "按钮_宿舍信息查询"));
}

int rowOf(ReportListView *list, int column, const QString &text)
{
    // cell() is read by display row, so after a sort this returns where the text stands now, which
    // undoOnASortedList needs. It returns -1 when no row holds the text.
    for (int r = 0; r < list->rowCount(); ++r) {
        if (list->cell(r, column) == text)
            return r;
    }
    return -1;
}

HistoryWindow *historyOfStudent(MainWindow &w, const QString &studentNo)
{
    searchResidents(w, studentNo);
    // The search lists every number containing studentNo; for 20201 that includes 202011. The
    // exact row is therefore looked up in column 1, where this list holds 学号, instead of taking
    // row 0. Callers check the returned window with QVERIFY.
    contextMenu(child<ReportListView>(&w, "超级列表框4"), rowOf(child<ReportListView>(&w, "超级列表框4"), 1, studentNo), StayMenus::kHistory);
    return window<HistoryWindow>("窗口_住宿记录");
}

HistoryWindow *historyOfRoom(MainWindow &w, const QString &roomNo)
{
    searchRooms(w, roomNo);
    // The same path through the room list, where 宿舍号 is column 0. A search for 101 may also list
    // 1010, hence the lookup by exact text.
    contextMenu(child<ReportListView>(&w, "超级列表框5"), rowOf(child<ReportListView>(&w, "超级列表框5"), 0, roomNo), StayMenus::kHistory);
    return window<HistoryWindow>("窗口_住宿记录");
}

// What the history window lists, without the check-out times of stays ended during the test
// (those are checked against the clock separately).
QList<QStringList> listed(HistoryWindow *h, const QString &since)
{
    // Column 4 is the check-out time. A time at or after since can only come from a check-out
    // during the test, and it becomes <now>. A current stay's empty text sorts before any time and
    // stays "". An older time such as 2022-07-01 10:00:00 is kept.
    QList<QStringList> rows = shownRows(child<ReportListView>(h, "超级列表框_住宿记录"));
    for (QStringList &r : rows) {
        if (r.at(4) >= since)
            r[4] = "<now>";
    }
    return rows;
}

QString fullBox(int occupancy, int capacity)
{
    // The yes/no question expected when a room is full, e.g. fullBox(2, 2) for room 201 with two
    // of two places taken. It is compared with describeAll(log.boxes).
    return describe({QStringLiteral("该宿舍已住满(已住%1人,可住%2人),仍要入住吗?").arg(occupancy).arg(capacity), QString(),
                     Messages::Buttons::YesNo});
}

QString genderBox(const QString &gender)
{
    // The question expected when a room is for the other gender, e.g. genderBox("女") when 王伟 is
    // sent to a girls' room.
    return describe({QStringLiteral("该宿舍为%1生宿舍,仍要入住吗?").arg(gender), QString(), Messages::Buttons::YesNo});
}

} // namespace

// QtTest runs the private slots in declaration order. Each *_data slot supplies the rows of the
// test with the same name, and cleanup runs after every row to close the windows that row opened.
class TestHistory : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { closeWindows(); }
    void checkOutKeepsTheStay_data();
    void checkOutKeepsTheStay();
    void failingCheckOutKeepsNothing_data();
    void failingCheckOutKeepsNothing();
    void olderFileGainsTheTableOnItsFirstCheckOut();
    void serverWithoutTheTableWarnsAndWorks();
    void historyOfAStudentAndOfARoom();
    void wholeNumberFirst_data();
    void wholeNumberFirst();
    void undoCheckOut_data();
    void undoCheckOut();
    void undoOnASortedList();
    void roomChange_data();
    void roomChange();
    void graduation_data();
    void graduation();
    void graduationChangesNothingWhenStopped_data();
    void graduationChangesNothingWhenStopped();
};

// A check-out copies the resident's whole row into the history, with the time and the kind.
void TestHistory::checkOutKeepsTheStay_data()
{
    QTest::addColumn<QString>("room");
    QTest::newRow("room exists") << "101";
    // 999 is never added as a room, so the resident lives in a room that 宿舍信息 lacks, and the
    // check-out must still keep the stay.
    QTest::newRow("room no longer exists") << "999";
}

void TestHistory::checkOutKeepsTheStay()
{
    QFETCH(QString, room);
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "1");
    // 王伟 is the one checked out. The second resident stays in 101 to show that nobody else is
    // removed, and the SQL-doubled O''Brien must read back as O'Brien.
    addResidentOf(ws, "2006010001", "王伟", room, "男", "2006级1班", "经济技术分院", "2008-09-01 08:00:00");
    addResidentOf(ws, "2006010002", "O''Brien", "101", "男", "2006级2班", "经济技术分院", "2008-09-02 08:00:00");
    // Sets 101's count to the residents that row put there: 2 in the first row, 1 in the second.
    ws.exec(kRecount);
    const QStringList before = resident(ws, "2006010001");
    TestSupport::MessageLog log;
    // Answers Yes to the check-out question, which is not queued in log.answers.
    log.unqueuedYesNo = Messages::Answer::Yes;
    MainWindow w(ws.dir());
    const QString t0 = now();
    typeInto(child<QLineEdit>(&w, "编辑框_登记迁出_学号查询"), "2006010001");
    click(child<QPushButton>(&w, "按钮_确认迁出"));
    const QString t1 = now();
    QCOMPARE(describeAll(log.boxes), (QStringList{checkOutQuestion("王伟", "2006010001", room), checkedOut("王伟", "2006010001", room)}));
    // The history row is the resident's row read before the check-out, plus 迁出; t0 and t1 bound
    // the stored 迁出日期.
    QCOMPARE(history(ws), (QList<QStringList>{before + QStringList{"迁出"}}));
    const QString ended = ws.scalar("select 迁出日期 from 住宿记录");
    QVERIFY2(ended >= t0 && ended <= t1, qPrintable(ended));
    QVERIFY(resident(ws, "2006010001").isEmpty());
    QCOMPARE(resident(ws, "2006010002").value(1), QString("O'Brien"));
    // countsOff lists the rooms whose 已住人数 differs from their residents, so an empty list means
    // every room matches.
    QCOMPARE(TestSupport::countsOff(ws), QStringList{});
}

// A check-out that removes nobody keeps no history either.
void TestHistory::failingCheckOutKeepsNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("message");
    // 2006 is only a prefix of 2006010001, so no resident matches and nothing is asked before
    // 删除失败.
    QTest::newRow("no such number") << "2006" << false << "删除失败";
    QTest::newRow("another desk holds the file") << "2006010001" << true << "数据库正忙,请稍后再试";
}

void TestHistory::failingCheckOutKeepsNothing()
{
    QFETCH(QString, typed);
    QFETCH(bool, locked);
    QFETCH(QString, message);
    // The lock is held on the database file, so the locked row is skipped on a server.
    if (locked)
        SORVANE_SKIP_ON_SERVER();
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "1");
    addResident(ws, "2006010001", "王伟", "101");
    const QString before = stateOf(ws);
    TestSupport::MessageLog log;
    log.unqueuedYesNo = Messages::Answer::Yes;
    MainWindow w(ws.dir());
    std::unique_ptr<TestSupport::AnotherDeskWriting> lock;
    if (locked)
        lock = std::make_unique<TestSupport::AnotherDeskWriting>(ws.databasePath());
    typeInto(child<QLineEdit>(&w, "编辑框_登记迁出_学号查询"), typed);
    click(child<QPushButton>(&w, "按钮_确认迁出"));
    // The other desk's write is released before stateOf reads the database.
    lock.reset();
    QStringList expected{plainBox(message)};
    if (locked) // who leaves is read while the other desk writes, and asked about
        expected.prepend(checkOutQuestion("王伟", "2006010001", "101"));
    QCOMPARE(describeAll(log.boxes), expected);
    QCOMPARE(stateOf(ws), before);
    // The table exists in this workspace, so the count reads 0 rather than failing.
    QCOMPARE(ws.scalar("select count(*) from 住宿记录"), QString("0"));
    QCOMPARE(TestSupport::countsOff(ws), QStringList{});
}

// A file made before the history existed: reading, searching and checking in leave it as it
// is; its first check-out makes the table, as the delivered file has it, and keeps the stay.
void TestHistory::olderFileGainsTheTableOnItsFirstCheckOut()
{
    SORVANE_SKIP_ON_SERVER();
    TestSupport::Workspace ws;
    // Dropping the table gives a file like one made before the history existed.
    ws.execAll({"drop table 住宿记录"});
    addRoom(ws, "101", "4", "1");
    addResident(ws, "2006010001", "王伟", "101");
    // Counts the table and every index whose name begins with 住宿记录: 0 before the first check-out,
    // 3 after it.
    const QString tables = "select count(*) from sqlite_master where name like '住宿记录%'";
    QCOMPARE(ws.scalar(tables), QString("0"));
    TestSupport::MessageLog log;
    {
        // This window only reads, searches and opens the history. It is destroyed at the brace, so
        // the second window starts on the file exactly as the first left it.
        MainWindow w(ws.dir());
        searchResidents(w, "2006");
        QCOMPARE(child<ReportListView>(&w, "超级列表框4")->rowCount(), 1);
        HistoryWindow *h = historyOfStudent(w, "2006010001");
        QVERIFY(h);
        // With no table, the history window still lists the current stay, with empty check-out
        // fields.
        QCOMPARE(listed(h, now()), (QList<QStringList>{{"2006010001", "王伟", "101", "2008-09-01 08:00:00", "", ""}}));
        QCOMPARE(ws.scalar(tables), QString("0"));
        QVERIFY(log.boxes.isEmpty());
    }
    // Drops the history window the first main window opened before a second main window is built.
    closeWindows();
    {
        log.unqueuedYesNo = Messages::Answer::Yes;
        MainWindow w(ws.dir());
        typeInto(child<QLineEdit>(&w, "编辑框_登记迁出_学号查询"), "2006010001");
        click(child<QPushButton>(&w, "按钮_确认迁出"));
    }
    QCOMPARE(describeAll(log.boxes), (QStringList{checkOutQuestion("王伟", "2006010001", "101"), checkedOut("王伟", "2006010001", "101")}));
    QCOMPARE(ws.scalar(tables), QString("3")); // the table and its two indexes
    QCOMPARE(history(ws).size(), 1);
    QCOMPARE(history(ws).first().last(), QString("迁出"));

    // The same columns and indexes as the delivered file's table.
    TestSupport::Workspace delivered;
    // A fresh Workspace holds the table as delivered; column names, types, not-null flags and key
    // positions must match.
    QCOMPARE(ws.rows("select name, type, \"notnull\", pk from pragma_table_info('住宿记录')"),
             delivered.rows("select name, type, \"notnull\", pk from pragma_table_info('住宿记录')"));
    // Each index's name and uniqueness, with its columns in seqno order, so a missing or reordered
    // index column shows up.
    const QString indexes = "select l.name, l.\"unique\", i.seqno, i.name from pragma_index_list('住宿记录') l, "
                            "pragma_index_info(l.name) i order by l.name, i.seqno";
    QCOMPARE(ws.rows(indexes), delivered.rows(indexes));
    QCOMPARE(TestSupport::countsOff(ws), QStringList{});
}

// A server database made before the history: every action works, the window says once that no
// history is kept and names the script, and the program makes no table.
void TestHistory::serverWithoutTheTableWarnsAndWorks()
{
    // Runs only against a server; the SQLite case is olderFileGainsTheTableOnItsFirstCheckOut.
    if (!TestSupport::Workspace::onServer())
        QSKIP("about a server database without the history table");
    TestSupport::Workspace ws;
    ws.exec("drop table 住宿记录");
    addRoom(ws, "101", "4", "2");
    addRoom(ws, "102", "4", "0");
    addResident(ws, "2006010001", "王伟", "101");
    addResident(ws, "2006010002", "李娜", "101");
    addResident(ws, "2006010003", "张强", "102");
    // 102 was added with a count of 0. Setting it to 1 matches 张强, so the counts agree before the
    // window opens.
    ws.exec("update 宿舍信息 set 已住人数=1 where 宿舍号='102'");
    TestSupport::MessageLog log;
    log.unqueuedYesNo = Messages::Answer::Yes;
    MainWindow w(ws.dir());
    const QString notice = plainBox(StayHistory::kNotKeptMessage);
    QVERIFY(StayHistory::kNotKeptMessage.contains("database/upgrade-postgresql-history.sql"));
    // Both residents of 101 leave, so its count must fall from 2 to 0.
    for (const QString no : {"2006010001", "2006010002"}) {
        typeInto(child<QLineEdit>(&w, "编辑框_登记迁出_学号查询"), no);
        click(child<QPushButton>(&w, "按钮_确认迁出"));
    }
    // The notice comes with the first check-out only; the second check-out shows just its question
    // and its result.
    QCOMPARE(describeAll(log.boxes), (QStringList{checkOutQuestion("王伟", "2006010001", "101"), notice, checkedOut("王伟", "2006010001", "101"),
                                                  checkOutQuestion("李娜", "2006010002", "101"), checkedOut("李娜", "2006010002", "101")}));
    QCOMPARE(occupancy(ws, "101"), QString("0"));

    log.clear();
    searchResidents(w, "2006010003");
    contextMenu(child<ReportListView>(&w, "超级列表框4"), 0, StayMenus::kRoomChange);
    RoomChangeWindow *change = window<RoomChangeWindow>("窗口_调换宿舍");
    QVERIFY(change);
    typeInto(child<QLineEdit>(change, "编辑框_调换宿舍_新房号"), "101");
    click(child<QPushButton>(change, "按钮_调换宿舍_确认"));
    // The room-change window shows the notice once more, and the move still succeeds.
    QCOMPARE(describeAll(log.boxes), (QStringList{notice, plainBox("调换成功:张强(2006010003)由宿舍102调到宿舍101")}));
    QCOMPARE(resident(ws, "2006010003").value(2), QString("101"));

    log.clear();
    HistoryWindow *h = historyOfStudent(w, "2006010003");
    QVERIFY(h);
    QCOMPARE(shownRows(child<ReportListView>(h, "超级列表框_住宿记录")).size(), 1);
    // The history window also shows the notice and still lists 张强's current stay.
    QCOMPARE(describeAll(log.boxes), QStringList{notice});
    // None of the actions created the table.
    QCOMPARE(ws.scalar("select count(*) from pg_catalog.pg_class where oid = to_regclass('住宿记录')"), QString("0"));
    QCOMPARE(TestSupport::countsOff(ws), QStringList{});
}

// The stays of a student (with an earlier room) and of a room (with residents who have left),
// newest first; a student who has left is found by name; the period keeps the overlapping stays.
void TestHistory::historyOfAStudentAndOfARoom()
{
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "2");
    addRoom(ws, "102", "4", "0");
    addRoom(ws, "1010", "4", "1");
    addResidentOf(ws, "2020010001", "王伟", "101", "男", "2020级1班", "经济技术分院", "2021-07-01 09:00:00");
    addResidentOf(ws, "2020010002", "李强", "101", "男", "2020级1班", "经济技术分院", "2023-09-01 09:00:00");
    addResidentOf(ws, "2020010003", "赵磊", "1010", "男", "2020级1班", "经济技术分院", "2020-09-01 09:00:00");
    // 王伟's earlier stay in 102 ends at the very moment his 101 stay begins, as a room change
    // leaves it.
    addFinishedStay(ws, "2020010001", "王伟", "102", "2020-09-01 08:00:00", "2021-07-01 09:00:00", "调宿");
    // 陈刚 has left, so he can be found only through the history.
    addFinishedStay(ws, "2018010009", "陈刚", "101", "2018-09-01 08:00:00", "2022-07-01 10:00:00", "毕业迁出");
    TestSupport::MessageLog log;
    log.unqueuedYesNo = Messages::Answer::Yes;
    MainWindow w(ws.dir());
    const QString t0 = now();
    // 李强 leaves during the test, so his row shows <now>.
    typeInto(child<QLineEdit>(&w, "编辑框_登记迁出_学号查询"), "2020010002");
    click(child<QPushButton>(&w, "按钮_确认迁出"));

    HistoryWindow *student = historyOfStudent(w, "2020010001");
    QVERIFY(student);
    QCOMPARE(student->windowTitle(), QString("住宿记录"));
    // The student's current stay comes first, then the earlier room.
    QCOMPARE(listed(student, t0), (QList<QStringList>{
                                      {"2020010001", "王伟", "101", "2021-07-01 09:00:00", "", ""},
                                      {"2020010001", "王伟", "102", "2020-09-01 08:00:00", "2021-07-01 09:00:00", "调宿"},
                                  }));
    student->close();

    HistoryWindow *room = historyOfRoom(w, "101");
    QVERIFY(room);
    // The expected order puts current stays first, then finished ones by later check-out. 李强, in
    // since 2023 but out during the test, therefore comes before 陈刚, out in 2022.
    const QList<QStringList> roomRows{
        {"2020010001", "王伟", "101", "2021-07-01 09:00:00", "", ""},
        {"2020010002", "李强", "101", "2023-09-01 09:00:00", "<now>", "迁出"},
        {"2018010009", "陈刚", "101", "2018-09-01 08:00:00", "2022-07-01 10:00:00", "毕业迁出"},
    };
    QCOMPARE(listed(room, t0), roomRows);

    // Who has left is found by name and by part of the number.
    pick(child<QComboBox>(room, "组合框_住宿记录_查询项"), 1);
    typeInto(child<QLineEdit>(room, "编辑框_住宿记录_查询"), "陈");
    click(child<QPushButton>(room, "按钮_住宿记录_查询"));
    QCOMPARE(listed(room, t0), QList<QStringList>{roomRows.at(2)});
    pick(child<QComboBox>(room, "组合框_住宿记录_查询项"), 0);
    // 201801 is part of 2018010009 and of no other number.
    typeInto(child<QLineEdit>(room, "编辑框_住宿记录_查询"), "201801");
    click(child<QPushButton>(room, "按钮_住宿记录_查询"));
    QCOMPARE(listed(room, t0), QList<QStringList>{roomRows.at(2)});

    // The whole room number 101 finds room 101 alone, within 2022 only the stays that overlap
    // that year; 10, no room's whole number, is searched as a part: 101, 102 and 1010.
    pick(child<QComboBox>(room, "组合框_住宿记录_查询项"), 2);
    typeInto(child<QLineEdit>(room, "编辑框_住宿记录_查询"), "101");
    // The stays that overlap 2022 are 王伟's, running since 2021, and 陈刚's, which ended on
    // 2022-07-01. 李强's began in 2023, so it drops out.
    child<QCheckBox>(room, "选择框_住宿记录_按日期")->setChecked(true);
    child<QDateEdit>(room, "日期框_住宿记录_起")->setDate(QDate(2022, 1, 1));
    child<QDateEdit>(room, "日期框_住宿记录_止")->setDate(QDate(2022, 12, 31));
    click(child<QPushButton>(room, "按钮_住宿记录_查询"));
    QCOMPARE(listed(room, t0), (QList<QStringList>{roomRows.at(0), roomRows.at(2)}));
    // The period is still set. 王伟's 102 stay ended in 2021 and drops out. 赵磊's 1010 stay, running
    // since 2020, comes in between 王伟 (in since 2021) and 陈刚.
    typeInto(child<QLineEdit>(room, "编辑框_住宿记录_查询"), "10");
    click(child<QPushButton>(room, "按钮_住宿记录_查询"));
    QCOMPARE(listed(room, t0), (QList<QStringList>{
                                   roomRows.at(0),
                                   {"2020010003", "赵磊", "1010", "2020-09-01 09:00:00", "", ""},
                                   roomRows.at(2),
                               }));
    // Searching shows no message; the only boxes are those of the one check-out.
    QCOMPARE(describeAll(log.boxes), (QStringList{checkOutQuestion("李强", "2020010002", "101"), checkedOut("李强", "2020010002", "101")}));
    QCOMPARE(TestSupport::countsOff(ws), QStringList{});
}

// A whole 学号 or 宿舍号 lists the stays of exactly that number, current and finished; a key that
// is no whole number (or holds a wildcard) is searched as a part of the numbers, as before.
void TestHistory::wholeNumberFirst_data()
{
    QTest::addColumn<int>("column"); // 学号, 姓名, 宿舍号
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("numbers"); // the 学号 listed, in the list's order
    // Fixture: 20201 lives in 3 and once lived in A3; 202011 lives in A3; 30301 has left after
    // living in 3 and then 33. For the key 20201 the whole number wins, so 202011, which contains
    // it, is not listed.
    QTest::newRow("whole student number, also part of another") << 0 << "20201" << QStringList{"20201", "20201"};
    QTest::newRow("whole number of a student who left") << 0 << "30301" << QStringList{"30301", "30301"};
    // 0201 is no whole number, so it is matched inside 20201 (two stays) and 202011, with the
    // current stays first.
    QTest::newRow("part of student numbers") << 0 << "0201" << QStringList{"20201", "202011", "20201"};
    QTest::newRow("whole room number, also part of others") << 2 << "3" << QStringList{"20201", "30301"};
    QTest::newRow("whole room number of finished stays only") << 2 << "33" << QStringList{"30301"};
    // No room is named a3 exactly, yet the part search returns the A3 stays: 202011's current one
    // and 20201's finished one.
    QTest::newRow("room number in other case: searched as a part") << 2 << "a3" << QStringList{"202011", "20201"};
    // With the wildcard, every room containing 3 qualifies (3, A3 and 33), giving all five stays.
    QTest::newRow("wildcard: searched as a part") << 2 << "3%" << QStringList{"20201", "202011", "20201", "30301", "30301"};
    QTest::newRow("no such number, nor a part") << 0 << "99" << QStringList{};
    QTest::newRow("name: searched as a part") << 1 << "王" << QStringList{"20201", "202011", "20201"};
}

void TestHistory::wholeNumberFirst()
{
    QFETCH(int, column);
    QFETCH(QString, key);
    QFETCH(QStringList, numbers);
    TestSupport::Workspace ws;
    // The room counts match the two residents: one each in 3 and A3, none in 33.
    addRoom(ws, "3", "4", "1");
    addRoom(ws, "A3", "4", "1");
    addRoom(ws, "33", "4", "0");
    addResidentOf(ws, "20201", "王伟", "3", "男", "2020级1班", "经济技术分院", "2021-09-01 09:00:00");
    addResidentOf(ws, "202011", "王强", "A3", "男", "2020级1班", "经济技术分院", "2020-09-01 09:00:00");
    addFinishedStay(ws, "20201", "王伟", "A3", "2020-09-01 08:00:00", "2021-07-01 09:00:00", "调宿");
    addFinishedStay(ws, "30301", "陈刚", "33", "2017-09-01 08:00:00", "2020-07-01 10:00:00", "毕业迁出");
    addFinishedStay(ws, "30301", "陈刚", "3", "2016-09-01 08:00:00", "2017-07-01 10:00:00", "调宿");
    const QString before = ws.snapshot();
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    HistoryWindow *h = historyOfStudent(w, "20201");
    QVERIFY(h);
    pick(child<QComboBox>(h, "组合框_住宿记录_查询项"), column);
    typeInto(child<QLineEdit>(h, "编辑框_住宿记录_查询"), key);
    click(child<QPushButton>(h, "按钮_住宿记录_查询"));
    QStringList shown;
    // Column 0 of each shown row is the 学号.
    for (const QStringList &row : listed(h, now()))
        shown << row.at(0);
    QCOMPARE(shown, numbers);
    QCOMPARE(child<QLabel>(h, "标签_住宿记录_条数")->text(), QString("共%1条记录").arg(numbers.size()));
    QCOMPARE(log.boxes.size(), 0);
    // Searching writes nothing to the database.
    QCOMPARE(ws.snapshot(), before);
}

// Undoing a check-out puts the same row back and raises the count; the check-in rules apply.
void TestHistory::undoCheckOut_data()
{
    QTest::addColumn<QStringList>("meanwhile"); // SQL run after the check-out
    QTest::addColumn<QString>("undone");        // the history row picked: newest, or the one before
    QTest::addColumn<QList<int>>("answers");    // 1 OK, 0 Cancel
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("restored");
    const QString done = plainBox("撤销成功,王伟已迁回宿舍101");
    // Puts 李强 into 101 and lowers its capacity to 1, so 101 is full (1 of 1) when the undo checks
    // it.
    const QStringList filled{
        "insert into 个人信息(学号,姓名,宿舍号,性别,入住日期) values ('2006010009','李强','101','男','2024-01-01 00:00:00')",
        "update 宿舍信息 set 已住人数=1, 可住人数=1 where 宿舍号='101'"};
    QTest::newRow("free room") << QStringList{} << "newest" << QList<int>{} << QStringList{done} << true;
    QTest::newRow("room now full, desk says no") << filled << "newest" << QList<int>{0} << QStringList{fullBox(1, 1)} << false;
    QTest::newRow("room now full, desk says yes") << filled << "newest" << QList<int>{1} << QStringList{fullBox(1, 1), done} << true;
    QTest::newRow("room now for girls, desk says no") << QStringList{"update 宿舍信息 set 入住性别='女'"} << "newest" << QList<int>{0}
                                                       << QStringList{genderBox("女")} << false;
    QTest::newRow("room gone") << QStringList{"delete from 宿舍信息 where 宿舍号='101'"} << "newest" << QList<int>{}
                               << QStringList{plainBox("撤销失败,宿舍号不存在")} << false;
    // 王伟 now lives in 102, so putting him back into 101 would give him two rooms.
    QTest::newRow("checked in again")
        << QStringList{"insert into 个人信息(学号,姓名,宿舍号,性别,入住日期) values ('2006010001','王伟','102','男','2024-01-01 00:00:00')",
                       "update 宿舍信息 set 已住人数=1 where 宿舍号='102'"}
        << "newest" << QList<int>{} << QStringList{plainBox("撤销失败,该学生现已入住")} << false;
    // Row 1 is the 2007–2008 stay, older than the check-out just made.
    QTest::newRow("an earlier stay") << QStringList{} << "earlier" << QList<int>{}
                                     << QStringList{plainBox("撤销失败,只能撤销该学生最近一次迁出")} << false;
}

void TestHistory::undoCheckOut()
{
    QFETCH(QStringList, meanwhile);
    QFETCH(QString, undone);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, boxes);
    QFETCH(bool, restored);
    TestSupport::Workspace ws;
    // 101 holds 王伟 (1 of 2 places), and his earlier 2007–2008 stay is already in the history.
    addRoom(ws, "101", "2", "1");
    addRoom(ws, "102", "2", "0");
    addResidentOf(ws, "2006010001", "王伟", "101", "男", "2006级1班", "经济技术分院", "2008-09-01 08:00:00");
    addFinishedStay(ws, "2006010001", "王伟", "101", "2007-09-01 08:00:00", "2008-07-01 08:00:00", "迁出");
    // His row before the check-out; a successful undo must restore it exactly, 入住日期 included.
    const QStringList row = resident(ws, "2006010001");
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    typeInto(child<QLineEdit>(&w, "编辑框_登记迁出_学号查询"), "2006010001");
    log.answers.push_back(Messages::Answer::Yes);
    click(child<QPushButton>(&w, "按钮_确认迁出"));
    QCOMPARE(history(ws).size(), 2);
    HistoryWindow *h = historyOfRoom(w, "101");
    QVERIFY(h);
    auto *list = child<ReportListView>(h, "超级列表框_住宿记录");
    // Row 0 is the check-out just made and row 1 the 2007 stay.
    QCOMPARE(list->rowCount(), 2);
    // These changes come after the list is shown, so the undo must check the room as it is now.
    ws.execAll(meanwhile);
    const QString before = stateOf(ws);
    // Read after meanwhile, so in the full case it starts from 1 and ends at 2 after a Yes.
    const int counted = occupancy(ws, "101").toInt();
    log.clear();
    // 1 is queued as Yes and 0 as No.
    for (int a : answers)
        log.answers.push_back(a ? Messages::Answer::Yes : Messages::Answer::No);
    list->selectRow(undone == "newest" ? 0 : 1);
    click(child<QPushButton>(h, "按钮_住宿记录_撤销迁出"));
    QCOMPARE(describeAll(log.boxes), boxes);
    if (restored) {
        QCOMPARE(resident(ws, "2006010001"), row);
        // The undone record leaves the history, and only the 2007 stay remains.
        QCOMPARE(history(ws).size(), 1);
        QCOMPARE(occupancy(ws, "101").toInt(), counted + 1);
        // Shown again: the student's stay is current once more, with the original date.
        const int shown = rowOf(list, 0, "2006010001");
        QCOMPARE(list->cell(shown, 3), QString("2008-09-01 08:00:00"));
        QCOMPARE(list->cell(shown, 4), QString());
    } else {
        // Every refusal, or a No, leaves all tables as they were after meanwhile.
        QCOMPARE(stateOf(ws), before);
    }
    QCOMPARE(TestSupport::countsOff(ws), QStringList{});
}

// Sorted by a column, the list still undoes the stay of the row picked, not the one that stood
// there before the sort.
void TestHistory::undoOnASortedList()
{
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "2");
    addResidentOf(ws, "2006010001", "王伟", "101", "男", "2006级1班", "经济技术分院", "2008-09-01 08:00:00");
    addResidentOf(ws, "2006010002", "李强", "101", "男", "2006级1班", "经济技术分院", "2008-09-02 08:00:00");
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    // Both residents of 101 leave, with one Yes queued for each check-out.
    for (const QString no : {"2006010001", "2006010002"}) {
        typeInto(child<QLineEdit>(&w, "编辑框_登记迁出_学号查询"), no);
        log.answers.push_back(Messages::Answer::Yes);
        click(child<QPushButton>(&w, "按钮_确认迁出"));
    }
    QCOMPARE(history(ws).size(), 2);
    HistoryWindow *h = historyOfRoom(w, "101");
    QVERIFY(h);
    auto *list = child<ReportListView>(h, "超级列表框_住宿记录");
    QCOMPARE(list->rowCount(), 2);
    // The 学号 title clicked twice: by number, then the other way round.
    QHeaderView *header = list->header();
    for (const QString first : {"2006010001", "2006010002"}) {
        // Clicks 10 pixels into the first header section, halfway down. The first click puts
        // 2006010001 on top and the second puts 2006010002 there.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
        QCOMPARE(list->cell(0, 0), first);
    }
    log.clear();
    // 李强's stay is found by its text, not by its old position, and the undo must act on that stay.
    list->selectRow(rowOf(list, 0, "2006010002"));
    click(child<QPushButton>(h, "按钮_住宿记录_撤销迁出"));
    QCOMPARE(describeAll(log.boxes), QStringList{plainBox("撤销成功,李强已迁回宿舍101")});
    QVERIFY(!resident(ws, "2006010002").isEmpty());
    // 王伟 stays checked out; only 李强's record leaves the history.
    QVERIFY(resident(ws, "2006010001").isEmpty());
    QCOMPARE(history(ws).size(), 1);
    QCOMPARE(TestSupport::countsOff(ws), QStringList{});
}

// A room change: the old stay goes into the history, the resident moves with a new check-in time,
// one count falls and one rises; the check-in rules apply to the new room.
void TestHistory::roomChange_data()
{
    QTest::addColumn<QString>("newRoom");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<bool>("locked"); // another desk is writing while 确认 is pressed
    const auto done = [](const QString &to) { return plainBox("调换成功:王伟(2006010001)由宿舍101调到宿舍" + to); };
    QTest::newRow("free room") << "102" << QList<int>{} << QStringList{done("102")} << true << false;
    QTest::newRow("full room, desk says yes") << "201" << QList<int>{1} << QStringList{fullBox(2, 2), done("201")} << true << false;
    QTest::newRow("full room, desk says no") << "201" << QList<int>{0} << QStringList{fullBox(2, 2)} << false << false;
    QTest::newRow("girls' room, desk says yes") << "301" << QList<int>{1} << QStringList{genderBox("女"), done("301")} << true << false;
    QTest::newRow("girls' room, desk says no") << "301" << QList<int>{0} << QStringList{genderBox("女")} << false << false;
    // For 302 the full question comes before the gender question, and both need Yes.
    QTest::newRow("full girls' room, both yes") << "302" << QList<int>{1, 1}
                                                << QStringList{fullBox(1, 1), genderBox("女"), done("302")} << true << false;
    QTest::newRow("no such room") << "999" << QList<int>{} << QStringList{plainBox("调换失败,宿舍号不存在")} << false << false;
    QTest::newRow("the same room") << "101" << QList<int>{} << QStringList{plainBox("调换失败,新宿舍号与现住宿舍相同")} << false << false;
    QTest::newRow("another desk is writing") << "102" << QList<int>{} << QStringList{plainBox("数据库正忙,请稍后再试")} << false << true;
}

void TestHistory::roomChange()
{
    QFETCH(QString, newRoom);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, boxes);
    QFETCH(bool, moved);
    QFETCH(bool, locked);
    if (locked)
        SORVANE_SKIP_ON_SERVER();
    TestSupport::Workspace ws;
    // 101 is 王伟's room and 102 the only free men's room. 201 is full with two, 301 is an empty
    // girls' room, and 302 is a girls' room filled by 刘芳.
    addRoom(ws, "101", "4", "1");
    addRoom(ws, "102", "4", "0");
    addRoom(ws, "201", "2", "2");
    addRoom(ws, "301", "4", "0", "女");
    addRoom(ws, "302", "1", "1", "女");
    addResidentOf(ws, "2006010001", "王伟", "101", "男", "2006级1班", "经济技术分院", "2008-09-01 08:00:00");
    addResidentOf(ws, "2006010002", "李强", "201", "男", "2006级1班", "经济技术分院", "2008-09-01 08:00:00");
    addResidentOf(ws, "2006010003", "张明", "201", "男", "2006级1班", "经济技术分院", "2008-09-01 08:00:00");
    addResidentOf(ws, "2006020001", "刘芳", "302", "女", "2006级2班", "经济技术分院", "2008-09-01 08:00:00");
    const QStringList row = resident(ws, "2006010001");
    const QString before = stateOf(ws);
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    searchResidents(w, "2006010001");
    contextMenu(child<ReportListView>(&w, "超级列表框4"), 0, StayMenus::kRoomChange);
    RoomChangeWindow *change = window<RoomChangeWindow>("窗口_调换宿舍");
    QVERIFY(change);
    // The rooms offered: of the student's gender, with a free place, not the student's own.
    auto *free = child<ReportListView>(change, "超级列表框_调换宿舍");
    // 201 is full, 301 and 302 are for girls, and 101 is 王伟's own, which leaves 102.
    QCOMPARE(TestSupport::shownColumn(free, 0), QStringList{"102"});
    free->selectRow(0);
    // Picking a row fills the new-room box; the typed value then replaces it.
    QCOMPARE(child<QLineEdit>(change, "编辑框_调换宿舍_新房号")->text(), QString("102"));

    typeInto(child<QLineEdit>(change, "编辑框_调换宿舍_新房号"), newRoom);
    for (int a : answers)
        log.answers.push_back(a ? Messages::Answer::Yes : Messages::Answer::No);
    // The new 入住日期 must be at or after t0.
    const QString t0 = now();
    {
        std::unique_ptr<TestSupport::AnotherDeskWriting> lock;
        if (locked)
            lock = std::make_unique<TestSupport::AnotherDeskWriting>(ws.databasePath());
        click(child<QPushButton>(change, "按钮_调换宿舍_确认"));
    }
    QCOMPARE(describeAll(log.boxes), boxes);
    if (moved) {
        QStringList expected = row;
        // Field 2 is 宿舍号 and field 8 is 入住日期, in kResidentColumns order.
        expected[2] = newRoom;
        QStringList stored = resident(ws, "2006010001");
        QVERIFY2(stored.value(8) >= t0, qPrintable(stored.value(8)));
        expected[8] = stored.value(8);
        QCOMPARE(stored, expected);
        // The old row enters the history as 调宿, and its 迁出日期 equals the new stay's 入住日期.
        QCOMPARE(history(ws), (QList<QStringList>{row + QStringList{"调宿"}}));
        QCOMPARE(ws.scalar("select 迁出日期 from 住宿记录"), stored.value(8));
        // The window closes after a move and stays open after each refusal.
        QVERIFY(!window<RoomChangeWindow>("窗口_调换宿舍"));
    } else {
        QCOMPARE(stateOf(ws), before);
        QVERIFY(window<RoomChangeWindow>("窗口_调换宿舍"));
    }
    QCOMPARE(TestSupport::countsOff(ws), QStringList{});
}

// A grade or a department leaves at once: one history row each, every room lowered by exactly
// its leavers, everyone else stays.
void TestHistory::graduation_data()
{
    QTest::addColumn<bool>("byDepartment");
    QTest::addColumn<QString>("choice");
    QTest::newRow("a grade") << false << "2022级";
    QTest::newRow("a department") << true << "信息工程系";
}

void TestHistory::graduation()
{
    QFETCH(bool, byDepartment);
    QFETCH(QString, choice);
    TestSupport::Workspace ws;
    QStringList sql;
    QStringList leaving, staying;
    // Twelve men's rooms, 301 to 312, with six places each.
    for (int r = 0; r < 12; ++r)
        sql << QStringLiteral("insert into 宿舍信息(宿舍号,可住人数,已住人数,入住性别) values ('%1','6','0','男')").arg(301 + r);
    for (int i = 0; i < 40; ++i) {
        // Grade 2022 studies at 信息工程系, the others elsewhere; "12022级" is not grade 2022.
        const bool leaves = i % 4 != 3;
        const QString gradeClass = leaves ? QStringLiteral("2022级%1班").arg(i % 3 + 1) : (i % 8 == 3 ? "12022级1班" : "2023级1班");
        const QString department = leaves ? "信息工程系" : "经济技术分院";
        // The number is 20 followed by i padded to four digits; i = 5 gives 200005. Numbers
        // therefore rise with i, and leaving is in 学号 order.
        const QString no = QStringLiteral("20%1").arg(i, 4, 10, QChar('0'));
        // Room 301 + i % 12 spreads the 40 students: four each in 301–304 and three in each other
        // room, within six places.
        sql << QStringLiteral("insert into 个人信息(学号,姓名,宿舍号,性别,院系,班级,入住日期) values ('%1','学生%2','%3','男','%4','%5','2022-09-01 08:00:00')")
                   .arg(no).arg(i).arg(301 + i % 12).arg(department, gradeClass);
        (leaves ? leaving : staying) << no;
    }
    // Recounting after all the inserts sets each room's count to those numbers.
    sql << kRecount;
    ws.execAll(sql);
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    w.buildEveryPage();
    // Row -1 opens the menu with no resident row under it.
    contextMenu(child<ReportListView>(&w, "超级列表框4"), -1, StayMenus::kGraduation);
    GraduationWindow *g = window<GraduationWindow>("窗口_毕业迁出");
    QVERIFY(g);
    auto *grades = child<QComboBox>(g, "组合框_毕业迁出_年级");
    // The newest grade first.
    QStringList offered;
    for (int i = 0; i < grades->count(); ++i)
        offered << grades->itemText(i);
    QCOMPARE(offered, (QStringList{"2023级", "2022级", "12022级"}));
    // Both data rows pick the same 30 students, since grade 2022 and 信息工程系 coincide here.
    if (byDepartment)
        child<QRadioButton>(g, "单选框_毕业迁出_按院系")->setChecked(true);
    QComboBox *combo = byDepartment ? child<QComboBox>(g, "组合框_毕业迁出_院系") : grades;
    pick(combo, combo->findText(choice));
    click(child<QPushButton>(g, "按钮_毕业迁出_列出"));
    auto *list = child<ReportListView>(g, "超级列表框_毕业迁出");
    QCOMPARE(TestSupport::shownColumn(list, 0), leaving);
    QCOMPARE(child<QLabel>(g, "标签_毕业迁出_人数")->text(), QString("共30人"));

    // Ok answers the OkCancelSafe confirmation.
    log.answers.push_back(Messages::Answer::Ok);
    const QString t0 = now();
    click(child<QPushButton>(g, "按钮_毕业迁出_确认"));
    QCOMPARE(describeAll(log.boxes),
             (QStringList{describe({"确定为" + choice + "的30名学生办理毕业迁出吗?", "毕业迁出", Messages::Buttons::OkCancelSafe}),
                          plainBox("毕业迁出完成,共迁出30名学生")}));
    QStringList left;
    for (const QStringList &r : ws.rows("select 学号 from 个人信息 order by 学号"))
        left << r.first();
    QCOMPARE(left, staying);
    QStringList kept;
    for (const QStringList &r : ws.rows("select 学号, 迁出方式, 迁出日期 from 住宿记录 order by 学号")) {
        QCOMPARE(r.at(1), QString("毕业迁出"));
        QVERIFY(r.at(2) >= t0);
        kept << r.first();
    }
    QCOMPARE(kept, leaving);
    // The bar ends at the number moved, 30.
    QCOMPARE(child<QProgressBar>(g, "进度条_毕业迁出")->value(), 30);
    // The list empties once its students are gone.
    QCOMPARE(list->rowCount(), 0);
    QCOMPARE(TestSupport::countsOff(ws), QStringList{});
    // The choices left are those of the residents left, in the order they were stored.
    QStringList gradesLeft, departmentsLeft;
    for (int i = 0; i < grades->count(); ++i)
        gradesLeft << grades->itemText(i);
    auto *departments = child<QComboBox>(g, "组合框_毕业迁出_院系");
    for (int i = 0; i < departments->count(); ++i)
        departmentsLeft << departments->itemText(i);
    // 2022级 and 信息工程系 disappear, because no resident belongs to them any more.
    QCOMPARE(gradesLeft, (QStringList{"2023级", "12022级"}));
    QCOMPARE(departmentsLeft, QStringList{"经济技术分院"});
}

// The graduation is all or nothing: a resident of the grade checked in after the listing, or one
// removal the database refuses half-way, leaves every row and count as it was.
void TestHistory::graduationChangesNothingWhenStopped_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("message");
    QTest::newRow("a resident of the grade checked in after the listing")
        << "insert into 个人信息(学号,姓名,宿舍号,性别,院系,班级,入住日期) values ('20220003','丙','301','男','信息工程系','2022级2班','2022-09-02 08:00:00')"
        << "名单已有变化,请重新列出后再确认,数据未作任何修改。";
    QTest::newRow("the removal of the second leaver refused")
        << "create trigger 不许删除 before delete on 个人信息 when old.学号='20220002' begin select raise(abort, 'refused'); end"
        << "毕业迁出失败,数据未作任何修改。";
    // An empty meanwhile means another desk holds a write during the click.
    QTest::newRow("another desk is writing") << QString() << "数据库正忙,请稍后再试";
}

void TestHistory::graduationChangesNothingWhenStopped()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, message);
    // The lock works on a file and the trigger uses SQLite's raise(abort), so only the stale-list
    // row runs on a server.
    if (meanwhile.isEmpty() || meanwhile.startsWith("create trigger"))
        SORVANE_SKIP_ON_SERVER();
    TestSupport::Workspace ws;
    // 301 holds 甲 and 丁 (2), and 302 holds 乙 (1). Listing 2022级 shows 甲 and 乙, because 丁 is 2023级.
    addRoom(ws, "301", "6", "2");
    addRoom(ws, "302", "6", "1");
    addResidentOf(ws, "20220001", "甲", "301", "男", "2022级1班", "信息工程系", "2022-09-01 08:00:00");
    addResidentOf(ws, "20220002", "乙", "302", "男", "2022级1班", "信息工程系", "2022-09-01 08:00:00");
    addResidentOf(ws, "20230001", "丁", "301", "男", "2023级1班", "信息工程系", "2023-09-01 08:00:00");
    ws.exec(kRecount);
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    w.buildEveryPage();
    contextMenu(child<ReportListView>(&w, "超级列表框4"), -1, StayMenus::kGraduation);
    GraduationWindow *g = window<GraduationWindow>("窗口_毕业迁出");
    QVERIFY(g);
    auto *grades = child<QComboBox>(g, "组合框_毕业迁出_年级");
    pick(grades, grades->findText("2022级"));
    click(child<QPushButton>(g, "按钮_毕业迁出_列出"));
    QCOMPARE(child<ReportListView>(g, "超级列表框_毕业迁出")->rowCount(), 2);
    if (!meanwhile.isEmpty())
        ws.exec(meanwhile);
    // Recounting after the insert gives 301 a count of 3 with 丙, so the counts match before the
    // snapshot.
    ws.exec(kRecount);
    const QString before = stateOf(ws);
    log.answers.push_back(Messages::Answer::Ok);
    {
        std::unique_ptr<TestSupport::AnotherDeskWriting> lock;
        if (meanwhile.isEmpty())
            lock = std::make_unique<TestSupport::AnotherDeskWriting>(ws.databasePath());
        click(child<QPushButton>(g, "按钮_毕业迁出_确认"));
    }
    // Only the last box is compared: the one saying why nothing was done.
    QCOMPARE(log.lastText(), message);
    QCOMPARE(stateOf(ws), before);
    // No student was moved, so the bar reads 0.
    QCOMPARE(child<QProgressBar>(g, "进度条_毕业迁出")->value(), 0);
    QCOMPARE(TestSupport::countsOff(ws), QStringList{});
}

SORVANE_TEST_MAIN(TestHistory)
#include "test_history.moc"
