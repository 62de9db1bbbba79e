// Hostile input in every edit box whose text reaches a statement: quotes, an injection attempt,
// LIKE wildcards, a backslash, line breaks and tabs, a very long text, characters outside GBK,
// blanks at both ends and the empty text. Each value is stored and read back exactly where the
// program keeps it, or searched for as the database's LIKE would, and no other row of any table
// changes: after undoing the one change the action was meant to make, every table is as before.
#include "app/MainWindow.h"
#include "widgets/ReportListView.h"
#include "data/Convert.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <limits>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using TestSupport::child;
using TestSupport::click;
using TestSupport::texts;
using TestSupport::pick;
using TestSupport::typeInto;
using TestSupport::Workspace;

namespace {

// A value as an SQL literal, for the test's own look into the file.
QString lit(const QString &v)
{
    return u'\'' + QString(v).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// The test's own LIKE '%v%' on the file: what a substring search must find.
QString like(const QString &column, const QString &v)
{
    return column + QStringLiteral(" like ") + lit(u'%' + v + u'%');
}

struct Hostile {
    const char *name;
    QString text;
    int asNumber; // what the program's text-to-integer conversion makes of it
};

const QList<Hostile> &hostileValues()
{
    static const QList<Hostile> values{
        {"quote", QStringLiteral("O'Neil"), 0},
        {"injection", QStringLiteral("'; delete from 宿舍信息; --"), 0},
        {"percent", QStringLiteral("%"), 0},
        {"underscore", QStringLiteral("_"), 0},
        {"backslash", QStringLiteral("C:\\宿舍\\"), 0},
        {"newline", QStringLiteral("第一行\n第二行"), 0},
        {"tab", QStringLiteral("甲\t乙"), 0},
        {"10000 characters", QString(QStringLiteral("长")).repeated(9999) + u'尾', 0},
        {"outside GBK", QStringLiteral("😀𠀀ก€"), 0},
        {"blanks at both ends", QStringLiteral("  12 号  "), 12},
        {"empty", QString(), 0},
    };
    return values;
}

// The file every case starts from: rooms, residents and departments, some of them with names
// that LIKE wildcards and quotes can confuse.
void fill(const Workspace &ws)
{
    ws.execAll({
        "insert into 宿舍信息(宿舍号,可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别) values"
        " ('101', 4, 1, '桌椅4套', '8661', 'B3', '男'),"
        " ('102', 4, 4, '热水器1台', '8662', 'B_4', '女'),"
        " ('1_1', 2, 0, '', '8663', '50%', '男'),"
        " ('1%1', 6, 2, '电扇', '', 'C:\\p', '女'),"
        " ('O''Neil楼', 3, 0, 'It''s', '866''1', 'x''y', '男')",
        "insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) values"
        " ('S1', '张三', '101', '男', '经济技术分院', '会计', '2006级1班', '138', '2008-09-01 08:00:00'),"
        " ('S_2', 'O''Brien', '1%1', '女', '外语系', '英语', '2007级2班', '139', '2008-09-02 08:00:00'),"
        " ('S%3', '100%纯', '1%1', '女', '外语系', '日语', '2007级3班', '137', '2008-09-03 08:00:00'),"
        " ('4''4', 'a_b', 'O''Neil楼', '男', '', '', '', '', '2008-09-04 08:00:00'),"
        " ('O''Neil-5', 'O''Neil', '102', '男', '', '', '', '', '2008-09-05 08:00:00')",
        "insert into 院系专业(院系分类,专业分类) values ('经济技术分院', '会计|电子商务|'), ('外语系', null)",
    });
}

// The rows of a list view, one text per row, the given column.
QStringList column(const ReportListView *list, int col)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->cell(r, col);
    return out;
}

// One column of the rows a query gives.
QStringList columnOf(const Workspace &ws, const QString &sql, int col)
{
    QStringList out;
    for (const QStringList &row : ws.rows(sql))
        out << row.at(col);
    return out;
}

int rowOf(const ReportListView *list, const QString &roomNo)
{
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->cell(r, 0) == roomNo)
            return r;
    return -1;
}

