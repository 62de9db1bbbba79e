// The resident search of the queries page: which box is used, substring matching with the
// LIKE wildcards, the list rebuilt from the file on every search, the message for empty boxes,
// the column layout of both lists, and the resident count.
#include "app/MainWindow.h"
#include "widgets/ReportListView.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using TestSupport::child;
using TestSupport::click;
using TestSupport::MessageLog;
using TestSupport::typeInto;
using TestSupport::Workspace;

namespace {

// Columns are listed in the order the resident list shows them, so rows read straight from the
// file compare directly with shown rows, and shown column 1 is the student number.
const QString kAllColumns = QStringLiteral("select 姓名,学号,性别,院系,专业,班级,个人联系方式,入住日期,宿舍号 from 个人信息");

// Values go in as student number, name, room, then the rest. The rooms 101, 102, 210, 1a1, 111 and
// 11 are chosen so that substring and wildcard keys split them, and O''Neil stores a single quote.
void addResidents(const Workspace &ws)
{
    ws.exec("insert into 个人信息 values "
            "('2006010001','王伟','101','男','经济技术分院','电子商务','2006级1班','13800000001','2008-09-01 08:00:00'),"
            "('2006020002','李 娜','102','女','信息工程学院','软件工程','2007级2班','13800000002','2008-09-02 09:30:00'),"
            "('2007030003','张伟','210','男','机电工程学院','数控技术','2008级3班','13800000003','2008-09-03 10:00:00'),"
            "('2008040004','O''Neil','1a1','男','外国语学院','商务英语','2008级4班','','2008-09-04 11:00:00'),"
            "('2008050015','赵敏','111','女','外国语学院','日语','2008级5班','866','2008-09-05 12:00:00'),"
            "('2009060006','钱芳','11','女','艺术设计学院','视觉传达','2009级6班','867','2008-09-06 13:00:00')");
}

// Builds a main window on the workspace's directory and switches the tab widget to index 2 so the
// queries page is the one showing.
struct Page {
    explicit Page(const Workspace &ws)
        : w(ws.dir())
    {
        child<QTabWidget>(&w, "高级选择夹1")->setCurrentIndex(2);
    }
    MainWindow w;
    // The box accessors look the widget up by object name on every call rather than holding
    // pointers.
    QLineEdit *number() { return child<QLineEdit>(&w, "编辑框_个人信息查询_按学号"); }
    QLineEdit *name() { return child<QLineEdit>(&w, "编辑框_个人信息查询_按姓名"); }
    QLineEdit *room() { return child<QLineEdit>(&w, "编辑框_个人信息查询_按宿舍号"); }
    ReportListView *list() { return child<ReportListView>(&w, "超级列表框4"); }
    // Types a key into all three boxes on every call and then clicks the search button, so each
    // search runs with exactly the three keys given.
    void search(const QString &numberKey, const QString &nameKey, const QString &roomKey)
    {
        typeInto(number(), numberKey);
        typeInto(name(), nameKey);
        typeInto(room(), roomKey);
        click(child<QPushButton>(&w, "按钮_个人信息查询"));
    }
    QList<QStringList> rows() { return TestSupport::shownRows(list()); }
    QStringList column(int c) { return TestSupport::shownColumn(list(), c); }
};

} // namespace

class TestQueriesResidents : public QObject {
    Q_OBJECT
private slots:
    void columnLayouts();
    void search_data();
    void search();
    void rowsShowEveryColumnAsStored();
    void sameSearchTwiceGivesTheSameRows();
    void emptyBoxesAskForAConditionAndLeaveEverything();
    void count_data();
    void count();
    void countWithoutTheFileSaysTheQueryFailed();
};

// Checks the two list views on the queries page before any search. In each tuple, the width is the
// header section size, and 1 means the header is right-aligned while 0 means it is not.
void TestQueriesResidents::columnLayouts()
{
    Workspace ws;
    MainWindow w(ws.dir());
    w.showPage(2);
    struct Expected {
        const char *list;
        QList<std::tuple<QString, int, int>> columns;
    };
    const QList<Expected> lists{
        {"超级列表框4", {{"姓名", 65, 0}, {"学号", 82, 1}, {"性别", 40, 1}, {"院系", 80, 1}, {"专业", 80, 1},
                        {"班级", 70, 1}, {"联系方式", 80, 1}, {"入住日期", 88, 0}, {"宿舍号", 50, 1}}},
        {"超级列表框5", {{"宿舍号", 60, 0}, {"宿舍电话", 70, 1}, {"网线端口", 70, 1}, {"可住人数", 70, 1},
                        {"空缺人数", 70, 1}, {"成员名单", 295, 1}}},
    };
    for (const Expected &e : lists) {
        auto *view = child<ReportListView>(&w, e.list);
        // Both lists have their full set of columns and no rows before the first search.
        QCOMPARE(view->model()->columnCount(), e.columns.size());
        QCOMPARE(view->rowCount(), 0);
        for (int c = 0; c < e.columns.size(); ++c) {
            const auto &[title, width, align] = e.columns.at(c);
            QCOMPARE(view->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), title);
            QCOMPARE(view->header()->sectionSize(c), width);
            const auto a = view->model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
            QCOMPARE(bool(a & Qt::AlignRight), align == 1);
        }
    }
}

