// The room search of the queries page: which box is used, the vacancy matched in the program,
// every cell of a room row, the member names of each room, the message for empty boxes, a file
// of the wrong form, and the room count. The member names are checked against the per-room
// LIKE query run by the database itself, on tricky and on random room numbers.
#include "widgets/Failure.h"
#include "app/MainWindow.h"
#include "widgets/ReportListView.h"
#include "data/Database.h"
#include "data/Statements.h"
#include "core/MemberLists.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QStyledItemDelegate>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>

using TestSupport::child;
using TestSupport::click;
using TestSupport::MessageLog;
using TestSupport::typeInto;
using TestSupport::Workspace;

namespace {

// Rooms (number, capacity, occupancy, telephone, port) and residents (name, room), in the
// order they are stored.
void addRoomsAndResidents(const Workspace &ws)
{
    ws.execAll({
        "insert into 宿舍信息 values ('101',4,4,'桌椅4套','8661','A-01','男'),"
        " ('10',6,2,'桌椅6套','8662','A-02','男'),"
        " ('210',4,5,'桌椅4套','8663','B-10','女'),"
        " ('1010',2,0,'桌椅2套','8664','B-11','女'),"
        " ('2a1',4,2,'桌椅4套','8665','C-1','男'),"
        " ('302',8,8,'桌椅8套','','C-20','女'),"
        " ('110',4,3,'桌椅4套','8667','A-1x','男')",
        "insert into 个人信息(学号,姓名,宿舍号) values ('1','张三','10'), ('2','王五','101'), ('3','李四','10'),"
        " ('4','赵六','210'), ('5','钱七','1010'), ('6','孙八','2A1'), ('7','周九','110')",
    });
}

struct Page {
    explicit Page(const Workspace &ws)
        : w(ws.dir())
    {
        child<QTabWidget>(&w, "高级选择夹1")->setCurrentIndex(2);
    }
    MainWindow w;
    QLineEdit *number() { return child<QLineEdit>(&w, "编辑框_宿舍信息查询_按宿舍号"); }
    QLineEdit *vacancy() { return child<QLineEdit>(&w, "编辑框_宿舍信息查询_按空缺人数"); }
    QLineEdit *port() { return child<QLineEdit>(&w, "编辑框_宿舍信息查询_按网线端口"); }
    ReportListView *list() { return child<ReportListView>(&w, "超级列表框5"); }
    void search(const QString &numberKey, const QString &vacancyKey, const QString &portKey)
    {
        typeInto(number(), numberKey);
        typeInto(vacancy(), vacancyKey);
        typeInto(port(), portKey);
        click(child<QPushButton>(&w, "按钮_宿舍信息查询"));
    }
    QList<QStringList> rows() { return TestSupport::shownRows(list()); }
    QStringList column(int c) { return TestSupport::shownColumn(list(), c); }
};

// The member text of one room as the database gives it: the residents whose room number is
// LIKE '%room%', each name followed by a comma, one query per room.
QString membersByLike(Database &db, const QString &roomNo)
{
    RecordSet rs = db.query(Sql::selectResidentsByRoom(db.dialect(), roomNo));
    QString text;
    for (rs.moveFirst(); !rs.isEnd(); rs.moveNext())
        text += rs.text("姓名") + ",";
    return text;
}

// Checks every member cell of the list against the per-room LIKE queries.
void compareMembersWithLike(Page &p, const Workspace &ws)
{
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    for (int r = 0; r < p.list()->rowCount(); ++r) {
        const QString roomNo = p.list()->cell(r, 0);
        QCOMPARE(p.list()->cell(r, 5), membersByLike(db, roomNo));
    }
}

QString literal(const QString &value)
{
    return "'" + Sql::quote(value) + "'";
}

} // namespace

class TestQueriesRooms : public QObject {
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void vacancyMustBeAWholeNumber_data();
    void vacancyMustBeAWholeNumber();
    void rowsShowNumbersAndMembers();
    void fractionalCountsShowWholeNumbers();
    void sameSearchTwiceGivesTheSameRows();
    void emptyBoxesAskForAConditionAndLeaveEverything();
    void aFileOfTheWrongFormStopsTheSearch();
    void count_data();
    void count();