QListWidgetItem *itemOf(QListWidget *list, const QString &text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            return list->item(i);
    return nullptr;
}


// The scratch folders of this test live in memory-backed storage where there is one: what is
// tested here does not depend on the disk, and hundreds of small commits run much faster.
void useMemoryBackedScratch()
{
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
}

} // namespace

class TestHostile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useMemoryBackedScratch(); }
    void roomForm_data();
    void roomForm();
    void roomModification_data();
    void roomModification();
    void checkInAndOut_data();
    void checkInAndOut();
    void searches_data();
    void searches();
    void departments_data();
    void departments();

private:
    static void addRows(const QStringList &boxes);
};

// One row per edit box and hostile value.
void TestHostile::addRows(const QStringList &boxes)
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("asNumber");
    for (const QString &box : boxes)
        for (const Hostile &h : hostileValues())
            QTest::addRow("%s: %s", qPrintable(box), h.name) << box << h.text << h.asNumber;
}

// Registering a room with the value in one box of the form stores it exactly and lists it;
// deleting that room through the list then leaves every table as it was.
void TestHostile::roomForm_data()
{
    addRows({"编辑框_宿舍房号登记", "编辑框_宿舍电话登记", "编辑框_宿舍可住人数登记", "编辑框_宿舍网线端口号登记",
             "编辑框_宿舍设施登记"});
}

void TestHostile::roomForm()
{
    QFETCH(QString, box);
    QFETCH(QString, value);
    Workspace ws;
    fill(ws);
    const QString before = ws.snapshot();
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    w.buildEveryPage();

    QMap<QString, QString> form{{"编辑框_宿舍房号登记", "新房"}, {"编辑框_宿舍电话登记", "866"},
                                {"编辑框_宿舍可住人数登记", "4"}, {"编辑框_宿舍网线端口号登记", "B9"},
                                {"编辑框_宿舍设施登记", "桌椅2套"}};
    form[box] = value;
    for (auto it = form.cbegin(); it != form.cend(); ++it)
        typeInto(child<QWidget>(&w, it.key()), it.value());
    pick(child<QComboBox>(&w, "组合框_宿舍性别登记"), 1);
    click(child<QPushButton>(&w, "按钮_房间信息录入"));
    // 可住人数 takes only a whole number from 0 to 999; anything else is refused, storing nothing.
    qint64 typedCapacity = 4;
    if (box == "编辑框_宿舍可住人数登记" && !Convert::typedWholeNumber(value, 0, 999, typedCapacity)) {
        QCOMPARE(texts(log.boxes), QStringList{"可住人数必须是0到999之间的整数"});
        QCOMPARE(ws.snapshot(), before);
        return;
    }
    QCOMPARE(texts(log.boxes), QStringList());

    const QString roomNo = form["编辑框_宿舍房号登记"];
    const QString capacity = QString::number(typedCapacity);
    const QStringList stored{roomNo, capacity, "0", form["编辑框_宿舍设施登记"], form["编辑框_宿舍电话登记"],
                             form["编辑框_宿舍网线端口号登记"], "女"};
    QCOMPARE(ws.rows("select 宿舍号,可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别 from 宿舍信息 where 宿舍号 = " + lit(roomNo)),
             QList<QStringList>({stored}));
    const int row = rowOf(child<ReportListView>(&w, "超级列表框2"), roomNo);
    QVERIFY(row >= 0);
    QCOMPARE(child<ReportListView>(&w, "超级列表框2")->rowCount(), 6);
    const QStringList listed{roomNo, "女", stored[4], capacity, stored[5], stored[3]};
    for (int c = 0; c < listed.size(); ++c)
        QCOMPARE(child<ReportListView>(&w, "超级列表框2")->cell(row, c), listed[c]);

    child<ReportListView>(&w, "超级列表框2")->selectRow(row);
    log.unqueuedYesNo = Messages::Answer::Yes;
    click(child<QPushButton>(&w, "按钮_删除房间"));
    QCOMPARE(texts(log.boxes), QStringList{"确定要删除宿舍" + roomNo + "吗?"});
    QCOMPARE(child<ReportListView>(&w, "超级列表框2")->rowCount(), 5);
    QCOMPARE(ws.snapshot(), before);
}