void TestQueriesResidents::search_data()
{
    QTest::addColumn<QString>("numberKey");
    QTest::addColumn<QString>("nameKey");
    QTest::addColumn<QString>("roomKey");
    QTest::addColumn<QStringList>("found"); // student numbers, in the file's order

    // The key "1" found anywhere in the number picks 2006010001 and 2008050015 and none of the
    // others.
    QTest::newRow("number: contains the digit anywhere") << "1" << "" << "" << QStringList{"2006010001", "2008050015"};
    QTest::newRow("name over number") << "1" << "伟" << "" << QStringList{"2006010001", "2007030003"};
    // The room key "2" matches rooms 102 and 210. Neither of them holds 伟, which shows the room
    // box is used alone once it is filled, whatever the other boxes hold.
    QTest::newRow("room over name and number") << "1" << "伟" << "2" << QStringList{"2006020002", "2007030003"};
    QTest::newRow("room alone") << "" << "" << "10" << QStringList{"2006010001", "2006020002", "2007030003"};
    // A single blank is not treated as empty: it matches only the name 李 娜 and overrides the
    // number key.
    QTest::newRow("one blank in the name box is a key") << "1" << " " << "" << QStringList{"2006020002"};
    QTest::newRow("one blank in the room box wins and finds no one") << "1" << "伟" << " " << QStringList{};
    QTest::newRow("% in the number box") << "%" << "" << "" << QStringList{"2006010001", "2006020002", "2007030003", "2008040004", "2008050015", "2009060006"};
    QTest::newRow("% in the name box") << "" << "%" << "" << QStringList{"2006010001", "2006020002", "2007030003", "2008040004", "2008050015", "2009060006"};
    QTest::newRow("% in the room box") << "" << "" << "%" << QStringList{"2006010001", "2006020002", "2007030003", "2008040004", "2008050015", "2009060006"};
    // The key "1_1" matches 101, 1a1 and 111 but not 11, because _ must stand for exactly one
    // character.
    QTest::newRow("_ is any one character") << "" << "" << "1_1" << QStringList{"2006010001", "2008040004", "2008050015"};
    QTest::newRow("_ needs a character") << "" << "" << "11_" << QStringList{"2008050015"};
    QTest::newRow("ASCII letters ignore case") << "" << "" << "1A1" << QStringList{"2008040004"};
    // The quote in the key reaches the query as a literal character: it matches O'Neil and raises
    // no error box.
    QTest::newRow("a quote in the key") << "" << "O'N" << "" << QStringList{"2008040004"};
    QTest::newRow("no hits empties the list") << "" << "不存在" << "" << QStringList{};
}

void TestQueriesResidents::search()
{
    QFETCH(QString, numberKey);
    QFETCH(QString, nameKey);
    QFETCH(QString, roomKey);
    QFETCH(QStringList, found);
    Workspace ws;
    addResidents(ws);
    Page p(ws);
    MessageLog log;
    // Starting from two shown rows (rooms 102 and 210) proves that a later search replaces the
    // list instead of adding to it, and that a search with no hits leaves it empty.
    p.search("", "", "2"); // the list holds rows of an earlier search
    QCOMPARE(p.list()->rowCount(), 2);

    // Comparing snapshots from before and after the search shows that the search writes nothing to
    // the file.
    const QString before = ws.snapshot();
    p.search(numberKey, nameKey, roomKey);
    QCOMPARE(p.column(1), found);
    QVERIFY(log.boxes.isEmpty());
    QCOMPARE(ws.snapshot(), before);
    // The boxes keep what was typed.
    QCOMPARE(p.number()->text(), numberKey);
    QCOMPARE(p.name()->text(), nameKey);
    QCOMPARE(p.room()->text(), roomKey);
    // No connection stays open after a search.
    QVERIFY(!p.w.database().isOpen());
}

