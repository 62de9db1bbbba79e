// The room availability list: which rooms each of the three buttons lists, the cells shown, the
// guard of the number search, and a row pick filling the check-in form's room box.
#include "widgets/Failure.h"
#include "widgets/ReportListView.h"
#include "tests/checkin_support.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

using namespace CheckInTest;
using TestSupport::child;
using TestSupport::click;
using TestSupport::typeInto;

namespace {

// Reads back every row of the list 超级列表框1 through TestSupport::shownRows, one QStringList per row
// with cells in column order; the comparisons below rely on that order.
QList<QStringList> shown(MainWindow &w)
{
    return TestSupport::shownRows(child<ReportListView>(&w, "超级列表框1"));
}

// Keeps only the first cell of each row, the 宿舍号 column, so a test can compare which rooms are
// listed and in what order; no rows gives an empty list.
QStringList shownRooms(MainWindow &w)
{
    QStringList out;
    for (const QStringList &row : shown(w))
        out << row.first();
    return out;
}

// Types the key first and presses second, because the press reads whatever the box holds at that
// moment.
void search(MainWindow &w, const QString &key)
{
    typeInto(child<QLineEdit>(&w, "编辑框_房号查询"), key);
    click(child<QPushButton>(&w, "按钮_查询特定房号"));
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name without the suffix, which then runs once per row.
class TestAvailability : public QObject {
    Q_OBJECT
private slots:
    void columns();
    void cellsAndOrder();
    void conditions_data();
    void conditions();
    void searchByNumber_data();
    void searchByNumber();
    void emptySearchBoxKeepsTheRows();
    void rowPickFillsTheRoomBox();
    void missingFileEmptiesTheList();
    void wrongFormKeepsTheRows();
    void freeRoomsByGender_data();
    void freeRoomsByGender();
};

void TestAvailability::columns()
{
    // Each test builds its own Workspace and hands its directory to MainWindow, so no test sees
    // rooms added by another.
    TestSupport::Workspace ws;
    MainWindow w(ws.dir());
    ReportListView *list = child<ReportListView>(&w, "超级列表框1");
    const std::vector<ReportListView::Column> expected{{"宿舍号", 60, 0},   {"入住性别", 60, 1}, {"电话号码", 100, 1},
                                                       {"可住人数", 60, 1}, {"已住人数", 60, 1}, {"空缺人数", 60, 1},
                                                       {"宿舍设施", 150, 1}};
    // The columns are read from the model, so the view must carry a ReportListModel; qobject_cast
    // gives null for any other model, and the QVERIFY stops the test there.
    auto *model = qobject_cast<ReportListModel *>(list->model());
    QVERIFY(model);
    QCOMPARE(model->columns().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(model->columns()[i].title, expected[i].title);
        QCOMPARE(model->columns()[i].alignment, expected[i].alignment);
        // Widths are checked on the header rather than on the model, so they must be applied to
        // the view's sections, not merely stored in the column list.
        QCOMPARE(list->header()->sectionSize(int(i)), expected[i].width);
    }
    QCOMPARE(list->rowCount(), 0);
}

// Every shown cell, rows in the order the database gives them, the network port not shown.
void TestAvailability::cellsAndOrder()
{
    TestSupport::Workspace ws;
    // 2101 is added before 1101, so a list sorted by number would show them the other way round.
    addRoom(ws, "2101", "4", "1", "女", "8633796", "热水器1台,电风扇2台", "2-18");
    addRoom(ws, "1101", "6", "0", "男", "", "", "1-24");
    addRoom(ws, "1203", "4", "4", "男", "8675889", "桌椅4套", "1-22");
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    // 2101 has 4 places with 1 taken, so its vacancy is 3; 1101 has 6 with 0 taken, so 6; 1203
    // holds 4 of 4 and appears only on the full list. An empty phone or facilities value comes
    // back as an empty cell.
    click(child<QPushButton>(&w, "按钮_查询空房"));
    // Cell order differs from addRoom's argument order: number, gender, phone, capacity,
    // occupancy, then the vacancy as capacity minus occupancy, then facilities.
    QCOMPARE(shown(w), (QList<QStringList>{{"2101", "女", "8633796", "4", "1", "3", "热水器1台,电风扇2台"},
                                           {"1101", "男", "", "6", "0", "6", ""}}));
    click(child<QPushButton>(&w, "按钮_查询满房"));
    QCOMPARE(shown(w), (QList<QStringList>{{"1203", "男", "8675889", "4", "4", "0", "桌椅4套"}}));
    QVERIFY(log.boxes.isEmpty());
    // The connection is closed again after a listing rather than held between presses.
    QVERIFY(!w.database().isOpen());
}

// One room, listed or not by each button. Two whole numbers compare exactly; a floating value
// on either side compares in double precision, 1e-07 apart or less counting as equal.
void TestAvailability::conditions_data()
{
    // Each row gives capacity and occupancy as stored, whether 查询空房 and 查询满房 list the room, and
    // the three numbers the list shows for it.
    QTest::addColumn<QString>("capacity");
    QTest::addColumn<QString>("occupancy");
    QTest::addColumn<bool>("free");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QStringList>("numbers"); // capacity, occupancy, vacancy as shown
    QTest::newRow("empty") << "4" << "0" << true << false << QStringList{"4", "0", "4"};
    QTest::newRow("places left") << "4" << "3" << true << false << QStringList{"4", "3", "1"};
    QTest::newRow("full, 4 of 4") << "4" << "4" << false << true << QStringList{"4", "4", "0"};
    // Occupancy above capacity still counts as full, and the shown vacancy goes negative: 4 - 5 =
    // -1.
    QTest::newRow("over-full, 5 of 4") << "4" << "5" << false << true << QStringList{"4", "5", "-1"};
    // A negative occupancy is taken as it is: 2 - (-1) = 3 free places, so the room is free.
    QTest::newRow("negative count") << "2" << "-1" << true << false << QStringList{"2", "-1", "3"};
    // At the top of the int range, 2147483647 - 2147483646 = 1 must come out without overflow, and
    // the room is free.
    QTest::newRow("largest whole numbers") << "2147483647" << "2147483646" << true << false << QStringList{"2147483647", "2147483646", "1"};
    // 4.00000001 - 4 = 1e-08, which is within 1e-07, so the two count as equal and the room is
    // full; the shown capacity drops the fraction to 4.
    QTest::newRow("float capacity within 1e-07 above") << "4.00000001" << "4" << false << true << QStringList{"4", "4", "0"};
    // 3.99999999 is also within 1e-07 of 4, so the room is full; it is shown as 3, not rounded to
    // 4, and the shown vacancy is 3 - 4 = -1.
    QTest::newRow("float capacity within 1e-07 below") << "3.99999999" << "4" << false << true << QStringList{"3", "4", "-1"};
    // 4.000001 is 1e-06 above 4, beyond the tolerance, so the room is free even though its shown
    // vacancy is 0.
    QTest::newRow("float capacity beyond 1e-07") << "4.000001" << "4" << true << false << QStringList{"4", "4", "0"};
    // 3.5 is below 4, so occupancy exceeds capacity and the room is full; it is shown as 3 with a
    // vacancy of -1.
    QTest::newRow("float capacity below") << "3.5" << "4" << false << true << QStringList{"3", "4", "-1"};
    QTest::newRow("both floats, equal") << "4.5" << "4.5" << false << true << QStringList{"4", "4", "0"};
    // 2.5 is shown as 2 and the vacancy as 4 - 2 = 2; the room is free because 2.5 lies below 4.
    QTest::newRow("float count, places left") << "4" << "2.5" << true << false << QStringList{"4", "2", "2"};
}

void TestAvailability::conditions()
{
    QFETCH(QString, capacity);
    QFETCH(QString, occupancy);
    QFETCH(bool, free);
    QFETCH(bool, full);
    QFETCH(QStringList, numbers);
    if (capacity.contains('.') || occupancy.contains('.'))
        SORVANE_SKIP_ON_SERVER(); // the server keeps no fraction in a whole-number column
    TestSupport::Workspace ws;
    addRoom(ws, "301", capacity, occupancy);
    // The float rows must reach the table as a floating value, not as text or a truncated integer,
    // for the tolerance to be what is tested.
    if (capacity.contains('.'))
        QCOMPARE(ws.scalar("select typeof(可住人数) from 宿舍信息"), QString("real"));
    // Taken before the window opens and compared at the end: none of the three presses may change
    // the file.
    const QString before = ws.snapshot();
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    // The fixed cells are those addRoom stores when given only the number and the two counts;
    // numbers supplies capacity, occupancy and vacancy between them.
    const QList<QStringList> row{QStringList{"301", "男", "8669399"} + numbers + QStringList{"桌椅4套"}};

    click(child<QPushButton>(&w, "按钮_查询空房"));
    QCOMPARE(shown(w), free ? row : QList<QStringList>{});
    // The number search keeps the free condition, so searching the room's own number must give the
    // same answer as 查询空房.
    search(w, "301");
    QCOMPARE(shown(w), free ? row : QList<QStringList>{});
    click(child<QPushButton>(&w, "按钮_查询满房"));
    // 查询满房 replaces whatever the search left with its own result.
    QCOMPARE(shown(w), full ? row : QList<QStringList>{});
    QVERIFY(log.boxes.isEmpty());
    QCOMPARE(ws.snapshot(), before);
}

// "查询" lists the rooms with free places whose number contains the key anywhere; the
// wildcards of like keep their meaning and a quote is just a character.
void TestAvailability::searchByNumber_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("rooms");
    // 101, 210 and 1010 contain 10 and are free; 310 (full) and 110 (over-full) contain it too but
    // are left out. The order follows insertion.
    QTest::newRow("10") << "10" << QStringList{"101", "210", "1010"};
    QTest::newRow("whole number of a full room") << "310" << QStringList{};
    QTest::newRow("no such number") << "999" << QStringList{};
    // _ takes exactly one character, so 2_0 matches 210 but not 20, which has nothing between the
    // 2 and the 0.
    QTest::newRow("_ matches one character") << "2_0" << QStringList{"210"};
    // % alone matches every number, leaving exactly the five free rooms.
    QTest::newRow("% matches anything") << "%" << QStringList{"101", "210", "1010", "1'2", "20"};
    // addRoom is given 1''2 and the list shows 1'2, so the room holds a single quote, and the key
    // ' finds it.
    QTest::newRow("a quote") << "'" << QStringList{"1'2"};
    // No number contains a blank, so nothing is listed; unlike an empty box, a blank key raises no
    // message.
    QTest::newRow("a blank") << " " << QStringList{};
}

void TestAvailability::searchByNumber()
{
    QFETCH(QString, key);
    QFETCH(QStringList, rooms);
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "1");
    addRoom(ws, "210", "6", "0");
    addRoom(ws, "310", "4", "4");  // full
    addRoom(ws, "1010", "8", "7");
    addRoom(ws, "110", "4", "5");  // over-full
    addRoom(ws, "1''2", "2", "0");
    addRoom(ws, "20", "2", "1");
    // Compared at the end: a search writes nothing, whatever the key.
    const QString before = ws.snapshot();
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    click(child<QPushButton>(&w, "按钮_查询满房")); // rows that the search must replace
    search(w, key);
    // An empty expectation also checks that the 查询满房 rows (310 and 110) were cleared rather than
    // left standing.
    QCOMPARE(shownRooms(w), rooms);
    QVERIFY(log.boxes.isEmpty());
    QCOMPARE(ws.snapshot(), before);
}

