// The tray icon's event, the tray menu and its items, the link to the maker's home page and the
// about page. The offscreen platform has no notification area, so the tray event is driven
// through its handler with each action code; the menu items are clicked in the popped-up menu.
#include "app/MainWindow.h"
#include "widgets/MakerInfo.h"
#include "app/Tray.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>

using TestSupport::child;

namespace {

// Puts a recorder in place of the desktop's browser for one test.
class OpenedAddresses {
public:
    OpenedAddresses()
        : m_previous(MakerInfo::openWebAddress)
    {
        MakerInfo::openWebAddress = [this](const QUrl &address) { urls << address; };
    }
    ~OpenedAddresses() { MakerInfo::openWebAddress = m_previous; }
    QList<QUrl> urls;

private:
    std::function<void(const QUrl &)> m_previous;
};

QMenu *trayMenu(MainWindow &w)
{
    return child<QMenu>(&w, QStringLiteral("托盘菜单"));
}

QAction *menuItem(MainWindow &w, const QString &caption)
{
    for (QAction *action : trayMenu(w)->actions()) {
        if (action->text() == caption)
            return action;
    }
    qFatal("no menu item %s", qPrintable(caption));
}

// Pops the menu up as a right click on the icon does, and clicks one of its items.
void clickMenuItem(MainWindow &w, const QString &caption)
{
    QMenu *menu = trayMenu(w);
    w.tray()->handleTrayEvent(Tray::kPopUpMenu);
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(menuItem(w, caption)).center());
    QVERIFY(!menu->isVisible());
}

} // namespace

class TestTray : public QObject {
    Q_OBJECT
private slots:
    void iconMadeAndShownWithOrWithoutANotificationArea();
    void iconPictures_data();
    void iconPictures();
    void menuItems();
    void toggle_data();
    void toggle();
    void popUpAtThePointer();
    void otherCodesDoNothing_data();
    void otherCodesDoNothing();
    void aboutUsFromAnyPage_data();
    void aboutUsFromAnyPage();
    void bothLinksOpenTheOneAddress();
    void exitEndsTheProgram_data();
    void exitEndsTheProgram();
    void exitWithABoxOpen_data();
    void exitWithABoxOpen();
    void aboutPage();
};

// The offscreen platform has no notification area, as a desktop whose tray has not started yet:
// the icon is made and shown all the same, so that a tray that starts later takes it in.
void TestTray::iconMadeAndShownWithOrWithoutANotificationArea()
{
    TestSupport::Workspace ws;
    MainWindow w(ws.dir());
    QVERIFY(!w.windowIcon().isNull());
    QSystemTrayIcon *icon = w.tray()->icon();
    QVERIFY(icon != nullptr);
    QCOMPARE(icon->toolTip(), QString("Keldrin工作室系列软件"));
    QVERIFY(icon->isVisible());
    QVERIFY(icon->icon().cacheKey() == w.windowIcon().cacheKey());
    QVERIFY(icon->contextMenu() == nullptr); // the tray event pops the menu up itself
}

// The program icon's pictures are decoded only when asked for; whatever size or mode is asked,
// the picture is the one an icon made straight from the five files gives.
void TestTray::iconPictures_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QIcon::Mode>("mode");
    for (int size : {16, 32, 40, 48, 64, 128, 256, 300}) {
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Selected})
            QTest::addRow("%d mode %d", size, int(mode)) << size << mode;
    }
}

void TestTray::iconPictures()
{
    QFETCH(int, size);
    QFETCH(QIcon::Mode, mode);
    const QIcon icon = MakerInfo::programIcon();
    QVERIFY(!icon.isNull());
    const QList<QSize> sizes{QSize(32, 32), QSize(48, 48), QSize(64, 64), QSize(128, 128), QSize(256, 256)};
    QCOMPARE(icon.availableSizes(), sizes);

    (void)MakerInfo::studioPicture(); // the pictures are in the program's resources from here on
    QIcon files;
    for (const QSize &s : sizes)
        files.addFile(QStringLiteral(":/sorvane/icon-%1.png").arg(s.width()), s);
    QCOMPARE(icon.actualSize(QSize(size, size), mode), files.actualSize(QSize(size, size), mode));
    const QImage got = icon.pixmap(QSize(size, size), mode).toImage();
    const QImage expected = files.pixmap(QSize(size, size), mode).toImage();
    QVERIFY(!got.isNull());
    QCOMPARE(got.size(), expected.size());
    QVERIFY(got == expected);
    QCOMPARE(icon.availableSizes(), sizes); // the same once decoded
}

