// The room information page: registering, listing, picking, changing and deleting rooms, through
// the real widgets, checked against both the list view and the rows of the database file.
#include "widgets/Failure.h"
#include "app/MainWindow.h"
#include "widgets/ReportListView.h"
#include "tests/support/TestSupport.h"
#include "core/Rooms.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using TestSupport::child;
using TestSupport::click;
using TestSupport::typeInto;

namespace {

const QString kDuplicate = QStringLiteral("录入失败,请检查房号是否重复");
const QString kDefaultFacilities = QStringLiteral("热水器1台,电风扇2台,电视机1台,桌椅4套");

// One form's worth of room values, as the user types them.
struct Form {
    QString number;
    int gender = -1; // index in the gender list; -1 for nothing picked
    QString telephone;
    QString capacity;
    QString port;
    QString facilities;
};

// A main window on a fresh database, showing the room page, with every message box recorded.
class Page {
public:
    Page()
        : w(ws.dir())
    {
        child<QTabWidget>(&w, "高级选择夹1")->setCurrentIndex(1);
        QCoreApplication::processEvents();
    }

    TestSupport::Workspace ws;
    TestSupport::MessageLog log;
    MainWindow w;

    ReportListView *list() { return child<ReportListView>(&w, "超级列表框2"); }
    QLineEdit *number() { return child<QLineEdit>(&w, "编辑框_宿舍房号登记"); }
    QComboBox *gender() { return child<QComboBox>(&w, "组合框_宿舍性别登记"); }
    QLineEdit *telephone() { return child<QLineEdit>(&w, "编辑框_宿舍电话登记"); }
    QLineEdit *capacity() { return child<QLineEdit>(&w, "编辑框_宿舍可住人数登记"); }
    QLineEdit *port() { return child<QLineEdit>(&w, "编辑框_宿舍网线端口号登记"); }
    QPlainTextEdit *facilities() { return child<QPlainTextEdit>(&w, "编辑框_宿舍设施登记"); }

    void fill(const Form &f)
    {
        typeInto(number(), f.number);
        TestSupport::pick(gender(), f.gender);
        typeInto(telephone(), f.telephone);
        typeInto(capacity(), f.capacity);
        typeInto(port(), f.port);
        typeInto(facilities(), f.facilities);
    }
    Form form()
    {
        return {number()->text(), gender()->currentIndex(), telephone()->text(), capacity()->text(),
                port()->text(), facilities()->toPlainText()};
    }

    void press(const char *button) { click(child<QPushButton>(&w, button)); }
    void registerRoom() { press("按钮_房间信息录入"); }
    void modifyRoom() { press("按钮_修改房间信息"); }
    void deleteRoom() { press("按钮_删除房间"); }
    void listAll() { press("按钮所有房间列表"); }

    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ReportListView *view = list();
        const QRect rect = view->visualRect(view->model()->index(row, 1));
        QVERIFY2(rect.isValid(), "row not laid out");
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, rect.center());
    }

    // What the list shows, row by row, all six cells.
    QList<QStringList> shown() { return TestSupport::shownRows(list()); }
    // The rows of 宿舍信息 in the order the listing's own statement returns them, laid out as
    // the list shows them: number, gender, telephone, capacity, port, facilities.
    QList<QStringList> table() const
    {
        QList<QStringList> out;
        // Columns of 宿舍信息: 宿舍号, 可住人数, 已住人数, 宿舍设施, 宿舍电话, 网线端口, 入住性别.
        for (const QStringList &r : ws.rows("select * from 宿舍信息 "))
            out << QStringList{r.at(0), r.at(6), r.at(4), r.at(1), r.at(5), r.at(3)};
        return out;
    }
    // One stored room: capacity, occupancy, facilities, telephone, port, gender.
    QStringList stored(const QString &roomNo) const
    {
        const QList<QStringList> r = ws.rows(
            "select 可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别 from 宿舍信息 where 宿舍号='"
            + QString(roomNo).replace("'", "''") + "'");
        return r.size() == 1 ? r.first() : QStringList{QString("<%1 rows>").arg(r.size())};
    }
};

// Inserts rooms straight into the file: number, capacity, occupancy, facilities, phone, port, gender.
void seed(const TestSupport::Workspace &ws, const QList<QStringList> &rooms)
{
    for (const QStringList &r : rooms) {
        QStringList v;
        for (const QString &s : r)
            v << "'" + QString(s).replace("'", "''") + "'";
        ws.exec("insert into 宿舍信息 values (" + v.join(',') + ")");
    }
}

} // namespace

