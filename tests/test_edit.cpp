// Correcting a resident's details (修改学生信息) and the tools in sight on the main window that
// reach the stay windows. The window is opened the ways a clerk opens it and driven by its
// controls' names; what it shows and what the database holds afterwards are both checked. After
// every test each room's 已住人数 equals its residents.
#include "app/StayTools.h"
#include "pages/stays/EditResidentWindow.h"
#include "pages/stays/StayMenus.h"
#include "widgets/ReportListView.h"
#include "tests/checkin_support.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QToolButton>

using namespace CheckInTest;
using TestSupport::child;
using TestSupport::click;
using TestSupport::pick;
using TestSupport::shownRows;
using TestSupport::typeInto;

namespace {

const QString kColumns = "学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期";

// Rooms 101 (男), 201 (女) and 301 (no gender); 王伟 in 101 with two finished stays before, 李娜 in
// 201, 张强 in 301 with a department no longer in the list and a class of another form, 赵敏 (女)
// in the 男 room 101 (agreed to at her check-in); a former student with a stay of his own. Two
// departments with their majors.
void fill(const TestSupport::Workspace &ws)
{
    ws.execAll({
        "insert into 宿舍信息(宿舍号,可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别) values"
        " ('101', 4, 2, '', '', '', '男'), ('201', 4, 1, '', '', '', '女'), ('301', 4, 1, '', '', '', '')",
        "insert into 个人信息(" + kColumns + ") values"
        " ('2022010001', '王伟', '101', '男', '经济技术分院', '电子商务', '2022级3班', '13800000001', '2022-09-01 08:00:00'),"
        " ('2022010002', '李娜', '201', '女', '经济技术分院', '会计', '2022级1班', '13800000002', '2022-09-01 09:00:00'),"
        " ('2022010003', '张强', '301', '男', '旧院系', '旧专业', '计科2201', '13800000003', '2022-09-02 08:00:00'),"
        " ('2022010004', '赵敏', '101', '女', '信息工程分院', '软件技术', '2022级2班', '13800000004', '2022-09-03 08:00:00')",
        "insert into 住宿记录(" + kColumns + ",迁出日期,迁出方式) values"
        " ('2022010001', '王伟', '301', '男', '经济技术分院', '电子商务', '2022级3班', '13800000001', '2021-09-01 08:00:00', '2022-01-10 08:00:00', '调宿'),"
        " ('2022010001', '王伟', '201', '男', '经济技术分院', '电子商务', '2022级3班', '13800000001', '2022-01-10 08:00:00', '2022-09-01 08:00:00', '调宿'),"
        " ('2018010009', '陈刚', '101', '男', '经济技术分院', '会计', '2018级1班', '866', '2018-09-01 08:00:00', '2022-07-01 10:00:00', '毕业迁出')",
        "insert into 院系专业 values ('经济技术分院', '电子商务|会计|'), ('信息工程分院', '软件技术|网络技术|')",
    });
}

QStringList resident(const TestSupport::Workspace &ws, const QString &studentNo)
{
    return ws.rows("select " + kColumns + " from 个人信息 where 学号='" + studentNo + "'").value(0);
}

// The history's student numbers with the stay's room, in stored order.
QList<QStringList> historyNumbers(const TestSupport::Workspace &ws)
{
    return ws.rows("select 学号, 姓名, 宿舍号 from 住宿记录 order by 记录号");
}

QString everything(const TestSupport::Workspace &ws)
{
    QString out = ws.snapshot();
    for (const QStringList &row : ws.rows("select " + kColumns + ",迁出日期,迁出方式 from 住宿记录 order by 记录号"))
        out += row.join(u'|') + u'\n';
    return out;
}

// A visible top-level window by its object name (the newest one).
QWidget *window(const QString &name)
{
    QWidget *found = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible())
            found = w;
    }
    return found;
}

void closeWindows()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName().startsWith("窗口_"))
            w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opens the context menu of a list on a row and gives its entries' texts; triggers entry when