    void membersEqualTheDatabasesLikeOnTrickyNumbers();
    void membersEqualTheDatabasesLikeOnRandomNumbers();
    void membersComeInStoredOrderUnderAnIndexOnTheirRoom();
    void aRoomNumberTooLongForLikeFindsNoOne();
    void likeMatchesAsTheDatabaseDoes();
    void longMemberCellsLookTheSameCut_data();
    void longMemberCellsLookTheSameCut();
};

void TestQueriesRooms::search_data()
{
    QTest::addColumn<QString>("numberKey");
    QTest::addColumn<QString>("vacancyKey");
    QTest::addColumn<QString>("portKey");
    QTest::addColumn<QStringList>("found"); // room numbers, in the file's order

    QTest::newRow("number: contains the digit anywhere") << "1" << "" << "" << QStringList{"101", "10", "210", "1010", "2a1", "110"};
    QTest::newRow("port over number") << "1" << "" << "B" << QStringList{"210", "1010"};
    QTest::newRow("vacancy over port and number") << "1" << "0" << "B" << QStringList{"101", "302"};
    QTest::newRow("vacancy 0: exactly the full rooms") << "" << "0" << "" << QStringList{"101", "302"};
    QTest::newRow("vacancy -1: the over-full room") << "" << "-1" << "" << QStringList{"210"};
    QTest::newRow("vacancy 4") << "" << "4" << "" << QStringList{"10"};
    QTest::newRow("vacancy with a leading blank") << "" << " 2" << "" << QStringList{"1010", "2a1"};
    QTest::newRow("vacancy in full-width digits") << "" << "－１" << "" << QStringList{"210"};
    QTest::newRow("number of one blank finds no room") << " " << "" << "" << QStringList{};
    QTest::newRow("port %: every room") << "" << "" << "%" << QStringList{"101", "10", "210", "1010", "2a1", "302", "110"};
    QTest::newRow("_ is any one character") << "1_1" << "" << "" << QStringList{"101", "1010"};
    QTest::newRow("ASCII letters ignore case") << "2A" << "" << "" << QStringList{"2a1"};
    QTest::newRow("port with an underscore: any one character") << "" << "" << "A-_x" << QStringList{"110"};
    QTest::newRow("port with an underscore matching") << "" << "" << "A-0_" << QStringList{"101", "10"};
    QTest::newRow("no hits empties the list") << "999" << "" << "" << QStringList{};
    QTest::newRow("no vacancy hits empties the list") << "" << "7" << "" << QStringList{};
}

void TestQueriesRooms::search()
{
    QFETCH(QString, numberKey);
    QFETCH(QString, vacancyKey);
    QFETCH(QString, portKey);
    QFETCH(QStringList, found);
    Workspace ws;
    addRoomsAndResidents(ws);
    Page p(ws);
    MessageLog log;
    p.search("", "", "C"); // the list holds rows of an earlier search
    QCOMPARE(p.column(0), QStringList({"2a1", "302"}));

    const QString before = ws.snapshot();
    p.search(numberKey, vacancyKey, portKey);
    QCOMPARE(p.column(0), found);
    QVERIFY(log.boxes.isEmpty());
    QCOMPARE(ws.snapshot(), before);
    QCOMPARE(p.number()->text(), numberKey);
    QCOMPARE(p.vacancy()->text(), vacancyKey);
    QCOMPARE(p.port()->text(), portKey);
    QVERIFY(!p.w.database().isOpen());
    compareMembersWithLike(p, ws);
}

// A vacancy that is not a whole number (after the blanks around it are dropped and full-width
// digits read as ASCII) lists nothing new: the user is asked for a whole number.
void TestQueriesRooms::vacancyMustBeAWholeNumber_data()
{
    QTest::addColumn<QString>("numberKey");
    QTest::addColumn<QString>("vacancyKey");
    QTest::newRow("letters") << "" << "abc";
    QTest::newRow("one blank wins over the number box") << "1" << " ";
    QTest::newRow("a fraction") << "" << "1.9";
    QTest::newRow("an exponent") << "" << "1e1";
}

void TestQueriesRooms::vacancyMustBeAWholeNumber()
{
    QFETCH(QString, numberKey);
    QFETCH(QString, vacancyKey);
    Workspace ws;
    addRoomsAndResidents(ws);
    Page p(ws);
    MessageLog log;
    p.search("", "", "C");
    const QStringList earlier = p.column(0);
    p.search(numberKey, vacancyKey, "");
    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.lastText(), QString("请输入整数"));
    QCOMPARE(p.column(0), earlier);
    QVERIFY(!p.w.database().isOpen());
}

