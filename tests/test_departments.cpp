// The department settings page driven through its real controls: the department list and its
// reload, the majors of the picked department, adding and deleting departments, adding and
// removing majors, every message with its title and buttons, and what ends up in 院系专业.
#include "app/MainWindow.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>

using Messages::Answer;
using Messages::Buttons;
using TestSupport::child;
using TestSupport::click;
using TestSupport::MessageLog;
using TestSupport::typeInto;
using TestSupport::Workspace;

namespace {

// The page's controls on an open main window, shown on its tab.
struct Page {
    // The page is opened first, as a user would: its controls are made when it is first shown.
    explicit Page(MainWindow &w)
    {
        w.showPage(3);
        QCoreApplication::processEvents();
        departments = child<QListWidget>(&w, "列表框1");
        majors = child<QListWidget>(&w, "列表框2");
        refresh = child<QPushButton>(&w, "按钮_院系分类刷新");
        deleteDepartment = child<QPushButton>(&w, "按钮_院系分类删除");
        departmentEdit = child<QLineEdit>(&w, "编辑框_院系分类添加");
        addDepartment = child<QPushButton>(&w, "按钮_院系分类添加");
        removeMajor = child<QPushButton>(&w, "按钮_专业分类删除");
        majorEdit = child<QLineEdit>(&w, "编辑框_专业分类添加");
        addMajor = child<QPushButton>(&w, "按钮_专业分类添加");
    }
    QListWidget *departments, *majors;
    QPushButton *refresh, *deleteDepartment;
    QLineEdit *departmentEdit;
    QPushButton *addDepartment, *removeMajor;
    QLineEdit *majorEdit;
    QPushButton *addMajor;
};

QStringList entries(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList selected(const QListWidget *list)
{
    QStringList out;
    for (const QListWidgetItem *item : list->selectedItems())
        out << item->text();
    return out;
}

// Clicks the entry at row with the mouse, as the user picks it.
void clickRow(QListWidget *list, int row)
{
    QListWidgetItem *item = list->item(row);
    if (!item)
        qFatal("no row %d in %s", row, qPrintable(list->objectName()));
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
}

// Picks a department by its name with the mouse.
void clickDepartment(Page &p, const QString &name)
{
    const QList<QListWidgetItem *> found = p.departments->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        qFatal("department %s not listed", qPrintable(name));
    clickRow(p.departments, p.departments->row(found.first()));
}

QList<QStringList> departmentRows(const Workspace &ws)
{
    return ws.rows("select 院系分类, 专业分类 from 院系专业 order by rowid");
}

const QString kQuestion = "删除该项也将删除所有对应的专业分类,是否继续?";

} // namespace

class TestDepartments : public QObject {
    Q_OBJECT
private slots:
    void listFilledWhenFirstShown();
    void pickShowsMajors_data();
    void pickShowsMajors();
    void keyboardPickShowsMajors();
    void reloadPicksNothingAndKeepsMajorList();
    void listsLookLikePlainListBoxes_data();
    void listsLookLikePlainListBoxes();
    void addDepartment_data();
    void addDepartment();
    void departmentStoredTwiceIsRefused();
    void deleteDepartment_data();
    void deleteDepartment();
    void deletingADepartmentNoLongerStored();
    void changeMajors_data();
    void changeMajors();
    void majorNamesRefused_data();
    void majorNamesRefused();
    void majorChangeWithoutPickedDepartment();
    void majorChangeForADepartmentDeletedMeanwhile();
    void quotesAreStoredExactly();
    void fileOfTheWrongFormChangesNothing();
    void failures_data();
    void failures();
    void majorChangeWhileAnotherDeskWrites();
};

// The list is filled when the page is first shown, without a message; 刷新 reads it again.
void TestDepartments::listFilledWhenFirstShown()
{
    Workspace ws;
    ws.execAll({"insert into 院系专业 values ('信息工程学院','软件工程|')",
                "insert into 院系专业 values ('外国语学院',NULL)"});
    MessageLog log;
    MainWindow w(ws.dir());
    Page p(w);
    QCOMPARE(entries(p.departments), QStringList({"信息工程学院", "外国语学院"}));
    QVERIFY(selected(p.departments).isEmpty());
    QCOMPARE(p.majors->count(), 0);
    ws.exec("insert into 院系专业 values ('艺术学院',NULL)");
    click(p.refresh);
    QCOMPARE(entries(p.departments), QStringList({"信息工程学院", "外国语学院", "艺术学院"}));
    QVERIFY(log.boxes.isEmpty());
    QVERIFY(!w.database().isOpen());
}

void TestDepartments::pickShowsMajors_data()
{
    QTest::addColumn<QString>("stored"); // the value of 专业分类 as SQL
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("never had a major") << "NULL" << QStringList();
    QTest::newRow("empty text") << "''" << QStringList();
    QTest::newRow("two majors") << "'软件工程|网络工程|'" << QStringList{"软件工程", "网络工程"};
    QTest::newRow("empty major") << "'A||B|'" << QStringList{"A", "", "B"};
    QTest::newRow("only an empty major") << "'|'" << QStringList{""};
    QTest::newRow("rest after last bar") << "'A|B'" << QStringList{"A"};
}

void TestDepartments::pickShowsMajors()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, shown);
    Workspace ws;
    ws.execAll({"insert into 院系专业 values ('其他学院','X|Y|')",
                "insert into 院系专业 values ('信息工程学院'," + stored + ")"});
    MessageLog log;
    MainWindow w(ws.dir());
    Page p(w);
    click(p.refresh);
    clickDepartment(p, "其他学院");
    QCOMPARE(entries(p.majors), QStringList({"X", "Y"}));
    clickDepartment(p, "信息工程学院");
    QCOMPARE(selected(p.departments), QStringList{"信息工程学院"});
    QCOMPARE(entries(p.majors), shown);
    QVERIFY(log.boxes.isEmpty());
}