void TestAvailability::emptySearchBoxKeepsTheRows()
{
    SORVANE_SKIP_ON_SERVER();
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "1");
    addRoom(ws, "102", "4", "4");
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    click(child<QPushButton>(&w, "按钮_查询空房"));
    const QList<QStringList> rows = shown(w);
    // Only 101 is free; 102 holds 4 of 4.
    QCOMPARE(rows.size(), 1);
    // Even with the file gone the guard stops before the database is touched.
    QVERIFY(QFile::rename(ws.databasePath(), ws.databasePath() + ".away"));
    typeInto(child<QLineEdit>(&w, "编辑框_房号查询"), "");
    click(child<QPushButton>(&w, "按钮_查询特定房号"));
    // Exactly one box, the prompt; no second box about the missing file.
    QCOMPARE(describeAll(log.boxes), QStringList{plainBox("请输入欲查询的宿舍号!")});
    // The guard leaves the earlier rows in place instead of clearing the list.
    QCOMPARE(shown(w), rows);
    // The file is still absent, so the press created nothing at that path.
    QVERIFY(!QFile::exists(ws.databasePath()));
}

void TestAvailability::rowPickFillsTheRoomBox()
{
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "4");
    addRoom(ws, "102", "4", "4");
    addRoom(ws, "103", "4", "0");
    const QString before = ws.snapshot();
    MainWindow w(ws.dir());
    // Row rectangles and mouse clicks need the list laid out on screen, so the test waits until
    // the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ReportListView *list = child<ReportListView>(&w, "超级列表框1");
    QLineEdit *roomBox = child<QLineEdit>(&w, "编辑框_入住房号");
    // A value that no row holds, so any later change in the box can only come from a pick.
    typeInto(roomBox, "999");

    // A full room can be picked too: nothing prevents checking into it.
    click(child<QPushButton>(&w, "按钮_查询满房"));
    // Refreshing the list alone does not touch the box.
    QCOMPARE(roomBox->text(), QString("999"));
    // The full list holds 101 and 102 in insertion order, so row 1 is 102; the centre of its first
    // cell is clicked in the viewport, as a user would click it.
    const QRect second = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    QCOMPARE(list->selectedRow(), 1);
    QCOMPARE(roomBox->text(), QString("102"));
    // Moving the selection with the keyboard fills the box too, so the fill follows the current
    // row and not only mouse clicks.
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(roomBox->text(), QString("101"));

    // A hand edit after the pick is what the press takes.
    typeInto(child<QLineEdit>(&w, "编辑框_入住姓名"), "王伟");
    typeInto(child<QLineEdit>(&w, "编辑框_入住学号"), "2006010001");
    typeInto(roomBox, "101A");
    click(child<QPushButton>(&w, "按钮_登记入住"));
    // The pending record takes the box text at the moment of the press, after the hand edit.
    QCOMPARE(w.state().pendingCheckIn.RoomNo, QString("101A"));
    // The press only prepares the record and opens the confirmation; the file is unchanged.
    QCOMPARE(ws.snapshot(), before);
}