void TestQueriesRooms::rowsShowNumbersAndMembers()
{
    Workspace ws;
    addRoomsAndResidents(ws);
    Page p(ws);
    // Room 10 also names the residents of 101, 210, 1010 and 110, in the order they are stored.
    p.search("10", "", "");
    QCOMPARE(p.rows(), QList<QStringList>({
        {"101", "8661", "A-01", "4", "0", "王五,钱七,"},
        {"10", "8662", "A-02", "6", "4", "张三,王五,李四,赵六,钱七,周九,"},
        {"210", "8663", "B-10", "4", "-1", "赵六,"},
        {"1010", "8664", "B-11", "2", "2", "钱七,"},
        {"110", "8667", "A-1x", "4", "1", "周九,"},
    }));
    // The vacancy search fills its rows the same way; an empty room has an empty member cell,
    // and 2a1 names the resident of 2A1.
    p.search("", "0", "");
    QCOMPARE(p.rows(), QList<QStringList>({
        {"101", "8661", "A-01", "4", "0", "王五,钱七,"},
        {"302", "", "C-20", "8", "0", ""},
    }));
    QStringList full;
    for (const QStringList &row : ws.rows("select 宿舍号 from 宿舍信息 where 可住人数 = 已住人数"))
        full << row.first();
    QCOMPARE(p.column(0), full);
    p.search("", "2", "");
    QCOMPARE(p.rows(), QList<QStringList>({
        {"1010", "8664", "B-11", "2", "2", "钱七,"},
        {"2a1", "8665", "C-1", "4", "2", "孙八,"},
    }));
    // A negative vacancy keeps its sign in the port search too, and is not listed for 0.
    p.search("", "", "B-10");
    QCOMPARE(p.rows(), QList<QStringList>({{"210", "8663", "B-10", "4", "-1", "赵六,"}}));
}

void TestQueriesRooms::fractionalCountsShowWholeNumbers()
{
    SORVANE_SKIP_ON_SERVER();
    Workspace ws;
    ws.execAll({
        "insert into 宿舍信息 values ('R1',7.5,0.5,'','t1','p1','男')", // vacancy exactly 7
        "insert into 宿舍信息 values ('R2',6.7,1.2,'','t2','p2','男')", // vacancy 5.5: no whole number
    });
    Page p(ws);
    p.search("R", "", "");
    QCOMPARE(p.rows(), QList<QStringList>({{"R1", "t1", "p1", "7", "7", ""}, {"R2", "t2", "p2", "6", "5", ""}}));
    p.search("", "7", "");
    QCOMPARE(p.rows(), QList<QStringList>({{"R1", "t1", "p1", "7", "7", ""}}));
    p.search("", "5", "");
    QCOMPARE(p.list()->rowCount(), 0);
}

void TestQueriesRooms::sameSearchTwiceGivesTheSameRows()
{
    Workspace ws;
    addRoomsAndResidents(ws);
    Page p(ws);
    for (const QString &vacancy : {QString(), QString("2")}) {
        p.search("10", vacancy, "");
        const QList<QStringList> first = p.rows();
        QVERIFY(!first.isEmpty());
        p.search("10", vacancy, "");
        QCOMPARE(p.rows(), first);
    }
}