void TestDepartments::keyboardPickShowsMajors()
{
    Workspace ws;
    ws.execAll({"insert into 院系专业 values ('A','a1|')", "insert into 院系专业 values ('B','b1|b2|')"});
    MainWindow w(ws.dir());
    Page p(w);
    click(p.refresh);
    clickDepartment(p, "A");
    QCOMPARE(entries(p.majors), QStringList{"a1"});
    QTest::keyClick(p.departments, Qt::Key_Down);
    QCOMPARE(selected(p.departments), QStringList{"B"});
    QCOMPARE(entries(p.majors), QStringList({"b1", "b2"}));
}

// A reload empties and refills the department list: afterwards nothing is picked, and the major
// list keeps what it showed, even though the stored majors changed meanwhile.
void TestDepartments::reloadPicksNothingAndKeepsMajorList()
{
    Workspace ws;
    ws.execAll({"insert into 院系专业 values ('A','a1|a2|')", "insert into 院系专业 values ('B','b1|')"});
    MessageLog log;
    MainWindow w(ws.dir());
    Page p(w);
    click(p.refresh);
    clickDepartment(p, "A");
    p.majors->setCurrentRow(1);
    ws.execAll({"update 院系专业 set 专业分类='new|' where 院系分类='A'",
                "insert into 院系专业 values ('C','c1|')"});
    click(p.refresh);
    QCOMPARE(entries(p.departments), QStringList({"A", "B", "C"}));
    QVERIFY(selected(p.departments).isEmpty());
    QCOMPARE(entries(p.majors), QStringList({"a1", "a2"}));
    QCOMPARE(selected(p.majors), QStringList{"a2"});
    QVERIFY(log.boxes.isEmpty());
}