class TestRooms : public QObject {
    Q_OBJECT
private slots:
    void pageAtStart();
    void registration_data();
    void registration();
    void duplicateIsRefused();
    void registrationWithoutDatabaseFile();
    void listingShowsTheTable();
    void listingOfAFileOfTheWrongForm();
    void rowPick_data();
    void rowPick();
    void keyboardPick();
    void clearedSelectionLeavesTheForm();
    void onlyASelectionFillsTheForm();
    void modification_data();
    void modification();
    void modificationAfterTheNumberWasEdited();
    void deletionTakesTheSelectedRowNotTheForm();
    void deletionWithNothingSelected();
    void quotesThroughEveryAction();
    void deletionOfAnOccupiedRoomIsRefused();
    void deletionOfAnEmptyRoomAsks_data();
    void deletionOfAnEmptyRoomAsks();
    void capacityMustBeAWholeNumber_data();
    void capacityMustBeAWholeNumber();
    void tabInFacilitiesMovesFocus();
    void insertThatStoresNoRowFails();
    void countsAskedOfTheDatabase_data();
    void countsAskedOfTheDatabase();
};

void TestRooms::pageAtStart()
{
    Page p;
    ReportListView *list = p.list();
    const QList<std::tuple<QString, int, int>> columns{
        {"宿舍号", 60, 0}, {"入住性别", 60, 1}, {"电话号码", 100, 1},
        {"可住人数", 60, 1}, {"网线端口", 60, 1}, {"宿舍设施", 150, 1}};
    QCOMPARE(list->model()->columnCount(), columns.size());
    for (int c = 0; c < columns.size(); ++c) {
        const auto &[title, width, align] = columns.at(c);
        QCOMPARE(list->model()->headerData(c, Qt::Horizontal).toString(), title);
        QCOMPARE(list->header()->sectionSize(c), width);
        const auto expected = align == 1 ? Qt::AlignRight : Qt::AlignLeft;
        QCOMPARE(list->model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
                 Qt::Alignment(expected));
    }
    QCOMPARE(list->rowCount(), 0);
    QCOMPARE(child<QPushButton>(&p.w, "按钮所有房间列表")->text(), QString("所有房间列表"));
    QCOMPARE(child<QPushButton>(&p.w, "按钮_删除房间")->text(), QString("删除房间"));
    QCOMPARE(child<QPushButton>(&p.w, "按钮_房间信息录入")->text(), QString("信息录入"));
    QCOMPARE(child<QPushButton>(&p.w, "按钮_修改房间信息")->text(), QString("信息修改"));
    QCOMPARE(p.gender()->count(), 2);
    QCOMPARE(p.gender()->itemText(0), QString("男"));
    QCOMPARE(p.gender()->itemText(1), QString("女"));
    QCOMPARE(p.gender()->currentIndex(), -1);
    QCOMPARE(p.facilities()->toPlainText(), kDefaultFacilities);
    QVERIFY(!p.w.database().isOpen());
}

void TestRooms::registration_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("gender");
    QTest::addColumn<QString>("telephone");
    QTest::addColumn<QString>("capacity");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("facilities");
    QTest::addColumn<QString>("storedCapacity");
    QTest::addColumn<QString>("storedGender");

    QTest::newRow("male room") << "101" << 0 << "866" << "4" << "B3" << kDefaultFacilities << "4" << "男";
    QTest::newRow("female room") << "2201" << 1 << "8650573" << "6" << "2-14" << kDefaultFacilities << "6" << "女";
    QTest::newRow("leading zero") << "102" << 0 << "866" << "04" << "B3" << "x" << "4" << "男";
    QTest::newRow("full-width digits in capacity") << "103" << 1 << "866" << "３" << "B3" << "x" << "3" << "女";
    QTest::newRow("nothing picked, everything else empty") << "" << -1 << "" << "0" << "" << "" << "0" << "";
    QTest::newRow("blanks kept") << " 104 " << 0 << " 866" << " 5" << "B3 " << " x " << "5" << "男";
    QTest::newRow("facilities over several lines")
        << "105" << 1 << "866" << "4" << "B3" << "热水器1台\n电风扇2台\n\n桌椅4套\n" << "4" << "女";
    QTest::newRow("quotes in every other field") << "1'01" << 0 << "86'6" << "4" << "B'3" << "It's" << "4" << "男";
    QTest::newRow("statement-like text")
        << "x'); delete from 宿舍信息; --" << 0 << "'" << "3" << "''" << "'); drop table 宿舍信息; --" << "3" << "男";
}