// given.
QStringList contextMenu(ReportListView *list, int row, const QString &entry = QString())
{
    const QPoint pos = list->visualRect(list->model()->index(row, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(list->viewport(), &event);
    QMenu *menu = list->findChild<QMenu *>("菜单_列表");
    if (!menu || !menu->isVisible())
        return {"no menu"};
    QStringList entries;
    QAction *chosen = nullptr;
    for (QAction *a : menu->actions()) {
        if (!a->isSeparator())
            entries << a->text();
        if (a->text() == entry && a->isEnabled())
            chosen = a;
    }
    menu->close();
    if (chosen)
        chosen->trigger();
    return entries;
}

// The resident list showing the residents whose number holds key, its page in front.
ReportListView *residents(MainWindow &w, const QString &key)
{
    w.buildEveryPage();
    w.showPage(2);
    typeInto(child<QLineEdit>(&w, "编辑框_个人信息查询_按学号"), key);
    click(child<QPushButton>(&w, "按钮_个人信息查询"));
    return child<ReportListView>(&w, "超级列表框4");
}

int rowOf(ReportListView *list, const QString &studentNo)
{
    for (int r = 0; r < list->rowCount(); ++r) {
        if (list->cell(r, 1) == studentNo)
            return r;
    }
    return -1;
}

// Presses a key as the clerk does, with the focus on a control of the main window's page in front.
void pressKey(MainWindow &w, QWidget *focus, const QKeySequence &key)
{
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    focus->setFocus();
    QTest::keySequence(focus, key);
}

// A double click on a row as the mouse gives it: press, release, then the second press that is
// the double click, and its release.
void doubleClick(ReportListView *list, int row)
{
    QWidget *viewport = list->viewport();
    const QPoint at = list->visualRect(list->model()->index(row, 2)).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
}

// The correction window on the student, opened the given way.
QWidget *openEdit(MainWindow &w, const QString &studentNo, const QString &way = "context menu")
{
    ReportListView *list = residents(w, studentNo);
    const int row = rowOf(list, studentNo);
    if (row < 0)
        return nullptr;
    if (way == "context menu") {
        contextMenu(list, row, StayMenus::kEdit);
    } else if (way == "double click") {
        doubleClick(list, row);
    } else {
        list->selectRow(row);
        if (way == "tool button")
            click(child<QToolButton>(&w, "按钮_工具_修改学生信息"));
        else
            pressKey(w, list, QKeySequence(Qt::Key_F2));
    }
    return window("窗口_修改学生信息");
}

QString picked(QWidget *edit, const char *combo)
{
    auto *c = child<QComboBox>(edit, combo);
    return c->currentIndex() < 0 ? QString("<none>") : c->currentText();
}

// What the window shows: 姓名, 性别, 院系, 专业, 学号, 年级, 班级, 电话, and the room line.
QStringList shown(QWidget *edit)
{
    return {child<QLineEdit>(edit, "编辑框_修改学生信息_姓名")->text(), picked(edit, "组合框_修改学生信息_性别"),
            picked(edit, "组合框_修改学生信息_院系"),                 picked(edit, "组合框_修改学生信息_专业"),
            child<QLineEdit>(edit, "编辑框_修改学生信息_学号")->text(), picked(edit, "组合框_修改学生信息_年级"),
            picked(edit, "组合框_修改学生信息_班级"),                 child<QLineEdit>(edit, "编辑框_修改学生信息_电话")->text(),
            child<QLabel>(edit, "标签_修改学生信息_宿舍")->text()};
}

// Drops a picker's list down (it is refilled then), closes it and gives its items.
QStringList droppedDown(QWidget *edit, const char *combo)
{
    auto *c = child<QComboBox>(edit, combo);
    c->showPopup();
    c->hidePopup();
    QStringList items;
    for (int i = 0; i < c->count(); ++i)
        items << c->itemText(i);
    return items;
}

void pickText(QWidget *edit, const char *combo, const QString &text)
{
    auto *c = child<QComboBox>(edit, combo);
    const int i = c->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    pick(c, i);
}

void save(QWidget *edit)
{
    click(child<QPushButton>(edit, "按钮_修改学生信息_保存"));
}

QString genderBox(const QString &room, const QString &roomGender, const QString &newGender)
{
    return yesNoBox(QStringLiteral("宿舍%1为%2生宿舍,仍要把性别改为%3吗?").arg(room, roomGender, newGender));
}

} // namespace

class TestEdit : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { closeWindows(); }
    void opensFilledFromTheStoredRow_data();
    void opensFilledFromTheStoredRow();
    void savesTheCorrection();
    void keepsWhatItDoesNotOffer();
    void newNumberTakesTheHistoryAlong();
    void withoutAHistoryTable();
    void refusedChangesNothing_data();
    void refusedChangesNothing();
    void genderQuestion_data();
    void genderQuestion();
    void toolsSitBesideTheTabs();
    void toolsReachTheWindows_data();
    void toolsReachTheWindows();
    void residentMenuKeepsItsEntries();
};