void TestDepartments::listsLookLikePlainListBoxes_data()
{
    QTest::addColumn<QStringList>("names");
    QStringList many;
    for (int i = 1; i <= 60; ++i)
        many << QString("第%1学院").arg(i);
    QTest::newRow("sixty short names") << many;
    QTest::newRow("one name too wide") << QStringList{"信息工程学院", QString("很长的名称").repeated(8), "外国语学院"};
    // A name growing by a narrow letter at a time, from well inside the box to past its edge,
    // among enough names to need a vertical scroll bar: in one of these rows it ends just at the
    // edge, whatever the font.
    for (int n = 0; n <= 40; ++n) {
        const QString name = QString(15, 'W') + QString(n, 'i');
        QTest::addRow("name of %d pixels", QFontMetrics(QApplication::font()).horizontalAdvance(name))
            << QStringList(many.mid(0, 15)) + QStringList{name} + many.mid(15, 15);
    }
    QTest::newRow("line break") << QStringList{"信息工程学院", "甲\n乙", "外国语学院"};
    QTest::newRow("tab") << QStringList{"信息工程学院", "甲\t乙"};
    QTest::newRow("character from another font") << QStringList{"信息工程学院", "\U0001F600学院", "外国语学院"};
    QTest::newRow("one name") << QStringList{"信息工程学院"};
}

// The department and major lists look exactly as plain list boxes of the same size showing the
// same entries, selected at the end and scrolled to the far corner: each entry as tall and as
// wide, and a box that can scroll sideways to a wide entry still can.
void TestDepartments::listsLookLikePlainListBoxes()
{
    QFETCH(QStringList, names);
    const auto quoted = [](QString v) { return "'" + v.replace("'", "''") + "'"; };
    Workspace ws;
    QStringList inserts;
    for (const QString &name : names)
        inserts << "insert into 院系专业 values (" + quoted(name) + ",NULL)";
    inserts << "insert into 院系专业 values ('专业', " + quoted(names.join('|') + '|') + ")";
    ws.execAll(inserts);
    MessageLog log;
    MainWindow w(ws.dir());
    w.show();
    Page p(w);
    click(p.refresh);
    clickDepartment(p, "专业");
    QCOMPARE(entries(p.majors), names);

    for (QListWidget *list : {p.departments, p.majors}) {
        list->clearFocus(); // the picked department's box has it; a plain box would not
        QListWidget plain(list->parentWidget());
        plain.setGeometry(list->geometry());
        plain.addItems(entries(list));
        plain.show();
        for (QListWidget *box : {list, &plain}) {
            box->setCurrentRow(box->count() - 1);
            box->scrollToBottom();
            QCoreApplication::processEvents();
            box->horizontalScrollBar()->setValue(box->horizontalScrollBar()->maximum());
        }
        QCoreApplication::processEvents();
        QCOMPARE(list->horizontalScrollBar()->maximum(), plain.horizontalScrollBar()->maximum());
        QCOMPARE(list->verticalScrollBar()->maximum(), plain.verticalScrollBar()->maximum());
        for (int row : {0, int(list->count()) - 1})
            QCOMPARE(list->visualItemRect(list->item(row)), plain.visualItemRect(plain.item(row)));
        QVERIFY2(list->grab().toImage() == plain.grab().toImage(), qPrintable(list->objectName()));
    }
    QVERIFY(log.boxes.isEmpty());
}

void TestDepartments::addDepartment_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "艺术设计学院";
    QTest::newRow("empty name") << "";
    QTest::newRow("blanks kept") << "  机电 学院 ";
    QTest::newRow("quote") << "O'Neil学院";
    QTest::newRow("statement in a name") << "x'); delete from 院系专业; --";
}