void TestRooms::registration()
{
    QFETCH(QString, number);
    QFETCH(int, gender);
    QFETCH(QString, telephone);
    QFETCH(QString, capacity);
    QFETCH(QString, port);
    QFETCH(QString, facilities);
    QFETCH(QString, storedCapacity);
    QFETCH(QString, storedGender);

    Page p;
    seed(p.ws, {{"900", "4", "2", "old", "1", "A1", "女"}});
    p.fill({number, gender, telephone, capacity, port, facilities});
    p.registerRoom();

    QVERIFY(p.log.boxes.isEmpty());
    QCOMPARE(p.stored(number), (QStringList{storedCapacity, "0", facilities, telephone, port, storedGender}));
    QCOMPARE(p.stored("900"), (QStringList{"4", "2", "old", "1", "A1", "女"}));
    // The list, empty before, now shows the whole table, the new room included.
    QCOMPARE(p.list()->rowCount(), 2);
    QCOMPARE(p.shown(), p.table());
    QCOMPARE(p.shown().at(1), (QStringList{number, storedGender, telephone, storedCapacity, port, facilities}));
    // The form keeps what was typed; pressing again is refused as a duplicate.
    QCOMPARE(p.form().number, number);
    QCOMPARE(p.form().capacity, capacity);
    const QString before = p.ws.snapshot();
    p.registerRoom();
    QCOMPARE(p.log.boxes.size(), 1);
    QCOMPARE(p.log.lastText(), kDuplicate);
    QVERIFY(!p.w.database().isOpen());
    QCOMPARE(p.ws.snapshot(), before);
}

void TestRooms::duplicateIsRefused()
{
    Page p;
    p.fill({"101", 0, "866", "4", "B3", kDefaultFacilities});
    p.registerRoom();
    QVERIFY(p.log.boxes.isEmpty());
    // Another desk adds a room; this list has not been rebuilt since, so it still shows one row.
    seed(p.ws, {{"102", "6", "1", "y", "2", "B4", "女"}});
    const QList<QStringList> listed = p.shown();
    QCOMPARE(listed.size(), 1);
    const QString before = p.ws.snapshot();

    p.fill({"101", 1, "999", "8", "Z9", "other"});
    p.registerRoom();

    QCOMPARE(p.log.boxes.size(), 1);
    QCOMPARE(p.log.boxes.first().text, kDuplicate);
    QCOMPARE(p.log.boxes.first().title, QString());
    QCOMPARE(p.log.boxes.first().buttons, Messages::Buttons::Ok);
    QCOMPARE(p.ws.snapshot(), before);
    QCOMPARE(p.shown(), listed); // not rebuilt
    QVERIFY(!p.w.database().isOpen());
}

void TestRooms::registrationWithoutDatabaseFile()
{
    SORVANE_SKIP_ON_SERVER();
    Page p;
    QVERIFY(QFile::remove(p.ws.databasePath()));
    p.fill({"101", 0, "866", "4", "B3", "x"});
    p.registerRoom();
    const QString missing = "无法打开数据库文件: " + p.ws.databasePath();
    QCOMPARE(p.log.lastText(), missing);
    QVERIFY(!QFile::exists(p.ws.databasePath()));
    // Changing, deleting and listing name the same cause and show an empty list.
    p.modifyRoom();
    p.deleteRoom();
    p.listAll();
    QCOMPARE(p.log.boxes.size(), 4);
    for (const Messages::Box &box : p.log.boxes)
        QCOMPARE(box.text, missing);
    QCOMPARE(p.list()->rowCount(), 0);
    QVERIFY(!QFile::exists(p.ws.databasePath()));
    QVERIFY(!p.w.database().isOpen());
}

void TestRooms::listingShowsTheTable()
{
    Page p;
    seed(p.ws, {{"1101", "6", "6", "a", "8669399", "1-24", "男"},
                {"11", "4", "0", "b\nc", "", "", "女"},
                {"2101", "8", "9", "", "8633796", "2-18", ""}});
    // Numbers of other kinds are cut toward zero; the occupancy is read but never shown. (The
    // server keeps no fraction in a whole-number column.)
    const bool server = TestSupport::Workspace::onServer();
    p.ws.exec(QString("insert into 宿舍信息 values ('3101', %1, %2, 'd', '1', '3-01', '男')").arg(server ? "4" : "4.7", server ? "1" : "1.5"));
    p.ws.exec(QString("insert into 宿舍信息 values ('3102', %1, 0, 'e', '2', '3-02', '男')").arg(server ? "-2" : "-2.9"));
    p.listAll();
    QVERIFY(p.log.boxes.isEmpty());
    QCOMPARE(p.shown(), (QList<QStringList>{{"1101", "男", "8669399", "6", "1-24", "a"},
                                            {"11", "女", "", "4", "", "b\nc"},
                                            {"2101", "", "8633796", "8", "2-18", ""},
                                            {"3101", "男", "1", "4", "3-01", "d"},
                                            {"3102", "男", "2", "-2", "3-02", "e"}}));
    QVERIFY(!p.w.database().isOpen());

    // A room added elsewhere appears at the next press; an emptied table empties the list.
    seed(p.ws, {{"4101", "2", "0", "f", "3", "4-01", "女"}});
    p.listAll();
    QCOMPARE(p.list()->rowCount(), 6);
    QCOMPARE(p.shown().last().first(), QString("4101"));
    p.ws.exec("delete from 宿舍信息");
    p.listAll();
    QCOMPARE(p.list()->rowCount(), 0);
    QVERIFY(p.log.boxes.isEmpty());
}