// Every way in opens the window on the student of the row, with the stored values.
void TestEdit::opensFilledFromTheStoredRow_data()
{
    QTest::addColumn<QString>("way");
    for (const char *way : {"context menu", "double click", "tool button", "key F2"})
        QTest::newRow(way) << QString(way);
}

void TestEdit::opensFilledFromTheStoredRow()
{
    QFETCH(QString, way);
    TestSupport::Workspace ws;
    fill(ws);
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    QWidget *edit = openEdit(w, "2022010001", way);
    QVERIFY(edit);
    QCOMPARE(edit->windowTitle(), QString("修改学生信息"));
    QCOMPARE(shown(edit), (QStringList{"王伟", "男", "经济技术分院", "电子商务", "2022010001", "2022级", "3班", "13800000001",
                                       "宿舍号: 101    入住日期: 2022-09-01 08:00:00"}));
    QVERIFY(log.boxes.isEmpty());
}

// Every field changed through its control (the pickers refilled from the departments as they drop
// down) is stored in the one row; the room, the check-in time and the counts stay.
void TestEdit::savesTheCorrection()
{
    TestSupport::Workspace ws;
    fill(ws);
    const QString stays = "select * from 住宿记录 order by 记录号";
    const QList<QStringList> history = ws.rows(stays);
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    QWidget *edit = openEdit(w, "2022010001");
    QVERIFY(edit);
    log.watched = &static_cast<EditResidentWindow *>(edit)->database();
    typeInto(child<QLineEdit>(edit, "编辑框_修改学生信息_姓名"), "王 伟");
    QCOMPARE(droppedDown(edit, "组合框_修改学生信息_院系"), (QStringList{"经济技术分院", "信息工程分院"}));
    QCOMPARE(picked(edit, "组合框_修改学生信息_院系"), QString("经济技术分院")); // still the stored one
    pickText(edit, "组合框_修改学生信息_院系", "信息工程分院");
    // The majors of the department picked now; the stored major stays picked until another is.
    QCOMPARE(droppedDown(edit, "组合框_修改学生信息_专业"), (QStringList{"软件技术", "网络技术", "电子商务"}));
    pickText(edit, "组合框_修改学生信息_专业", "网络技术");
    pickText(edit, "组合框_修改学生信息_年级", "2023级");
    pickText(edit, "组合框_修改学生信息_班级", "12班");
    typeInto(child<QLineEdit>(edit, "编辑框_修改学生信息_电话"), "13912345678");
    save(edit);
    QCOMPARE(describeAll(log.boxes), QStringList{plainBox("修改成功")});
    QCOMPARE(log.openWhileShown, QList<bool>{false});
    QVERIFY(!window("窗口_修改学生信息"));
    QCOMPARE(resident(ws, "2022010001"), (QStringList{"2022010001", "王 伟", "101", "男", "信息工程分院", "网络技术", "2023级12班",
                                                      "13912345678", "2022-09-01 08:00:00"}));
    QCOMPARE(ws.scalar("select count(*) from 个人信息"), QString("4"));
    QCOMPARE(ws.rows(stays), history); // the history keeps the stays as they were
    // The resident list that opened the window shows the corrected row.
    QCOMPARE(shownRows(child<ReportListView>(&w, "超级列表框4")),
             (QList<QStringList>{{"王 伟", "2022010001", "男", "信息工程分院", "网络技术", "2023级12班", "13912345678",
                                  "2022-09-01 08:00:00", "101"}}));
    QCOMPARE(TestSupport::countsOff(ws), QStringList{});
}

// A department no longer listed and a class of another form are shown as stored and saved as
// they were when not changed; dropping the department list down does not lose the stored one.
void TestEdit::keepsWhatItDoesNotOffer()
{
    TestSupport::Workspace ws;
    fill(ws);
    const QString before = everything(ws);
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    QWidget *edit = openEdit(w, "2022010003");
    QVERIFY(edit);
    QCOMPARE(shown(edit).mid(0, 8), (QStringList{"张强", "男", "旧院系", "旧专业", "2022010003", "计科2201", "<none>", "13800000003"}));
    QCOMPARE(droppedDown(edit, "组合框_修改学生信息_院系"), (QStringList{"经济技术分院", "信息工程分院", "旧院系"}));
    QCOMPARE(droppedDown(edit, "组合框_修改学生信息_专业"), QStringList{"旧专业"}); // 旧院系 has no majors
    QCOMPARE(picked(edit, "组合框_修改学生信息_院系"), QString("旧院系"));
    QCOMPARE(picked(edit, "组合框_修改学生信息_专业"), QString("旧专业"));
    save(edit);
    QCOMPARE(describeAll(log.boxes), QStringList{plainBox("修改成功")});
    QCOMPARE(everything(ws), before);
}