void TestQueriesRooms::emptyBoxesAskForAConditionAndLeaveEverything()
{
    SORVANE_SKIP_ON_SERVER();
    Workspace ws;
    addRoomsAndResidents(ws);
    Page p(ws);
    MessageLog log;
    p.search("10", "", "");
    const QList<QStringList> shown = p.rows();
    QCOMPARE(shown.size(), 5);
    // Without the file, a search that reached the database would empty the list.
    QVERIFY(QFile::remove(ws.databasePath()));
    p.search("", "", "");
    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.boxes[0].text, QString("请填写任意一项查询条件!"));
    QCOMPARE(log.boxes[0].title, QString());
    QCOMPARE(log.boxes[0].buttons, Messages::Buttons::Ok);
    QCOMPARE(p.rows(), shown);
    QVERIFY(!QFile::exists(ws.databasePath()));

    // A filled box reaches the missing file: the list is emptied and the missing file named, in
    // the search by number as in the search by vacancy.
    for (const char *vacancy : {"", "0"}) {
        if (!QFile::exists(ws.databasePath())) {
            QVERIFY(QFile::copy(SORVANE_EMPTY_DB, ws.databasePath()));
            QFile::setPermissions(ws.databasePath(), QFile::ReadOwner | QFile::WriteOwner);
            addRoomsAndResidents(ws);
        }
        p.search("10", "", "");
        QCOMPARE(p.rows(), shown);
        QVERIFY(QFile::remove(ws.databasePath()));
        p.search("1", vacancy, "");
        QCOMPARE(p.list()->rowCount(), 0);
        QVERIFY(!QFile::exists(ws.databasePath()));
    }
    QCOMPARE(log.boxes.size(), 3);
    QCOMPARE(log.boxes[1].text, "无法打开数据库文件: " + ws.databasePath());
    QCOMPARE(log.boxes[2].text, "无法打开数据库文件: " + ws.databasePath());
}

void TestQueriesRooms::aFileOfTheWrongFormStopsTheSearch()
{
    SORVANE_SKIP_ON_SERVER();
    Workspace ws;
    addRoomsAndResidents(ws);
    Page p(ws);
    MessageLog log;
    p.search("10", "", "");
    const QList<QStringList> shown = p.rows();
    ws.exec("insert into 宿舍信息 values ('109','四',0,'','','','男')"); // text where a count belongs
    const QString before = ws.snapshot();
    for (const char *vacancy : {"", "0"}) {
        log.clear();
        p.search("10", vacancy, "");
        QCOMPARE(log.boxes.size(), 1);
        QCOMPARE(log.boxes[0].text, kSchemaMismatchMessage);
        QCOMPARE(p.rows(), shown);
        QVERIFY(!p.w.database().isOpen());
    }
    QCOMPARE(ws.snapshot(), before);
}

void TestQueriesRooms::count_data()
{
    QTest::addColumn<bool>("withRows");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty table") << false << "数据库中共有0条宿舍信息记录";
    QTest::newRow("seven rooms") << true << "数据库中共有7条宿舍信息记录";
}

void TestQueriesRooms::count()
{
    QFETCH(bool, withRows);
    QFETCH(QString, text);
    Workspace ws;
    if (withRows)
        addRoomsAndResidents(ws);
    Page p(ws);
    MessageLog log;
    p.search("", "", "B"); // the count covers every room, whatever the current search
    const QList<QStringList> shown = p.rows();
    click(child<QPushButton>(&p.w, "按钮_统计1"));
    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.boxes[0].text, text);
    QCOMPARE(log.boxes[0].title, QString("统计结果"));
    QCOMPARE(log.boxes[0].buttons, Messages::Buttons::Ok);
    QCOMPARE(p.rows(), shown);
    QVERIFY(!p.w.database().isOpen());
}

