// The windows of the accounts and the log, driven by their controls: the first account made from
// the data page, the login asked for from then on, the log window's search and check, and the
// write controls a 只读 account sees disabled.
#include "app/MainWindow.h"
#include "core/Accounts.h"
#include "core/Departments.h"
#include "core/OperationLog.h"
#include "core/Residents.h"
#include "core/Rooms.h"
#include "pages/accounts/IdleLock.h"
#include "pages/accounts/LoginWindow.h"
#include "tests/support/TestSupport.h"
#include "widgets/RoleControls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace TestSupport;

namespace {

// A main window on a fresh database with two rooms and a resident, boxes answered by the test.
struct Desk {
    // Members are built in declaration order, so ws, with its two rooms and resident, and log
    // exist before the window is made from ws.dir(); the window is destroyed first. The comma
    // expression runs execAll and passes only ws.dir() on.
    Desk()
        : w((ws.execAll({"insert into 宿舍信息 values ('101', 4, 1, '', '', '', '男'), ('102', 4, 0, '', '', '', '女')",
                         "insert into 个人信息(学号, 姓名, 宿舍号, 性别) values ('S1', '甲', '101', '男')"}),
             ws.dir()))
    {
        // Each test starts with nobody signed in, and the destructor resets it too, so one test's
        // sign-in does not carry over into the next.
        Database::setSignedIn(Actor::nobody());
        w.show();
        // Makes current the tab whose buttons openFromDataPage clicks; processEvents lets the page
        // show before a test touches it.
        child<QTabWidget>(&w, "高级选择夹1")->setCurrentIndex(5);
        QCoreApplication::processEvents();
    }
    ~Desk() { Database::setSignedIn(Actor::nobody()); }
    Workspace ws;
    MessageLog log;
    MainWindow w;

    template <typename T>
    T *openFromDataPage(const char *button, const char *windowName)
    {
        click(child<QPushButton>(&w, button));
        T *opened = nullptr;
        // QTRY_VERIFY returns from the enclosing function when it fails, which a function
        // returning T* cannot do, so it runs in a void lambda. On timeout, opened stays nullptr
        // and the caller's QVERIFY reports it.
        [&] { QTRY_VERIFY((opened = window<T>(QString::fromUtf8(windowName))) != nullptr); }();
        return opened;
    }
};

} // namespace

class TestAccountsWindow : public QObject {
    Q_OBJECT
private slots:
    // Keeps waits on a locked database short across every test.
    void initTestCase() { Database::setBusyTimeoutMs(300); }
    void firstAccountThenLogin();
    void logWindowSearchesAndChecks();
    void idleLockAsksAgainAndKeepsTheWindow();
    void readOnlySeesWritesDisabled(); // last: the disabling stays for the process
};

