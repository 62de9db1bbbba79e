// The main window's frame: title, pages, group boxes where the layout puts them, the footer, the
// clock, the database path, and that start-up touches no database.
#include "core/DateTimeText.h"
#include "app/MainWindow.h"
#include "widgets/MakerInfo.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include <memory>

using TestSupport::child;

class TestMainWindow : public QObject {
    Q_OBJECT
    // The data page reads the database when it is shown; these windows have none, and the box
    // that says so is answered here instead of waiting for a person.
    TestSupport::MessageLog m_log;
private slots:
    // First: an image plugin, once loaded by any test, stays in the process.
    void firstWindowLoadsNoImagePlugin();
    void frame();
    void pageCaptions();
    void groupBoxes_data();
    void groupBoxes();
    void everyControlLiesInsideItsParent();
    void laterPagesAreBuiltWhenFirstShown();
    void groupBoxFramesAreFusions();
    void footerAndClock();
    void captionsFit();
    void databasePath_data();
    void databasePath();
    void startUpTouchesNoDatabase();
    void closingEndsTheProgramWithZero();
    void listsTakeALargerWindowsRoom();
    void ourWindowsOpenCentredAndKeepTheirSize();
    void realBoxesCarryTheTitleAndSafeDefaults();
};

void TestMainWindow::frame()
{
    QTemporaryDir dir;
    MainWindow w(dir.path());
    QVERIFY(w.isVisible());
    QCOMPARE(w.windowTitle(), QString("通用Sorvane系统 Keldrin系列软件 Ver:1.0"));
    QCOMPARE(w.frameGeometry().topLeft(), QPoint(50, 50));
    QCOMPARE(w.size(), QSize(835, 593));
    auto *tabs = child<QTabWidget>(&w, "高级选择夹1");
    QCOMPARE(tabs->geometry(), QRect(8, 0, 816, 536));
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(child<QObject>(&w, "外部数据库1")->parent() == child<QGroupBox>(&w, "分组框3"));
}

void TestMainWindow::pageCaptions()
{
    QTemporaryDir dir;
    MainWindow w(dir.path());
    auto *tabs = child<QTabWidget>(&w, "高级选择夹1");
    const QStringList expected{"    入住管理    ", "    房间信息    ", "    信息查询    ", "    院系设置    ", "    关于我们    ",
                               "    数据管理    "};
    QCOMPARE(tabs->count(), expected.size());
    for (int i = 0; i < tabs->count(); ++i)
        QCOMPARE(tabs->tabText(i), expected.at(i));
}

void TestMainWindow::groupBoxes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("分组框1") << "分组框1" << 0 << "登记入住" << QRect(605, 32, 192, 392);
    QTest::newRow("分组框2") << "分组框2" << 0 << "房间列表" << QRect(12, 32, 584, 392);
    QTest::newRow("分组框3") << "分组框3" << 0 << "登记迁出" << QRect(12, 424, 784, 104);
    QTest::newRow("分组框4") << "分组框4" << 1 << "房间列表" << QRect(7, 32, 517, 496);
    QTest::newRow("分组框5") << "分组框5" << 1 << "添加房间" << QRect(532, 32, 268, 352);
    QTest::newRow("分组框8") << "分组框8" << 2 << "个人信息查询" << QRect(6, 32, 804, 248);
    QTest::newRow("分组框9") << "分组框9" << 2 << "宿舍信息查询" << QRect(6, 285, 804, 240);
    QTest::newRow("分组框10") << "分组框10" << 3 << "院系信息" << QRect(8, 32, 800, 344);
    QTest::newRow("分组框6") << "分组框6" << 4 << "关于我们" << QRect(8, 32, 800, 344);
    QTest::newRow("分组框_总览") << "分组框_总览" << 5 << "占用总览" << QRect(8, 32, 800, 262);
    QTest::newRow("分组框_核对") << "分组框_核对" << 5 << "核对已住人数" << QRect(8, 298, 440, 230);
    QTest::newRow("分组框_导入") << "分组框_导入" << 5 << "批量导入" << QRect(456, 298, 352, 108);
    QTest::newRow("分组框_备份") << "分组框_备份" << 5 << "数据备份" << QRect(456, 410, 352, 118);
}

void TestMainWindow::groupBoxes()
{
    QFETCH(QString, name);
    QFETCH(int, page);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    QTemporaryDir dir;
    MainWindow w(dir.path());
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *tabs = child<QTabWidget>(&w, "高级选择夹1");
    tabs->setCurrentIndex(page);
    QCoreApplication::processEvents();
    auto *box = child<QGroupBox>(&w, name);
    QCOMPARE(box->title(), caption);
    QCOMPARE(box->parentWidget(), tabs->widget(page));
    QCOMPARE(QRect(box->mapTo(tabs, QPoint(0, 0)), box->size()), geometry);
    QVERIFY(box->isVisible());
}