void TestTray::menuItems()
{
    TestSupport::Workspace ws;
    MainWindow w(ws.dir());
    QMenu *menu = trayMenu(w);
    QCOMPARE(menu->title(), QString("托盘菜单"));
    QVERIFY(!menu->isVisible());
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(actions.size(), 4);
    QCOMPARE(actions[0]->text(), QString("关于我们"));
    QVERIFY(actions[1]->isSeparator());
    QCOMPARE(actions[2]->text(), QString("检查更新"));
    QCOMPARE(actions[3]->text(), QString("退出"));
}

void TestTray::toggle_data()
{
    QTest::addColumn<bool>("shownBefore");
    QTest::newRow("shown") << true;
    QTest::newRow("hidden") << false;
}

void TestTray::toggle()
{
    QFETCH(bool, shownBefore);
    TestSupport::Workspace ws;
    MainWindow w(ws.dir());
    child<QTabWidget>(&w, "高级选择夹1")->setCurrentIndex(2);
    w.setVisible(shownBefore);
    w.tray()->handleTrayEvent(2);
    QCOMPARE(w.isVisible(), !shownBefore);
    QVERIFY(!trayMenu(w)->isVisible());
    w.tray()->handleTrayEvent(2);
    QCOMPARE(w.isVisible(), shownBefore);
    QCOMPARE(child<QTabWidget>(&w, "高级选择夹1")->currentIndex(), 2); // the toggle changes nothing else
    QVERIFY(w.clock()->isActive());
}

void TestTray::popUpAtThePointer()
{
    TestSupport::Workspace ws;
    MainWindow w(ws.dir());
    QCursor::setPos(300, 260);
    const QPoint pointer = QCursor::pos();
    QMenu *menu = trayMenu(w);
    w.tray()->handleTrayEvent(3);
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->pos(), pointer);
    QVERIFY(w.isVisible()); // the pop-up does not toggle the window
    menu->close();
    QVERIFY(!menu->isVisible());
    QVERIFY(w.isVisible());
}

void TestTray::otherCodesDoNothing_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("shown");
    for (int code : {-1, 0, 1, 4, 5, 7, 512, 515}) {
        QTest::addRow("%d shown", code) << code << true;
        QTest::addRow("%d hidden", code) << code << false;
    }
}

void TestTray::otherCodesDoNothing()
{
    QFETCH(int, code);
    QFETCH(bool, shown);
    OpenedAddresses opened;
    TestSupport::Workspace ws;
    MainWindow w(ws.dir());
    child<QTabWidget>(&w, "高级选择夹1")->setCurrentIndex(1);
    w.setVisible(shown);
    w.tray()->handleTrayEvent(code);
    QCoreApplication::processEvents();
    QCOMPARE(w.isVisible(), shown);
    QVERIFY(!trayMenu(w)->isVisible());
    QCOMPARE(child<QTabWidget>(&w, "高级选择夹1")->currentIndex(), 1);
    QVERIFY(opened.urls.isEmpty());
}

void TestTray::aboutUsFromAnyPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("hidden");
    for (int page = 0; page < 5; ++page) {
        QTest::addRow("page %d, hidden", page) << page << true;
        QTest::addRow("page %d, shown", page) << page << false;
    }
}

void TestTray::aboutUsFromAnyPage()
{
    QFETCH(int, page);
    QFETCH(bool, hidden);
    TestSupport::Workspace ws;
    MainWindow w(ws.dir());
    QWidget other; // another window in front, which the main window must come before
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    child<QTabWidget>(&w, "高级选择夹1")->setCurrentIndex(page);
    if (hidden)
        w.hide();
    clickMenuItem(w, QStringLiteral("关于我们"));
    QVERIFY(w.isVisible());
    QCOMPARE(child<QTabWidget>(&w, "高级选择夹1")->currentIndex(), 4);
    QVERIFY(child<QGroupBox>(&w, "分组框6")->isVisible());
    QTRY_VERIFY(w.isActiveWindow());
}

void TestTray::bothLinksOpenTheOneAddress()
{
    OpenedAddresses opened;
    TestSupport::Workspace ws;
    MainWindow w(ws.dir());
    clickMenuItem(w, QStringLiteral("检查更新"));
    QCOMPARE(opened.urls.size(), 1);
    child<QTabWidget>(&w, "高级选择夹1")->setCurrentIndex(4);
    TestSupport::click(child<QPushButton>(&w, "超级按钮1"));
    QCOMPARE(opened.urls.size(), 2);
    QCOMPARE(opened.urls[0], QUrl(kMakerWebAddress));
    QCOMPARE(opened.urls[1], QUrl(kMakerWebAddress));
    QVERIFY(opened.urls[0].isValid());
    QCOMPARE(child<QLabel>(&w, "标签12")->text(), kMakerWebAddress); // the footer shows the same one
    QCOMPARE(child<QTabWidget>(&w, "高级选择夹1")->currentIndex(), 4);
    QVERIFY(w.isVisible());
}

