// The database file in trouble: missing, read-only, held under a write lock by another desk for
// longer than the busy timeout, overwritten with garbage, or of the wrong form. Every action of
// every page is run against it through the real widgets: each fails the way its handler fails
// (its own message, or none where it reports nothing), nothing is half-done, nothing crashes,
// and the program goes on working once the file is well again.
#include "widgets/Failure.h"
#include "app/MainWindow.h"
#include "widgets/ReportListView.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>

#include <unistd.h>

using TestSupport::child;
using TestSupport::click;
using TestSupport::texts;
using TestSupport::confirmWindow;
using TestSupport::pick;
using TestSupport::typeInto;
using TestSupport::Workspace;
using TestSupport::WithoutPermissionOverride;

namespace {

// Three rooms (101 with one resident, 102 full, 103 empty), one resident, one department.
void fill(const Workspace &ws)
{
    ws.execAll({
        "insert into 宿舍信息(宿舍号,可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别) values"
        " ('101', 4, 1, '桌椅4套', '8661', 'B3', '男'), ('102', 4, 4, '', '8662', 'B4', '女'),"
        " ('103', 2, 0, '', '8663', 'B5', '男')",
        "insert into 个人信息(学号,姓名,宿舍号,性别,入住日期) values ('S1', '张三', '101', '男', '2008-09-01 08:00:00')",
        "insert into 院系专业 values ('经济技术分院', '会计|')",
    });
}

// Runs one action of the program as the user would, and gives the number of rows of the list
// (or items of the drop-down) it fills, or -1 for an action that fills none.
int perform(MainWindow &w, const QString &action)
{
    w.buildEveryPage();
    if (action == "all rooms") {
        click(child<QPushButton>(&w, "按钮所有房间列表"));
        return child<ReportListView>(&w, "超级列表框2")->rowCount();
    }
    if (action == "register room") {
        typeInto(child<QLineEdit>(&w, "编辑框_宿舍房号登记"), "201");
        typeInto(child<QLineEdit>(&w, "编辑框_宿舍可住人数登记"), "4");
        click(child<QPushButton>(&w, "按钮_房间信息录入"));
        return -1;
    }
    if (action == "modify room") {
        typeInto(child<QLineEdit>(&w, "编辑框_宿舍房号登记"), "101");
        typeInto(child<QLineEdit>(&w, "编辑框_宿舍可住人数登记"), "9");
        click(child<QPushButton>(&w, "按钮_修改房间信息"));
        return -1;
    }
    if (action == "delete room") {
        // The last room, 103, has no residents: its deletion is asked about, then tried.
        click(child<QPushButton>(&w, "按钮所有房间列表"));
        if (child<ReportListView>(&w, "超级列表框2")->rowCount() > 0)
            child<ReportListView>(&w, "超级列表框2")->selectRow(child<ReportListView>(&w, "超级列表框2")->rowCount() - 1);
        click(child<QPushButton>(&w, "按钮_删除房间"));
        return -1;
    }
    if (action == "free rooms") {
        click(child<QPushButton>(&w, "按钮_查询空房"));
        return child<ReportListView>(&w, "超级列表框1")->rowCount();
    }
    if (action == "full rooms") {
        click(child<QPushButton>(&w, "按钮_查询满房"));
        return child<ReportListView>(&w, "超级列表框1")->rowCount();
    }
    if (action == "free rooms by number") {
        typeInto(child<QLineEdit>(&w, "编辑框_房号查询"), "10");
        click(child<QPushButton>(&w, "按钮_查询特定房号"));
        return child<ReportListView>(&w, "超级列表框1")->rowCount();
    }
    if (action == "check in") {
        typeInto(child<QLineEdit>(&w, "编辑框_入住学号"), "2008001");
        typeInto(child<QLineEdit>(&w, "编辑框_入住姓名"), "李四");
        typeInto(child<QLineEdit>(&w, "编辑框_入住房号"), "101");
        click(child<QPushButton>(&w, "按钮_登记入住"));
        QWidget *confirm = confirmWindow();
        if (!confirm)
            qFatal("no confirmation window");
        click(child<QPushButton>(confirm, "按钮1"));
        return -1;
    }
    if (action == "look up resident") {
        typeInto(child<QLineEdit>(&w, "编辑框_登记迁出_学号查询"), "S1");
        click(child<QPushButton>(&w, "按钮5"));
        return child<QLineEdit>(&w, "编辑框_登记迁出_房号")->text().isEmpty() ? 0 : 1;
    }
    if (action == "check out") {
        typeInto(child<QLineEdit>(&w, "编辑框_登记迁出_学号查询"), "S1");
        click(child<QPushButton>(&w, "按钮_确认迁出"));
        return -1;
    }
    if (action == "resident search") {
        typeInto(child<QLineEdit>(&w, "编辑框_个人信息查询_按姓名"), "张");
        click(child<QPushButton>(&w, "按钮_个人信息查询"));
        return child<ReportListView>(&w, "超级列表框4")->rowCount();
    }
    if (action == "correct resident") {
        // The resident found by name, the window opened by a double click on the row, a new phone
        // saved; the window is closed whatever became of it.
        typeInto(child<QLineEdit>(&w, "编辑框_个人信息查询_按姓名"), "张");
        click(child<QPushButton>(&w, "按钮_个人信息查询"));
        auto *list = child<ReportListView>(&w, "超级列表框4");
        if (list->rowCount() == 0)
            return -1;
        const QPoint at = list->visualRect(list->model()->index(0, 1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        QWidget *edit = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == "窗口_修改学生信息" && top->isVisible())
                edit = top;
        }
        if (!edit)
            return -1;
        typeInto(child<QLineEdit>(edit, "编辑框_修改学生信息_电话"), "13900000000");
        click(child<QPushButton>(edit, "按钮_修改学生信息_保存"));
        edit->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return -1;
    }
    if (action == "resident count") {
        click(child<QPushButton>(&w, "按钮_统计"));
        return -1;
    }
    if (action == "room search") {
        typeInto(child<QLineEdit>(&w, "编辑框_宿舍信息查询_按宿舍号"), "1");
        click(child<QPushButton>(&w, "按钮_宿舍信息查询"));
        return child<ReportListView>(&w, "超级列表框5")->rowCount();
    }
    if (action == "vacancy search") {
        typeInto(child<QLineEdit>(&w, "编辑框_宿舍信息查询_按空缺人数"), "3");
        click(child<QPushButton>(&w, "按钮_宿舍信息查询"));
        return child<ReportListView>(&w, "超级列表框5")->rowCount();
    }
    if (action == "room count") {
        click(child<QPushButton>(&w, "按钮_统计1"));
        return -1;
    }
    if (action == "departments") {
        click(child<QPushButton>(&w, "按钮_院系分类刷新"));
        return child<QListWidget>(&w, "列表框1")->count();
    }
    if (action == "add department") {
        typeInto(child<QLineEdit>(&w, "编辑框_院系分类添加"), "新系");
        click(child<QPushButton>(&w, "按钮_院系分类添加"));
        return -1;
    }
    if (action == "delete department" || action == "add major" || action == "remove major") {
        click(child<QPushButton>(&w, "按钮_院系分类刷新"));
        if (child<QListWidget>(&w, "列表框1")->count() > 0)
            child<QListWidget>(&w, "列表框1")->setCurrentRow(0);
        if (action == "delete department") {
            click(child<QPushButton>(&w, "按钮_院系分类删除"));
            return -1;
        }
        if (action == "add major") {
            typeInto(child<QLineEdit>(&w, "编辑框_专业分类添加"), "新专业");
            click(child<QPushButton>(&w, "按钮_专业分类添加"));
        } else {
            if (child<QListWidget>(&w, "列表框2")->count() > 0)
                child<QListWidget>(&w, "列表框2")->setCurrentRow(0);
            click(child<QPushButton>(&w, "按钮_专业分类删除"));
        }
        return child<QListWidget>(&w, "列表框2")->count();
    }
    if (action == "department drop-down") {
        child<QComboBox>(&w, "组合框_入住院系")->showPopup();
        child<QComboBox>(&w, "组合框_入住院系")->hidePopup();
        return child<QComboBox>(&w, "组合框_入住院系")->count();
    }
    if (action == "major drop-down") {
        child<QComboBox>(&w, "组合框_入住院系")->showPopup();
        child<QComboBox>(&w, "组合框_入住院系")->hidePopup();
        if (child<QComboBox>(&w, "组合框_入住院系")->count() > 0)
            pick(child<QComboBox>(&w, "组合框_入住院系"), 0);
        child<QComboBox>(&w, "组合框_入住专业")->showPopup();
        child<QComboBox>(&w, "组合框_入住专业")->hidePopup();
        return child<QComboBox>(&w, "组合框_入住专业")->count();
    }
    qFatal("unknown action %s", qPrintable(action));
}

const QString kAsk = QStringLiteral("删除该项也将删除所有对应的专业分类,是否继续?");
// Who leaves is read and asked about before the check-out writes.
const QString kCheckOutQuestion = QStringLiteral("确定为张三(S1)办理迁出吗?宿舍号:101");
// Stands in an expected message for the text that names the fixture's cause.
const QString kCause = QStringLiteral("<cause>");
const QString kMajorsNotSaved = QStringLiteral("专业分类未保存,数据未作任何修改: <cause>");

// What each action shows, and how many rows it lists, when the file cannot be read at all
// (missing, garbage) and when it can be read but not written (read-only, locked by another
// desk). Every failure names its cause.
struct Expectation {
    const char *action;
    QStringList unreadable;
    int unreadableRows;
    QStringList unwritable;
    int unwritableRows;
};

const QList<Expectation> &expectations()
{
    static const QList<Expectation> table{
        {"all rooms", {kCause}, 0, {}, 3},
        {"register room", {kCause}, -1, {kCause}, -1},
        {"modify room", {kCause}, -1, {kCause}, -1},
        {"delete room", {kCause, kCause}, -1, {"确定要删除宿舍103吗?", kCause}, -1},
        {"free rooms", {kCause}, 0, {}, 2},
        {"full rooms", {kCause}, 0, {}, 1},
        {"free rooms by number", {kCause}, 0, {}, 2},
        {"check in", {kCause}, -1, {kCause}, -1},
        {"look up resident", {kCause}, 0, {}, 1},
        {"check out", {kCause}, -1, {kCheckOutQuestion, kCause}, -1},
        {"resident search", {kCause}, 0, {}, 1},
        {"correct resident", {kCause}, -1, {kCause}, -1},
        {"resident count", {kCause}, -1, {"数据库中共有1条人物信息记录"}, -1},
        {"room search", {kCause}, 0, {}, 3},
        {"vacancy search", {kCause}, 0, {}, 1},
        {"room count", {kCause}, -1, {"数据库中共有3条宿舍信息记录"}, -1},
        {"departments", {kCause}, 0, {}, 1},
        {"add department", {kCause}, -1, {kCause}, -1},
        {"delete department", {kCause, kAsk, "请选择需要删除的项目!"}, -1, {kAsk, kCause}, -1},
        {"add major", {kCause, kMajorsNotSaved}, 0, {kMajorsNotSaved}, 1},
        {"remove major", {kCause, kMajorsNotSaved}, 0, {kMajorsNotSaved}, 1},
        {"department drop-down", {kCause}, 0, {}, 1},
        {"major drop-down", {kCause, kCause}, 0, {}, 1},
    };
    return table;
}

// The expected messages with the cause's own text put in.
QStringList naming(QStringList messages, const QString &cause)
{
    for (QString &m : messages)
        m.replace(kCause, cause);
    return messages;
}

const QString kDamaged = QStringLiteral("数据库文件已损坏,请从备份恢复");
const QString kReadOnly = QStringLiteral("数据库文件是只读的,无法保存");
const QString kBusy = QStringLiteral("数据库正忙,请稍后再试");

void addExpectationRows(bool unreadable)
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("rows");
    for (const Expectation &e : expectations())
        QTest::newRow(e.action) << QString(e.action) << (unreadable ? e.unreadable : e.unwritable)
                                << (unreadable ? e.unreadableRows : e.unwritableRows);
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The scratch folders of this test live in memory-backed storage where there is one: what is
// tested here does not depend on the disk, and hundreds of small commits run much faster.
void useMemoryBackedScratch()
{
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
}

} // namespace