void TestDepartments::addDepartment()
{
    QFETCH(QString, name);
    Workspace ws;
    ws.exec("insert into 院系专业 values ('A','a1|')");
    MessageLog log;
    MainWindow w(ws.dir());
    Page p(w);
    click(p.refresh);
    clickDepartment(p, "A");
    typeInto(p.departmentEdit, name);
    click(p.addDepartment);
    QVERIFY(log.boxes.isEmpty());
    QCOMPARE(departmentRows(ws), QList<QStringList>({{"A", "a1|"}, {name, "<null>"}}));
    QCOMPARE(entries(p.departments), QStringList({"A", name}));
    QVERIFY(selected(p.departments).isEmpty());
    QCOMPARE(p.departmentEdit->text(), name);
    QCOMPARE(entries(p.majors), QStringList{"a1"});
}

void TestDepartments::departmentStoredTwiceIsRefused()
{
    Workspace ws;
    MessageLog log;
    MainWindow w(ws.dir());
    Page p(w);
    typeInto(p.departmentEdit, "经济技术分院");
    click(p.addDepartment);
    QVERIFY(log.boxes.isEmpty());
    ws.exec("insert into 院系专业 values ('另一学院',NULL)"); // shows only if the list is reloaded
    const QString before = ws.snapshot();
    click(p.addDepartment);
    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.boxes[0].text, QString("添加失败!"));
    QCOMPARE(log.boxes[0].title, QString());
    QVERIFY(log.boxes[0].buttons == Buttons::Ok);
    QCOMPARE(ws.snapshot(), before);
    QCOMPARE(entries(p.departments), QStringList{"经济技术分院"});
    QCOMPARE(p.departmentEdit->text(), QString("经济技术分院"));
}

// The question comes first, on every press; then the test for a picked department.
void TestDepartments::deleteDepartment_data()
{
    QTest::addColumn<QString>("pick"); // empty: nothing picked
    QTest::addColumn<bool>("agree");
    QTest::addColumn<QStringList>("messages"); // after the question
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("picked, OK") << "B" << true << QStringList() << QStringList({"A", "C"}) << QStringList({"A", "C"});
    QTest::newRow("picked, Cancel") << "B" << false << QStringList() << QStringList({"A", "B", "C"})
                                    << QStringList({"A", "B", "C"});
    QTest::newRow("nothing picked, OK") << "" << true << QStringList{"请选择需要删除的项目!"}
                                        << QStringList({"A", "B", "C"}) << QStringList({"A", "B", "C"});
    QTest::newRow("nothing picked, Cancel") << "" << false << QStringList() << QStringList({"A", "B", "C"})
                                            << QStringList({"A", "B", "C"});
}

void TestDepartments::deleteDepartment()
{
    QFETCH(QString, pick);
    QFETCH(bool, agree);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, remaining);
    QFETCH(QStringList, listed);
    Workspace ws;
    ws.execAll({"insert into 院系专业 values ('A','a1|')", "insert into 院系专业 values ('B','b1|b2|')",
                "insert into 院系专业 values ('C',NULL)"});
    MessageLog log;
    MainWindow w(ws.dir());
    Page p(w);
    click(p.refresh);
    if (!pick.isEmpty())
        clickDepartment(p, pick);
    const QStringList majorsShown = entries(p.majors);
    log.answers.push_back(agree ? Answer::Ok : Answer::Cancel);
    click(p.deleteDepartment);

    QCOMPARE(log.boxes.size(), 1 + messages.size());
    QCOMPARE(log.boxes[0].text, kQuestion);
    QCOMPARE(log.boxes[0].title, QString("警告!"));
    QVERIFY(log.boxes[0].buttons == Buttons::OkCancel);
    for (int i = 0; i < messages.size(); ++i) {
        QCOMPARE(log.boxes[1 + i].text, messages[i]);
        QCOMPARE(log.boxes[1 + i].title, QString());
        QVERIFY(log.boxes[1 + i].buttons == Buttons::Ok);
    }
    QStringList stored;
    for (const QStringList &row : departmentRows(ws))
        stored << row[0];
    QCOMPARE(stored, remaining);
    QCOMPARE(entries(p.departments), listed);
    // The major list is never touched by a deletion: the deleted department's majors stay.
    QCOMPARE(entries(p.majors), majorsShown);
    if (pick == "B" && agree)
        QVERIFY(selected(p.departments).isEmpty());
    QVERIFY(!w.database().isOpen());
}