void TestAccountsWindow::firstAccountThenLogin()
{
    SORVANE_SKIP_ON_SERVER();
    Desk desk;
    // A fresh database with no accounts needs no login.
    QVERIFY(!LoginWindow::needed(desk.ws.databasePath()));
    auto *accounts = desk.openFromDataPage<QWidget>("按钮_账号与权限", "窗口_账号管理");
    QVERIFY(accounts);
    QVERIFY(child<QLabel>(accounts, "标签_账号_当前")->text().contains(QStringLiteral("第一个账号为管理员")));
    // The first account is a 管理员: the role is not offered.
    QVERIFY(!child<QComboBox>(accounts, "组合框_账号_角色")->isEnabled());
    // With no account stored yet there is no password to change.
    QVERIFY(!child<QPushButton>(accounts, "按钮_账号_修改密码")->isEnabled());

    // A password too short is refused before anything is stored.
    typeInto(child<QLineEdit>(accounts, "编辑框_账号_用户名"), QStringLiteral("王老师"));
    // Seven characters, one under the minimum of 8 the refusal names.
    typeInto(child<QLineEdit>(accounts, "编辑框_账号_密码"), QStringLiteral("1234567"));
    click(child<QPushButton>(accounts, "按钮_账号_新建"));
    QCOMPARE(desk.log.lastText(), QStringLiteral("密码至少要有8个字符"));
    // A count of 0 shows the refusal came before any insert.
    QCOMPARE(desk.ws.scalar("select count(*) from 账号"), QStringLiteral("0"));

    typeInto(child<QLineEdit>(accounts, "编辑框_账号_密码"), QStringLiteral("王老师的密码123"));
    click(child<QPushButton>(accounts, "按钮_账号_新建"));
    QCOMPARE(desk.log.lastText(), QStringLiteral("已建立管理员账号王老师。今后每次启动都要登录。"));
    // The first account is stored as 管理员 although the role box was disabled.
    QCOMPARE(desk.ws.rows("select 用户名, 角色 from 账号"), (QList<QStringList>{{QStringLiteral("王老师"), QStringLiteral("管理员")}}));
    QCOMPARE(shownColumn(child<ReportListView>(accounts, "超级列表框_账号"), 0), QStringList{QStringLiteral("王老师")});
    QCOMPARE(child<QLineEdit>(accounts, "编辑框_账号_密码")->text(), QString()); // never left on the screen
    // The desk works on as that 管理员, and may now pick a role for the next account.
    QCOMPARE(Database::signedIn().name, QStringLiteral("王老师"));
    QVERIFY(child<QComboBox>(accounts, "组合框_账号_角色")->isEnabled());
    typeInto(child<QLineEdit>(accounts, "编辑框_账号_用户名"), QStringLiteral("值班"));
    typeInto(child<QLineEdit>(accounts, "编辑框_账号_密码"), QStringLiteral("值班的密码1234"));
    // Index 2 of the role box is stored as 只读, as the next query confirms.
    pick(child<QComboBox>(accounts, "组合框_账号_角色"), 2);
    click(child<QPushButton>(accounts, "按钮_账号_新建"));
    QCOMPARE(desk.log.lastText(), QStringLiteral("已建立账号值班"));
    QCOMPARE(desk.ws.scalar("select 角色 from 账号 where 用户名 = '值班'"), QStringLiteral("只读"));
    // The first account was made with nobody signed in, so its log row carries "—"; the second is
    // made as 王老师.
    QCOMPARE(desk.ws.scalar("select group_concat(账号 || ':' || 操作, ',') from 操作日志"), QStringLiteral("—:账号管理,王老师:账号管理"));
    accounts->close();

    // From now on a start asks: a wrong password and an unknown name read alike.
    QVERIFY(LoginWindow::needed(desk.ws.databasePath()));
    LoginWindow login(desk.ws.databasePath());
    login.show();
    struct Try {
        QString name, password;
    };
    // A wrong password for a known name and a right password under an unknown name. Each gives the
    // same message, keeps the dialog open and clears the password field.
    for (const Try &t : {Try{QStringLiteral("王老师"), QStringLiteral("不对的密码123")}, Try{QStringLiteral("无此人"), QStringLiteral("王老师的密码123")}}) {
        typeInto(child<QLineEdit>(&login, "编辑框_登录_用户名"), t.name);
        typeInto(child<QLineEdit>(&login, "编辑框_登录_密码"), t.password);
        click(child<QPushButton>(&login, "按钮_登录_确定"));
        QCOMPARE(desk.log.lastText(), QStringLiteral("用户名或密码错误"));
        QVERIFY(login.isVisible());
        QCOMPARE(child<QLineEdit>(&login, "编辑框_登录_密码")->text(), QString());
    }
    typeInto(child<QLineEdit>(&login, "编辑框_登录_用户名"), QStringLiteral("值班"));
    typeInto(child<QLineEdit>(&login, "编辑框_登录_密码"), QStringLiteral("值班的密码1234"));
    click(child<QPushButton>(&login, "按钮_登录_确定"));
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QCOMPARE(login.actor().name, QStringLiteral("值班"));
    QCOMPARE(login.actor().role, Role::ReadOnly);
    // 序号 > 2 skips the two 账号管理 rows. Failed tries log "—" with the name that was typed as 内容; the
    // successful login logs its own name with empty 内容.
    QCOMPARE(desk.ws.scalar("select group_concat(账号 || ':' || 操作 || ':' || 内容, ',') from 操作日志 where 序号 > 2"),
             QStringLiteral("—:登录失败:王老师,—:登录失败:无此人,值班:登录:"));
}