void TestQueriesRooms::membersEqualTheDatabasesLikeOnTrickyNumbers()
{
    Workspace ws;
    const QStringList rooms{"1", "10", "101", "210", "1010", "", " ", "A1", "a1", "Ab", "%", "1%0", "%%", "_1", "1_",
                            "_", "__", "中文", "中", "Ä", "ä", "😀", "1😀", "_😀", "x'y", "100%", "a_B", "Z"};
    const QStringList residentRooms{"1", "10", "101", "210", "1010", "", "A1", "a1", "AB", "ab", "%", "x%y", "_1", "11",
                                    "1😀1", "中文楼", "ä", "Ä", "x'y", " 1 ", "10", "101", "ÄB", "zz", "1\n0", "a1b", "😀😀"};
    for (const QString &r : rooms)
        ws.exec("insert into 宿舍信息 values (" + literal(r) + ",0,0,'','','','男')");
    int n = 0;
    for (const QString &r : residentRooms) {
        ++n;
        ws.exec(QString("insert into 个人信息(学号,姓名,宿舍号) values ('%1',%2,%3)").arg(n).arg(literal(QString("住户%1,甲").arg(n)), literal(r)));
    }
    ws.exec("insert into 个人信息(学号,姓名,宿舍号) values ('n1','无房间',null)"); // in no room, not even ''
    ws.exec("insert into 个人信息(学号,姓名,宿舍号) values ('n2',null,'10')");      // a name without a value
    Page p(ws);
    // Every room, through both ways of filling the list.
    for (const char *vacancy : {"", "0"}) {
        p.search("%", vacancy, "");
        QCOMPARE(p.list()->rowCount(), rooms.size());
        compareMembersWithLike(p, ws);
    }
    // Searches by a number without a wildcard read only the residents whose room number holds
    // it; the members must stay the same.
    for (const char *key : {"1", "10", "A", "a1", "中", "ä", "😀", "1😀", "'", " "}) {
        p.search(key, "", "");
        QVERIFY2(p.list()->rowCount() > 0 || QString(key) == " ", key);
        compareMembersWithLike(p, ws);
    }
    // A few cells spelled out.
    p.search("%", "", "");
    QHash<QString, QString> cell;
    for (int r = 0; r < p.list()->rowCount(); ++r)
        cell[p.list()->cell(r, 0)] = p.list()->cell(r, 5);
    QCOMPARE(cell["10"], QString("住户2,甲,住户3,甲,住户4,甲,住户5,甲,住户21,甲,住户22,甲,,"));
    QCOMPARE(cell["Ä"], QString("住户18,甲,住户23,甲,")); // only ASCII letters ignore case
    QCOMPARE(cell[""].count(u','), 2 * residentRooms.size() + 1); // everyone with a room
}

void TestQueriesRooms::membersEqualTheDatabasesLikeOnRandomNumbers()
{
    Workspace ws;
    QRandomGenerator random(20080901);
    const QStringList alphabet{"1", "0", "a", "A", "%", "_", "中", "ä", "Ä", "😀"};
    auto randomNumber = [&](int maxLength) {
        QString s;
        const int length = int(random.bounded(maxLength + 1));
        for (int i = 0; i < length; ++i)
            s += alphabet.at(int(random.bounded(qsizetype(alphabet.size()))));
        return s;
    };
    QStringList statements{"begin"};
    QSet<QString> rooms;
    while (rooms.size() < 250) {
        const QString r = randomNumber(4);
        if (!rooms.contains(r)) {
            rooms.insert(r);
            statements << "insert into 宿舍信息 values (" + literal(r) + ",0,0,'','','','男')";
        }
    }
    for (int i = 0; i < 800; ++i)
        statements << QString("insert into 个人信息(学号,姓名,宿舍号) values ('%1','R%1',%2)").arg(i).arg(literal(randomNumber(6)));
    statements << "commit";
    if (Workspace::onServer()) {
        ws.execAll(statements.mid(1, statements.size() - 2));
    } else {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "random-fill");
    {
        db.setDatabaseName(ws.databasePath());
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &s : statements)
            QVERIFY2(q.exec(s), qPrintable(s));
        db.close();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("random-fill");
    }

    Page p(ws);
    p.search("%", "", "");
    QCOMPARE(p.list()->rowCount(), 250);
    compareMembersWithLike(p, ws);
}

// An index on the residents' room number and name makes a reading of all residents come in the
// index's order; a room's members still come in the order a search of the residents by that room
// number gives, the stored order.
void TestQueriesRooms::membersComeInStoredOrderUnderAnIndexOnTheirRoom()
{
    Workspace ws;
    ws.execAll({
        "insert into 宿舍信息 values ('10',4,2,'','','','男'), ('101',4,2,'','','','男')",
        "insert into 个人信息(学号,姓名,宿舍号) values ('1','d','101'), ('2','c','10'), ('3','b','10'), ('4','a','101')",
        "create index 个人信息_宿舍号_姓名 on 个人信息(宿舍号, 姓名)",
    });
    Page p(ws);
    for (const char *vacancy : {"", "2"}) {
        p.search("10", vacancy, "");
        QCOMPARE(p.rows(), (QList<QStringList>{{"10", "", "", "4", "2", "d,c,b,a,"}, {"101", "", "", "4", "2", "d,a,"}}));
        compareMembersWithLike(p, ws);
    }
}