// Another desk deleted the department meanwhile: it is gone, as asked, so no failure is reported
// and the reload shows the list without it.
void TestDepartments::deletingADepartmentNoLongerStored()
{
    Workspace ws;
    ws.execAll({"insert into 院系专业 values ('A','a1|')", "insert into 院系专业 values ('B','b1|')"});
    MessageLog log;
    MainWindow w(ws.dir());
    Page p(w);
    click(p.refresh);
    clickDepartment(p, "B");
    ws.exec("delete from 院系专业 where 院系分类='B'");
    log.answers.push_back(Answer::Ok);
    click(p.deleteDepartment);
    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.boxes[0].text, kQuestion);
    QCOMPARE(entries(p.departments), QStringList{"A"});
    QCOMPARE(departmentRows(ws), QList<QStringList>({{"A", "a1|"}}));
}

// Each step is "+name" (type the name, press 添加) or "-row" (pick the major at that row of the
// major list, press 删除). The department D is picked throughout; E must never change.
void TestDepartments::changeMajors_data()
{
    QTest::addColumn<QString>("stored"); // 专业分类 of D as SQL
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first major") << "NULL" << QStringList{"+计算机技术应用"} << "计算机技术应用|";
    QTest::newRow("appended at the end") << "'A|'" << QStringList{"+B"} << "A|B|";
    QTest::newRow("name not trimmed") << "NULL" << QStringList{"+ 会计 "} << " 会计 |";
    QTest::newRow("remove the first of two") << "'A|B|'" << QStringList{"-0"} << "B|";
    QTest::newRow("remove the second of two") << "'A|B|'" << QStringList{"-1"} << "A|";
    QTest::newRow("remove the only one") << "'A|'" << QStringList{"-0"} << "";
    QTest::newRow("added twice, removed once") << "NULL" << QStringList{"+A", "+B", "+A", "-2"} << "B|A|";
    QTest::newRow("longer major ending in the name stays")
        << "'电子商务|英语|商务|'" << QStringList{"-2"} << "电子商务|英语|";
    QTest::newRow("empty major after others") << "'AB|C||'" << QStringList{"-2"} << "AB|C|";
    QTest::newRow("empty major in the middle") << "'A||B|'" << QStringList{"-1"} << "A|B|";
    QTest::newRow("nothing picked removes nothing") << "'A|B|'" << QStringList{"-none"} << "A|B|";
    QTest::newRow("quote in a major") << "'A|'" << QStringList{"+It's", "-0"} << "It's|";
}

void TestDepartments::changeMajors()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    Workspace ws;
    ws.execAll({"insert into 院系专业 values ('D'," + stored + ")", "insert into 院系专业 values ('E','A|B|商务|')"});
    MessageLog log;
    MainWindow w(ws.dir());
    Page p(w);
    click(p.refresh);
    clickDepartment(p, "D");
    for (const QString &step : steps) {
        if (step.startsWith('+')) {
            typeInto(p.majorEdit, step.mid(1));
            click(p.addMajor);
            QCOMPARE(p.majorEdit->text(), step.mid(1));
        } else {
            if (step != "-none")
                clickRow(p.majors, step.mid(1).toInt());
            click(p.removeMajor);
        }
        QCOMPARE(selected(p.departments), QStringList{"D"});
        QVERIFY(!w.database().isOpen());
    }
    QVERIFY(log.boxes.isEmpty());
    QCOMPARE(departmentRows(ws), QList<QStringList>({{"D", expected}, {"E", "A|B|商务|"}}));
    QStringList shown;
    for (const QString &piece : expected.split('|'))
        shown << piece;
    shown.removeLast(); // the rest after the last bar is no major
    QCOMPARE(entries(p.majors), shown);
}