void TestAvailability::missingFileEmptiesTheList()
{
    SORVANE_SKIP_ON_SERVER();
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "1");
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    click(child<QPushButton>(&w, "按钮_查询空房"));
    QCOMPARE(shownRooms(w), QStringList{"101"});
    // The first listing succeeded; the file is removed afterwards so that the next press fails to
    // open it.
    QVERIFY(QFile::remove(ws.databasePath()));
    click(child<QPushButton>(&w, "按钮_查询空房"));
    // A failed open clears the old rows, unlike the empty-key guard and the unreadable value in
    // wrongFormKeepsTheRows, which both keep them.
    QCOMPARE(shownRooms(w), QStringList{});
    search(w, "1");
    QCOMPARE(shownRooms(w), QStringList{});
    const QString missing = plainBox("无法打开数据库文件: " + ws.databasePath());
    // One box per press, each naming the full database path.
    QCOMPARE(describeAll(log.boxes), (QStringList{missing, missing}));
    // Neither press created an empty file in its place.
    QVERIFY(!QFile::exists(ws.databasePath()));
}

void TestAvailability::wrongFormKeepsTheRows()
{
    SORVANE_SKIP_ON_SERVER();
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "1");
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    click(child<QPushButton>(&w, "按钮_查询空房"));
    // Written straight into the file after the first listing: 102 gets the text four as its
    // capacity, which is not a number.
    ws.exec("insert into 宿舍信息(宿舍号,可住人数,已住人数) values ('102','four',0)");
    const QString before = ws.snapshot();
    click(child<QPushButton>(&w, "按钮_查询满房"));
    QCOMPARE(describeAll(log.boxes), QStringList{plainBox(kSchemaMismatchMessage)});
    // The rows from the earlier 查询空房 survive the failed 查询满房.
    QCOMPARE(shownRooms(w), QStringList{"101"});
    QCOMPARE(ws.snapshot(), before);
    // The connection is closed even after the failure.
    QVERIFY(!w.database().isOpen());
}