class TestTrouble : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useMemoryBackedScratch(); }
    void init();
    void missingFile_data();
    void missingFile();
    void missingFileComesBack();
    void garbage_data();
    void garbage();
    void readOnlyFile_data();
    void readOnlyFile();
    void lockedByAnotherDesk_data();
    void lockedByAnotherDesk();
    void wrongForm_data();
    void wrongForm();
};

void TestTrouble::init()
{
    if (qEnvironmentVariableIsSet("SORVANE_TEST_PGHOST"))
        QSKIP("about the database file itself");
}

// No file at all: every action fails as its handler fails, and no file appears.
void TestTrouble::missingFile_data()
{
    addExpectationRows(true);
}

void TestTrouble::missingFile()
{
    QFETCH(QString, action);
    QFETCH(QStringList, messages);
    QFETCH(int, rows);
    QTemporaryDir dir;
    TestSupport::MessageLog log;
    log.unqueuedYesNo = Messages::Answer::Yes;
    MainWindow w(dir.path());
    QCOMPARE(perform(w, action), rows);
    QCOMPARE(texts(log.boxes), naming(messages, "无法打开数据库文件: " + MainWindow::databasePathFor(dir.path())));
    QVERIFY(!QFile::exists(MainWindow::databasePathFor(dir.path())));
    QVERIFY(!w.database().isOpen());
}