// A major's name that the stored list could not give back as it was typed is refused with a
// message, and nothing is stored: none at all, or one holding the "|" that ends each major.
void TestDepartments::majorNamesRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << "请输入专业名称!";
    QTest::newRow("holding a bar") << "日语|韩语" << "专业名称中不能有“|”,请改正后再添加。";
    QTest::newRow("only a bar") << "|" << "专业名称中不能有“|”,请改正后再添加。";
}

void TestDepartments::majorNamesRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    Workspace ws;
    ws.execAll({"insert into 院系专业 values ('D','A|')"});
    MessageLog log;
    MainWindow w(ws.dir());
    Page p(w);
    click(p.refresh);
    clickDepartment(p, "D");
    const QString before = ws.snapshot();
    typeInto(p.majorEdit, name);
    click(p.addMajor);
    QCOMPARE(TestSupport::texts(log.boxes), QStringList{message});
    QCOMPARE(log.boxes[0].title, QString());
    QVERIFY(log.boxes[0].buttons == Messages::Buttons::Ok);
    QCOMPARE(ws.snapshot(), before);
    QCOMPARE(entries(p.majors), QStringList{"A"});
    QCOMPARE(p.majorEdit->text(), name);
}

// With no department picked the change addresses the department with the empty name: no named
// department changes.
void TestDepartments::majorChangeWithoutPickedDepartment()
{
    Workspace ws;
    ws.execAll({"insert into 院系专业 values ('A','a1|')"});
    MessageLog log;
    MainWindow w(ws.dir());
    Page p(w);
    click(p.refresh);
    const QString before = ws.snapshot();
    typeInto(p.majorEdit, "M");
    click(p.addMajor);
    click(p.removeMajor);
    QVERIFY(log.boxes.isEmpty());
    QCOMPARE(ws.snapshot(), before);
    QCOMPARE(p.majors->count(), 0);

    // A department with the empty name is the one addressed.
    typeInto(p.departmentEdit, "");
    click(p.addDepartment);
    click(p.addMajor);
    QCOMPARE(departmentRows(ws), QList<QStringList>({{"A", "a1|"}, {"", "M|"}}));
    QCOMPARE(entries(p.majors), QStringList{"M"});
}

// Another desk deleted the picked department: the change finds no list and writes no row.
void TestDepartments::majorChangeForADepartmentDeletedMeanwhile()
{
    Workspace ws;
    ws.execAll({"insert into 院系专业 values ('A','a1|')", "insert into 院系专业 values ('B','b1|')"});
    MessageLog log;
    MainWindow w(ws.dir());
    Page p(w);
    click(p.refresh);
    clickDepartment(p, "A");
    ws.exec("delete from 院系专业 where 院系分类='A'");
    const QString before = ws.snapshot();
    typeInto(p.majorEdit, "a2");
    click(p.addMajor);
    QVERIFY(log.boxes.isEmpty());
    QCOMPARE(ws.snapshot(), before);
    QCOMPARE(p.majors->count(), 0);
}

// A name holding a quote is stored, listed, changed and deleted exactly, and no other row moves.
void TestDepartments::quotesAreStoredExactly()
{
    Workspace ws;
    ws.execAll({"insert into 院系专业 values ('O','o1|')", "insert into 院系专业 values ('O''Neil','n1|')"});
    MessageLog log;
    MainWindow w(ws.dir());
    Page p(w);
    typeInto(p.departmentEdit, "O'Neil学院");
    click(p.addDepartment);
    QCOMPARE(entries(p.departments), QStringList({"O", "O'Neil", "O'Neil学院"}));
    clickDepartment(p, "O'Neil学院");
    typeInto(p.majorEdit, "Children's Literature");
    click(p.addMajor);
    typeInto(p.majorEdit, "'");
    click(p.addMajor);
    QCOMPARE(entries(p.majors), QStringList({"Children's Literature", "'"}));
    QCOMPARE(departmentRows(ws), QList<QStringList>({{"O", "o1|"}, {"O'Neil", "n1|"},
                                                     {"O'Neil学院", "Children's Literature|'|"}}));
    clickRow(p.majors, 0);
    click(p.removeMajor);
    QCOMPARE(entries(p.majors), QStringList{"'"});
    log.answers.push_back(Answer::Ok);
    click(p.deleteDepartment);
    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(departmentRows(ws), QList<QStringList>({{"O", "o1|"}, {"O'Neil", "n1|"}}));
    QCOMPARE(entries(p.departments), QStringList({"O", "O'Neil"}));
}