void TestQueriesResidents::rowsShowEveryColumnAsStored()
{
    Workspace ws;
    addResidents(ws);
    Page p(ws);
    p.search("", "", "%");
    QCOMPARE(p.rows(), ws.rows(kAllColumns));
    p.search("", "", "11");
    // The key "11" matches rooms 111 and 11, shown in file order, so 赵敏 (room 111) comes first.
    QCOMPARE(p.rows(), ws.rows(kAllColumns + " where 宿舍号 in ('111','11') order by rowid"));
    QCOMPARE(p.rows().first(), QStringList({"赵敏", "2008050015", "女", "外国语学院", "日语", "2008级5班", "866", "2008-09-05 12:00:00", "111"}));
}

void TestQueriesResidents::sameSearchTwiceGivesTheSameRows()
{
    Workspace ws;
    addResidents(ws);
    Page p(ws);
    p.search("", "伟", "");
    const QList<QStringList> first = p.rows();
    QCOMPARE(first.size(), 2);
    // Repeating the search rebuilds the list from the file: the rows are not doubled.
    p.search("", "伟", "");
    QCOMPARE(p.rows(), first);
}

void TestQueriesResidents::emptyBoxesAskForAConditionAndLeaveEverything()
{
    SORVANE_SKIP_ON_SERVER();
    Workspace ws;
    addResidents(ws);
    Page p(ws);
    MessageLog log;
    p.search("", "伟", "");
    const QList<QStringList> shown = p.rows();
    QCOMPARE(shown.size(), 2);
    // Without the file, a search that reached the database would empty the list.
    QVERIFY(QFile::remove(ws.databasePath()));
    // With all three boxes empty, the search asks for a condition before touching the database. It
    // leaves the two shown rows in place and does not create the removed file.
    p.search("", "", "");
    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.boxes[0].text, QString("请填写其中任意一项查询条件"));
    // The prompt has an empty title and only an Ok button.
    QCOMPARE(log.boxes[0].title, QString());
    QCOMPARE(log.boxes[0].buttons, Messages::Buttons::Ok);
    QCOMPARE(p.rows(), shown);
    QVERIFY(!QFile::exists(ws.databasePath()));
    QVERIFY(!p.w.database().isOpen());

    // With a box filled the search does reach the missing file: the list is emptied and the
    // missing file named.
    p.search("1", "", "");
    // Here the query does reach the missing file, so the list empties and a second box names the
    // path. The file is still not created.
    QCOMPARE(p.list()->rowCount(), 0);
    QCOMPARE(log.boxes.size(), 2);
    QCOMPARE(log.boxes[1].text, "无法打开数据库文件: " + ws.databasePath());
    QVERIFY(!QFile::exists(ws.databasePath()));
}

void TestQueriesResidents::count_data()
{
    QTest::addColumn<bool>("withRows");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty table") << false << "数据库中共有0条人物信息记录";
    QTest::newRow("six residents") << true << "数据库中共有6条人物信息记录";
}

void TestQueriesResidents::count()
{
    QFETCH(bool, withRows);
    QFETCH(QString, text);
    Workspace ws;
    if (withRows)
        addResidents(ws);
    Page p(ws);
    MessageLog log;
    // Searching for 伟 first narrows the list to two rows, so a count of 6 can only come from
    // counting the whole table.
    p.search("", "伟", ""); // the count covers every resident, whatever the current search
    const QList<QStringList> shown = p.rows();
    // The count reports its result in a box titled 统计结果 and leaves the shown rows unchanged.
    click(child<QPushButton>(&p.w, "按钮_统计"));
    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.boxes[0].text, text);
    QCOMPARE(log.boxes[0].title, QString("统计结果"));
    QCOMPARE(log.boxes[0].buttons, Messages::Buttons::Ok);
    QCOMPARE(p.rows(), shown);
    // The count, like the search, leaves no connection open.
    QVERIFY(!p.w.database().isOpen());
}

void TestQueriesResidents::countWithoutTheFileSaysTheQueryFailed()
{
    SORVANE_SKIP_ON_SERVER();
    Workspace ws;
    Page p(ws);
    MessageLog log;
    QVERIFY(QFile::remove(ws.databasePath()));
    // Both count buttons, when the file is gone, give the same single box naming the missing path,
    // with an empty title.
    for (const char *button : {"按钮_统计", "按钮_统计1"}) {
        log.clear();
        click(child<QPushButton>(&p.w, button));
        QCOMPARE(log.boxes.size(), 1);
        QCOMPARE(log.boxes[0].text, "无法打开数据库文件: " + ws.databasePath());
        QCOMPARE(log.boxes[0].title, QString());
        QCOMPARE(log.boxes[0].buttons, Messages::Buttons::Ok);
    }
    // Neither count button recreates the file.
    QVERIFY(!QFile::exists(ws.databasePath()));
}

SORVANE_TEST_MAIN(TestQueriesResidents)
#include "test_queries_residents.moc"