// Nothing may be cut off: every control of the window lies wholly inside its parent.
void TestMainWindow::everyControlLiesInsideItsParent()
{
    QTemporaryDir dir;
    MainWindow w(dir.path());
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *tabs = child<QTabWidget>(&w, "高级选择夹1");
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        QCoreApplication::processEvents();
        for (QWidget *widget : tabs->widget(page)->findChildren<QWidget *>()) {
            if (widget->objectName().isEmpty() || widget->objectName().startsWith("qt_") || !widget->isVisibleTo(tabs->widget(page)))
                continue;
            QWidget *parent = widget->parentWidget();
            if (parent->objectName().startsWith("qt_") || parent->objectName().isEmpty())
                continue;
            QVERIFY2(parent->rect().contains(widget->geometry()),
                     qPrintable(widget->objectName() + " is cut off by " + parent->objectName()));
        }
    }
    for (const char *name : {"标签11", "标签12", "标签_时间"})
        QVERIFY(w.rect().contains(child<QLabel>(&w, name)->geometry()));
}

// The window starts with its first page only; each later page gets its controls, shown, when it
// is first shown, and keeps them.
void TestMainWindow::laterPagesAreBuiltWhenFirstShown()
{
    QTemporaryDir dir;
    MainWindow w(dir.path());
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *tabs = child<QTabWidget>(&w, "高级选择夹1");
    const char *const controls[] = {"超级列表框1", "超级列表框2", "超级列表框4", "列表框1", "超级按钮1", "超级列表框_总览"};
    QVERIFY(w.findChild<QWidget *>(controls[0]));
    for (int page = 1; page < 6; ++page)
        QVERIFY2(!w.findChild<QWidget *>(controls[page]), controls[page]);
    for (int page = 1; page < 6; ++page) {
        tabs->setCurrentIndex(page);
        QCoreApplication::processEvents();
        auto *control = child<QWidget>(&w, controls[page]);
        QVERIFY2(control->isVisible(), controls[page]);
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(page);
        QCOMPARE(w.findChildren<QWidget *>(controls[page]).size(), 1);
        QCOMPARE(w.findChild<QWidget *>(controls[page]), control);
    }
    // Asked to build every page, the window builds the pages not shown yet: they show when opened.
    MainWindow other(dir.path());
    other.buildEveryPage();
    QVERIFY(child<QListWidget>(&other, "列表框1"));
    other.showPage(3);
    QCoreApplication::processEvents();
    QVERIFY(child<QListWidget>(&other, "列表框1")->isVisible());
    QCOMPARE(other.findChildren<QWidget *>("列表框1").size(), 1);
}

// The first window, its group boxes drawn, loads no image plugin: the program's style reads the
// frame's picture as a PNG (plain Fusion would offer it to every plugin, loading GIF, ICO and JPEG
// with the JPEG library at every start). The about page's picture loads them when it is shown.
void TestMainWindow::firstWindowLoadsNoImagePlugin()
{
    QTemporaryDir dir;
    MainWindow w(dir.path());
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!child<QGroupBox>(&w, "分组框1")->visibleRegion().isEmpty());
#ifdef Q_OS_WIN
    QSKIP("the libraries a process has loaded are read from Linux's /proc");
#endif
    QFile maps("/proc/self/maps");
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QVERIFY2(!maps.readAll().contains("/imageformats/"), "an image plugin was loaded for the first window");
}

// The program's style draws group box frames itself, so that no image plugin is loaded for them;
// every group box must look exactly as plain Fusion draws it.
void TestMainWindow::groupBoxFramesAreFusions()
{
    QTemporaryDir dir;
    MainWindow w(dir.path());
    w.buildEveryPage();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *tabs = child<QTabWidget>(&w, "高级选择夹1");
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    const auto looksLikeFusion = [&](QGroupBox *box) {
        const QImage drawn = box->grab().toImage();
        box->setStyle(fusion.get());
        const QImage plain = box->grab().toImage();
        box->setStyle(nullptr);
        return drawn == plain;
    };
    int compared = 0;
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        QCoreApplication::processEvents();
        for (QGroupBox *box : tabs->widget(page)->findChildren<QGroupBox *>()) {
            QVERIFY2(looksLikeFusion(box), qPrintable(box->objectName()));
            ++compared;
        }
    }
    QCOMPARE(compared, 14);
    // The frame sits lower under a title or a check box: a box with neither, and one with a
    // check box, as no page has them.
    QGroupBox untitled(&w), checkable(QStringLiteral("可选"), &w);
    checkable.setCheckable(true);
    for (QGroupBox *box : {&untitled, &checkable}) {
        box->setGeometry(10, 300, 200, 120);
        QVERIFY2(looksLikeFusion(box), qPrintable(box->title()));
    }
}