void TestRooms::listingOfAFileOfTheWrongForm()
{
    SORVANE_SKIP_ON_SERVER();
    Page p;
    seed(p.ws, {{"101", "4", "0", "a", "1", "B1", "男"}});
    p.listAll();
    QCOMPARE(p.list()->rowCount(), 1);
    // Text where the capacity belongs: the listing stops, says so, and the list keeps its rows.
    p.ws.exec("insert into 宿舍信息 values ('102', '四', 0, 'b', '2', 'B2', '女')");
    p.listAll();
    QCOMPARE(p.log.boxes.size(), 1);
    QCOMPARE(p.log.lastText(), kSchemaMismatchMessage);
    QCOMPARE(p.shown(), (QList<QStringList>{{"101", "男", "1", "4", "B1", "a"}}));
    QVERIFY(!p.w.database().isOpen());
    // A registration is stored, but the list rebuilt after it cannot be shown: the user is told
    // that the room was saved, not that nothing was changed.
    p.fill({"103", 0, "3", "2", "B3", "c"});
    p.registerRoom();
    QCOMPARE(p.log.boxes.size(), 2);
    QCOMPARE(p.log.lastText(), QString("修改已保存,但列表无法显示: 数据库文件的格式不正确"));
    QCOMPARE(p.stored("103"), (QStringList{"2", "0", "c", "3", "B3", "男"}));
    QCOMPARE(p.shown(), (QList<QStringList>{{"101", "男", "1", "4", "B1", "a"}}));
    QVERIFY(!p.w.database().isOpen());
}

void TestRooms::rowPick_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("genderIndex");
    QTest::newRow("男") << 0 << 0;
    QTest::newRow("女") << 1 << 1;
    QTest::newRow("empty gender") << 2 << 1;
    QTest::newRow("男 with a blank") << 3 << 1;
    QTest::newRow("several lines, quotes") << 4 << 0;
}

void TestRooms::rowPick()
{
    QFETCH(int, row);
    QFETCH(int, genderIndex);
    Page p;
    seed(p.ws, {{"101", "4", "3", "a", "866", "B1", "男"},
                {"102", "6", "0", "b", "867", "B2", "女"},
                {"103", "2", "0", "", "", "", ""},
                {"104", "8", "1", "d", "869", "B4", "男 "},
                {"1'05", "04", "0", "It's\nline two", "8'7", "B'5", "男"}});
    p.listAll();
    // The form holds something else before the pick; every box is overwritten.
    p.fill({"999", 1 - genderIndex, "000", "77", "Z", "old\ntext"});

    p.clickRow(row);

    QCOMPARE(p.list()->selectedRow(), row);
    const QStringList cells = p.shown().at(row);
    const Form f = p.form();
    QCOMPARE(f.number, cells.at(0));
    QCOMPARE(f.telephone, cells.at(2));
    QCOMPARE(f.capacity, cells.at(3));
    QCOMPARE(f.port, cells.at(4));
    QCOMPARE(f.facilities, cells.at(5));
    QCOMPARE(f.gender, genderIndex);
    QVERIFY(p.log.boxes.isEmpty());
    QVERIFY(!p.w.database().isOpen());
}

void TestRooms::keyboardPick()
{
    Page p;
    seed(p.ws, {{"101", "4", "3", "a", "866", "B1", "男"},
                {"102", "6", "0", "b", "867", "B2", "女"},
                {"103", "2", "0", "c", "868", "B3", "男"}});
    p.listAll();
    p.clickRow(0);
    QCOMPARE(p.form().number, QString("101"));
    QTest::keyClick(p.list(), Qt::Key_Down);
    QCOMPARE(p.list()->selectedRow(), 1);
    QCOMPARE(p.form().number, QString("102"));
    QCOMPARE(p.form().gender, 1);
    QCOMPARE(p.form().facilities, QString("b"));
    QTest::keyClick(p.list(), Qt::Key_End);
    QCOMPARE(p.form().number, QString("103"));
    QCOMPARE(p.form().gender, 0);
    QTest::keyClick(p.list(), Qt::Key_Up);
    QCOMPARE(p.form().number, QString("102"));
    QCOMPARE(p.form().telephone, QString("867"));
}

void TestRooms::clearedSelectionLeavesTheForm()
{
    Page p;
    seed(p.ws, {{"101", "4", "3", "a", "866", "B1", "男"}, {"102", "6", "0", "b", "867", "B2", "女"}});
    p.listAll();
    p.clickRow(1);
    QCOMPARE(p.form().number, QString("102"));
    // Deselecting the row with Ctrl+click, then rebuilding the list, both clear the selection.
    p.clickRow(1, Qt::ControlModifier);
    QCOMPARE(p.list()->selectedRow(), -1);
    typeInto(p.telephone(), "edited");
    p.listAll();
    QCOMPARE(p.list()->selectedRow(), -1);
    const Form f = p.form();
    QCOMPARE(f.number, QString("102"));
    QCOMPARE(f.telephone, QString("edited"));
    QCOMPARE(f.gender, 1);
    QCOMPARE(f.facilities, QString("b"));
}