// A value of the wrong kind where a text belongs: the action stops with the wrong-form message,
// writes nothing, and the lists keep what they showed.
void TestDepartments::fileOfTheWrongFormChangesNothing()
{
    SORVANE_SKIP_ON_SERVER();
    Workspace ws;
    ws.execAll({"insert into 院系专业 values ('A','a1|')", "insert into 院系专业 values ('B',x'41')"});
    MessageLog log;
    MainWindow w(ws.dir());
    Page p(w);
    click(p.refresh);
    clickDepartment(p, "A");
    const QString before = ws.snapshot();
    clickDepartment(p, "B");
    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.boxes[0].title, QString());
    QVERIFY(log.boxes[0].text.contains("格式"));
    QCOMPARE(entries(p.majors), QStringList{"a1"});
    QVERIFY(!w.database().isOpen());

    typeInto(p.majorEdit, "b2");
    click(p.addMajor);
    QCOMPARE(log.boxes.size(), 2);
    QCOMPARE(ws.snapshot(), before);
    QVERIFY(!w.database().isOpen());

    ws.exec("update 院系专业 set 院系分类=x'42' where 院系分类='B'");
    click(p.refresh);
    QCOMPARE(log.boxes.size(), 3);
    QCOMPARE(entries(p.departments), QStringList({"A", "B"}));
    QVERIFY(!w.database().isOpen());

    // A department added now is stored, but the list rebuilt after it cannot be shown: the user
    // is told that it was saved, not that nothing was changed.
    typeInto(p.departmentEdit, "C");
    click(child<QPushButton>(&w, "按钮_院系分类添加"));
    QCOMPARE(log.boxes.size(), 4);
    QCOMPARE(log.lastText(), QString("修改已保存,但列表无法显示: 数据库文件的格式不正确"));
    QCOMPARE(ws.scalar("select count(*) from 院系专业 where 院系分类='C'"), QString("1"));
    QCOMPARE(entries(p.departments), QStringList({"A", "B"}));
}

// The database cannot do what is asked: the file is gone, or another desk holds the write lock.
// Each press shows its own message, OK only and no title, and changes nothing; the lists stay.
void TestDepartments::failures_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("messages");
    const QString question = kQuestion;
    const QString gone = "无法打开数据库文件: <path>";
    const QString busy = "数据库正忙,请稍后再试";
    const QString notSaved = "专业分类未保存,数据未作任何修改: ";
    QTest::newRow("add department, file gone") << "gone" << "按钮_院系分类添加" << QStringList{gone};
    QTest::newRow("delete department, file gone") << "gone" << "按钮_院系分类删除" << QStringList{question, gone};
    QTest::newRow("add major, file gone") << "gone" << "按钮_专业分类添加" << QStringList{notSaved + gone};
    QTest::newRow("remove major, file gone") << "gone" << "按钮_专业分类删除" << QStringList{notSaved + gone};
    QTest::newRow("add department, locked") << "locked" << "按钮_院系分类添加" << QStringList{busy};
    QTest::newRow("delete department, locked") << "locked" << "按钮_院系分类删除" << QStringList{question, busy};
    QTest::newRow("add major, locked") << "locked" << "按钮_专业分类添加" << QStringList{notSaved + busy};
    QTest::newRow("remove major, locked") << "locked" << "按钮_专业分类删除" << QStringList{notSaved + busy};
}