// The application font is chosen so that every caption fits its control's fixed size.
void TestMainWindow::captionsFit()
{
    QTemporaryDir dir;
    MainWindow w(dir.path());
    w.buildEveryPage();
    QStringList cut;
    for (QLabel *label : w.findChildren<QLabel *>()) {
        if (label->text().isEmpty() || label->wordWrap() || label->objectName().isEmpty())
            continue;
        const int need = label->fontMetrics().horizontalAdvance(label->text());
        if (need > label->contentsRect().width())
            cut << QString("%1 (%2 > %3)").arg(label->objectName()).arg(need).arg(label->contentsRect().width());
    }
    for (QPushButton *button : w.findChildren<QPushButton *>()) {
        const int need = button->fontMetrics().horizontalAdvance(button->text());
        if (need > button->width() - 4)
            cut << QString("%1 (%2 > %3)").arg(button->objectName()).arg(need).arg(button->width() - 4);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
}

void TestMainWindow::footerAndClock()
{
    QTemporaryDir dir;
    MainWindow w(dir.path());
    auto *time = child<QLabel>(&w, "标签_时间");
    QCOMPARE(child<QLabel>(&w, "标签11")->text(), QString("Keldrin工作室系列软件"));
    QCOMPARE(child<QLabel>(&w, "标签12")->text(), kMakerWebAddress);
    QCOMPARE(child<QLabel>(&w, "标签_时间")->geometry(), QRect(512, 541, 232, 16));
    QCOMPARE(time->text(), QString()); // empty until the first tick
    auto *clock = child<QTimer>(&w, "时钟1");
    QCOMPARE(clock->interval(), 1000);
    QVERIFY(clock->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!time->text().isEmpty(), 2500);
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(time->text()).hasMatch());
    const QString first = time->text();
    w.hide(); // the clock keeps running while the window is hidden
    QTRY_VERIFY_WITH_TIMEOUT(time->text() != first, 2500);
    QCOMPARE(dateTimeText(QDateTime(QDate(2008, 9, 1), QTime(8, 5, 3))), QString("2008-09-01 08:05:03"));
}

void TestMainWindow::databasePath_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/opt/sorvane" << "/opt/sorvane/Sorvane.mdb";
    QTest::newRow("trailing separator") << "/opt/sorvane/" << "/opt/sorvane/Sorvane.mdb";
    QTest::newRow("blanks and Chinese") << "/home/办公室/宿舍 管理" << "/home/办公室/宿舍 管理/Sorvane.mdb";
}

void TestMainWindow::databasePath()
{
    QFETCH(QString, dir);
    QFETCH(QString, path);
    MainWindow w(dir);
    QCOMPARE(w.state().DatabasePath, path);
    QVERIFY(!QFile::exists(path));
}

void TestMainWindow::startUpTouchesNoDatabase()
{
    TestSupport::Workspace ws;
    QFile::remove(ws.databasePath());
    MainWindow w(ws.dir());
    QCoreApplication::processEvents();
    QVERIFY(!w.database().isOpen());
    QVERIFY(!QFile::exists(ws.databasePath()));
    QVERIFY(QDir(ws.dir()).entryList(QDir::Files).isEmpty());
}

void TestMainWindow::closingEndsTheProgramWithZero()
{
    // The program's own wiring: closing the window destroys it, which closes its connection and
    // ends the event loop with 0. (The real program is closed on an X server in the journeys.)
    TestSupport::Workspace ws;
    auto *w = new MainWindow(ws.dir());
    w->setAttribute(Qt::WA_DeleteOnClose);
    QVERIFY(w->database().open(w->state().DatabasePath));
    QSignalSpy destroyed(w, &QObject::destroyed);
    QObject::connect(w, &QObject::destroyed, qApp, [] { QCoreApplication::exit(0); });
    QTimer::singleShot(0, w, &QWidget::close);
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(destroyed.count(), 1);
    // The file is no longer held: another connection can take the write lock at once.
    ws.exec("begin immediate; ");
}