// Changing room 101 with the value in one box of the form changes exactly that column of that
// room. A room number typed into the form names the room to change: with a hostile number no
// room is changed at all.
void TestHostile::roomModification_data()
{
    addRows({"编辑框_宿舍房号登记", "编辑框_宿舍电话登记", "编辑框_宿舍可住人数登记", "编辑框_宿舍网线端口号登记",
             "编辑框_宿舍设施登记"});
}

void TestHostile::roomModification()
{
    QFETCH(QString, box);
    QFETCH(QString, value);
    Workspace ws;
    fill(ws);
    const QString before = ws.snapshot();
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    w.buildEveryPage();
    click(child<QPushButton>(&w, "按钮所有房间列表"));
    child<ReportListView>(&w, "超级列表框2")->selectRow(rowOf(child<ReportListView>(&w, "超级列表框2"), "101"));
    QCOMPARE(child<QLineEdit>(&w, "编辑框_宿舍房号登记")->text(), QString("101"));
    typeInto(child<QWidget>(&w, box), value);
    click(child<QPushButton>(&w, "按钮_修改房间信息"));
    qint64 typedCapacity = 4;
    if (box == "编辑框_宿舍可住人数登记" && !Convert::typedWholeNumber(value, 0, 999, typedCapacity)) {
        QCOMPARE(texts(log.boxes), QStringList{"可住人数必须是0到999之间的整数"});
        QCOMPARE(ws.snapshot(), before);
        return;
    }
    QCOMPARE(texts(log.boxes), QStringList());

    const QMap<QString, QPair<QString, QString>> columns{
        {"编辑框_宿舍电话登记", {"宿舍电话", "8661"}},
        {"编辑框_宿舍可住人数登记", {"可住人数", "4"}},
        {"编辑框_宿舍网线端口号登记", {"网线端口", "B3"}},
        {"编辑框_宿舍设施登记", {"宿舍设施", "桌椅4套"}},
    };
    if (box != "编辑框_宿舍房号登记") {
        const auto [col, old] = columns[box];
        const QString expected = col == "可住人数" ? QString::number(typedCapacity) : value;
        QCOMPARE(ws.scalar("select " + col + " from 宿舍信息 where 宿舍号 = '101'"), expected);
        QCOMPARE(ws.scalar("select 已住人数 from 宿舍信息 where 宿舍号 = '101'"), QString("1"));
        const int listCol = QStringList{"宿舍号", "入住性别", "宿舍电话", "可住人数", "网线端口", "宿舍设施"}.indexOf(col);
        QCOMPARE(child<ReportListView>(&w, "超级列表框2")->cell(rowOf(child<ReportListView>(&w, "超级列表框2"), "101"), listCol), expected);
        ws.exec("update 宿舍信息 set " + col + " = " + (col == "可住人数" ? old : lit(old)) + " where 宿舍号 = '101'");
    }
    QCOMPARE(ws.snapshot(), before);
}

// A check-in with the value in one box of the form, confirmed in the confirmation window, stores
// the value exactly and raises the room's count; looking the student up and checking out by the
// stored number then leaves every table as it was. With the value in the student-number box,
// the look-up and check-out box receives it too.
void TestHostile::checkInAndOut_data()
{
    addRows({"编辑框_入住姓名", "编辑框_入住学号", "编辑框_入住联系电话", "编辑框_入住房号"});
}