// The form is filled when the user selects a row, and only then. The list view announces a
// change of its current row, which is not the same thing: tabbing into the list makes row 0
// current without selecting it, and selecting the current row again after it was deselected
// changes no current row. Both are marked until the list view announces selections instead.
void TestRooms::onlyASelectionFillsTheForm()
{
    Page p;
    seed(p.ws, {{"101", "4", "3", "a", "866", "B1", "男"}, {"102", "6", "0", "b", "867", "B2", "女"}});
    p.listAll();
    QVERIFY(QTest::qWaitForWindowActive(&p.w));
    typeInto(p.number(), "typed");
    p.list()->setFocus(Qt::TabFocusReason);
    QCOMPARE(p.list()->selectedRow(), -1);
    QCOMPARE(p.form().number, QString("typed"));

    p.clickRow(1);
    p.clickRow(1, Qt::ControlModifier);
    typeInto(p.number(), "typed");
    p.clickRow(1);
    QCOMPARE(p.list()->selectedRow(), 1);
    QCOMPARE(p.form().number, QString("102"));
}

void TestRooms::modification_data()
{
    QTest::addColumn<QString>("capacity");
    QTest::addColumn<QString>("storedCapacity");
    QTest::addColumn<bool>("asked"); // below the occupancy: asked first, answered 是
    QTest::newRow("below the occupancy") << "2" << "2" << true;
    QTest::newRow("leading zero") << "08" << "8" << false;
    QTest::newRow("full-width digits") << "０８" << "8" << false;
    QTest::newRow("equal to the occupancy") << "3" << "3" << false;
}

void TestRooms::modification()
{
    QFETCH(QString, capacity);
    QFETCH(QString, storedCapacity);
    QFETCH(bool, asked);
    Page p;
    p.log.unqueuedYesNo = Messages::Answer::Yes;
    seed(p.ws, {{"101", "4", "3", "a", "866", "B1", "男"}, {"102", "6", "5", "b", "867", "B2", "女"}});
    p.listAll();
    p.clickRow(0);
    typeInto(p.capacity(), capacity);
    typeInto(p.telephone(), "8651234");
    typeInto(p.port(), "C7");
    typeInto(p.facilities(), "空调1台\n桌椅4套");
    TestSupport::pick(p.gender(), 1);

    p.log.watched = &p.w.database();
    p.modifyRoom();

    QCOMPARE(p.log.boxes.size(), asked ? 1 : 0);
    QCOMPARE(p.log.openWhileShown, QList<bool>(p.log.boxes.size(), false));
    if (asked) {
        QCOMPARE(p.log.boxes.first().text, QString("可住人数少于已住人数(3),仍要修改吗?"));
        QCOMPARE(p.log.boxes.first().buttons, Messages::Buttons::YesNo);
    }
    QCOMPARE(p.stored("101"), (QStringList{storedCapacity, "3", "空调1台\n桌椅4套", "8651234", "C7", "女"}));
    QCOMPARE(p.stored("102"), (QStringList{"6", "5", "b", "867", "B2", "女"}));
    QCOMPARE(p.shown(), p.table());
    QCOMPARE(p.shown().first(), (QStringList{"101", "女", "8651234", storedCapacity, "C7", "空调1台\n桌椅4套"}));
    QCOMPARE(p.form().capacity, capacity); // the form keeps what was typed
    QVERIFY(!p.w.database().isOpen());
}

void TestRooms::modificationAfterTheNumberWasEdited()
{
    Page p;
    seed(p.ws, {{"101", "4", "3", "a", "866", "B1", "男"}, {"102", "6", "5", "b", "867", "B2", "女"}});
    p.listAll();
    p.clickRow(0);
    typeInto(p.number(), "102");
    typeInto(p.capacity(), "9");
    p.modifyRoom();
    // The room with the new number takes the form's values; the one the form came from stays.
    QCOMPARE(p.stored("101"), (QStringList{"4", "3", "a", "866", "B1", "男"}));
    QCOMPARE(p.stored("102"), (QStringList{"9", "5", "a", "866", "B1", "男"}));
    QCOMPARE(p.list()->rowCount(), 2);
    QCOMPARE(p.shown(), p.table());

    // A number that names no room changes nothing, silently; the list is still rebuilt.
    seed(p.ws, {{"103", "2", "0", "c", "868", "B3", "男"}});
    const QString before = p.ws.snapshot();
    typeInto(p.number(), "999");
    p.modifyRoom();
    QCOMPARE(p.ws.snapshot(), before);
    QCOMPARE(p.list()->rowCount(), 3);
    QCOMPARE(p.shown(), p.table());
    QVERIFY(p.log.boxes.isEmpty());
}