// A corrected 学号: the resident and every finished stay of the student are under the new number
// (another student's stays stay as they were); the history window finds them there.
void TestEdit::newNumberTakesTheHistoryAlong()
{
    TestSupport::Workspace ws;
    fill(ws);
    const QStringList was = resident(ws, "2022010001");
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    QWidget *edit = openEdit(w, "2022010001");
    QVERIFY(edit);
    typeInto(child<QLineEdit>(edit, "编辑框_修改学生信息_学号"), "2022019999");
    save(edit);
    QCOMPARE(describeAll(log.boxes), QStringList{plainBox("修改成功")});
    QVERIFY(resident(ws, "2022010001").isEmpty());
    QCOMPARE(resident(ws, "2022019999"), QStringList{"2022019999"} + was.mid(1));
    QCOMPARE(historyNumbers(ws), (QList<QStringList>{{"2022019999", "王伟", "301"}, {"2022019999", "王伟", "201"}, {"2018010009", "陈刚", "101"}}));

    ReportListView *list = residents(w, "2022019999");
    QCOMPARE(list->rowCount(), 1);
    contextMenu(list, 0, StayMenus::kHistory);
    QWidget *history = window("窗口_住宿记录");
    QVERIFY(history);
    QCOMPARE(TestSupport::shownColumn(child<ReportListView>(history, "超级列表框_住宿记录"), 2), (QStringList{"101", "201", "301"}));
    QCOMPARE(TestSupport::countsOff(ws), QStringList{});
}

// A file made before the history, or a server database without its table: a new number is
// stored, and no table is made.
void TestEdit::withoutAHistoryTable()
{
    TestSupport::Workspace ws;
    fill(ws);
    ws.exec("drop table 住宿记录");
    const QString hasTable = TestSupport::Workspace::onServer()
        ? "select count(*) from pg_catalog.pg_class where oid = to_regclass('住宿记录')"
        : "select count(*) from sqlite_master where name like '住宿记录%'";
    QCOMPARE(ws.scalar(hasTable), QString("0"));
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    QWidget *edit = openEdit(w, "2022010001");
    QVERIFY(edit);
    typeInto(child<QLineEdit>(edit, "编辑框_修改学生信息_学号"), "2022019999");
    save(edit);
    QCOMPARE(describeAll(log.boxes), QStringList{plainBox("修改成功")});
    QCOMPARE(resident(ws, "2022019999").value(1), QString("王伟"));
    QCOMPARE(ws.scalar(hasTable), QString("0"));
    QCOMPARE(TestSupport::countsOff(ws), QStringList{});
}

// Refused corrections say why, change nothing and leave the window open to be corrected.
void TestEdit::refusedChangesNothing_data()
{
    QTest::addColumn<QString>("box");   // the edit box changed
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("meanwhile"); // SQL another desk runs before 保存
    QTest::addColumn<QString>("message");
    QTest::newRow("number of another resident") << "学号" << "2022010002" << QString() << "修改失败,学号2022010002已被李娜(宿舍201)使用";
    QTest::newRow("no name") << "姓名" << " " << QString() << "请填写姓名和学号!";
    QTest::newRow("no number") << "学号" << "" << QString() << "请填写姓名和学号!";
    QTest::newRow("checked out meanwhile") << "电话" << "1"
                                           << "delete from 个人信息 where 学号='2022010001'; update 宿舍信息 set 已住人数=1 where 宿舍号='101'"
                                           << "修改失败,没有这个学号的入住信息";
    QTest::newRow("another resident got the number meanwhile")
        << "学号" << "2022010005"
        << "insert into 个人信息(学号,姓名,宿舍号,性别) values ('2022010005','钱六','301','男'); update 宿舍信息 set 已住人数=2 where 宿舍号='301'"
        << "修改失败,学号2022010005已被钱六(宿舍301)使用";
}