void TestDepartments::failures()
{
    SORVANE_SKIP_ON_SERVER();
    QFETCH(QString, cause);
    QFETCH(QString, button);
    QFETCH(QStringList, messages);
    Workspace ws;
    ws.execAll({"insert into 院系专业 values ('A','a1|a2|')", "insert into 院系专业 values ('B','b1|')"});
    MessageLog log;
    MainWindow w(ws.dir());
    Page p(w);
    click(p.refresh);
    clickDepartment(p, "A");
    clickRow(p.majors, 0);
    typeInto(p.departmentEdit, "C");
    typeInto(p.majorEdit, "a3");
    const QString before = ws.snapshot();
    const QString saved = ws.databasePath() + ".saved";
    std::unique_ptr<TestSupport::AnotherDeskWriting> otherDesk;
    if (cause == "gone")
        QVERIFY(QFile::rename(ws.databasePath(), saved));
    else
        otherDesk = std::make_unique<TestSupport::AnotherDeskWriting>(ws.databasePath());
    log.answers.push_back(Answer::Ok);
    log.watched = &w.database();

    click(child<QPushButton>(&w, button));

    QCOMPARE(log.boxes.size(), messages.size());
    QCOMPARE(log.openWhileShown, QList<bool>(messages.size(), false));
    for (int i = 0; i < messages.size(); ++i) {
        QCOMPARE(log.boxes[i].text, QString(messages[i]).replace("<path>", ws.databasePath()));
        if (messages[i] != kQuestion) {
            QCOMPARE(log.boxes[i].title, QString());
            QVERIFY(log.boxes[i].buttons == Buttons::Ok);
        }
    }
    QCOMPARE(entries(p.departments), QStringList({"A", "B"}));
    QCOMPARE(selected(p.departments), QStringList{"A"});
    QCOMPARE(entries(p.majors), QStringList({"a1", "a2"}));
    QVERIFY(!w.database().isOpen());
    otherDesk.reset();
    if (cause == "gone") {
        QVERIFY(!QFile::exists(ws.databasePath())); // never created
        QVERIFY(QFile::rename(saved, ws.databasePath()));
    }
    QCOMPARE(ws.snapshot(), before);
}

// Another desk holds the write lock: the change cannot be written, the user is told that nothing
// was saved, and the major list shows what is stored. Once the lock is gone the same press works.
void TestDepartments::majorChangeWhileAnotherDeskWrites()
{
    SORVANE_SKIP_ON_SERVER();
    Workspace ws;
    ws.execAll({"insert into 院系专业 values ('A','a1|a2|')"});
    MessageLog log;
    MainWindow w(ws.dir());
    Page p(w);
    click(p.refresh);
    clickDepartment(p, "A");
    typeInto(p.majorEdit, "a3");
    {
        TestSupport::AnotherDeskWriting otherDesk(ws.databasePath());
        click(p.addMajor);
        clickRow(p.majors, 0);
        click(p.removeMajor);
    }
    const QString notSaved = "专业分类未保存,数据未作任何修改: 数据库正忙,请稍后再试";
    QCOMPARE(TestSupport::texts(log.boxes), (QStringList{notSaved, notSaved}));
    QCOMPARE(departmentRows(ws), QList<QStringList>({{"A", "a1|a2|"}}));
    QCOMPARE(entries(p.majors), QStringList({"a1", "a2"}));
    log.clear();
    click(p.addMajor);
    QVERIFY(log.boxes.isEmpty());
    QCOMPARE(departmentRows(ws), QList<QStringList>({{"A", "a1|a2|a3|"}}));
    QCOMPARE(entries(p.majors), QStringList({"a1", "a2", "a3"}));
}

SORVANE_TEST_MAIN(TestDepartments)
#include "test_departments.moc"