void TestHostile::checkInAndOut()
{
    QFETCH(QString, box);
    QFETCH(QString, value);
    Workspace ws;
    fill(ws);
    const QString before = ws.snapshot();
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());

    QMap<QString, QString> form{{"编辑框_入住姓名", "李四"}, {"编辑框_入住学号", "2006010001"},
                                {"编辑框_入住联系电话", "13900000000"}, {"编辑框_入住房号", "101"}};
    form[box] = value;
    for (auto it = form.cbegin(); it != form.cend(); ++it)
        typeInto(child<QWidget>(&w, it.key()), it.value());
    pick(child<QComboBox>(&w, "组合框_入住性别"), 0);
    pick(child<QComboBox>(&w, "组合框_入住年级"), 1);
    pick(child<QComboBox>(&w, "组合框_入住班级"), 2);
    click(child<QPushButton>(&w, "按钮_登记入住"));
    // A name, a student number and a room number are required: blanks alone are none.
    const bool required = box != "编辑框_入住联系电话";
    if (required && value.trimmed().isEmpty()) {
        QCOMPARE(texts(log.boxes), QStringList({"请填写姓名、学号和宿舍号!"}));
        QVERIFY(!TestSupport::confirmWindow());
        QCOMPARE(ws.snapshot(), before);
        return;
    }
    QWidget *confirm = TestSupport::confirmWindow();
    QVERIFY(confirm);
    // The summary line of the value, up to the label of the next line.
    QString summary = child<QPlainTextEdit>(confirm, "编辑框1")->toPlainText();
    summary.replace("\r\n", "\n");
    const QMap<QString, QString> lines{{"编辑框_入住姓名", "姓名: %1\n性别: "}, {"编辑框_入住学号", "学号: %1\n院系: "},
                                       {"编辑框_入住联系电话", "联系方式: %1\n入住登记时间: "},
                                       {"编辑框_入住房号", "入住房号: %1\n联系方式: "}};
    QVERIFY2(summary.contains(lines[box].arg(value)), qPrintable(summary.left(300)));
    click(child<QPushButton>(confirm, "按钮1"));
    // A room number that names no room is refused, and nothing is stored.
    if (form["编辑框_入住房号"] != "101") {
        QCOMPARE(texts(log.boxes), QStringList({"录入失败,宿舍号不存在"}));
        QCOMPARE(ws.snapshot(), before);
        return;
    }
    QCOMPARE(texts(log.boxes), QStringList({"录入成功"}));
    log.clear();

    const QString studentNo = form["编辑框_入住学号"];
    QCOMPARE(ws.rows("select 学号,姓名,宿舍号,性别,班级,个人联系方式 from 个人信息 where 学号 = " + lit(studentNo)),
             QList<QStringList>({{studentNo, form["编辑框_入住姓名"], form["编辑框_入住房号"], "男", "2007级3班",
                                  form["编辑框_入住联系电话"]}}));
    QCOMPARE(ws.scalar("select 已住人数 from 宿舍信息 where 宿舍号 = '101'"), QString("2"));

    // The look-up shows the student with exactly the typed number, whatever the number holds.
    typeInto(child<QLineEdit>(&w, "编辑框_登记迁出_学号查询"), studentNo);
    click(child<QPushButton>(&w, "按钮5"));
    QCOMPARE(texts(log.boxes), QStringList());
    QCOMPARE(child<QLabel>(&w, "标签_迁出姓名")->text(), "姓名:  " + form["编辑框_入住姓名"]);
    QCOMPARE(child<QLineEdit>(&w, "编辑框_登记迁出_房号")->text(), form["编辑框_入住房号"]);

    typeInto(child<QLineEdit>(&w, "编辑框_登记迁出_学号查询"), studentNo);
    log.unqueuedYesNo = Messages::Answer::Yes;
    click(child<QPushButton>(&w, "按钮_确认迁出"));
    const QString named = form["编辑框_入住姓名"] + "(" + studentNo + ")";
    QCOMPARE(texts(log.boxes), QStringList({"确定为" + named + "办理迁出吗?宿舍号:" + form["编辑框_入住房号"],
                                            named + "已迁出,宿舍" + form["编辑框_入住房号"]}));
    QCOMPARE(ws.snapshot(), before);
}