void TestEdit::refusedChangesNothing()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, meanwhile);
    QFETCH(QString, message);
    TestSupport::Workspace ws;
    fill(ws);
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    QWidget *edit = openEdit(w, "2022010001");
    QVERIFY(edit);
    typeInto(child<QLineEdit>(edit, "编辑框_修改学生信息_" + box), typed);
    if (!meanwhile.isEmpty())
        ws.execAll(meanwhile.split("; "));
    const QString before = everything(ws);
    save(edit);
    QCOMPARE(describeAll(log.boxes), QStringList{plainBox(message)});
    QCOMPARE(everything(ws), before);
    QCOMPARE(window("窗口_修改学生信息"), edit);
    QCOMPARE(TestSupport::countsOff(ws), QStringList{});
}

// A gender changed so that it no longer fits the room is asked about first (是/否, with the file
// closed); a gender that fits, a room without one, or a gender left as it was are not.
void TestEdit::genderQuestion_data()
{
    QTest::addColumn<QString>("studentNo");
    QTest::addColumn<int>("gender"); // the index picked: 0 男, 1 女
    QTest::addColumn<int>("answer"); // 1 是, 0 否, -1 not asked
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("stored");
    const QString done = plainBox("修改成功");
    QTest::newRow("男 room, to 女, 是") << "2022010001" << 1 << 1 << QStringList{genderBox("101", "男", "女"), done} << "女";
    QTest::newRow("男 room, to 女, 否") << "2022010001" << 1 << 0 << QStringList{genderBox("101", "男", "女")} << "男";
    QTest::newRow("女 room, to 男, 是") << "2022010002" << 0 << 1 << QStringList{genderBox("201", "女", "男"), done} << "男";
    QTest::newRow("room without a gender") << "2022010003" << 1 << -1 << QStringList{done} << "女";
    QTest::newRow("to the room's gender") << "2022010004" << 0 << -1 << QStringList{done} << "男";
    QTest::newRow("gender as it was, other than the room's") << "2022010004" << 1 << -1 << QStringList{done} << "女";
}

void TestEdit::genderQuestion()
{
    QFETCH(QString, studentNo);
    QFETCH(int, gender);
    QFETCH(int, answer);
    QFETCH(QStringList, boxes);
    QFETCH(QString, stored);
    TestSupport::Workspace ws;
    fill(ws);
    const QString before = everything(ws);
    TestSupport::MessageLog log;
    if (answer >= 0)
        log.answers.push_back(answer ? Messages::Answer::Yes : Messages::Answer::No);
    MainWindow w(ws.dir());
    QWidget *edit = openEdit(w, studentNo);
    QVERIFY(edit);
    log.watched = &static_cast<EditResidentWindow *>(edit)->database();
    pick(child<QComboBox>(edit, "组合框_修改学生信息_性别"), gender);
    typeInto(child<QLineEdit>(edit, "编辑框_修改学生信息_电话"), "139");
    save(edit);
    QCOMPARE(describeAll(log.boxes), boxes);
    QVERIFY(!log.openWhileShown.contains(true));
    QVERIFY(log.answers.empty());
    QCOMPARE(resident(ws, studentNo).value(3), stored);
    if (answer == 0) {
        QCOMPARE(everything(ws), before);
        QCOMPARE(window("窗口_修改学生信息"), edit);
    } else {
        QCOMPARE(resident(ws, studentNo).value(7), QString("139"));
    }
    QCOMPARE(TestSupport::countsOff(ws), QStringList{});
}

// The tools stand in the tab bar's free corner: every tab whole, every button's text whole, each
// button's tip naming its key; no control of a page moves.
void TestEdit::toolsSitBesideTheTabs()
{
    TestSupport::Workspace ws;
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    auto *tabs = child<QTabWidget>(&w, "高级选择夹1");
    QTabBar *bar = tabs->tabBar();
    QWidget *corner = tabs->cornerWidget(Qt::TopRightCorner);
    QVERIFY(corner);
    QCOMPARE(corner->objectName(), QString("工具栏_住宿"));
    QVERIFY(corner->isVisible());
    const QRect tabsEnd = bar->tabRect(bar->count() - 1);
    QVERIFY2(bar->mapTo(tabs, tabsEnd.topRight()).x() < corner->geometry().left(), "the tools cover a tab");
    QVERIFY(tabs->rect().contains(corner->geometry()));
    const QList<QStringList> tools{{"按钮_工具_住宿记录", "住宿记录", "Ctrl+H"},
                                   {"按钮_工具_调换宿舍", "调换宿舍", "Ctrl+T"},
                                   {"按钮_工具_修改学生信息", "修改学生信息", "F2"},
                                   {"按钮_工具_毕业迁出", "毕业迁出", "Ctrl+G"}};
    for (const QStringList &tool : tools) {
        auto *button = child<QToolButton>(corner, tool[0]);
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), tool[1]);
        QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(tool[0] + " is cut"));
        QVERIFY2(button->toolTip().startsWith(tool[1] + " (" + tool[2] + ")"), qPrintable(button->toolTip()));
        QCOMPARE(button->defaultAction()->shortcut(), QKeySequence(tool[2]));
    }
    QCOMPARE(tabs->geometry(), QRect(8, 0, 816, 536));
    QVERIFY(log.boxes.isEmpty());
}