// The program keeps running without its file, and works again as soon as the file is back.
void TestTrouble::missingFileComesBack()
{
    Workspace ws;
    fill(ws);
    const QString path = ws.databasePath();
    const QByteArray good = contentOf(path);
    QVERIFY(QFile::rename(path, path + ".away"));
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    for (const Expectation &e : expectations())
        perform(w, e.action);
    QVERIFY(!QFile::exists(path));
    QVERIFY(QFile::rename(path + ".away", path));
    log.clear();
    QCOMPARE(perform(w, "all rooms"), 3);
    QCOMPARE(perform(w, "register room"), -1);
    QCOMPARE(perform(w, "all rooms"), 4);
    perform(w, "check in");
    QCOMPARE(texts(log.boxes), QStringList({"录入成功"}));
    QCOMPARE(ws.scalar("select 已住人数 from 宿舍信息 where 宿舍号 = '101'"), QString("2"));
    QCOMPARE(ws.scalar("select count(*) from 宿舍信息"), QString("4"));
}

// A file overwritten with garbage, whole or after a valid header, or cut short: every action
// fails as it does without a file, nothing crashes, and the file is not written to.
void TestTrouble::garbage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("rows");
    for (const char *kind : {"all garbage", "garbage after the header", "cut short"})
        for (const Expectation &e : expectations())
            QTest::addRow("%s: %s", kind, e.action) << QString(kind) << QString(e.action) << e.unreadable << e.unreadableRows;
}