void TestRooms::deletionTakesTheSelectedRowNotTheForm()
{
    Page p;
    seed(p.ws, {{"101", "4", "0", "a", "866", "B1", "男"},
                {"102", "6", "2", "b", "867", "B2", "女"},
                {"103", "2", "0", "c", "868", "B3", "男"}});
    p.ws.exec("insert into 个人信息(学号,姓名,宿舍号) values ('20080101','张三','103')");
    p.log.unqueuedYesNo = Messages::Answer::Yes;
    p.listAll();
    p.clickRow(1);
    typeInto(p.number(), "101"); // the form now names another room

    p.deleteRoom();

    QCOMPARE(p.log.boxes.size(), 1);
    QCOMPARE(p.log.lastText(), QString("确定要删除宿舍102吗?"));
    QCOMPARE(p.ws.rows("select 宿舍号 from 宿舍信息 order by rowid"), (QList<QStringList>{{"101"}, {"103"}}));
    QCOMPARE(p.shown(), p.table());
    QCOMPARE(p.list()->rowCount(), 2);
    // The other rooms' residents stay; the form keeps its contents.
    QCOMPARE(p.ws.rows("select 学号,宿舍号 from 个人信息"), (QList<QStringList>{{"20080101", "103"}}));
    QCOMPARE(p.form().number, QString("101"));
    QCOMPARE(p.form().facilities, QString("b"));
    QVERIFY(!p.w.database().isOpen());
}

void TestRooms::deletionWithNothingSelected()
{
    Page p;
    // A room with an empty number is what an unselected list would read as.
    seed(p.ws, {{"", "4", "0", "a", "866", "B1", "男"}, {"101", "6", "2", "b", "867", "B2", "女"}});
    p.listAll();
    p.clickRow(1);
    p.clickRow(1, Qt::ControlModifier); // deselected again
    QCOMPARE(p.list()->selectedRow(), -1);
    QCOMPARE(p.form().number, QString("101"));
    // Another desk adds a room: the press rebuilds the list, so it shows up.
    seed(p.ws, {{"102", "2", "0", "c", "868", "B3", "男"}});
    const QString before = p.ws.snapshot();

    p.deleteRoom();

    QCOMPARE(p.ws.snapshot(), before);
    QCOMPARE(p.list()->rowCount(), 3);
    QCOMPARE(p.shown(), p.table());
    QVERIFY(p.log.boxes.isEmpty());
    QVERIFY(!p.w.database().isOpen());

    // Straight after a rebuild nothing is selected either.
    p.deleteRoom();
    QCOMPARE(p.ws.snapshot(), before);
}

void TestRooms::quotesThroughEveryAction()
{
    Page p;
    seed(p.ws, {{"1", "4", "0", "a", "866", "B1", "男"}, {"101", "6", "2", "b", "867", "B2", "女"}});
    p.fill({"1'01", 1, "86'6", "4", "B'3", "It's"});
    p.registerRoom();
    QCOMPARE(p.stored("1'01"), (QStringList{"4", "0", "It's", "86'6", "B'3", "女"}));
    QCOMPARE(p.shown(), p.table());

    p.clickRow(2);
    QCOMPARE(p.form().number, QString("1'01"));
    typeInto(p.facilities(), "It's 'quoted'\n'");
    typeInto(p.telephone(), "'");
    typeInto(p.port(), "x' or '1'='1");
    p.modifyRoom();
    QCOMPARE(p.stored("1'01"), (QStringList{"4", "0", "It's 'quoted'\n'", "'", "x' or '1'='1", "女"}));
    QCOMPARE(p.stored("1"), (QStringList{"4", "0", "a", "866", "B1", "男"}));
    QCOMPARE(p.stored("101"), (QStringList{"6", "2", "b", "867", "B2", "女"}));
    QCOMPARE(p.shown(), p.table());

    p.clickRow(2);
    p.log.unqueuedYesNo = Messages::Answer::Yes;
    p.deleteRoom();
    QCOMPARE(p.ws.rows("select 宿舍号 from 宿舍信息 order by rowid"), (QList<QStringList>{{"1"}, {"101"}}));
    QCOMPARE(p.shown(), p.table());
    QCOMPARE(p.log.boxes.size(), 1);
    QCOMPARE(p.log.lastText(), QString("确定要删除宿舍1'01吗?"));
}

// A room that any resident names is never deleted: the count comes from the residents, not from
// 已住人数, and nothing is asked.
void TestRooms::deletionOfAnOccupiedRoomIsRefused()
{
    Page p;
    seed(p.ws, {{"101", "4", "0", "a", "866", "B1", "男"}, {"102", "4", "0", "b", "867", "B2", "女"}});
    p.ws.exec("insert into 个人信息(学号,姓名,宿舍号) values ('1','张三','101'), ('2','李四','101')");
    const QString before = p.ws.snapshot();
    p.listAll();
    p.clickRow(0);
    p.deleteRoom();
    QCOMPARE(p.log.boxes.size(), 1);
    QCOMPARE(p.log.lastText(), QString("删除失败,该宿舍还住着2名学生,请先办理迁出"));
    QCOMPARE(p.log.boxes.first().buttons, Messages::Buttons::Ok);
    QCOMPARE(p.ws.snapshot(), before);
    QVERIFY(!p.w.database().isOpen());
}