// Each tool by its key, with and without a student picked in the resident list.
void TestEdit::toolsReachTheWindows_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("opened"); // the window, or empty when none opens
    QTest::addColumn<QString>("message");
    QTest::newRow("住宿记录, nobody picked: everyone") << "Ctrl+H" << "" << "窗口_住宿记录" << "";
    QTest::newRow("住宿记录, the picked student") << "Ctrl+H" << "2022010001" << "窗口_住宿记录" << "";
    QTest::newRow("调换宿舍, nobody picked") << "Ctrl+T" << "" << "" << StayTools::kPickFirst;
    QTest::newRow("调换宿舍, the picked student") << "Ctrl+T" << "2022010001" << "窗口_调换宿舍" << "";
    QTest::newRow("修改学生信息, nobody picked") << "F2" << "" << "" << StayTools::kPickFirst;
    QTest::newRow("修改学生信息, the picked student") << "F2" << "2022010002" << "窗口_修改学生信息" << "";
    QTest::newRow("毕业迁出") << "Ctrl+G" << "" << "窗口_毕业迁出" << "";
}

void TestEdit::toolsReachTheWindows()
{
    QFETCH(QString, key);
    QFETCH(QString, picked);
    QFETCH(QString, opened);
    QFETCH(QString, message);
    TestSupport::Workspace ws;
    fill(ws);
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    ReportListView *list = residents(w, "20220100");
    QCOMPARE(list->rowCount(), 4);
    if (!picked.isEmpty())
        list->selectRow(rowOf(list, picked));
    // Pressed where the clerk types on the first page.
    w.showPage(0);
    pressKey(w, child<QLineEdit>(&w, "编辑框_入住姓名"), QKeySequence(key));
    QCOMPARE(TestSupport::texts(log.boxes), message.isEmpty() ? QStringList{} : QStringList{message});
    QWidget *shown = opened.isEmpty() ? nullptr : window(opened);
    QCOMPARE(bool(shown), !opened.isEmpty());
    if (opened.isEmpty()) {
        // Nothing opened: the page where a student is searched and picked is in front.
        QCOMPARE(child<QTabWidget>(&w, "高级选择夹1")->currentIndex(), 2);
        QVERIFY(!window("窗口_修改学生信息"));
        QVERIFY(!window("窗口_调换宿舍"));
    } else if (opened == "窗口_住宿记录") {
        const QStringList numbers = TestSupport::shownColumn(child<ReportListView>(shown, "超级列表框_住宿记录"), 0);
        const QStringList all{"2022010001", "2022010002", "2022010003", "2022010004", "2022010001", "2022010001", "2018010009"};
        QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), picked.isEmpty() ? 5 : 1);
        QCOMPARE(numbers.size(), picked.isEmpty() ? all.size() : 3);
    } else if (opened == "窗口_调换宿舍") {
        QVERIFY(child<QLabel>(shown, "标签_调换宿舍_学生")->text().contains("学号: " + picked));
    } else if (opened == "窗口_修改学生信息") {
        QCOMPARE(child<QLineEdit>(shown, "编辑框_修改学生信息_学号")->text(), picked);
    }
}

// The resident list's context menu keeps its entries, the correction among them.
void TestEdit::residentMenuKeepsItsEntries()
{
    TestSupport::Workspace ws;
    fill(ws);
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    ReportListView *list = residents(w, "2022010001");
    QCOMPARE(contextMenu(list, 0).mid(5), (QStringList{StayMenus::kHistory, StayMenus::kRoomChange, StayMenus::kEdit, StayMenus::kGraduation}));
}

SORVANE_TEST_MAIN(TestEdit)
#include "test_edit.moc"