// Every search box: the rows listed are the rows the database's LIKE finds (wildcards acting as
// wildcards, everything else literally), the vacancy key goes through the program's conversion,
// the empty text gets the box's own message, and nothing in the file changes.
void TestHostile::searches_data()
{
    addRows({"编辑框_房号查询", "编辑框_个人信息查询_按姓名", "编辑框_个人信息查询_按学号", "编辑框_个人信息查询_按宿舍号",
             "编辑框_宿舍信息查询_按宿舍号", "编辑框_宿舍信息查询_按网线端口", "编辑框_宿舍信息查询_按空缺人数"});
}

namespace {
// The vacancy a typed whole number asks for (0 when it is none; such a search is refused).
qint64 vacancyOf(const QString &typed)
{
    qint64 v = 0;
    Convert::typedWholeNumber(typed, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), v);
    return v;
}
} // namespace

void TestHostile::searches()
{
    QFETCH(QString, box);
    QFETCH(QString, value);
    Workspace ws;
    fill(ws);
    const QString before = ws.snapshot();
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    w.buildEveryPage();

    struct Search {
        QPushButton *button;
        ReportListView *list;
        QString emptyMessage;
        QString expected; // the program's own query, as the test writes it: the rows the list must show
    };
    // "select *" as the program asks, so that the database returns the rows in the same order.
    const QString residents = "select * from 个人信息 where ";
    const QString rooms = "select * from 宿舍信息 where ";
    const QMap<QString, Search> searches{
        {"编辑框_房号查询", {child<QPushButton>(&w, "按钮_查询特定房号"), child<ReportListView>(&w, "超级列表框1"), "请输入欲查询的宿舍号!",
                             rooms + like("宿舍号", value) + " and 可住人数 > 已住人数"}},
        {"编辑框_个人信息查询_按姓名", {child<QPushButton>(&w, "按钮_个人信息查询"), child<ReportListView>(&w, "超级列表框4"), "请填写其中任意一项查询条件", residents + like("姓名", value)}},
        {"编辑框_个人信息查询_按学号", {child<QPushButton>(&w, "按钮_个人信息查询"), child<ReportListView>(&w, "超级列表框4"), "请填写其中任意一项查询条件", residents + like("学号", value)}},
        {"编辑框_个人信息查询_按宿舍号", {child<QPushButton>(&w, "按钮_个人信息查询"), child<ReportListView>(&w, "超级列表框4"), "请填写其中任意一项查询条件", residents + like("宿舍号", value)}},
        {"编辑框_宿舍信息查询_按宿舍号", {child<QPushButton>(&w, "按钮_宿舍信息查询"), child<ReportListView>(&w, "超级列表框5"), "请填写任意一项查询条件!", rooms + like("宿舍号", value)}},
        {"编辑框_宿舍信息查询_按网线端口", {child<QPushButton>(&w, "按钮_宿舍信息查询"), child<ReportListView>(&w, "超级列表框5"), "请填写任意一项查询条件!", rooms + like("网线端口", value)}},
        {"编辑框_宿舍信息查询_按空缺人数", {child<QPushButton>(&w, "按钮_宿舍信息查询"), child<ReportListView>(&w, "超级列表框5"), "请填写任意一项查询条件!",
                                           rooms + "可住人数 - 已住人数 = " + QString::number(vacancyOf(value))}},
    };
    const Search s = searches[box];
    // Rows of an earlier search, which a refused search must leave in place.
    s.list->setRows({{"earlier"}});

    typeInto(child<QWidget>(&w, box), value);
    click(s.button);
    qint64 vacancy = 0;
    if (box == "编辑框_宿舍信息查询_按空缺人数" && !value.isEmpty()
        && !Convert::typedWholeNumber(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), vacancy)) {
        QCOMPARE(texts(log.boxes), QStringList{"请输入整数"});
        QCOMPARE(column(s.list, 0), QStringList({"earlier"}));
        QCOMPARE(ws.snapshot(), before);
        return;
    }
    if (value.isEmpty()) {
        QCOMPARE(texts(log.boxes), QStringList({s.emptyMessage}));
        QCOMPARE(column(s.list, 0), QStringList({"earlier"}));
    } else {
        QCOMPARE(texts(log.boxes), QStringList());
        // Column 0 shows 宿舍号 (first column of 宿舍信息) or 姓名 (second column of 个人信息).
        QCOMPARE(column(s.list, 0), columnOf(ws, s.expected, s.expected.contains("个人信息") ? 1 : 0));
    }
    QCOMPARE(ws.snapshot(), before);
}

