// The department and major drop-downs of the check-in form: each reloads from 院系专业 at the
// moment it drops down, by mouse or by keyboard, and offers what is stored then.
#include "app/MainWindow.h"
#include "widgets/DropDownComboBox.h"
#include "tests/support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

using TestSupport::child;
using TestSupport::click;
using TestSupport::MessageLog;
using TestSupport::pick;
using TestSupport::typeInto;
using TestSupport::Workspace;

namespace {

QStringList items(const QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

bool popupShown(const QComboBox *combo)
{
    return combo->view()->isVisible();
}

// Drops the list down the way the user does: "mouse" clicks the box; "F4", "Alt+Down" and
// "Space" are keys pressed on the focused box. A list left without items has nothing to show and
// stays closed; any other is closed again afterwards.
void dropDown(QComboBox *combo, const QString &how = "mouse")
{
    QWidget *window = combo->window();
    window->activateWindow();
    combo->setFocus();
    if (how == "mouse")
        QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, combo->rect().center());
    else if (how == "F4")
        QTest::keyClick(combo, Qt::Key_F4);
    else if (how == "Alt+Down")
        QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    else if (how == "Space")
        QTest::keyClick(combo, Qt::Key_Space);
    else
        qFatal("unknown way to drop down: %s", qPrintable(how));
    if (combo->count() == 0) {
        QVERIFY(!popupShown(combo));
        return;
    }
    QVERIFY2(popupShown(combo), qPrintable(combo->objectName() + " did not drop down"));
    combo->hidePopup();
    QTRY_VERIFY(!popupShown(combo));
}

// Picks the item with the given text, as the user's pick does.
void pickText(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text, Qt::MatchExactly);
    if (index < 0)
        qFatal("%s offers no item %s", qPrintable(combo->objectName()), qPrintable(text));
    pick(combo, index);
}

// The department names in the order the database gives them to the drop-down's query.
QStringList storedDepartments(const Workspace &ws)
{
    QStringList out;
    for (const QStringList &row : ws.rows("select 院系分类 from 院系专业"))
        out << row[0];
    return out;
}

struct Pickers {
    explicit Pickers(MainWindow &w)
        : departments(child<DropDownComboBox>(&w, "组合框_入住院系"))
        , majors(child<DropDownComboBox>(&w, "组合框_入住专业"))
    {
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
    DropDownComboBox *departments;
    DropDownComboBox *majors;
};

} // namespace

class TestPickers : public QObject {
    Q_OBJECT
private slots:
    void storedItemsStandUntilTheFirstDropDown();
    void departmentListReloadsOnEveryDropDown_data();
    void departmentListReloadsOnEveryDropDown();
    void majorListOffersThePickedDepartmentsMajors_data();
    void majorListOffersThePickedDepartmentsMajors();
    void noDepartmentPicked();
    void pickingADepartmentLeavesTheMajorListAlone();
    void changesOnTheDepartmentPageShowAtTheNextDropDown();
    void quotesAreOfferedExactly();
    void missingFileLeavesTheListsEmpty();
};

void TestPickers::storedItemsStandUntilTheFirstDropDown()
{
    Workspace ws;
    ws.exec("insert into 院系专业 values ('信息工程学院','软件工程|')");
    MainWindow w(ws.dir());
    Pickers p(w);
    QCOMPARE(items(p.departments), QStringList{"经济技术分院"});
    QCOMPARE(items(p.majors), QStringList{"计算机技术应用"});
    QCOMPARE(p.departments->currentIndex(), -1);
    QCOMPARE(p.majors->currentIndex(), -1);
    QVERIFY(p.departments->currentText().isEmpty());
    // Dropping down the department list leaves the major list's stored item in place.
    dropDown(p.departments);
    QCOMPARE(items(p.departments), QStringList{"信息工程学院"});
    QCOMPARE(items(p.majors), QStringList{"计算机技术应用"});
}

void TestPickers::departmentListReloadsOnEveryDropDown_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("mouse") << "mouse";
    QTest::newRow("F4") << "F4";
    QTest::newRow("Alt+Down") << "Alt+Down";
    QTest::newRow("Space") << "Space";
}