// The window can be made larger and maximised: the lists take the added room, the controls
// beside and below them keep to their side; at the designed size every control is where it is
// designed to be, and the window is never made smaller than that.
void TestMainWindow::listsTakeALargerWindowsRoom()
{
    TestSupport::Workspace ws;
    MainWindow w(ws.dir());
    w.buildEveryPage();
    QCOMPARE(w.minimumSize(), QSize(835, 593));
    // Each control's share of the added width and height: it moves right or down, or grows
    // wider or taller, by that share.
    struct Placed {
        const char *name;
        double right, down, wider, taller;
    };
    const QList<Placed> table{
        {"高级选择夹1", 0, 0, 1, 1},   {"标签_时间", 0, 1, 0, 0},        {"超级列表框1", 0, 0, 1, 1},
        {"按钮_查询空房", 0, 1, 0, 0}, {"分组框1", 1, 0, 0, 0},          {"分组框3", 0, 1, 1, 0},
        {"超级列表框2", 0, 0, 1, 1},   {"超级列表框4", 0, 0, 1, 0.5},    {"分组框9", 0, 0.5, 1, 0.5},
        {"列表框2", 0.5, 0, 0.5, 1},   {"超级列表框_核对", 0, 0, 0, 1},
    };
    QList<QRect> designed;
    for (const Placed &p : table)
        designed << child<QWidget>(&w, p.name)->geometry();
    QCOMPARE(designed.at(0), QRect(8, 0, 816, 536));
    QCOMPARE(designed.at(2), QRect(12, 20, 560, 332));
    // Made as large as a maximised window on a 1366 × 768 screen.
    const int dx = 1366 - 835, dy = 705 - 593;
    w.resize(1366, 705);
    for (int page = 0; page < 6; ++page) {
        w.showPage(page);
        QCoreApplication::processEvents();
    }
    for (qsizetype k = 0; k < table.size(); ++k) {
        const Placed &p = table[k];
        const QRect &d = designed[k];
        const QRect expected(d.x() + qRound(p.right * dx), d.y() + qRound(p.down * dy), d.width() + qRound(p.wider * dx),
                             d.height() + qRound(p.taller * dy));
        QVERIFY2(child<QWidget>(&w, p.name)->geometry() == expected, p.name);
    }
    // Back at the designed size, each page shown again has its controls where they were.
    w.resize(835, 593);
    for (int page = 0; page < 6; ++page) {
        w.showPage(page);
        QCoreApplication::processEvents();
    }
    for (qsizetype k = 0; k < table.size(); ++k)
        QVERIFY2(child<QWidget>(&w, table[k].name)->geometry() == designed[k], table[k].name);
}

// A window of ours opens centred on the main window, within the screen, and opens again at the
// size it was last given.
void TestMainWindow::ourWindowsOpenCentredAndKeepTheirSize()
{
    TestSupport::Workspace ws;
    MainWindow w(ws.dir());
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    const auto openHistory = [&w] {
        TestSupport::contextMenu(child<ReportListView>(&w, "超级列表框1"), -1, QStringLiteral("住宿记录..."));
        return TestSupport::window<QWidget>(QStringLiteral("窗口_住宿记录"));
    };
    QWidget *history = openHistory();
    QVERIFY(history);
    QCOMPARE(history->size(), QSize(640, 400));
    QVERIFY2((history->frameGeometry().center() - w.frameGeometry().center()).manhattanLength() <= 40,
             qPrintable(QStringLiteral("%1,%2").arg(history->frameGeometry().center().x()).arg(history->frameGeometry().center().y())));
    const QRect free = w.screen()->availableGeometry();
    QVERIFY(free.contains(history->frameGeometry()));
    history->resize(700, 450);
    history->close();
    delete history;
    history = openHistory();
    QVERIFY(history);
    QCOMPARE(history->size(), QSize(700, 450));
    // A size kept from a larger screen is made to fit this one.
    history->resize(5000, 3000);
    history->close();
    delete history;
    history = openHistory();
    const QRect g = history->frameGeometry();
    QVERIFY2(free.contains(g), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5,%6 %7x%8").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()).arg(free.x()).arg(free.y()).arg(free.width()).arg(free.height())));
    delete history;
}

// The real message boxes (not the tests' stand-in): a box without a title of its own carries the
// program's title; a question that cannot be taken back defaults to 取消, a 是/否 question to 否.
void TestMainWindow::realBoxesCarryTheTitleAndSafeDefaults()
{
    TestSupport::Workspace ws;
    MainWindow w(ws.dir());
    Messages::setResponder({});
    struct Seen {
        QString title, defaultButton;
    };
    const auto shown = [&w](Messages::Buttons buttons) {
        Seen seen;
        QTimer::singleShot(0, [&seen] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            seen.title = box->windowTitle();
            seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            box->done(0);
        });
        Messages::show(&w, QStringLiteral("问题"), QString(), buttons);
        return seen;
    };
    const Seen plain = shown(Messages::Buttons::Ok);
    QCOMPARE(plain.title, MainWindow::kTitle);
    const Seen safe = shown(Messages::Buttons::OkCancelSafe);
    QCOMPARE(safe.title, MainWindow::kTitle);
    QVERIFY2(safe.defaultButton.contains(QStringLiteral("Cancel")) || safe.defaultButton.contains(QStringLiteral("取消")), qPrintable(safe.defaultButton));
    QCOMPARE(shown(Messages::Buttons::YesNo).defaultButton, QStringLiteral("否(&N)"));
}

SORVANE_TEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