void TestTray::exitEndsTheProgram_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::newRow("shown") << false;
    QTest::newRow("hidden") << true;
}

void TestTray::exitEndsTheProgram()
{
    // Run as the program runs its window.
    QFETCH(bool, hidden);
    TestSupport::Workspace ws;
    auto *w = new MainWindow(ws.dir());
    QVERIFY(w->database().open(w->state().DatabasePath));
    if (hidden)
        w->hide();
    QSignalSpy destroyed(w, &QObject::destroyed);
    QTimer::singleShot(0, w, [w] { clickMenuItem(*w, QStringLiteral("退出")); });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(7); }); // a safety net only
    QCOMPARE(Tray::runProgram(w), 0);
    QCOMPARE(destroyed.count(), 1);
    // The connection was closed with the window: the file's write lock can be taken at once.
    ws.exec("begin immediate; ");
}

// "退出" chosen while a real message box of the window waits for its answer: every loop ends,
// the box answers as its cancel button would (a question then changes nothing), and the window is
// deleted only after the box has returned.
void TestTray::exitWithABoxOpen_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("boxText");
    QTest::newRow("question") << "按钮_院系分类删除" << "删除该项也将删除所有对应的专业分类,是否继续?";
    QTest::newRow("message") << "按钮_院系分类添加" << "添加失败!";
}

void TestTray::exitWithABoxOpen()
{
    QFETCH(QString, button);
    QFETCH(QString, boxText);
    TestSupport::Workspace ws;
    ws.exec("insert into 院系专业 values ('甲', 'A|')");
    auto *w = new MainWindow(ws.dir());
    child<QTabWidget>(w, "高级选择夹1")->setCurrentIndex(3);
    TestSupport::click(child<QPushButton>(w, "按钮_院系分类刷新"));
    child<QListWidget>(w, "列表框1")->setCurrentRow(0);
    TestSupport::typeInto(child<QLineEdit>(w, "编辑框_院系分类添加"), "甲"); // already stored: the add fails
    QSignalSpy destroyed(w, &QObject::destroyed);

    QString seen;
    bool actionReturned = false;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !seen.isEmpty())
            return;
        seen = box->text();
        QCOMPARE(destroyed.count(), 0);
        clickMenuItem(*w, QStringLiteral("退出"));
    });
    watcher.start();
    QTimer::singleShot(0, w, [&] {
        TestSupport::click(child<QPushButton>(w, button));
        actionReturned = true;
        QCOMPARE(destroyed.count(), 0); // still there while the action ends
    });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(7); }); // a safety net only
    QCOMPARE(Tray::runProgram(w), 0);
    watcher.stop();
    QCOMPARE(seen, boxText);
    QVERIFY(actionReturned);
    QCOMPARE(destroyed.count(), 1);
    QCOMPARE(ws.rows("select 院系分类, 专业分类 from 院系专业"), QList<QStringList>({{"甲", "A|"}}));
}

void TestTray::aboutPage()
{
    TestSupport::Workspace ws;
    MainWindow w(ws.dir());
    child<QTabWidget>(&w, "高级选择夹1")->setCurrentIndex(4);
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    auto *picture = child<QLabel>(&w, "图片框1");
    QVERIFY(!picture->pixmap().isNull());
    QVERIFY(picture->contentsRect().size().expandedTo(picture->pixmap().size()) == picture->contentsRect().size());
    QCOMPARE(child<QLabel>(&w, "标签22")->text(), QString("版本号: Ver:1.0"));
    const QString introduction = child<QLabel>(&w, "标签20")->text();
    QVERIFY(introduction.contains("Keldrin工作室"));
    QVERIFY(introduction.contains("通用Sorvane系统"));
    const QString contact = child<QLabel>(&w, "标签21")->text();
    QVERIFY(contact.contains("联系我们"));
    QVERIFY(contact.contains(kMakerWebAddress));
    // Both texts fit their labels.
    for (const char *name : {"标签20", "标签21"}) {
        auto *label = child<QLabel>(&w, name);
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(), name);
    }

    auto *link = child<QPushButton>(&w, "超级按钮1");
    QCOMPARE(link->text(), QString("点击访问我们的主页"));
    QCOMPARE(link->parentWidget()->objectName(), QString("分组框7"));
    QVERIFY(link->isFlat());
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(link->font().underline());
    QCOMPARE(link->palette().color(QPalette::ButtonText), link->palette().color(QPalette::Link));
}

SORVANE_TEST_MAIN(TestTray)
#include "test_tray.moc"