// An empty room is deleted only after 是; 否 (also the default) changes nothing. A resident who
// moves in while the question is open makes the deletion refused all the same.
void TestRooms::deletionOfAnEmptyRoomAsks_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("否") << "no";
    QTest::newRow("是") << "yes";
    QTest::newRow("是, but someone moved in meanwhile") << "moved in";
}

void TestRooms::deletionOfAnEmptyRoomAsks()
{
    QFETCH(QString, answer);
    Page p;
    seed(p.ws, {{"101", "4", "0", "a", "866", "B1", "男"}, {"102", "4", "0", "b", "867", "B2", "女"}});
    const QString before = p.ws.snapshot();
    p.listAll();
    p.clickRow(1);
    QStringList shown;
    Messages::setResponder([&](const Messages::Box &box) {
        shown << box.text;
        if (box.buttons != Messages::Buttons::YesNo)
            return Messages::Answer::Ok;
        if (answer == "moved in")
            p.ws.exec("insert into 个人信息(学号,姓名,宿舍号) values ('1','张三','102')");
        return answer == "no" ? Messages::Answer::No : Messages::Answer::Yes;
    });
    p.deleteRoom();
    if (answer == "yes") {
        QCOMPARE(shown, QStringList{"确定要删除宿舍102吗?"});
        QCOMPARE(p.ws.rows("select 宿舍号 from 宿舍信息"), QList<QStringList>{{"101"}});
        QCOMPARE(p.list()->rowCount(), 1);
        return;
    }
    if (answer == "no") {
        QCOMPARE(shown, QStringList{"确定要删除宿舍102吗?"});
        QCOMPARE(p.ws.snapshot(), before);
    } else {
        QCOMPARE(shown, (QStringList{"确定要删除宿舍102吗?", "删除失败,该宿舍还住着1名学生,请先办理迁出"}));
        QCOMPARE(p.ws.rows("select 宿舍号 from 宿舍信息 order by rowid"), (QList<QStringList>{{"101"}, {"102"}}));
    }
    QCOMPARE(p.list()->rowCount(), 2);
}

// 可住人数 must be a whole number from 0 to 999 (blanks around it dropped, full-width digits
// read as ASCII); anything else stores nothing, for a registration and a modification alike.
void TestRooms::capacityMustBeAWholeNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    for (const char *bad : {"abc", "3.7", "1e10", "-1", "0x10", "1000", "", " ", "3人"})
        QTest::addRow("refused: '%s'", bad) << QString(bad) << QString();
    QTest::newRow("blanks around") << " 7 " << "7";
    QTest::newRow("full-width") << "９９９" << "999";
    QTest::newRow("zero") << "0" << "0";
}

void TestRooms::capacityMustBeAWholeNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Page p;
    seed(p.ws, {{"101", "4", "0", "a", "866", "B1", "男"}});
    const QString before = p.ws.snapshot();
    for (const bool registering : {true, false}) {
        p.log.clear();
        p.fill({registering ? "102" : "101", 0, "866", typed, "B3", "x"});
        registering ? p.registerRoom() : p.modifyRoom();
        if (stored.isEmpty()) {
            QCOMPARE(p.log.boxes.size(), 1);
            QCOMPARE(p.log.lastText(), QString("可住人数必须是0到999之间的整数"));
            QCOMPARE(p.ws.snapshot(), before);
        } else {
            QVERIFY(p.log.boxes.isEmpty());
            QCOMPARE(p.stored(registering ? "102" : "101").first(), stored);
        }
    }
}

// Tab in the facilities box goes on to the next control; no tab character is stored.
void TestRooms::tabInFacilitiesMovesFocus()
{
    Page p;
    p.w.activateWindow();
    p.facilities()->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(p.facilities()->hasFocus());
    const QString before = p.facilities()->toPlainText();
    QTest::keyClick(p.facilities(), Qt::Key_Tab);
    QCOMPARE(p.facilities()->toPlainText(), before);
    QVERIFY(!p.facilities()->hasFocus());
}

// An insert that the database runs but that stores no row (a trigger of a foreign file ignores
// it) is a failure, never "stored".
void TestRooms::insertThatStoresNoRowFails()
{
    SORVANE_SKIP_ON_SERVER();
    Page p;
    p.ws.exec("create trigger swallow before insert on 宿舍信息 begin select raise(ignore); end");
    const QString before = p.ws.snapshot();
    p.fill({"101", 0, "866", "4", "B3", "x"});
    p.registerRoom();
    QCOMPARE(p.log.boxes.size(), 1);
    QCOMPARE(p.log.lastText(), QString("数据库没有保存这条记录,数据未作任何修改"));
    QCOMPARE(p.ws.snapshot(), before);
    QCOMPARE(p.list()->rowCount(), 0);
}