void TestAccountsWindow::logWindowSearchesAndChecks()
{
    SORVANE_SKIP_ON_SERVER();
    Desk desk;
    {
        // A separate connection, closed at the end of the block before the window opens. With
        // nobody signed in, its three changes are logged under "—", which the 账号 search below
        // relies on.
        Database db;
        QVERIFY(db.open(desk.ws.databasePath()));
        QVERIFY(Residents::checkOut(db, QStringLiteral("S1")).ok);
        QVERIFY(Rooms::registerRoom(db, {.roomNo = "103", .capacity = 2}).ok);
        QVERIFY(Departments::add(db, QStringLiteral("外语系")).ok);
    }
    auto *logWindow = desk.openFromDataPage<QWidget>("按钮_操作日志", "窗口_操作日志");
    QVERIFY(logWindow);
    auto *list = child<ReportListView>(logWindow, "超级列表框_操作日志");
    // Newest first.
    QCOMPARE(shownColumn(list, 4), (QStringList{QStringLiteral("院系设置"), QStringLiteral("房间信息"), QStringLiteral("迁出")}));
    QCOMPARE(child<QLabel>(logWindow, "标签_操作日志_条数")->text(), QStringLiteral("共3条记录"));

    struct Search {
        const char *field;
        QString key;
        QStringList actions;
    };
    // The last case shows that 学号 is matched whole: "S" finds nothing even though "S1" exists.
    for (const Search &s : {Search{"编辑框_操作日志_学号", QStringLiteral("S1"), {QStringLiteral("迁出")}},
                            Search{"编辑框_操作日志_宿舍号", QStringLiteral("103"), {QStringLiteral("房间信息")}},
                            Search{"编辑框_操作日志_账号", QStringLiteral("—"), {QStringLiteral("院系设置"), QStringLiteral("房间信息"), QStringLiteral("迁出")}},
                            Search{"编辑框_操作日志_学号", QStringLiteral("S"), {}}}) {
        // All three fields are cleared first, so only the one under test filters.
        for (const char *field : {"编辑框_操作日志_学号", "编辑框_操作日志_宿舍号", "编辑框_操作日志_账号"})
            typeInto(child<QLineEdit>(logWindow, field), QString());
        typeInto(child<QLineEdit>(logWindow, s.field), s.key);
        click(child<QPushButton>(logWindow, "按钮_操作日志_查询"));
        QCOMPARE(shownColumn(list, 4), s.actions);
    }
    // By action and by date: today's rows, none of last year.
    typeInto(child<QLineEdit>(logWindow, "编辑框_操作日志_学号"), QString());
    auto *action = child<QComboBox>(logWindow, "组合框_操作日志_操作");
    pick(action, action->findText(QStringLiteral("房间信息")));
    child<QCheckBox>(logWindow, "选择框_操作日志_按日期")->setChecked(true);
    child<QDateEdit>(logWindow, "日期框_操作日志_起")->setDate(QDate::currentDate());
    child<QDateEdit>(logWindow, "日期框_操作日志_止")->setDate(QDate::currentDate());
    click(child<QPushButton>(logWindow, "按钮_操作日志_查询"));
    // Column 6 is the room; only the registration of 103 is a 房间信息 action today.
    QCOMPARE(shownColumn(list, 6), QStringList{QStringLiteral("103")});
    child<QDateEdit>(logWindow, "日期框_操作日志_起")->setDate(QDate::currentDate().addYears(-1));
    // A two-day range a year back holds none of today's rows.
    child<QDateEdit>(logWindow, "日期框_操作日志_止")->setDate(QDate::currentDate().addYears(-1).addDays(1));
    click(child<QPushButton>(logWindow, "按钮_操作日志_查询"));
    QCOMPARE(list->rowCount(), 0);

    // The check: whole, then after a row was changed by another tool.
    click(child<QPushButton>(logWindow, "按钮_操作日志_核对"));
    QCOMPARE(desk.log.lastText(), QStringLiteral("操作日志完好,共3条"));
    // Changed behind the window's back. The check then reports the log intact only up to row 1.
    desk.ws.exec("update 操作日志 set 内容 = '改过' where 序号 = 2");
    click(child<QPushButton>(logWindow, "按钮_操作日志_核对"));
    QCOMPARE(desk.log.lastText(), QStringLiteral("操作日志第1条之后被改动或删除"));
    QCOMPARE(child<QLabel>(logWindow, "标签_操作日志_核对")->text(), QStringLiteral("操作日志第1条之后被改动或删除"));
    logWindow->close();
}