void TestQueriesRooms::aRoomNumberTooLongForLikeFindsNoOne()
{
    SORVANE_SKIP_ON_SERVER(); // the limit on a pattern's length is the file's
    // The database takes a LIKE pattern of at most 50000 bytes; '%' + number + '%' with 16666
    // three-byte characters is exactly that long, with one more it is refused.
    Workspace ws;
    const QString fits(16666, QChar(u'中'));
    const QString tooLong(16667, QChar(u'中'));
    ws.execAll({
        "insert into 宿舍信息 values (" + literal(fits) + ",1,0,'','','','男')",
        "insert into 宿舍信息 values (" + literal(tooLong) + ",1,0,'','','','男')",
        "insert into 个人信息(学号,姓名,宿舍号) values ('1','甲'," + literal(fits) + ")",
        "insert into 个人信息(学号,姓名,宿舍号) values ('2','乙'," + literal(tooLong + "x") + ")",
    });
    Page p(ws);
    p.search("", "1", "");
    QCOMPARE(p.column(5), QStringList({"甲,乙,", ""}));
    compareMembersWithLike(p, ws);
}

void TestQueriesRooms::likeMatchesAsTheDatabaseDoes()
{
    SORVANE_SKIP_ON_SERVER(); // compares with the file's own like
    Workspace ws;
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    QRandomGenerator random(42);
    const QStringList alphabet{"a", "A", "b", "%", "_", "ä", "Ä", "😀", "1"};
    auto randomText = [&](int maxLength) {
        QString s;
        const int length = int(random.bounded(maxLength + 1));
        for (int i = 0; i < length; ++i)
            s += alphabet.at(int(random.bounded(qsizetype(alphabet.size()))));
        return s;
    };
    for (int i = 0; i < 3000; ++i) {
        const QString text = randomText(6);
        const QString pattern = randomText(5);
        RecordSet rs = db.query("select (" + literal(text) + " like " + literal(pattern) + ") as 宿舍号");
        const bool expected = rs.number("宿舍号").integer == 1;
        QVERIFY2(MemberLists::likeMatches(text, pattern) == expected, qPrintable(text + " like " + pattern));
    }
}

// A member cell of thousands of characters is handed to the style only as far as the cell can
// show it; the list must look exactly as when the style is given the whole text. A text of
// several lines is laid out whole by the style and is never cut.
void TestQueriesRooms::longMemberCellsLookTheSameCut_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cut");
    QTest::newRow("Chinese names") << QStringLiteral("王小明") << true;
    QTest::newRow("Latin names") << QStringLiteral("Smith") << true;
    QTest::newRow("characters outside the BMP") << QStringLiteral("\U0002000B\U0002000C") << true;
    QTest::newRow("combining marks") << QStringLiteral("Ame\u0301lie\u0308") << true;
    QTest::newRow("a name with a line break") << QStringLiteral("张\n三") << false;
}

void TestQueriesRooms::longMemberCellsLookTheSameCut()
{
    SORVANE_SKIP_ON_SERVER();
    QFETCH(QString, name);
    QFETCH(bool, cut);
    constexpr int kResidents = 1500;
    Workspace ws;
    ws.execAll({
        "insert into 宿舍信息 values ('7',4,2,'','8661','A-01','男'), ('18',4,1,'','8662','A-02','女')",
        QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1)"
                " insert into 个人信息(学号,姓名,宿舍号) select 'S' || i, %2, '7' from n")
            .arg(kResidents)
            .arg(literal(name)),
        "insert into 个人信息(学号,姓名,宿舍号) values ('T1','李四','18')",
    });
    Page p(ws);
    p.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.w));
    p.search("", "", "A-");
    ReportListView *list = p.list();
    QCOMPARE(list->rowCount(), 2);
    const QString members = list->cell(0, 5);
    QCOMPARE(members.size(), kResidents * (name.size() + 1));
    QCOMPARE(list->cell(1, 5), QString("李四,"));
    QCOMPARE(ReportListView::visiblePart(members, list->font(), list->columnWidth(5)).size() < members.size(), cut);

    list->scrollTo(list->model()->index(0, 5));
    list->selectRow(1);
    QCoreApplication::processEvents();
    const QImage shown = list->viewport()->grab().toImage();
    list->setItemDelegate(new QStyledItemDelegate(list)); // the style given every text whole
    const QImage whole = list->viewport()->grab().toImage();
    QVERIFY(!shown.isNull());
    QVERIFY(shown == whole);
}

SORVANE_TEST_MAIN(TestQueriesRooms)
#include "test_queries_rooms.moc"