// A department named by the value is stored and listed exactly, and deleting it leaves the file
// as it was; a major named by the value is added to a department's list exactly, shown, and
// removing it again restores the stored list (no name at all is refused).
void TestHostile::departments_data()
{
    addRows({"编辑框_院系分类添加", "编辑框_专业分类添加"});
}

void TestHostile::departments()
{
    QFETCH(QString, box);
    QFETCH(QString, value);
    Workspace ws;
    fill(ws);
    const QString before = ws.snapshot();
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    w.buildEveryPage();

    if (box == "编辑框_院系分类添加") {
        typeInto(child<QLineEdit>(&w, "编辑框_院系分类添加"), value);
        click(child<QPushButton>(&w, "按钮_院系分类添加"));
        QCOMPARE(texts(log.boxes), QStringList());
        QCOMPARE(ws.rows("select 院系分类, 专业分类 from 院系专业 where 院系分类 = " + lit(value)),
                 QList<QStringList>({{value, "<null>"}}));
        QListWidgetItem *item = itemOf(child<QListWidget>(&w, "列表框1"), value);
        QVERIFY(item);
        QCOMPARE(child<QListWidget>(&w, "列表框1")->count(), 3);
        child<QListWidget>(&w, "列表框1")->setCurrentItem(item);
        QCOMPARE(child<QListWidget>(&w, "列表框2")->count(), 0);
        click(child<QPushButton>(&w, "按钮_院系分类删除"));
        QCOMPARE(texts(log.boxes), QStringList({"删除该项也将删除所有对应的专业分类,是否继续?"}));
        QVERIFY(!itemOf(child<QListWidget>(&w, "列表框1"), value));
    } else {
        click(child<QPushButton>(&w, "按钮_院系分类刷新"));
        child<QListWidget>(&w, "列表框1")->setCurrentItem(itemOf(child<QListWidget>(&w, "列表框1"), "经济技术分院"));
        typeInto(child<QLineEdit>(&w, "编辑框_专业分类添加"), value);
        click(child<QPushButton>(&w, "按钮_专业分类添加"));
        if (value.isEmpty()) { // no name is no major
            QCOMPARE(texts(log.boxes), QStringList({"请输入专业名称!"}));
            QCOMPARE(ws.snapshot(), before);
            return;
        }
        QCOMPARE(texts(log.boxes), QStringList());
        QCOMPARE(ws.scalar("select 专业分类 from 院系专业 where 院系分类 = '经济技术分院'"), "会计|电子商务|" + value + "|");
        QStringList shown;
        for (int i = 0; i < child<QListWidget>(&w, "列表框2")->count(); ++i)
            shown << child<QListWidget>(&w, "列表框2")->item(i)->text();
        QCOMPARE(shown, QStringList({"会计", "电子商务", value}));
        child<QListWidget>(&w, "列表框2")->setCurrentRow(2);
        click(child<QPushButton>(&w, "按钮_专业分类删除"));
        QCOMPARE(child<QListWidget>(&w, "列表框2")->count(), 2);
    }
    QCOMPARE(ws.snapshot(), before);
}

SORVANE_TEST_MAIN(TestHostile)
#include "test_hostile.moc"