void TestAccountsWindow::idleLockAsksAgainAndKeepsTheWindow()
{
    SORVANE_SKIP_ON_SERVER();
    Desk desk;
    {
        Database db;
        QVERIFY(db.open(desk.ws.databasePath()));
        // Made with nobody signed in, so this is log row 1, which the query further down skips
        // with 序号 > 1.
        QVERIFY(Accounts::create(db, QStringLiteral("值班员"), QStringLiteral("值班员的密码123"), Role::Desk).ok);
    }
    // The lock asks for the password of the signed-in name, 值班员.
    Database::setSignedIn({QStringLiteral("值班员"), Role::Admin, QStringLiteral("desk")});
    child<QTabWidget>(&desk.w, "高级选择夹1")->setCurrentIndex(0);
    auto *name = child<QLineEdit>(&desk.w, "编辑框_入住姓名");
    typeInto(name, QStringLiteral("填了一半"));
    // A 200 ms wait lets the lock appear well within the 10-second polling below.
    IdleLock::setWaitMs(200);
    IdleLock::start(desk.ws.databasePath());
    QDialog *lock = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((lock = window<QDialog>(QStringLiteral("窗口_解锁"))) != nullptr, 10000);
    QVERIFY(lock->isModal());
    QCOMPARE(child<QLabel>(lock, "标签_解锁_账号")->text(), QStringLiteral("程序已锁定。请输入账号 值班员 的密码:"));
    // Escape leaves it locked; a wrong password too.
    QTest::keyClick(lock, Qt::Key_Escape);
    QVERIFY(lock->isVisible());
    typeInto(child<QLineEdit>(lock, "编辑框_解锁_密码"), QStringLiteral("不对的密码123"));
    click(child<QPushButton>(lock, "按钮_解锁_确定"));
    QCOMPARE(desk.log.lastText(), QStringLiteral("用户名或密码错误"));
    QVERIFY(lock->isVisible());
    typeInto(child<QLineEdit>(lock, "编辑框_解锁_密码"), QStringLiteral("值班员的密码123"));
    // Raised before unlocking, so no new lock appears while the rest of the test checks the
    // window.
    IdleLock::setWaitMs(60'000); // no second lock while the test looks
    click(child<QPushButton>(lock, "按钮_解锁_确定"));
    // Polls until the unlock dialog is gone.
    QTRY_VERIFY(window<QDialog>(QStringLiteral("窗口_解锁")) == nullptr);
    // What was on the screen is as it was left.
    QCOMPARE(name->text(), QStringLiteral("填了一半"));
    QCOMPARE(desk.ws.scalar("select group_concat(账号 || ':' || 操作, ',') from 操作日志 where 序号 > 1"),
             QStringLiteral("—:登录失败,值班员:登录"));
    IdleLock::setWaitMs(0);
    Database::setSignedIn(Actor::nobody());
    // With nobody signed in, start must not bring up a lock even with a wait of 0.
    IdleLock::start(desk.ws.databasePath()); // nobody signed in: no lock
}

void TestAccountsWindow::readOnlySeesWritesDisabled()
{
    SORVANE_SKIP_ON_SERVER();
    Desk desk;
    {
        Database db;
        QVERIFY(db.open(desk.ws.databasePath()));
        QVERIFY(Accounts::create(db, QStringLiteral("管理"), QStringLiteral("管理的密码123"), Role::Admin).ok);
        db.setActor({QStringLiteral("管理"), Role::Admin, QStringLiteral("desk")});
        // The read-only account is created with 管理 as the connection's actor.
        QVERIFY(Accounts::create(db, QStringLiteral("只看"), QStringLiteral("只看的密码123"), Role::ReadOnly).ok);
    }
    Database::setSignedIn({QStringLiteral("只看"), Role::ReadOnly, QStringLiteral("desk")});
    // The disabling lasts for the whole process, so the test ends by applying Admin again.
    RoleControls::apply(Role::ReadOnly);
    // Every page as the desk opens it.
    auto *tabs = child<QTabWidget>(&desk.w, "高级选择夹1");
    // Shows each page once, so every page's controls are checked as they are after being opened.
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        QCoreApplication::processEvents();
    }
    // The tooltip every disabled write button must carry.
    const QString why = QStringLiteral("当前账号的角色为“只读”,没有这项操作的权限");
    for (const char *name : {"按钮_登记入住", "按钮_确认迁出", "按钮_房间信息录入", "按钮_修改房间信息", "按钮_删除房间", "按钮_院系分类添加",
                             "按钮_院系分类删除", "按钮_专业分类添加", "按钮_专业分类删除", "按钮_导入学生", "按钮_导入房间", "按钮_备份数据库",
                             "按钮_恢复数据库", "按钮_按实际人数更正", "按钮_工具_调换宿舍", "按钮_工具_修改学生信息", "按钮_工具_毕业迁出"}) {
        auto *b = child<QWidget>(&desk.w, QString::fromUtf8(name));
        QVERIFY2(!b->isEnabled(), name);
        QCOMPARE(b->toolTip(), why);
    }
    for (const char *name : {"动作_调换宿舍", "动作_修改学生信息", "动作_毕业迁出"})
        QVERIFY2(!child<QAction>(&desk.w, QString::fromUtf8(name))->isEnabled(), name);
    // Searches, history and the overview stay open to it.
    for (const char *name : {"按钮_个人信息查询", "按钮_宿舍信息查询", "按钮_工具_住宿记录", "按钮_核对已住人数", "按钮_操作日志"})
        QVERIFY2(child<QWidget>(&desk.w, QString::fromUtf8(name))->isEnabled(), name);
    // A check that finds wrong counts would offer the correction: it stays disabled.
    desk.ws.exec("update 宿舍信息 set 已住人数 = 3 where 宿舍号 = '102'");
    click(child<QPushButton>(&desk.w, "按钮_核对已住人数"));
    QVERIFY(!child<QPushButton>(&desk.w, "按钮_按实际人数更正")->isEnabled());
    // Still 3: nothing was corrected.
    QCOMPARE(desk.ws.scalar("select 已住人数 from 宿舍信息 where 宿舍号 = '102'"), QStringLiteral("3"));
    // The accounts window lets it change its own password only.
    auto *accounts = desk.openFromDataPage<QWidget>("按钮_账号与权限", "窗口_账号管理");
    QVERIFY(!child<QPushButton>(accounts, "按钮_账号_新建")->isEnabled());
    QVERIFY(!child<QPushButton>(accounts, "按钮_账号_删除")->isEnabled());
    // A read-only account can still change its own password.
    QVERIFY(child<QPushButton>(accounts, "按钮_账号_修改密码")->isEnabled());
    accounts->close();
    RoleControls::apply(Role::Admin);
}

SORVANE_TEST_MAIN(TestAccountsWindow)
#include "test_accounts_window.moc"