void TestTrouble::garbage()
{
    QFETCH(QString, kind);
    QFETCH(QString, action);
    QFETCH(QStringList, messages);
    QFETCH(int, rows);
    Workspace ws;
    fill(ws);
    const QString path = ws.databasePath();
    QByteArray bytes = contentOf(path);
    QRandomGenerator rng(42);
    if (kind == "cut short") {
        bytes.truncate(bytes.size() / 3);
    } else {
        const int keep = kind == "all garbage" ? 0 : 100;
        for (int i = keep; i < bytes.size(); ++i)
            bytes[i] = char(rng.bounded(256));
    }
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    TestSupport::MessageLog log;
    log.unqueuedYesNo = Messages::Answer::Yes;
    MainWindow w(ws.dir());
    QCOMPARE(perform(w, action), rows);
    QCOMPARE(texts(log.boxes), naming(messages, kDamaged));
    QVERIFY(!w.database().isOpen());
    QCOMPARE(contentOf(path), bytes);
}

// A file the program may read but not write: the lists fill, every write fails the way its
// handler fails, and the file keeps every row it had.
void TestTrouble::readOnlyFile_data()
{
    addExpectationRows(false);
}

void TestTrouble::readOnlyFile()
{
    QFETCH(QString, action);
    QFETCH(QStringList, messages);
    QFETCH(int, rows);
    Workspace ws;
    fill(ws);
    const QString before = ws.snapshot();
    const QString path = ws.databasePath();
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(path, readOnly));
    QVERIFY(QFile::setPermissions(ws.dir(), readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    {
        WithoutPermissionOverride asOrdinaryUser;
        QFile probe(path);
        if (probe.open(QIODevice::ReadWrite))
            QSKIP("this process can write a read-only file and cannot give up that power");
        TestSupport::MessageLog log;
        log.unqueuedYesNo = Messages::Answer::Yes;
        MainWindow w(ws.dir());
        QCOMPARE(perform(w, action), rows);
        QCOMPARE(texts(log.boxes), naming(messages, kReadOnly));
        QVERIFY(!w.database().isOpen());
    }
    QFile::setPermissions(ws.dir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(ws.snapshot(), before);
}

// Another desk holds the write lock (with a row of its own written, not committed) for longer
// than this desk waits: the lists still fill,
// every write gives up after the wait and fails the way its handler fails, and once the other
// desk lets go the file holds neither half of anything.
void TestTrouble::lockedByAnotherDesk_data()
{
    addExpectationRows(false);
}

void TestTrouble::lockedByAnotherDesk()
{
    QFETCH(QString, action);
    QFETCH(QStringList, messages);
    QFETCH(int, rows);
    Workspace ws;
    fill(ws);
    const QString before = ws.snapshot();
    {
        TestSupport::AnotherDeskWriting other(ws.databasePath());
        other.exec("insert into 院系专业(院系分类) values ('占用中的院系')");
        TestSupport::MessageLog log;
        log.unqueuedYesNo = Messages::Answer::Yes;
        MainWindow w(ws.dir());
        QCOMPARE(perform(w, action), rows);
        QCOMPARE(texts(log.boxes), naming(messages, kBusy));
        QVERIFY(!w.database().isOpen());
    }
    QCOMPARE(ws.snapshot(), before);
}

// A file whose tables do not have the expected form: a count that holds text, a column that is
// not there. A handler that meets it stops with the wrong-form message and changes nothing; a
// statement that the database refuses outright fails as that handler fails.
void TestTrouble::wrongForm_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("messages");
    const QString damaged = kSchemaMismatchMessage;
    const QString capacityText = "update 宿舍信息 set 可住人数 = '四' where 宿舍号 = '101'";
    const QString occupancyText = "update 宿舍信息 set 已住人数 = '一' where 宿舍号 = '101'";
    const QString noPort = "alter table 宿舍信息 drop column 网线端口";
    const QString noDate = "alter table 个人信息 drop column 入住日期";
    const QString noMajors = "alter table 院系专业 drop column 专业分类";
    struct Row {
        const char *name;
        QString damage, action;
        QStringList messages;
    };
    const QList<Row> rows{
        {"text capacity: all rooms", capacityText, "all rooms", {damaged}},
        {"text capacity: free rooms", capacityText, "free rooms", {damaged}},
        {"text capacity: full rooms", capacityText, "full rooms", {damaged}},
        {"text capacity: free rooms by number", capacityText, "free rooms by number", {damaged}},
        {"text capacity: room search", capacityText, "room search", {damaged}},
        {"text capacity: vacancy search", capacityText, "vacancy search", {damaged}},
        {"text occupancy: check in", occupancyText, "check in", {damaged}},
        {"text occupancy: check out", occupancyText, "check out", {kCheckOutQuestion, damaged}},
        {"text occupancy: free rooms", occupancyText, "free rooms", {damaged}},
        {"no port column: all rooms", noPort, "all rooms", {damaged}},
        {"no port column: room search", noPort, "room search", {damaged}},
        {"no port column: register room", noPort, "register room", {damaged}},
        {"no date column: look up resident", noDate, "look up resident", {damaged}},
        {"no date column: resident search", noDate, "resident search", {damaged}},
        {"no date column: check in", noDate, "check in", {damaged}},
        {"no majors column: add major", noMajors, "add major", {damaged, "专业分类未保存,数据未作任何修改: " + damaged}},
        {"no majors column: remove major", noMajors, "remove major", {damaged, "专业分类未保存,数据未作任何修改: " + damaged}},
    };
    for (const Row &r : rows)
        QTest::newRow(r.name) << r.damage << r.action << r.messages;
}

void TestTrouble::wrongForm()
{
    QFETCH(QString, damage);
    QFETCH(QString, action);
    QFETCH(QStringList, messages);
    Workspace ws;
    fill(ws);
    ws.exec(damage);
    const QString before = ws.snapshot();
    TestSupport::MessageLog log;
    log.unqueuedYesNo = Messages::Answer::Yes;
    MainWindow w(ws.dir());
    perform(w, action);
    QCOMPARE(texts(log.boxes), messages);
    QVERIFY(!w.database().isOpen());
    QCOMPARE(ws.snapshot(), before);
}

SORVANE_TEST_MAIN(TestTrouble)
#include "test_trouble.moc"