// The free, full and vacancy lists ask the database for their rooms; the rows that come back are
// exactly those the program's own check keeps, at the extremes of the counts too (a difference
// beyond 32 bits, a negative count), for a room kept for no gender (empty or NULL), and on the
// file for counts stored as fractions within and beyond a hair of each other and a gender stored
// as a blob (refused as before, not silently left out).
void TestRooms::countsAskedOfTheDatabase_data()
{
    using Rooms::Keep;
    QTest::addColumn<int>("keep");
    QTest::addColumn<int>("vacancy");
    QTest::addColumn<QString>("gender");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("rooms");
    QTest::addColumn<QStringList>("onTheFileAlso"); // rooms with fractions, file only
    const auto row = [](const char *name, Keep keep, int vacancy, const QString &gender, const QString &key,
                        const QStringList &rooms, const QStringList &fileAlso) {
        QTest::newRow(name) << int(keep) << vacancy << gender << key << rooms << fileAlso;
    };
    row("every room", Keep::Every, 0, "", "", {"a", "b", "c", "d", "e", "f", "g"}, {"h", "i", "j"});
    row("free", Keep::WithFreePlaces, 0, "", "", {"a", "d", "f", "g"}, {"i", "j"});
    row("free for men", Keep::WithFreePlaces, 0, "男", "", {"a", "d", "f", "g"}, {"i"});
    row("free for women", Keep::WithFreePlaces, 0, "女", "", {"d", "f", "g"}, {"j"});
    row("free, number holds a", Keep::WithFreePlaces, 0, "", "A", {"a"}, {});
    row("full", Keep::Full, 0, "", "", {"b", "c", "e"}, {"h"});
    row("full for women", Keep::Full, 0, "女", "", {"b", "c", "e"}, {"h"});
    row("full for men", Keep::Full, 0, "男", "", {"c", "e"}, {});
    row("vacancy 4", Keep::Vacancy, 4, "", "", {"a"}, {});
    row("vacancy 0", Keep::Vacancy, 0, "", "", {"b"}, {"h"});
    row("vacancy -1", Keep::Vacancy, -1, "", "", {"c"}, {});
    row("vacancy 2", Keep::Vacancy, 2, "", "", {"f", "g"}, {});
    row("vacancy 1", Keep::Vacancy, 1, "", "", {}, {});
    row("vacancy of the largest whole number", Keep::Vacancy, 2147483647, "", "", {}, {});
}

void TestRooms::countsAskedOfTheDatabase()
{
    QFETCH(int, keep);
    QFETCH(int, vacancy);
    QFETCH(QString, gender);
    QFETCH(QString, key);
    QFETCH(QStringList, rooms);
    QFETCH(QStringList, onTheFileAlso);
    TestSupport::Workspace ws;
    ws.execAll({"insert into 宿舍信息(宿舍号,可住人数,已住人数,入住性别) values ('a',4,0,'男'),('b',4,4,'女'),('c',4,5,'')",
                // capacity minus occupancy: 4294967295 and -4294967295
                "insert into 宿舍信息(宿舍号,可住人数,已住人数,入住性别) values ('d',2147483647,-2147483648,''),('e',-2147483648,2147483647,'')",
                "insert into 宿舍信息(宿舍号,可住人数,已住人数) values ('f',3,1)",
                "insert into 宿舍信息(宿舍号,可住人数,已住人数,入住性别) values ('g',2,0,'')"});
    const bool onFile = !TestSupport::Workspace::onServer();
    if (onFile) {
        ws.execAll({"insert into 宿舍信息(宿舍号,可住人数,已住人数,入住性别) values ('h',4.00000001,4,'女')",
                    "insert into 宿舍信息(宿舍号,可住人数,已住人数,入住性别) values ('i',4.000001,4,'男'),('j',3,2.5,'女')"});
        rooms += onTheFileAlso;
    }
    Rooms::Selection selection{key.isEmpty() ? Rooms::Match::All : Rooms::Match::NumberContains, key, Rooms::Keep(keep), vacancy, gender};
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    const Result<PackedRows> listed = Rooms::listRows(db, selection, {Rooms::Cell::Number});
    QVERIFY(listed.ok());
    QStringList shown;
    for (qsizetype r = 0; r < listed.value.rowCount(); ++r)
        shown << listed.value.at(r, 0).toString();
    std::sort(shown.begin(), shown.end());
    QCOMPARE(shown, rooms);
    if (onFile && !gender.isEmpty()) {
        // A gender of the wrong form is given by the database and refused by the check.
        ws.exec("insert into 宿舍信息(宿舍号,可住人数,已住人数,入住性别) values ('k',9,0,x'00'),('l',0,9,x'00')");
        QCOMPARE(Rooms::listRows(db, selection, {Rooms::Cell::Number}).outcome.cause, Cause::WrongForm);
    }
    db.close();
}

SORVANE_TEST_MAIN(TestRooms)
#include "test_rooms.moc"