void TestPickers::departmentListReloadsOnEveryDropDown()
{
    QFETCH(QString, how);
    Workspace ws;
    ws.execAll({"insert into 院系专业 values ('外国语学院','日语|')", "insert into 院系专业 values ('信息工程学院',NULL)"});
    MessageLog log;
    MainWindow w(ws.dir());
    Pickers p(w);
    dropDown(p.departments, how);
    QCOMPARE(items(p.departments), storedDepartments(ws));
    QCOMPARE(p.departments->count(), 2);
    QCOMPARE(p.departments->currentIndex(), -1);

    pick(p.departments, 1);
    ws.exec("insert into 院系专业 values ('机电工程学院',NULL)");
    dropDown(p.departments, how);
    QCOMPARE(items(p.departments), storedDepartments(ws));
    QCOMPARE(p.departments->count(), 3);
    QVERIFY(items(p.departments).contains("机电工程学院"));
    QCOMPARE(p.departments->currentIndex(), -1); // the pick went with the old items

    // The major list reloads the same way.
    pickText(p.departments, "外国语学院");
    dropDown(p.majors, how);
    QCOMPARE(items(p.majors), QStringList{"日语"});
    QCOMPARE(p.majors->currentIndex(), -1);
    QVERIFY(log.boxes.isEmpty());
}

void TestPickers::majorListOffersThePickedDepartmentsMajors_data()
{
    QTest::addColumn<QString>("stored"); // 专业分类 of the picked department, as SQL
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("two majors") << "'软件工程|网络工程|'" << QStringList{"软件工程", "网络工程"};
    QTest::newRow("never had a major") << "NULL" << QStringList();
    QTest::newRow("empty text") << "''" << QStringList();
    QTest::newRow("empty entry") << "'A||B|'" << QStringList{"A", "", "B"};
    QTest::newRow("rest after last bar") << "'A|B'" << QStringList{"A"};
}

void TestPickers::majorListOffersThePickedDepartmentsMajors()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, offered);
    Workspace ws;
    ws.execAll({"insert into 院系专业 values ('其他学院','X|')", "insert into 院系专业 values ('信息工程学院'," + stored + ")"});
    MessageLog log;
    MainWindow w(ws.dir());
    Pickers p(w);
    dropDown(p.departments);
    pickText(p.departments, "信息工程学院");
    dropDown(p.majors);
    QCOMPARE(items(p.majors), offered);
    QCOMPARE(p.majors->currentIndex(), -1);
    QVERIFY(log.boxes.isEmpty());
}

void TestPickers::noDepartmentPicked()
{
    Workspace ws;
    ws.exec("insert into 院系专业 values ('信息工程学院','软件工程|')");
    MainWindow w(ws.dir());
    Pickers p(w);
    // Never dropped down: the stored department item is not picked, so no department is.
    dropDown(p.majors);
    QCOMPARE(items(p.majors), QStringList());
    dropDown(p.departments);
    dropDown(p.majors);
    QCOMPARE(items(p.majors), QStringList());
    // A department with the empty name is the one addressed when none is picked.
    ws.exec("insert into 院系专业 values ('','无名|')");
    dropDown(p.majors);
    QCOMPARE(items(p.majors), QStringList{"无名"});
}

// Picking A, a major of A, then B: the major of A stays picked until the major list drops down.
void TestPickers::pickingADepartmentLeavesTheMajorListAlone()
{
    Workspace ws;
    ws.execAll({"insert into 院系专业 values ('A','a1|a2|')", "insert into 院系专业 values ('B','b1|')"});
    MainWindow w(ws.dir());
    Pickers p(w);
    dropDown(p.departments);
    pickText(p.departments, "A");
    dropDown(p.majors);
    pick(p.majors, 1);
    pickText(p.departments, "B");
    QCOMPARE(items(p.majors), QStringList({"a1", "a2"}));
    QCOMPARE(p.majors->currentText(), QString("a2"));
    dropDown(p.majors);
    QCOMPARE(items(p.majors), QStringList{"b1"});
    QCOMPARE(p.majors->currentIndex(), -1);
}