// 查询空房 narrowed by the gender picked beside the buttons: that gender's free rooms and the free
// rooms kept for neither; 查询满房 takes no notice of it.
void TestAvailability::freeRoomsByGender_data()
{
    // pick is the gender box's index; the test checks that the box holds three items.
    QTest::addColumn<int>("pick");
    QTest::addColumn<QStringList>("free");
    // Index 0 lists every free room, whatever its gender.
    QTest::newRow("全部") << 0 << QStringList{"101", "102", "103"};
    // Index 1 keeps the 男 room 101 and room 103, which has no gender, and drops the 女 room 102.
    QTest::newRow("男") << 1 << QStringList{"101", "103"};
    QTest::newRow("女") << 2 << QStringList{"102", "103"};
}

void TestAvailability::freeRoomsByGender()
{
    QFETCH(int, pick);
    QFETCH(QStringList, free);
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "1", "男");
    addRoom(ws, "102", "4", "0", "女");
    addRoom(ws, "103", "4", "0", "");
    // 104 and 105 are full, one per gender, to show that the pick has no effect on 查询满房.
    addRoom(ws, "104", "2", "2", "男");
    addRoom(ws, "105", "2", "2", "女");
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    auto *gender = child<QComboBox>(&w, "组合框_查询空房_性别");
    QCOMPARE(gender->count(), 3);
    // The pick is made before the press, because the press reads the box's current choice.
    TestSupport::pick(gender, pick);
    click(child<QPushButton>(&w, "按钮_查询空房"));
    QCOMPARE(shownRooms(w), free);
    click(child<QPushButton>(&w, "按钮_查询满房"));
    QCOMPARE(shownRooms(w), (QStringList{"104", "105"}));
    QVERIFY(log.boxes.isEmpty());
}

SORVANE_TEST_MAIN(TestAvailability)
#include "test_availability.moc"