// What the department page stores shows at the next drop-down, with no refresh anywhere.
void TestPickers::changesOnTheDepartmentPageShowAtTheNextDropDown()
{
    Workspace ws;
    ws.exec("insert into 院系专业 values ('A','a1|a2|')");
    MessageLog log;
    MainWindow w(ws.dir());
    Pickers p(w);
    auto *tabs = child<QTabWidget>(&w, "高级选择夹1");
    dropDown(p.departments);
    QCOMPARE(items(p.departments), QStringList{"A"});

    tabs->setCurrentIndex(3);
    QCoreApplication::processEvents();
    typeInto(child<QLineEdit>(&w, "编辑框_院系分类添加"), "新学院");
    click(child<QPushButton>(&w, "按钮_院系分类添加"));
    auto *departmentList = child<QListWidget>(&w, "列表框1");
    QTest::mouseClick(departmentList->viewport(), Qt::LeftButton, Qt::NoModifier,
                      departmentList->visualItemRect(departmentList->item(0)).center());
    auto *majorList = child<QListWidget>(&w, "列表框2");
    QTest::mouseClick(majorList->viewport(), Qt::LeftButton, Qt::NoModifier,
                      majorList->visualItemRect(majorList->item(0)).center());
    click(child<QPushButton>(&w, "按钮_专业分类删除"));
    QCOMPARE(ws.scalar("select 专业分类 from 院系专业 where 院系分类='A'"), QString("a2|"));

    tabs->setCurrentIndex(0);
    QCoreApplication::processEvents();
    dropDown(p.departments);
    QCOMPARE(items(p.departments), storedDepartments(ws));
    QVERIFY(items(p.departments).contains("新学院"));
    pickText(p.departments, "A");
    dropDown(p.majors);
    QCOMPARE(items(p.majors), QStringList{"a2"});
    QVERIFY(log.boxes.isEmpty());
}

void TestPickers::quotesAreOfferedExactly()
{
    Workspace ws;
    ws.execAll({"insert into 院系专业 values ('O','o1|')", "insert into 院系专业 values ('O''Neil学院','Children''s Literature|')"});
    MainWindow w(ws.dir());
    Pickers p(w);
    const QString before = ws.snapshot();
    dropDown(p.departments);
    QCOMPARE(items(p.departments), QStringList({"O", "O'Neil学院"}));
    pickText(p.departments, "O'Neil学院");
    dropDown(p.majors);
    QCOMPARE(items(p.majors), QStringList{"Children's Literature"});
    QCOMPARE(ws.snapshot(), before);
}

// A failed query names the missing file and leaves the list without items; the file is not created.
void TestPickers::missingFileLeavesTheListsEmpty()
{
    SORVANE_SKIP_ON_SERVER();
    Workspace ws;
    QVERIFY(QFile::remove(ws.databasePath()));
    MessageLog log;
    MainWindow w(ws.dir());
    Pickers p(w);
    dropDown(p.departments);
    dropDown(p.majors);
    QCOMPARE(p.departments->count(), 0);
    QCOMPARE(p.majors->count(), 0);
    const QString missing = "无法打开数据库文件: " + ws.databasePath();
    QCOMPARE(TestSupport::texts(log.boxes), (QStringList{missing, missing}));
    log.clear();
    QVERIFY(!QFile::exists(ws.databasePath()));
    QVERIFY(!w.database().isOpen());

    // An empty list still reloads when it is opened again, once the file is back.
    QVERIFY(QFile::copy(SORVANE_EMPTY_DB, ws.databasePath()));
    QFile::setPermissions(ws.databasePath(), QFile::ReadOwner | QFile::WriteOwner);
    ws.exec("insert into 院系专业 values ('A','a1|')");
    dropDown(p.departments);
    QCOMPARE(items(p.departments), QStringList{"A"});
    pickText(p.departments, "A");
    dropDown(p.majors);
    QCOMPARE(items(p.majors), QStringList{"a1"});
    QVERIFY(log.boxes.isEmpty());
}

SORVANE_TEST_MAIN(TestPickers)
#include "test_pickers.moc"
