// The data management page (数据管理) through its real widgets: the occupancy overview, the check
// and correction of the room counts, the bulk imports with their preview, and the backups; each
// checked against what the page shows and what the database holds afterwards.
#include "app/MainWindow.h"
#include "core/Backup.h"
#include "core/DateTimeText.h"
#include "core/PendingCheckIn.h"
#include "core/Residents.h"
#include "data/FileForm.h"
#include "pages/datapage/DataPage.h"
#include "pages/datapage/ImportPreview.h"
#include "lists/ListActions.h"
#include "tests/checkin_support.h"
#include "tests/spreadsheet_support.h"
#include "tests/support/TestSupport.h"
#include "widgets/FileDialogs.h"
#include "widgets/ReportListView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QProcess>
#include <QSqlError>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <atomic>
#include <sys/stat.h>
#include <thread>

using CheckInTest::addResident;
using CheckInTest::addRoom;
using CheckInTest::describeAll;
using CheckInTest::plainBox;
using TestSupport::child;
using TestSupport::click;
using Table = QList<QStringList>;

namespace {

// Answers the file dialogs with queued paths (the empty text: cancelled) and keeps every request.
class FileAnswers {
public:
    FileAnswers()
    {
        FileDialogs::setResponder([this](const FileDialogs::Request &r) {
            requests << r;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }
    ~FileAnswers() { FileDialogs::setResponder({}); }
    QStringList answers;
    QList<FileDialogs::Request> requests;
};

// A main window on a fresh database, with message boxes and file dialogs answered by the test.
class Page {
public:
    Page()
        : w(ws.dir())
    {
    }
    TestSupport::Workspace ws;
    TestSupport::MessageLog log;
    FileAnswers files;
    MainWindow w;

    void show()
    {
        child<QTabWidget>(&w, "高级选择夹1")->setCurrentIndex(5);
        QCoreApplication::processEvents();
    }
    void press(const char *name) { click(child<QPushButton>(&w, name)); }
    ReportListView *list(const char *name) { return child<ReportListView>(&w, name); }
    QStringList messages() const { return describeAll(log.boxes); }

    // Chooses the file for an import and gives the preview it opened (null: none).
    ImportPreview *openImport(const char *button, const QString &path)
    {
        files.answers << path;
        press(button);
        return w.dataPage()->preview();
    }
};

// The problem column of a preview, one text per row, and which rows are drawn as problems.
// The notes on departments the department list lacks, which keep no row out.
const QStringList kDepartmentNotes{QStringLiteral("院系未设置"), QStringLiteral("专业未设置")};

// Each preview row's line and its problems; a row is drawn in the warning colour exactly when it
// has one. With notes, the department notes are kept; without, they are left out.
QStringList previewProblems(ImportPreview *p, bool notes = false)
{
    auto *list = child<ReportListView>(p, "超级列表框_导入预览");
    QStringList out;
    const int last = int(list->model()->columnCount()) - 1;
    for (int r = 0; r < list->rowCount(); ++r) {
        QStringList problems = list->cell(r, last).split(u';', Qt::SkipEmptyParts);
        const bool noteOnly = std::all_of(problems.begin(), problems.end(), [](const QString &t) { return kDepartmentNotes.contains(t); });
        if (!notes)
            problems.removeIf([](const QString &t) { return kDepartmentNotes.contains(t); });
        out << list->cell(r, 0) + u':' + problems.join(u';');
        if (list->isRowMarked(r) == noteOnly)
            out << QStringLiteral("row %1 drawn wrongly").arg(r);
    }
    return out;
}

QStringList previewHeader(ImportPreview *p)
{
    auto *list = child<ReportListView>(p, "超级列表框_导入预览");
    QStringList out;
    for (int c = 0; c < list->model()->columnCount(); ++c)
        out << list->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

// The rows as a text file holds them: a number is its digits.
Table asTyped(Table rows)
{
    for (QStringList &row : rows) {
        for (QString &cell : row) {
            if (cell.startsWith(u'#'))
                cell.remove(0, 1);
        }
    }
    return rows;
}

QString fileOf(const QString &dir, const QString &name, const Table &rows, const QString &format)
{
    const QString path = QDir(dir).filePath(name);
    bool ok = false;
    if (format == u"xlsx")
        ok = Spreadsheet::writeXlsx(path, rows);
    else
        ok = Spreadsheet::writeCsv(path, Spreadsheet::csvText(asTyped(rows)),
                                   format == u"utf8bom" ? Spreadsheet::Encoding::Utf8Bom
                                       : format == u"gb18030" ? Spreadsheet::Encoding::Gb18030
                                                              : Spreadsheet::Encoding::Utf8);
    if (!ok)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The rooms of the import fixtures: 101 for boys with one of two beds taken, 102 for girls, empty,
// 103 with no gender and one bed.
void importFixture(const TestSupport::Workspace &ws)
{
    addRoom(ws, "101", "2", "1", "男");
    addRoom(ws, "102", "2", "0", "女");
    addRoom(ws, "103", "1", "0", "");
    addResident(ws, "R0", "老住户", "101");
    ws.exec(QStringLiteral("insert into 院系专业(院系分类,专业分类) values ('经济技术分院','电子商务|'), ('计算机分院','软件技术|'), ('外国语学院','日语|')"));
}

const Table kGoodResidents{
    {"姓名", "学号", "性别", "院系", "专业", "班级", "电话", "宿舍号", "籍贯"},
    {"欧阳娜娜", "#20230001", "女", "经济技术分院", "电子商务", "2023级1班", "13800000001", "102", "广东"},
    {"张伟", "20230002", "男", "计算机分院", "软件技术", "2023级2班", "13800000002", "101", ""},
    {"李雷", "20230003", "", "", "", "", "", "103", ""},
};

QStringList storedResidents(const TestSupport::Workspace &ws)
{
    QStringList out;
    for (const QStringList &r : ws.rows("select 学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式 from 个人信息 order by 学号"))
        out << r.join(u'|');
    return out;
}

QStringList occupancies(const TestSupport::Workspace &ws)
{
    QStringList out;
    for (const QStringList &r : ws.rows("select 宿舍号, 已住人数 from 宿舍信息 order by 宿舍号"))
        out << r.join(u'=');
    return out;
}

// A database file made by a test's own connection, from statements.
void makeFile(const QString &path, const QStringList &statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("made"));
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot make %s", qPrintable(path));
        for (const QString &s : statements) {
            QSqlQuery q(db);
            if (!q.exec(s))
                qFatal("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("made"));
}

// A query's single value on a file, through a connection of the test's own (that may write, so
// that it rolls back a journal as any desk would).
QString scalarOf(const QString &path, const QString &sql)
{
    QString out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            out = q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("<%1>").arg(q.lastError().text());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return out;
}

// A desk killed in the middle of a big write: it leaves a journal beside the file, and pages of
// its unfinished change in the file itself.
void leaveHotJournal(const QString &databasePath)
{
    QProcess worker;
    worker.start(QStringLiteral(SORVANE_BINARY_DIR "/tests/desk_worker"), {QStringLiteral("die-in-write"), databasePath});
    QVERIFY(worker.waitForFinished(30000));
    QCOMPARE(worker.exitStatus(), QProcess::CrashExit);
    QVERIFY(QFileInfo(databasePath + QStringLiteral("-journal")).size() > 0);
}

// A school of 1,500 residents in two rooms: enough pages that a desk dying in a write of all of
// them leaves changed pages in the file.
void manyResidents(const TestSupport::Workspace &ws)
{
    ws.execAll({"insert into 宿舍信息 values ('A', 1000, 1000, '', '', '', '男'), ('B', 1000, 500, '', '', '', '女')",
                "with recursive n(k) as (select 1 union all select k + 1 from n where k < 1500)"
                " insert into 个人信息(学号, 姓名, 宿舍号) select 'S' || k, '学生' || k, case when k <= 1000 then 'A' else 'B' end from n"});
}

} // namespace

class TestDataPage : public QObject {
    Q_OBJECT
private slots:
    // The workspaces live in memory where there is such storage: nothing here depends on the disk.
    void initTestCase()
    {
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            qputenv("TMPDIR", "/dev/shm");
    }
    void pageFrame();
    void overview_data();
    void overview();
    void overviewFollowsTheData();
    void countCheck();
    void countCheckOrder();
    void countCheckWhileAnotherDeskWrites();
    void goodResidentFiles_data();
    void goodResidentFiles();
    void residentProblems_data();
    void residentProblems();
    void studentsStoredAlreadyAreSkipped();
    void studentsWithoutRoomWait_data();
    void studentsWithoutRoomWait();
    void restoreKeepsTheWaitingList_data();
    void restoreKeepsTheWaitingList();
    void unlistedDepartments_data();
    void unlistedDepartments();
    void roomImport();
    void importSavedBySpreadsheets_data();
    void importSavedBySpreadsheets();
    void roundTrip_data();
    void roundTrip();
    void refusedFiles_data();
    void refusedFiles();
    void cancelledInPreview();
    void cancelledWhileStoring();
    void failsHalfWay();
    void roomChangedAfterPreview_data();
    void roomChangedAfterPreview();
    void backupWhileAnotherDeskWrites();
    void writesWhileAnotherDeskHoldsTheLock_data();
    void writesWhileAnotherDeskHoldsTheLock();
    void backupUnderAnyName_data();
    void backupUnderAnyName();
    void restoreGoodFile_data();
    void restoreGoodFile();
    void restoreRefused_data();
    void restoreRefused();
    void restoreRefusedWhileCheckInOpen();
    void restoreKeepsWhatAnotherDeskWroteLast();
    void restoreAfterADeskDiedMidWrite_data();
    void restoreAfterADeskDiedMidWrite();
    void restoreBringsOnlyTheRows_data();
    void restoreBringsOnlyTheRows();
    void restoreCorrectsTheChosenFilesCounts();
    void copiesAsPrivateAsTheDatabase();
    void dailyBackup();
    void dailyBackupFailure();
    void serverMode();
    // An import that leaves students waiting opens the allocation window: none outlives its test.
    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == u"窗口_新生分配")
                w->close();
        }
        QCoreApplication::processEvents();
    }
};

// The sixth page after the five of the layout file, captioned like them, as large as them.
void TestDataPage::pageFrame()
{
    Page p;
    auto *tabs = child<QTabWidget>(&p.w, "高级选择夹1");
    QCOMPARE(tabs->count(), 6);
    const QStringList captions{"    入住管理    ", "    房间信息    ", "    信息查询    ", "    院系设置    ", "    关于我们    ", "    数据管理    "};
    for (int k = 0; k < 6; ++k)
        QCOMPARE(tabs->tabText(k), captions[k]);
    QCOMPARE(tabs->widget(5), p.w.dataPage());
    p.show();
    QCOMPARE(p.w.dataPage()->size(), tabs->widget(0)->size());
    // Every group box lies inside the page, as on the other pages.
    for (QGroupBox *box : p.w.dataPage()->findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly)) {
        QVERIFY2(p.w.dataPage()->rect().contains(box->geometry()), qPrintable(box->objectName()));
        for (QWidget *inner : box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            QVERIFY2(box->rect().contains(inner->geometry()), qPrintable(inner->objectName()));
    }
    QCOMPARE(child<QPushButton>(&p.w, "按钮_备份数据库")->text(), QStringLiteral("备份数据库..."));
    QCOMPARE(child<QPushButton>(&p.w, "按钮_恢复数据库")->text(), QStringLiteral("恢复数据库..."));
    QCOMPARE(child<QPushButton>(&p.w, "按钮_按实际人数更正")->text(), QStringLiteral("按实际人数更正"));
}

// A school with every kind of room: empty, partly taken, full, over-full, without gender, and
// with a gender the office never uses.
void TestDataPage::overview_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("barText");
    QTest::newRow("男") << 0 << QStringList{"男", "2", "8", "2", "6", "1", "0", "0"} << "进度条_男生宿舍" << "25%  已住 2 / 8 床";
    QTest::newRow("女") << 1 << QStringList{"女", "3", "7", "5", "3", "1", "1", "1"} << "进度条_女生宿舍" << "57%  已住 4 / 7 床";
    QTest::newRow("未设定") << 2 << QStringList{"未设定", "2", "5", "1", "4", "1", "0", "0"} << "进度条_未设性别宿舍" << "20%  已住 1 / 5 床";
    QTest::newRow("合计") << 3 << QStringList{"合计", "7", "20", "8", "13", "3", "1", "1"} << "" << "";
}

void TestDataPage::overview()
{
    QFETCH(int, row);
    QFETCH(QStringList, cells);
    QFETCH(QString, bar);
    QFETCH(QString, barText);
    Page p;
    addRoom(p.ws, "A101", "4", "0", "男");                 // empty
    addRoom(p.ws, "A102", "4", "2", "男");                 // partly taken
    addRoom(p.ws, "B201", "2", "2", "女");                 // full
    addRoom(p.ws, "B202", "2", "3", "女");                 // over-full
    addRoom(p.ws, "B203", "3", "0", "女");                 // empty
    addRoom(p.ws, "C301", "3", "1", "");                   // no gender
    addRoom(p.ws, "C302", "2", "0", "混合");               // a gender of its own
    const QStringList rooms{"A102", "A102", "B201", "B201", "B202", "B202", "B202", "C301"};
    const QStringList departments{"经管", "经管", "经管", "经管", "计算机", "计算机", "计算机", ""};
    for (int k = 0; k < rooms.size(); ++k)
        p.ws.exec(QStringLiteral("insert into 个人信息(学号,姓名,宿舍号,院系) values ('%1','学生%1','%2','%3')").arg(k).arg(rooms[k], departments[k]));

    p.show();
    ReportListView *overview = p.list("超级列表框_总览");
    QCOMPARE(overview->rowCount(), 4);
    QCOMPARE(TestSupport::shownRows(overview)[row], cells);
    if (!bar.isEmpty()) {
        auto *b = child<QProgressBar>(&p.w, bar);
        QCOMPARE(b->text(), barText);
        QCOMPARE(b->value() * 100 / b->maximum(), barText.section(u'%', 0, 0).toInt());
    }
    QCOMPARE(TestSupport::shownRows(p.list("超级列表框_院系人数")),
             (Table{{"经管", "4"}, {"计算机", "3"}, {"(未填院系)", "1"}}));
    QCOMPARE(child<QLabel>(&p.w, "标签_住宿人数")->text(),
             QStringLiteral("住宿学生共 8 人;空床位共 13 个(男 6,女 3,未设性别 4)。"));
    QVERIFY(p.log.boxes.isEmpty());
}

// Shown again, or 刷新 pressed, the page reads the data anew; a school without rooms shows zeros.
void TestDataPage::overviewFollowsTheData()
{
    Page p;
    p.show();
    QCOMPARE(TestSupport::shownRows(p.list("超级列表框_总览")).last(), (QStringList{"合计", "0", "0", "0", "0", "0", "0", "0"}));
    QCOMPARE(child<QProgressBar>(&p.w, "进度条_女生宿舍")->text(), QStringLiteral("没有床位"));
    addRoom(p.ws, "B201", "4", "0", "女");
    p.press("按钮_刷新");
    QCOMPARE(TestSupport::shownRows(p.list("超级列表框_总览"))[1], (QStringList{"女", "1", "4", "0", "4", "1", "0", "0"}));
    addRoom(p.ws, "B202", "4", "4", "女");
    child<QTabWidget>(&p.w, "高级选择夹1")->setCurrentIndex(0);
    p.show();
    QCOMPARE(TestSupport::shownRows(p.list("超级列表框_总览"))[1], (QStringList{"女", "2", "8", "4", "4", "1", "1", "0"}));
    QCOMPARE(child<QProgressBar>(&p.w, "进度条_女生宿舍")->text(), QStringLiteral("50%  已住 4 / 8 床"));
}

// Drift found, listed with both figures, corrected after the question; residents without a room
// are listed and left alone.
void TestDataPage::countCheck()
{
    Page p;
    addRoom(p.ws, "101", "4", "3");
    addRoom(p.ws, "102", "4", "0");
    addRoom(p.ws, "103", "4", "1");
    addResident(p.ws, "S1", "甲", "101");
    addResident(p.ws, "S2", "乙", "102");
    addResident(p.ws, "S3", "丙", "102");
    addResident(p.ws, "S4", "丁", "103");
    addResident(p.ws, "S5", "戊", "909");
    p.show();
    auto *correct = child<QPushButton>(&p.w, "按钮_按实际人数更正");
    QVERIFY(!correct->isEnabled());
    p.press("按钮_核对已住人数");
    const Table listed{{"已住人数不符", "101", "3", "1", "", ""},
                       {"已住人数不符", "102", "0", "2", "", ""},
                       {"宿舍不存在", "909", "", "", "S5", "戊"}};
    QCOMPARE(TestSupport::shownRows(p.list("超级列表框_核对")), listed);
    QCOMPARE(child<QLabel>(&p.w, "标签_核对结果")->text(), QStringLiteral("2 间宿舍不符,1 名学生无宿舍。"));
    QVERIFY(correct->isEnabled());

    const QString question = CheckInTest::describe({QStringLiteral("将把列出的 2 间宿舍的已住人数改为实际住宿的学生人数。确定更正吗?"),
                                                    QStringLiteral("核对已住人数"), Messages::Buttons::OkCancel});
    p.log.answers.push_back(Messages::Answer::Cancel);
    p.press("按钮_按实际人数更正");
    QCOMPARE(p.messages(), QStringList{question});
    QCOMPARE(occupancies(p.ws), (QStringList{"101=3", "102=0", "103=1"}));

    // Another desk checks a student into 101 meanwhile: the correction counts as it runs.
    addResident(p.ws, "S6", "己", "101");
    p.log.clear();
    p.log.answers.push_back(Messages::Answer::Ok);
    p.press("按钮_按实际人数更正");
    QCOMPARE(p.messages(), QStringList{question});
    QCOMPARE(occupancies(p.ws), (QStringList{"101=2", "102=2", "103=1"}));
    QCOMPARE(TestSupport::shownRows(p.list("超级列表框_核对")), (Table{{"宿舍不存在", "909", "", "", "S5", "戊"}}));
    QVERIFY(!correct->isEnabled());
    QCOMPARE(p.ws.scalar("select count(*) from 个人信息"), QStringLiteral("6"));
}

// The check lists the rooms by number and the residents without a room by student number,
// whatever order they were stored in; a resident with no room number at all is one of them. The
// list after a correction comes in the same order.
void TestDataPage::countCheckOrder()
{
    Page p;
    addRoom(p.ws, "103", "4", "2");
    addRoom(p.ws, "101", "4", "1");
    addRoom(p.ws, "102", "4", "5");
    addResident(p.ws, "S9", "庚", "909");
    addResident(p.ws, "S7", "辛", "101");
    p.ws.exec(QStringLiteral("update 个人信息 set 宿舍号 = null where 学号 = 'S7'"));
    addResident(p.ws, "S8", "壬", "808");
    p.show();
    p.press("按钮_核对已住人数");
    const Table homeless{{"宿舍不存在", "", "", "", "S7", "辛"}, {"宿舍不存在", "808", "", "", "S8", "壬"}, {"宿舍不存在", "909", "", "", "S9", "庚"}};
    Table listed{{"已住人数不符", "101", "1", "0", "", ""}, {"已住人数不符", "102", "5", "0", "", ""}, {"已住人数不符", "103", "2", "0", "", ""}};
    listed.append(homeless);
    QCOMPARE(TestSupport::shownRows(p.list("超级列表框_核对")), listed);

    p.log.answers.push_back(Messages::Answer::Ok);
    p.press("按钮_按实际人数更正");
    QCOMPARE(occupancies(p.ws), (QStringList{"101=0", "102=0", "103=0"}));
    QCOMPARE(TestSupport::shownRows(p.list("超级列表框_核对")), homeless);
    QCOMPARE(child<QLabel>(&p.w, "标签_核对结果")->text(), QStringLiteral("0 间宿舍不符,3 名学生无宿舍。"));
}

// The same good rows from every kind of file the office gets.
// Another desk checks students in and out without a pause while the check runs again and again:
// the database stays right all along, so no check may find a room wrong.
void TestDataPage::countCheckWhileAnotherDeskWrites()
{
    Page p;
    p.ws.execAll({"insert into 宿舍信息(宿舍号,可住人数,已住人数) values ('101',50,0),('102',50,0),('103',50,0),('104',50,0)"});
    QProcess desk;
    desk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The desk writes for as long as the test needs it (it is ended below); a desk given a number
    // of writes instead could use them all up on failed connections while the machine is busy.
    desk.start(QStringLiteral(SORVANE_BINARY_DIR "/tests/server_desk"), {p.ws.dir(), "1", "600s", "101,102,103,104"});
    QVERIFY(desk.waitForStarted(10000));
    const auto stopDesk = qScopeGuard([&] {
        desk.kill();
        desk.waitForFinished(10000);
    });
    // The other desk is writing before the checks begin. Its start and first connection can take
    // long on a busy machine, and a virtual machine's clock can leap on while the desk has had no
    // time: the wait lasts as long as the desk runs (ctest's limit ends a desk that hangs).
    while (p.ws.scalar("select count(*) from 个人信息").toInt() <= 5 && desk.state() == QProcess::Running)
        QTest::qWait(50);
    QVERIFY(p.ws.scalar("select count(*) from 个人信息").toInt() > 5);
    p.show();
    QStringList wrong;
    for (int k = 0; k < 40; ++k) {
        p.press("按钮_核对已住人数");
        const QString result = child<QLabel>(&p.w, "标签_核对结果")->text();
        if (result != QStringLiteral("已住人数全部正确。"))
            wrong << result;
    }
    QCOMPARE(desk.state(), QProcess::Running); // the other desk wrote all along
    QCOMPARE(wrong, QStringList());
    QCOMPARE(p.log.boxes.size(), 0);
}

void TestDataPage::goodResidentFiles_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("encodingChoice");
    QTest::addColumn<QString>("source"); // where the preview says the rows were read
    QTest::newRow("csv UTF-8") << "utf8" << 0 << "CSV 编码: UTF-8";
    QTest::newRow("csv UTF-8 with BOM") << "utf8bom" << 0 << "CSV 编码: UTF-8";
    QTest::newRow("csv GB18030 detected") << "gb18030" << 0 << "CSV 编码: GB18030";
    QTest::newRow("csv GB18030 chosen") << "gb18030" << 2 << "CSV 编码: GB18030";
    QTest::newRow("xlsx") << "xlsx" << 0 << "读取工作表: 学生名单";
}

// A good file: its rows previewed under the columns it has, where they were read named, the
// column that is not imported (籍贯) named and asked about before the import; the students stored
// with one import time and the counts raised.
void TestDataPage::goodResidentFiles()
{
    QFETCH(QString, format);
    QFETCH(int, encodingChoice);
    QFETCH(QString, source);
    Page p;
    importFixture(p.ws);
    p.show();
    TestSupport::pick(child<QComboBox>(&p.w, "组合框_文件编码"), encodingChoice);
    const QString path = fileOf(p.ws.dir(), QStringLiteral("新生.") + (format == u"xlsx" ? "xlsx" : "csv"), kGoodResidents, format);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    ImportPreview *preview = p.openImport("按钮_导入学生", path);
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QCOMPARE(p.files.requests.size(), 1);
    QCOMPARE(p.files.requests[0].title, QStringLiteral("导入学生"));
    QCOMPARE(previewProblems(preview), (QStringList{"2:", "3:", "4:"}));
    QCOMPARE(child<QLabel>(preview, "标签_预览统计")->text(), QStringLiteral("共 3 行,有问题 0 行,将导入 3 行。"));
    QCOMPARE(child<QLabel>(preview, "标签_预览来源")->text(), source);
    QCOMPARE(child<QLabel>(preview, "标签_未导入列")->text(), QStringLiteral("以下列不会导入: 籍贯"));
    QCOMPARE(previewHeader(preview), (QStringList{"行号", "学号", "姓名", "性别", "院系", "专业", "班级", "联系方式", "宿舍号", "问题"}));
    click(child<QPushButton>(preview, "按钮_导入无误行"));
    QCOMPARE(p.messages(), (QStringList{QStringLiteral("[导入学生 - 预览] 以下列不会导入: 籍贯。\n确定导入吗? (OK/Cancel)"),
                                        plainBox(QStringLiteral("导入成功,共导入 3 名学生。"))}));
    QCOMPARE(storedResidents(p.ws),
             (QStringList{"20230001|欧阳娜娜|102|女|经济技术分院|电子商务|2023级1班|13800000001",
                          "20230002|张伟|101|男|计算机分院|软件技术|2023级2班|13800000002", "20230003|李雷|103|||||",
                          "R0|老住户|101|男|经济技术分院|电子商务|2006级1班|866"}));
    QCOMPARE(occupancies(p.ws), (QStringList{"101=2", "102=1", "103=1"}));
    QCOMPARE(TestSupport::countsOff(p.ws), QStringList());
    // One import time for all, in the program's one date-time form.
    const QStringList times = p.ws.rows("select distinct 入住日期 from 个人信息 where 学号 like '2023%'").first();
    QCOMPARE(times.size(), 1);
    const QDateTime at = QDateTime::fromString(times[0], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QCOMPARE(dateTimeText(at), times[0]);
    QVERIFY(at >= before && at <= QDateTime::currentDateTime());
    // The overview shows the new residents at once.
    QCOMPARE(TestSupport::shownRows(p.list("超级列表框_总览")).last()[3], QStringLiteral("4"));
}

// Every kind of problem in one file, with and without the permission for full rooms and other
// genders; only importable rows are stored, and the counts stay equal to the residents.
void TestDataPage::residentProblems_data()
{
    QTest::addColumn<bool>("allow");
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("rooms");
    const QStringList common{"2:", "3:学号为空", "4:姓名为空", "5:", "6:学号与第2行重复", "7:学号已登记(宿舍101)", "8:宿舍未登记",
                             "9:宿舍已满(可住2人,已有2人)", "10:性别与宿舍不符(宿舍住女生)", "11:"};
    QTest::newRow("not allowed") << false << (common + QStringList{"12:", "13:"})
                                 << QStringList{"2001", "2011", "2012", "2013", "R0"} << QStringList{"101=2", "102=2", "103=1"};
    QTest::newRow("allowed") << true << (common + QStringList{"12:宿舍已满(可住2人,已有2人)", "13:"})
                             << QStringList{"2001", "2009", "2010", "2011", "2012", "2013", "R0"}
                             << QStringList{"101=3", "102=3", "103=1"};
}

void TestDataPage::residentProblems()
{
    QFETCH(bool, allow);
    QFETCH(QStringList, problems);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, rooms);
    Page p;
    importFixture(p.ws);
    p.show();
    const Table rows{
        {"学号", "姓名", "性别", "宿舍号"},
        {"2001", "张一", "男", "101"},
        {"", "张二", "", "102"},
        {"2003", "", "女", "102"},
        {"2004", "张四", "男", ""},
        {"2001", "张五", "男", "103"},
        {"R0", "张六", "男", "103"},
        {"2008", "张七", "男", "999"},
        {"2009", "张八", "男", "101"},
        {"2010", "张九", "男", "102"},
        {"2011", "张十", "女", "102"},
        {"2012", "李一", "女", "102"},
        {"2013", "李二", "", "103"},
    };
    ImportPreview *preview = p.openImport("按钮_导入学生", fileOf(p.ws.dir(), "problems.csv", rows, "utf8"));
    QVERIFY(preview);
    auto *permission = child<QCheckBox>(preview, "选择框_允许超员");
    QCOMPARE(permission->text(), QStringLiteral("允许超员/性别不符"));
    QVERIFY(!permission->isChecked());
    if (allow)
        click(permission);
    QCOMPARE(permission->isChecked(), allow);
    QCOMPARE(previewProblems(preview), problems);
    click(child<QPushButton>(preview, "按钮_导入无误行"));
    const qsizetype imported = stored.size() - 1; // R0 was there before
    // 2004 has no room: it waits for one.
    QCOMPARE(p.messages(), QStringList{plainBox(QStringLiteral("导入成功,共导入 %1 名学生。1 名学生没有宿舍号,已列入待分配名单。有问题的 %2 行未导入。")
                                                    .arg(imported)
                                                    .arg(rows.size() - 2 - imported))});
    QCOMPARE(p.ws.rows("select 学号, 姓名, 性别 from 待分配学生"), (QList<QStringList>{{"2004", "张四", "男"}}));
    QStringList numbers;
    for (const QStringList &r : p.ws.rows("select 学号 from 个人信息 order by 学号"))
        numbers << r.first();
    QCOMPARE(numbers, stored);
    QCOMPARE(occupancies(p.ws), rooms);
    QCOMPARE(TestSupport::countsOff(p.ws), QStringList());
}

// A list imported again: a student stored already in the same room is shown as skipped and only
// that (not also as filling a full room), and the message counts the stored, the skipped and the
// rows with a problem.
void TestDataPage::studentsStoredAlreadyAreSkipped()
{
    Page p;
    importFixture(p.ws); // 101 holds R0 and has room for one more
    p.ws.exec("update 宿舍信息 set 可住人数=1 where 宿舍号='101'");
    p.show();
    const Table rows{
        {"学号", "姓名", "性别", "宿舍号"},
        {"R0", "老住户", "男", "101"},
        {"2001", "张一", "女", "102"},
        {"2002", "张二", "男", "999"},
    };
    ImportPreview *preview = p.openImport("按钮_导入学生", fileOf(p.ws.dir(), "again.csv", rows, "utf8"));
    QVERIFY(preview);
    QCOMPARE(previewProblems(preview), (QStringList{"2:已登记,跳过", "3:", "4:宿舍未登记"}));
    click(child<QPushButton>(preview, "按钮_导入无误行"));
    QCOMPARE(p.messages(), QStringList{plainBox(QStringLiteral("导入成功,共导入 1 名学生。已登记的 1 名跳过。有问题的 1 行未导入。"))});
    QCOMPARE(p.ws.rows("select 学号, 宿舍号 from 个人信息 order by 学号"), (QList<QStringList>{{"2001", "102"}, {"R0", "101"}}));
    QCOMPARE(occupancies(p.ws), (QStringList{"101=1", "102=1", "103=0"}));
}

void TestDataPage::studentsWithoutRoomWait_data()
{
    QTest::addColumn<bool>("madeBefore"); // a file made before the waiting list was kept
    QTest::newRow("current file") << false;
    QTest::newRow("file made before the waiting list") << true;
}

// Students without a 宿舍号 go on the waiting list with their roommate wishes, no room or count is
// touched, and the message counts them. A 学号 is one student across residents and the waiting
// list: the same list imported again is skipped, a waiting student given a room by a file, or a
// resident listed without one, is a problem.
void TestDataPage::studentsWithoutRoomWait()
{
    QFETCH(bool, madeBefore);
    Page p;
    if (madeBefore && p.ws.onServer())
        QSKIP("a server database gains the tables from its upgrade script");
    importFixture(p.ws);
    if (madeBefore)
        p.ws.execAll({"drop table 待分配学生", "drop table 分配批次", "drop table 分配记录", "drop table 宿舍预留"});
    p.show();
    const Table first{
        {"学号", "姓名", "性别", "院系", "专业", "班级", "宿舍号", "室友学号", "不同住"},
        {"3001", "王一", "男", "计算机分院", "软件技术", "2026级1班", "", "3002", ""},
        {"3002", "王二", "男", "计算机分院", "软件技术", "2026级1班", "", "3001", "3003"},
        {"3003", "王三", "女", "计算机分院", "软件技术", "2026级1班", "102", "", ""},
    };
    ImportPreview *preview = p.openImport("按钮_导入学生", fileOf(p.ws.dir(), "新生.csv", first, "utf8"));
    QVERIFY(preview);
    QCOMPARE(previewProblems(preview), (QStringList{"2:", "3:", "4:"}));
    click(child<QPushButton>(preview, "按钮_导入无误行"));
    QCOMPARE(p.messages(), QStringList{plainBox(QStringLiteral("导入成功,共导入 1 名学生。2 名学生没有宿舍号,已列入待分配名单。"))});
    QCOMPARE(p.ws.rows("select 学号,姓名,性别,院系,专业,班级,室友学号,不同住,来自批次 from 待分配学生 order by 学号"),
             (QList<QStringList>{{"3001", "王一", "男", "计算机分院", "软件技术", "2026级1班", "3002", "", "0"},
                                 {"3002", "王二", "男", "计算机分院", "软件技术", "2026级1班", "3001", "3003", "0"}}));
    QCOMPARE(occupancies(p.ws), (QStringList{"101=1", "102=1", "103=0"}));
    QCOMPARE(TestSupport::countsOff(p.ws), QStringList());
    // The window that places them opens after the message, listing them.
    QWidget *allocation = TestSupport::window<QWidget>(QStringLiteral("窗口_新生分配"));
    QVERIFY(allocation);
    QCOMPARE(child<QLabel>(allocation, "标签_分配_待分配")->text(),
             QStringLiteral("待分配学生 2 人(男 2,女 0);空床位: 男生 1,女生 1,未设性别 1"));
    cleanup();

    p.log.clear();
    const Table again{
        {"学号", "姓名", "性别", "宿舍号"},
        {"3001", "王一", "男", ""},
        {"3002", "王二", "男", "103"},
        {"R0", "老住户", "男", ""},
        {"3004", "王四", "男", ""},
    };
    preview = p.openImport("按钮_导入学生", fileOf(p.ws.dir(), "again.csv", again, "utf8"));
    QVERIFY(preview);
    QCOMPARE(previewProblems(preview), (QStringList{"2:已在待分配名单,跳过", "3:学号已在待分配名单", "4:学号已登记(宿舍101)", "5:"}));
    click(child<QPushButton>(preview, "按钮_导入无误行"));
    QCOMPARE(p.messages(),
             QStringList{plainBox(QStringLiteral("导入成功,共导入 0 名学生。1 名学生没有宿舍号,已列入待分配名单。已登记的 1 名跳过。有问题的 2 行未导入。"))});
    QCOMPARE(p.ws.rows("select 学号 from 待分配学生 order by 学号"), (QList<QStringList>{{"3001"}, {"3002"}, {"3004"}}));
    QCOMPARE(p.ws.rows("select 学号 from 个人信息 order by 学号"), (QList<QStringList>{{"3003"}, {"R0"}}));
    QCOMPARE(occupancies(p.ws), (QStringList{"101=1", "102=1", "103=0"}));
}

void TestDataPage::restoreKeepsTheWaitingList_data()
{
    QTest::addColumn<bool>("chosenHasTables");
    QTest::addColumn<QList<QStringList>>("waiting");
    QTest::newRow("backup with the waiting list") << true << QList<QStringList>{{"W1", "等一", "3"}};
    QTest::newRow("backup made before the waiting list") << false << QList<QStringList>{};
}

// A backup keeps the waiting list and the allocation's runs; a file made before them restores
// to an empty waiting list.
void TestDataPage::restoreKeepsTheWaitingList()
{
    SORVANE_SKIP_ON_SERVER();
    QFETCH(bool, chosenHasTables);
    QFETCH(QList<QStringList>, waiting);
    TestSupport::Workspace old;
    addRoom(old, "301", "4", "0", "男");
    old.execAll({"insert into 待分配学生(学号,姓名,来自批次) values ('W1','等一',3)",
                 "insert into 分配批次 values (3, '2026-09-01 08:00:00', 0)",
                 "insert into 宿舍预留 values ('301', '计算机分院', '', 0)"});
    if (!chosenHasTables)
        old.execAll({"drop table 待分配学生", "drop table 分配批次", "drop table 分配记录", "drop table 宿舍预留"});
    const QString backup = QDir(old.dir()).filePath(QStringLiteral("Sorvane-20260901-080000.mdb"));
    QVERIFY(QFile::copy(old.databasePath(), backup));
    Page p;
    importFixture(p.ws);
    p.ws.exec("insert into 待分配学生(学号,姓名,来自批次) values ('NOW','现在的',0)");
    p.show();
    p.log.clear();
    p.files.answers << backup;
    p.log.answers.push_back(Messages::Answer::Ok);
    p.press("按钮_恢复数据库");
    QCOMPARE(p.log.boxes.size(), 2);
    QVERIFY2(p.log.boxes[1].text.startsWith(QStringLiteral("恢复完成。")), qPrintable(p.log.boxes[1].text));
    QCOMPARE(p.ws.rows("select 学号,姓名,来自批次 from 待分配学生"), waiting);
    QCOMPARE(p.ws.rows("select 批次号 from 分配批次"), (chosenHasTables ? QList<QStringList>{{"3"}} : QList<QStringList>{}));
    QCOMPARE(p.ws.rows("select 宿舍号,院系 from 宿舍预留"), (chosenHasTables ? QList<QStringList>{{"301", "计算机分院"}} : QList<QStringList>{}));
}

// A 院系 not in the department list, or a 专业 its 院系 does not list, is noted on its row
// without keeping it out; 导入 asks whether to add them to the list (each once, in the order the
// rows name them, only those of rows to be stored). 是 adds them with the students, 否 stores the
// students alone.
void TestDataPage::unlistedDepartments_data()
{
    QTest::addColumn<bool>("add");
    QTest::newRow("是") << true;
    QTest::newRow("否") << false;
}

void TestDataPage::unlistedDepartments()
{
    QFETCH(bool, add);
    Page p;
    importFixture(p.ws); // lists 经济技术分院 (电子商务), 计算机分院 (软件技术), 外国语学院 (日语)
    p.ws.exec("update 宿舍信息 set 可住人数=9 where 宿舍号 in ('101','102')");
    p.show();
    const Table rows{
        {"学号", "姓名", "性别", "院系", "专业", "宿舍号"},
        {"3001", "甲", "男", "经济技术分院", "电子商务", "101"},
        {"3002", "乙", "男", "经济技术分院", "会计电算化", "101"},
        {"3003", "丙", "女", "艺术学院", "美术", "102"},
        {"3004", "丁", "女", "艺术学院", "音乐", "102"},
        {"3005", "戊", "女", "艺术学院", "美术", "102"},
        {"3006", "己", "男", "体育学院", "", "101"},
        {"3007", "庚", "男", "医学院", "护理", "999"},
        {"3008", "辛", "男", "", "", "101"},
    };
    ImportPreview *preview = p.openImport("按钮_导入学生", fileOf(p.ws.dir(), "new.csv", rows, "utf8"));
    QVERIFY(preview);
    QCOMPARE(previewProblems(preview, true), (QStringList{"2:", "3:专业未设置", "4:院系未设置", "5:院系未设置", "6:院系未设置",
                                                          "7:院系未设置", "8:宿舍未登记;院系未设置", "9:"}));
    QCOMPARE(child<QLabel>(preview, "标签_预览统计")->text(), QStringLiteral("共 8 行,有问题 1 行,将导入 7 行。其中 5 行的院系或专业未设置。"));
    p.log.answers = {add ? Messages::Answer::Yes : Messages::Answer::No};
    click(child<QPushButton>(preview, "按钮_导入无误行"));
    QCOMPARE(p.messages(), (QStringList{
                               QStringLiteral("[导入学生 - 预览] 以下院系或专业不在院系列表中:\n经济技术分院:会计电算化\n艺术学院(院系未设置):美术、音乐\n"
                                              "体育学院(院系未设置)\n\n导入时把它们加入院系列表吗?选“否”只导入学生。 (是/否)"),
                               plainBox(QStringLiteral("导入成功,共导入 7 名学生。有问题的 1 行未导入。") +
                                        (add ? QStringLiteral("所列院系和专业已加入院系列表。") : QString()))}));
    QCOMPARE(p.ws.rows("select count(*) from 个人信息"), (Table{{"8"}}));
    const Table listed = add ? Table{{"经济技术分院", "电子商务|会计电算化|"}, {"计算机分院", "软件技术|"}, {"外国语学院", "日语|"},
                                     {"艺术学院", "美术|音乐|"}, {"体育学院", ""}}
                             : Table{{"经济技术分院", "电子商务|"}, {"计算机分院", "软件技术|"}, {"外国语学院", "日语|"}};
    QCOMPARE(p.ws.rows("select 院系分类, coalesce(专业分类,'') from 院系专业"), listed);
    // The import's log row says what it added to the list.
    QCOMPARE(p.ws.rows("select 内容 from 操作日志 order by 序号 desc limit 1"),
             (Table{{add ? QStringLiteral("学生 7 行;加入院系列表: 经济技术分院(会计电算化)、艺术学院(美术、音乐)、体育学院") : QStringLiteral("学生 7 行")}}));
    QCOMPARE(TestSupport::countsOff(p.ws), QStringList());
}

// Rooms: every problem kind of a room row; the good rooms stored with nobody in them.
void TestDataPage::roomImport()
{
    Page p;
    importFixture(p.ws);
    p.show();
    const Table rows{
        {"宿舍设施", "宿舍号", "可住人数", "入住性别", "宿舍电话", "网线端口"},
        {"桌椅4套", "201", "4", "男", "8661", "A-1"},
        {"", "202", "0", "", "", ""},
        {"", "201", "4", "男", "", ""},
        {"", "101", "4", "男", "", ""},
        {"", "203", "4.5", "男", "", ""},
        {"", "204", "abc", "男", "", ""},
        {"", "205", "1000", "男", "", ""},
        {"", "206", "", "男", "", ""},
        {"", "", "4", "男", "", ""},
        {"", "207", "2", "男女", "", ""},
        {"", "208", "６", "女", "", ""}, // typed with full-width digits, as the room form takes it
        {"", "209", "-1", "女", "", ""},
    };
    ImportPreview *preview = p.openImport("按钮_导入房间", fileOf(p.ws.dir(), "rooms.xlsx", rows, "xlsx"));
    QVERIFY(preview);
    QVERIFY(!child<QCheckBox>(preview, "选择框_允许超员")->isVisible());
    QCOMPARE(previewProblems(preview),
             (QStringList{"2:", "3:", "4:宿舍号与第2行重复", "5:宿舍号已登记", "6:可住人数应为0到999的整数", "7:可住人数应为0到999的整数",
                          "8:可住人数应为0到999的整数", "9:可住人数应为0到999的整数", "10:宿舍号为空", "11:入住性别应为男或女",
                          "12:", "13:可住人数应为0到999的整数"}));
    click(child<QPushButton>(preview, "按钮_导入无误行"));
    QCOMPARE(p.messages(), QStringList{plainBox(QStringLiteral("导入成功,共导入 3 间宿舍。有问题的 9 行未导入。"))});
    QCOMPARE(p.ws.rows("select 宿舍号,可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别 from 宿舍信息 where 宿舍号 like '2%' order by 宿舍号"),
             (Table{{"201", "4", "0", "桌椅4套", "8661", "A-1", "男"}, {"202", "0", "0", "", "", "", ""}, {"208", "6", "0", "", "", "", "女"}}));
    QCOMPARE(TestSupport::countsOff(p.ws), QStringList());
}

// Workbooks as LibreOffice and Gnumeric save them (tests/fixtures), into an empty database: the
// rooms headed as the room list's export, their ports and numbers as the sheet shows them; then
// the residents from the second sheet, below its title rows, with headers spaced and under other
// names; the numbers the sheet lost digits of shown as problems and kept out; the columns left
// out named, and the import asked about first (取消 keeps the preview and stores nothing).
void TestDataPage::importSavedBySpreadsheets_data()
{
    QTest::addColumn<QString>("maker");
    QTest::newRow("LibreOffice") << "libreoffice";
    QTest::newRow("Gnumeric") << "gnumeric";
}

void TestDataPage::importSavedBySpreadsheets()
{
    QFETCH(QString, maker);
    const auto kept = [&maker](const char *list) {
        return QStringLiteral(SORVANE_SOURCE_DIR "/tests/fixtures/%1-%2.xlsx").arg(QString::fromUtf8(list), maker);
    };
    Page p;
    p.show();
    ImportPreview *rooms = p.openImport("按钮_导入房间", kept("rooms"));
    QVERIFY(rooms);
    QCOMPARE(child<QLabel>(rooms, "标签_预览来源")->text(), QStringLiteral("读取工作表: 宿舍"));
    QCOMPARE(child<QLabel>(rooms, "标签_未导入列")->text(), QString());
    QCOMPARE(previewProblems(rooms), (QStringList{"2:", "3:", "4:", "5:"}));
    click(child<QPushButton>(rooms, "按钮_导入无误行"));
    QCOMPARE(p.messages(), QStringList{plainBox(QStringLiteral("导入成功,共导入 4 间宿舍。"))});
    QCOMPARE(p.ws.rows("select 宿舍号,可住人数,入住性别,宿舍电话,网线端口,宿舍设施 from 宿舍信息 order by 宿舍号"),
             (Table{{"0103", "2", "", "", "08:30", "桌椅2套"},
                    {"101", "4", "男", "8661", "4-01", "热水器1台\n空调1台"},
                    {"102", "6", "女", "13800000001", "1-24", ""},
                    {"104", "2", "男", "", "A-12", ""}}));

    p.log.clear();
    const QString lost = QStringLiteral("第%1行 学号 在表格中是数字,超过15位的部分已丢失;请把该列设为文本后重新输入");
    ImportPreview *residents = p.openImport("按钮_导入学生", kept("residents"));
    QVERIFY(residents);
    QCOMPARE(child<QLabel>(residents, "标签_预览来源")->text(), QStringLiteral("读取工作表: 名单"));
    QCOMPARE(child<QLabel>(residents, "标签_未导入列")->text(), QStringLiteral("以下列不会导入: 籍贯、备注"));
    QCOMPARE(previewProblems(residents), (QStringList{"4:", "5:", "6:" + lost.arg(6), "7:" + lost.arg(7), "8:", "10:"}));
    // No department list yet: the three departments of the rows to store are named.
    QCOMPARE(previewProblems(residents, true)[0], QStringLiteral("4:院系未设置"));
    QCOMPARE(child<QLabel>(residents, "标签_预览统计")->text(), QStringLiteral("共 6 行,有问题 2 行,将导入 4 行。其中 3 行的院系或专业未设置。"));
    const QString question = QStringLiteral("[导入学生 - 预览] 以下列不会导入: 籍贯、备注。\n确定导入吗? (OK/Cancel)");
    const QString before = p.ws.snapshot();
    p.log.answers = {Messages::Answer::Cancel};
    click(child<QPushButton>(residents, "按钮_导入无误行"));
    QCOMPARE(p.messages(), QStringList{question});
    QVERIFY(residents->isVisible());
    QCOMPARE(p.ws.snapshot(), before);

    p.log.clear();
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    p.log.answers = {Messages::Answer::Ok, Messages::Answer::Yes};
    click(child<QPushButton>(residents, "按钮_导入无误行"));
    QCOMPARE(p.messages(),
             (QStringList{question,
                          QStringLiteral("[导入学生 - 预览] 以下院系或专业不在院系列表中:\n经济技术分院(院系未设置):电子商务\n"
                                         "计算机分院(院系未设置):软件技术\n外国语学院(院系未设置):日语\n\n"
                                         "导入时把它们加入院系列表吗?选“否”只导入学生。 (是/否)"),
                          plainBox(QStringLiteral("导入成功,共导入 4 名学生。有问题的 2 行未导入。所列院系和专业已加入院系列表。"))}));
    QCOMPARE(p.ws.rows("select 院系分类,专业分类 from 院系专业"),
             (Table{{"经济技术分院", "电子商务|"}, {"计算机分院", "软件技术|"}, {"外国语学院", "日语|"}}));
    const Table stored = p.ws.rows("select 学号,姓名,性别,院系,专业,班级,个人联系方式,宿舍号,入住日期 from 个人信息 order by 学号");
    QCOMPARE(stored.size(), 4);
    QCOMPARE(stored[0], (QStringList{"0023010002", "张三", "男", "经济技术分院", "电子商务", "2026级1班", "13800000001", "101", "2026-09-01 08:30:00"}));
    QCOMPARE(stored[1].mid(0, 8), (QStringList{"2026010003", "李四", "女", "计算机分院", "软件技术", "2026级2班", "138-0000-0002", "102"}));
    QCOMPARE(stored[2], (QStringList{"2026010005", "钱七", "女", "外国语学院", "日语", "2026级3班", "13900000005", "102", "2026-09-02 00:00:00"}));
    QCOMPARE(stored[3].mid(0, 8), (QStringList{"2026010006", "孙八", "男", "", "", "", "", "101"}));
    // The rows without a 入住日期 took the time of the import.
    for (int r : {1, 3})
        QVERIFY(QDateTime::fromString(stored[r][8], QStringLiteral("yyyy-MM-dd HH:mm:ss")) >= start);
    QCOMPARE(occupancies(p.ws), (QStringList{"0103=0", "101=2", "102=2", "104=0"}));
    QCOMPARE(TestSupport::countsOff(p.ws), QStringList());
}

namespace {

// Shows one of the lists an import fills, with every row it can show.
ReportListView *showList(Page &p, const QString &name)
{
    auto *tabs = child<QTabWidget>(&p.w, "高级选择夹1");
    if (name == u"超级列表框1") {
        tabs->setCurrentIndex(0);
        p.press("按钮_查询空房");
    } else if (name == u"超级列表框2") {
        tabs->setCurrentIndex(1);
        p.press("按钮所有房间列表");
    } else if (name == u"超级列表框4") {
        tabs->setCurrentIndex(2);
        TestSupport::typeInto(child<QLineEdit>(&p.w, "编辑框_个人信息查询_按宿舍号"), QStringLiteral("%"));
        p.press("按钮_个人信息查询");
    } else {
        tabs->setCurrentIndex(2);
        TestSupport::typeInto(child<QLineEdit>(&p.w, "编辑框_宿舍信息查询_按宿舍号"), QStringLiteral("%"));
        p.press("按钮_宿舍信息查询");
    }
    QCoreApplication::processEvents();
    return p.list(name.toUtf8().constData());
}

// What a list shows: the column titles, then every row.
Table shownWithHeader(ReportListView *list)
{
    QStringList header;
    for (int c = 0; c < list->model()->columnCount(); ++c)
        header << list->model()->headerData(c, Qt::Horizontal).toString();
    return Table{header} + TestSupport::shownRows(list);
}

} // namespace

// Every list an import can fill, exported as .xlsx and as CSV, imported into an empty database
// (the rooms, then the residents from the resident list's export) and shown again: the same
// rows, cell for cell. The cells are the awkward ones: leading zeros, texts a spreadsheet would
// run as formulas or take for numbers or dates, a line break, a facility longer than a
// spreadsheet's cell (the CSV keeps it whole; the workbook's is under the limit).
void TestDataPage::roundTrip_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("format");
    for (const char *list : {"超级列表框1", "超级列表框2", "超级列表框4", "超级列表框5"}) {
        for (const char *format : {"xlsx", "csv"})
            QTest::addRow("%s %s", list, format) << QString::fromUtf8(list) << QString::fromUtf8(format);
    }
}

void TestDataPage::roundTrip()
{
    QFETCH(QString, list);
    QFETCH(QString, format);
    const bool csv = format == u"csv";
    // 44,000 characters in the CSV, 31,900 in the workbook.
    const QString longFacility = QStringLiteral("热水器1台,空调1台,").repeated(csv ? 4000 : 2900);
    QTemporaryDir files;
    const QString listFile = files.filePath(QStringLiteral("list.") + format);
    // The file the other kind comes from: the residents for a room list, the rooms for the residents.
    const bool residentList = list == u"超级列表框4";
    const QString otherFile = files.filePath(QStringLiteral("other.") + format);
    const ListActions::Format exportFormat = csv ? ListActions::Format::Csv : ListActions::Format::Xlsx;
    Table original;
    {
        Page a;
        a.ws.execAll({QStringLiteral("insert into 宿舍信息(宿舍号,可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别) values "
                                     "('101',4,2,'热水器1台\n空调1台','8661','4-01','男'), ('3-12',2,1,'@桌椅','-8661','=A1','女'), "
                                     "('0103',6,0,'%1','','+1-24','')").arg(longFacility),
                      QStringLiteral("insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) values "
                                     "('0012345678','张三','101','男','经济技术分院','电子商务','2026级1班','13800000001','2026-09-01 08:30:00'), "
                                     "('-0012','+王五','101','男','计算机分院','软件技术','2026级2班','=1+1','2025-09-01 08:00:00'), "
                                     "('2E10','=1+1','3-12','女','外国语学院','日语','2026级3班','@qq','2026-09-02 10:00:00')")});
        ReportListView *shown = showList(a, list);
        original = shownWithHeader(shown);
        QVERIFY2(original.size() == 4, qPrintable(a.log.lastText()));
        // A workbook as the menu writes it: its title and row count above the column titles.
        const auto heading = [csv](ReportListView *view) {
            return csv ? std::nullopt : std::optional(ListActions::of(view)->proposedHeading());
        };
        QVERIFY(ListActions::of(shown)->exportTo(listFile, exportFormat, heading(shown)));
        ReportListView *other = showList(a, residentList ? QStringLiteral("超级列表框2") : QStringLiteral("超级列表框4"));
        QVERIFY(ListActions::of(other)->exportTo(otherFile, exportFormat, heading(other)));
        // Each export named its file, and nothing else was said.
        QCOMPARE(a.log.boxes.size(), 2);
        QVERIFY2(a.log.boxes[0].text.startsWith(QStringLiteral("导出完成,共 3 行,已保存到:")), qPrintable(a.log.boxes[0].text));
    }
    Page b;
    // The school's department list is there before its students are.
    b.ws.exec(QStringLiteral("insert into 院系专业(院系分类,专业分类) values ('经济技术分院','电子商务|'), ('计算机分院','软件技术|'), ('外国语学院','日语|')"));
    b.show();
    for (const auto &[button, file, stored] : {std::tuple{"按钮_导入房间", residentList ? otherFile : listFile, QStringLiteral("导入成功,共导入 3 间宿舍。")},
                                               std::tuple{"按钮_导入学生", residentList ? listFile : otherFile, QStringLiteral("导入成功,共导入 3 名学生。")}}) {
        b.log.clear();
        ImportPreview *preview = b.openImport(button, file);
        QVERIFY2(preview, qPrintable(b.log.lastText()));
        QCOMPARE(child<QLabel>(preview, "标签_预览统计")->text(), QStringLiteral("共 3 行,有问题 0 行,将导入 3 行。"));
        click(child<QPushButton>(preview, "按钮_导入无误行"));
        QCOMPARE(b.log.lastText(), stored);
    }
    QCOMPARE(shownWithHeader(showList(b, list)), original);
    QCOMPARE(TestSupport::countsOff(b.ws), QStringList());
}

// Files refused before any preview: a missing column (named), a file whose content is another
// kind than its name says, a kind the import does not read (with how to convert it), a file made
// to exhaust the machine (with the limit it passes), no rows.
void TestDataPage::refusedFiles_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    const auto kept = [](const char *name) {
        QFile f(QStringLiteral(SORVANE_SOURCE_DIR "/tests/fixtures/") + QString::fromUtf8(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QTest::newRow("no 宿舍号 column") << "按钮_导入学生" << "a.csv" << QStringLiteral("学号,姓名,性别\r\n1,甲,男\r\n").toUtf8()
                                   << QStringLiteral("文件缺少“宿舍号”列,未导入任何数据。");
    QTest::newRow("no 可住人数 column") << "按钮_导入房间" << "a.csv" << QStringLiteral("宿舍号,入住性别\r\n1,男\r\n").toUtf8()
                                    << QStringLiteral("文件缺少“可住人数”列,未导入任何数据。");
    QTest::newRow("header only") << "按钮_导入学生" << "a.csv" << QStringLiteral("学号,姓名,宿舍号\r\n").toUtf8()
                                 << QStringLiteral("文件中没有数据行。");
    QTest::newRow("a text named .xlsx") << "按钮_导入学生" << "a.xlsx" << QByteArray("学号,姓名,宿舍号")
                                        << QStringLiteral("文件“a.xlsx”的内容是文本 (CSV),不是 Excel 工作簿。请把文件的扩展名改为 .csv 后再导入。");
    QTest::newRow("a workbook cut short") << "按钮_导入学生" << "a.xlsx" << kept("residents-libreoffice.xlsx").left(3000)
                                          << QStringLiteral("Excel 文件“a.xlsx”已损坏或不完整,无法读取,未导入任何数据。");
    QTest::newRow(".xls saved by LibreOffice") << "按钮_导入学生" << "名单.xls" << kept("residents-libreoffice.xls")
                                               << QStringLiteral("文件“名单.xls”是旧版 Excel 工作簿 (.xls) 或设有打开密码的工作簿。只能导入 .xlsx 或 .csv 文件。"
                                                                 "请在表格程序中另存为 .xlsx(不设密码)后再导入。");
    QTest::newRow(".ods saved by LibreOffice") << "按钮_导入房间" << "名单.ods" << kept("residents-libreoffice.ods")
                                               << QStringLiteral("文件“名单.ods”是 OpenDocument 表格 (.ods)。只能导入 .xlsx 或 .csv 文件。"
                                                                 "请在表格程序中另存为 .xlsx 后再导入。");
    QTest::newRow("another kind of file") << "按钮_导入学生" << "a.txt" << QByteArray("x")
                                          << QStringLiteral("只能导入 .xlsx 或 .csv 文件。请在表格程序中另存为 .xlsx 后再导入。");
    QTemporaryDir dir;
    const QString bomb = dir.filePath(QStringLiteral("bomb.xlsx"));
    Spreadsheet::writeZip(bomb, {{QStringLiteral("xl/worksheets/sheet1.xml"),
                                  "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>学号</t></is></c></row>" + QByteArray(4 << 20, ' ')
                                      + "</sheetData></worksheet>"}});
    QFile bombFile(bomb);
    QVERIFY(bombFile.open(QIODevice::ReadOnly));
    QTest::newRow("zip bomb") << "按钮_导入学生" << "a.xlsx" << bombFile.readAll()
                              << QStringLiteral("文件过大或格式异常,未导入任何数据(限制:压缩比最多 100 倍)。");
}

void TestDataPage::refusedFiles()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    Page p;
    importFixture(p.ws);
    p.show();
    const QString before = p.ws.snapshot();
    const QString path = QDir(p.ws.dir()).filePath(name);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QVERIFY(!p.openImport(button.toUtf8().constData(), path));
    QCOMPARE(p.messages(), QStringList{plainBox(message)});
    QCOMPARE(p.ws.snapshot(), before);
}

void TestDataPage::cancelledInPreview()
{
    Page p;
    importFixture(p.ws);
    p.show();
    const QString before = p.ws.snapshot();
    // No file chosen: nothing happens.
    QVERIFY(!p.openImport("按钮_导入学生", QString()));
    QVERIFY(p.log.boxes.isEmpty());
    QPointer<ImportPreview> preview = p.openImport("按钮_导入学生", fileOf(p.ws.dir(), "a.csv", kGoodResidents, "utf8"));
    QVERIFY(preview);
    click(child<QPushButton>(preview, "按钮_取消导入"));
    QVERIFY(!preview || !preview->isVisible());
    QVERIFY(p.log.boxes.isEmpty());
    QCOMPARE(p.ws.snapshot(), before);
}

// The progress dialog's cancel pressed after some rows went in: nothing is stored.
void TestDataPage::cancelledWhileStoring()
{
    Page p;
    addRoom(p.ws, "101", "999", "0");
    p.show();
    const QString before = p.ws.snapshot();
    Table rows{{"学号", "姓名", "宿舍号"}};
    for (int k = 0; k < 400; ++k)
        rows << QStringList{QStringLiteral("S%1").arg(k), QStringLiteral("学生%1").arg(k), "101"};
    ImportPreview *preview = p.openImport("按钮_导入学生", fileOf(p.ws.dir(), "a.csv", rows, "utf8"));
    QVERIFY(preview);
    int cancelledAt = -1;
    QTimer poll;
    poll.setInterval(0);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *progress = p.w.findChild<QProgressDialog *>(QStringLiteral("进度框_导入"));
        if (progress && progress->value() >= 200 && cancelledAt < 0) {
            cancelledAt = progress->value();
            progress->cancel();
        }
    });
    poll.start();
    click(child<QPushButton>(preview, "按钮_导入无误行"));
    poll.stop();
    QVERIFY(cancelledAt >= 200 && cancelledAt < 400);
    QCOMPARE(p.messages(), QStringList{plainBox(QStringLiteral("导入已取消,未导入任何数据。"))});
    QCOMPARE(p.ws.snapshot(), before);
}

// Between the preview and the import another desk stores a student number of the file: the
// import fails at that row after the rows before it went in, and nothing of it is stored.
void TestDataPage::failsHalfWay()
{
    Page p;
    importFixture(p.ws);
    addRoom(p.ws, "201", "50", "0");
    p.show();
    Table rows{{"学号", "姓名", "宿舍号"}};
    for (int k = 0; k < 20; ++k)
        rows << QStringList{QStringLiteral("N%1").arg(k), QStringLiteral("新生%1").arg(k), "201"};
    ImportPreview *preview = p.openImport("按钮_导入学生", fileOf(p.ws.dir(), "a.csv", rows, "utf8"));
    QVERIFY(preview);
    addResident(p.ws, "N12", "别的桌", "103");
    p.ws.exec("update 宿舍信息 set 已住人数 = 1 where 宿舍号 = '103'");
    const QString before = p.ws.snapshot();
    click(child<QPushButton>(preview, "按钮_导入无误行"));
    QCOMPARE(p.log.boxes.size(), 1);
    QVERIFY2(p.log.boxes[0].text.startsWith(QStringLiteral("第14行(学号 N12)已被登记,未导入任何数据。")), qPrintable(p.log.boxes[0].text));
    QCOMPARE(p.ws.snapshot(), before);
    QCOMPARE(TestSupport::countsOff(p.ws), QStringList());
}

// Another desk changes a room between the preview and 导入: the rooms are checked again under the
// write lock, and a room the rows would now fill beyond its capacity, or whose gender they do not
// have, stops the import with nothing stored, unless the user allowed both.
void TestDataPage::roomChangedAfterPreview_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("message");
    const QString fill = "update 宿舍信息 set 可住人数 = 1 where 宿舍号 = '101'";
    const QString boys = "update 宿舍信息 set 入住性别 = '男' where 宿舍号 = '103'";
    QTest::newRow("101 filled") << fill << false << "宿舍 101 在预览后已住满,未导入任何数据。请重新导入。";
    QTest::newRow("103 kept for boys") << boys << false << "宿舍 103 的入住性别在预览后已改变,未导入任何数据。请重新导入。";
    QTest::newRow("101 filled, allowed") << fill << true << "导入成功,共导入 2 名学生。";
    QTest::newRow("103 kept for boys, allowed") << boys << true << "导入成功,共导入 2 名学生。";
}

void TestDataPage::roomChangedAfterPreview()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, allowed);
    QFETCH(QString, message);
    Page p;
    importFixture(p.ws);
    p.show();
    const Table rows{{"学号", "姓名", "性别", "宿舍号"}, {"N1", "张伟", "男", "101"}, {"N2", "欧阳娜娜", "女", "103"}};
    ImportPreview *preview = p.openImport("按钮_导入学生", fileOf(p.ws.dir(), "a.csv", rows, "utf8"));
    QVERIFY(preview);
    if (allowed)
        child<QCheckBox>(preview, "选择框_允许超员")->setChecked(true);
    QCOMPARE(previewProblems(preview), (QStringList{"2:", "3:"}));
    p.ws.exec(meanwhile);
    const QString before = p.ws.snapshot();
    click(child<QPushButton>(preview, "按钮_导入无误行"));
    QCOMPARE(describeAll(p.log.boxes), QStringList{plainBox(message)});
    if (allowed)
        QCOMPARE(occupancies(p.ws), (QStringList{"101=2", "102=0", "103=1"}));
    else
        QCOMPARE(p.ws.snapshot(), before);
    QCOMPARE(TestSupport::countsOff(p.ws), QStringList());
}

// A copy made while another desk keeps writing is a sound database holding whole transactions
// only; the dialog suggests the dated default name.
void TestDataPage::backupWhileAnotherDeskWrites()
{
    SORVANE_SKIP_ON_SERVER();
    Page p;
    {
        p.ws.exec("with recursive n(k) as (select 0 union all select k + 1 from n where k < 2999)"
                  " insert into 宿舍信息(宿舍号,可住人数,已住人数,入住性别) select 'R' || k, 4, 0, '男' from n");
    }
    p.show();
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread desk([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-desk"));
            db.setDatabaseName(p.ws.databasePath());
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            db.open();
            QSqlQuery q(db);
            for (int k = 0; !stop.load() || k < 50; ++k) {
                // Each transaction writes a pair: a room and a resident in it, with its count.
                q.exec(QStringLiteral("begin immediate"));
                q.exec(QStringLiteral("insert into 宿舍信息(宿舍号,可住人数,已住人数) values ('W%1',1,1)").arg(k));
                q.exec(QStringLiteral("insert into 个人信息(学号,姓名,宿舍号) values ('W%1','写','W%1')").arg(k));
                if (q.exec(QStringLiteral("commit")))
                    written.fetch_add(1);
                else
                    q.exec(QStringLiteral("rollback"));
                // A desk at work writes often, not without a pause.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other-desk"));
    });
    QTRY_VERIFY_WITH_TIMEOUT(written.load() >= 20, 20000);
    const QString target = QDir(p.ws.dir()).filePath(QStringLiteral("copy.mdb"));
    p.files.answers << target;
    p.press("按钮_备份数据库");
    stop.store(true);
    desk.join();

    QCOMPARE(p.files.requests.size(), 1);
    QCOMPARE(p.files.requests[0].purpose, FileDialogs::Purpose::Save);
    QVERIFY2(QRegularExpression(QStringLiteral("/Sorvane-\\d{8}-\\d{6}\\.mdb$")).match(p.files.requests[0].suggested).hasMatch(),
             qPrintable(p.files.requests[0].suggested));
    QCOMPARE(p.messages(), QStringList{plainBox(QStringLiteral("备份完成:%1").arg(QDir::toNativeSeparators(target)))});
    QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
    {
        QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
        copy.setDatabaseName(target);
        QVERIFY(copy.open());
        QSqlQuery q(copy);
        QVERIFY(q.exec(QStringLiteral("pragma integrity_check")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
        QVERIFY(q.exec(QStringLiteral("select (select count(*) from 宿舍信息 where 宿舍号 like 'W%'), (select count(*) from 个人信息)")) && q.next());
        const int rooms = q.value(0).toInt();
        QCOMPARE(q.value(1).toInt(), rooms); // every pair whole
        QVERIFY(rooms >= 20 && rooms <= written.load());
        QVERIFY(q.exec(QStringLiteral("select count(*) from 宿舍信息 where 宿舍号 like 'R%'")) && q.next());
        QCOMPARE(q.value(0).toInt(), 3000);
        q.finish();
        copy.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("copy"));
}

// Another desk is in the middle of a write when the restore starts: the restore waits for it, and
// the copy it keeps of the current file holds that write, so nothing another desk stored is gone
// without a trace.
void TestDataPage::restoreKeepsWhatAnotherDeskWroteLast()
{
    SORVANE_SKIP_ON_SERVER();
    TestSupport::Workspace old;
    addRoom(old, "旧101", "4", "0", "女");
    const QString backup = QDir(old.dir()).filePath(QStringLiteral("Sorvane-20260901-080000.mdb"));
    QVERIFY(QFile::copy(old.databasePath(), backup));

    Page p;
    p.show();
    // This desk waits for the other one longer than the other one takes.
    const int waits = Database::busyTimeoutMs();
    Database::setBusyTimeoutMs(10000);
    const auto waitAsBefore = qScopeGuard([waits] { Database::setBusyTimeoutMs(waits); });
    std::atomic<bool> writing{false};
    std::thread desk([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-desk"));
            db.setDatabaseName(p.ws.databasePath());
            db.open();
            QSqlQuery q(db);
            q.exec(QStringLiteral("begin immediate"));
            q.exec(QStringLiteral("insert into 宿舍信息(宿舍号,可住人数,已住人数) values ('最后写的',4,0)"));
            writing.store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            q.exec(QStringLiteral("commit"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other-desk"));
    });
    QTRY_VERIFY_WITH_TIMEOUT(writing.load(), 10000);
    p.files.answers << backup;
    p.log.answers.push_back(Messages::Answer::Ok);
    p.press("按钮_恢复数据库");
    desk.join();

    QCOMPARE(p.log.boxes.size(), 2);
    QVERIFY2(p.log.boxes[1].text.startsWith(QStringLiteral("恢复完成。原来的数据库文件已另存为 ")), qPrintable(p.log.boxes[1].text));
    QCOMPARE(p.ws.snapshot(), old.snapshot());
    const QStringList kept = QDir(p.ws.dir()).entryList({QStringLiteral("Sorvane-恢复前-*.mdb")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    {
        QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kept"));
        copy.setDatabaseName(QDir(p.ws.dir()).filePath(kept[0]));
        QVERIFY(copy.open());
        QSqlQuery q(copy);
        QVERIFY(q.exec(QStringLiteral("select count(*) from 宿舍信息 where 宿舍号 = '最后写的'")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        q.finish();
        copy.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("kept"));
}

// A desk died in the middle of a big write and left its journal: the restore rolls it back before
// it judges or keeps the current file, so the kept copy holds the last committed state, and the
// restored file is sound with its counts right.
void TestDataPage::restoreAfterADeskDiedMidWrite_data()
{
    QTest::addColumn<bool>("utf8Backup");
    QTest::newRow("backup of this program") << false;
    QTest::newRow("backup keeping its texts in UTF-8") << true;
}

void TestDataPage::restoreAfterADeskDiedMidWrite()
{
    SORVANE_SKIP_ON_SERVER();
    QFETCH(bool, utf8Backup);
    const QString backup = QDir(QDir::tempPath()).filePath(QStringLiteral("sorvane-test-backup-%1.mdb").arg(QCoreApplication::applicationPid()));
    QFile::remove(backup);
    const auto removeBackup = qScopeGuard([&] { QFile::remove(backup); });
    QStringList school;
    if (utf8Backup)
        school << "pragma encoding = 'UTF-8'";
    school << "create table 宿舍信息(宿舍号 text primary key,可住人数 integer,已住人数 integer,宿舍设施 text,宿舍电话 text,网线端口 text,入住性别 text)"
           << "create table 个人信息(学号 text unique,姓名 text,宿舍号 text,性别 text,院系 text,专业 text,班级 text,个人联系方式 text,入住日期 text)"
           << "create table 院系专业(院系分类 text,专业分类 text)"
           << "insert into 宿舍信息 values ('旧101', 4, 1, '', '', '', '女')"
           << "insert into 个人信息(学号, 姓名, 宿舍号) values ('OLD1', '旧生', '旧101')";
    makeFile(backup, school);

    Page p;
    manyResidents(p.ws);
    p.show();
    p.log.clear();
    leaveHotJournal(p.ws.databasePath());
    p.files.answers << backup;
    p.log.answers.push_back(Messages::Answer::Ok);
    p.press("按钮_恢复数据库");
    QCOMPARE(p.log.boxes.size(), 2);
    QVERIFY2(p.log.boxes[1].text.startsWith(QStringLiteral("恢复完成。原来的数据库文件已另存为 ")), qPrintable(p.log.boxes[1].text));

    QCOMPARE(scalarOf(p.ws.databasePath(), "pragma integrity_check"), QStringLiteral("ok"));
    QCOMPARE(p.ws.rows("select 学号, 姓名, 宿舍号 from 个人信息"), (QList<QStringList>{{"OLD1", "旧生", "旧101"}}));
    QCOMPARE(TestSupport::countsOff(p.ws), QStringList());
    const QStringList kept = QDir(p.ws.dir()).entryList({QStringLiteral("Sorvane-恢复前-*.mdb")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    const QString keptPath = QDir(p.ws.dir()).filePath(kept[0]);
    QVERIFY(!QFileInfo::exists(keptPath + QStringLiteral("-journal")));
    QCOMPARE(scalarOf(keptPath, "pragma integrity_check"), QStringLiteral("ok"));
    // The dead desk's change is not in the kept copy: the residents as they were committed.
    QCOMPARE(scalarOf(keptPath, "select count(*) || ' ' || min(姓名) from 个人信息 where 姓名 like '学生%'"), QStringLiteral("1500 学生1"));
    QCOMPARE(scalarOf(keptPath, "select count(*) from 个人信息 where 姓名 like '%死去%'"), QStringLiteral("0"));
    QCOMPARE(TestSupport::shownRows(p.list("超级列表框_总览"))[1].mid(0, 3), (QStringList{"女", "1", "4"}));
}

// Only the rows of the program's tables and columns come over, into the program's own tables: a
// chosen file's triggers, views and other tables stay out, and the question names what is left.
void TestDataPage::restoreBringsOnlyTheRows_data()
{
    QTest::addColumn<bool>("damagedCurrent");
    QTest::newRow("current file sound") << false;
    QTest::newRow("current file damaged") << true;
}

void TestDataPage::restoreBringsOnlyTheRows()
{
    SORVANE_SKIP_ON_SERVER();
    QFETCH(bool, damagedCurrent);
    Page p;
    importFixture(p.ws);
    const QString chosen = QDir(p.ws.dir()).filePath(QStringLiteral("他处的备份.mdb"));
    makeFile(chosen, {"create table 宿舍信息(宿舍号 text primary key,可住人数 integer,已住人数 integer,宿舍设施 text,宿舍电话 text,网线端口 text,入住性别 text,楼层 text)",
                      "create table 个人信息(学号 text unique,姓名 text,宿舍号 text,性别 text,院系 text,专业 text,班级 text,个人联系方式 text,入住日期 text)",
                      "create table 院系专业(院系分类 text,专业分类 text)",
                      "create table 备注(内容 text)",
                      "create view 满员 as select 宿舍号 from 宿舍信息 where 已住人数 >= 可住人数",
                      // Swallows every later check-in's count change.
                      "create trigger 少记一人 after insert on 个人信息 begin update 宿舍信息 set 已住人数 = 已住人数 - 1 where 宿舍号 = new.宿舍号; end",
                      "insert into 宿舍信息 values ('201', 4, 0, '', '', '', '男', '二楼')"});
    if (damagedCurrent) {
        QFile f(p.ws.databasePath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("这个文件已经损坏了");
    }
    p.show();
    p.log.clear();
    p.files.answers << chosen;
    p.log.answers.push_back(Messages::Answer::Ok);
    p.press("按钮_恢复数据库");
    QCOMPARE(p.log.boxes.size(), 2);
    QVERIFY2(p.log.boxes[0].text.contains(QStringLiteral("所选文件中的表 备注、列 宿舍信息.楼层不属于本程序的数据,不会恢复。确定恢复吗?")),
             qPrintable(p.log.boxes[0].text));
    QVERIFY2(p.log.boxes[1].text.startsWith(QStringLiteral("恢复完成。")), qPrintable(p.log.boxes[1].text));
    QCOMPARE(p.ws.rows("select type, name from sqlite_master where type in ('trigger', 'view') or name = '备注'"), QList<QStringList>());
    QCOMPARE(p.ws.rows("select * from 宿舍信息"), (QList<QStringList>{{"201", "4", "0", "", "", "", "男"}}));
    QCOMPARE(scalarOf(p.ws.databasePath(), "pragma integrity_check"), QStringLiteral("ok"));

    // A check-in afterwards keeps the count with its residents.
    {
        Database db;
        QVERIFY(db.open(p.ws.databasePath()));
        PendingCheckIn r;
        r.StudentNo = QStringLiteral("N1");
        r.Name = QStringLiteral("新生");
        r.Gender = QStringLiteral("男");
        r.RoomNo = QStringLiteral("201");
        r.CheckInTime = QDateTime::currentDateTime();
        QVERIFY(Residents::checkIn(db, r).ok);
    }
    QCOMPARE(p.ws.scalar("select 已住人数 from 宿舍信息 where 宿舍号 = '201'"), QStringLiteral("1"));
    QCOMPARE(TestSupport::countsOff(p.ws), QStringList());
}

// A chosen file whose counts do not agree with its residents is restored with the counts set to
// the residents, and the message says how many rooms were set.
void TestDataPage::restoreCorrectsTheChosenFilesCounts()
{
    SORVANE_SKIP_ON_SERVER();
    TestSupport::Workspace old;
    addRoom(old, "301", "4", "3", "男");
    addRoom(old, "302", "4", "0", "男");
    addRoom(old, "303", "4", "1", "男");
    addResident(old, "A1", "甲", "301");
    addResident(old, "A2", "乙", "302");
    addResident(old, "A3", "丙", "303");
    const QString backup = QDir(old.dir()).filePath(QStringLiteral("Sorvane-20260901-080000.mdb"));
    QVERIFY(QFile::copy(old.databasePath(), backup));
    Page p;
    p.show();
    p.log.clear();
    p.files.answers << backup;
    p.log.answers.push_back(Messages::Answer::Ok);
    p.press("按钮_恢复数据库");
    QCOMPARE(p.log.boxes.size(), 2);
    QVERIFY2(p.log.boxes[1].text.startsWith(QStringLiteral("恢复完成。所选文件中有 2 间宿舍的已住人数与住宿学生数不符,已按实际人数更正。原来的数据库文件已另存为 ")),
             qPrintable(p.log.boxes[1].text));
    QCOMPARE(occupancies(p.ws), (QStringList{"301=1", "302=1", "303=1"}));
    // The first page's free rooms, listed empty before, show the restored rooms when it is shown.
    p.w.showPage(0);
    QCoreApplication::processEvents();
    QCOMPARE(TestSupport::shownColumn(p.list("超级列表框1"), 0), (QStringList{"301", "302", "303"}));
}

// Backups and the copy a restore keeps hold every student's name and number: nobody may read them
// who may not read the database file.
void TestDataPage::copiesAsPrivateAsTheDatabase()
{
    SORVANE_SKIP_ON_SERVER();
#ifdef Q_OS_WIN
    QSKIP("file modes are POSIX's; Windows keeps who may read a file in the folder's access list");
#else
    Page p;
    importFixture(p.ws);
    const auto modeOf = [](const QString &path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? QString::number(st.st_mode & 0777, 8) : QStringLiteral("none");
    };
    QVERIFY(::chmod(QFile::encodeName(p.ws.databasePath()).constData(), 0600) == 0);
    // The folder as an earlier version made it, open to everyone: narrowed to the database's readers.
    const QString folder = Backup::folderFor(p.ws.databasePath());
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);

    p.w.dataPage()->backupForTheDay();
    QVERIFY(p.log.boxes.isEmpty());
    QCOMPARE(modeOf(folder), QStringLiteral("700"));
    const QStringList daily = QDir(folder).entryList({QStringLiteral("Sorvane-*.mdb")}, QDir::Files);
    QCOMPARE(daily.size(), 1);
    QCOMPARE(modeOf(QDir(folder).filePath(daily[0])), QStringLiteral("600"));

    p.show();
    const QString manual = QDir(p.ws.dir()).filePath(QStringLiteral("手工备份.mdb"));
    p.files.answers << manual;
    p.press("按钮_备份数据库");
    QCOMPARE(modeOf(manual), QStringLiteral("600"));

    p.files.answers << QDir(folder).filePath(daily[0]);
    p.log.answers.push_back(Messages::Answer::Ok);
    p.press("按钮_恢复数据库");
    const QStringList kept = QDir(p.ws.dir()).entryList({QStringLiteral("Sorvane-恢复前-*.mdb")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(modeOf(QDir(p.ws.dir()).filePath(kept[0])), QStringLiteral("600"));
    QCOMPARE(modeOf(p.ws.databasePath()), QStringLiteral("600"));

    // A database readable by its group gives copies its group may read, and no one else.
    QVERIFY(::chmod(QFile::encodeName(p.ws.databasePath()).constData(), 0640) == 0);
    p.files.answers << manual;
    p.press("按钮_备份数据库");
    QCOMPARE(modeOf(manual), QStringLiteral("640"));
#endif
}

// Another desk holds the file's write lock for longer than this desk waits: the correction, the
// import and the restore each say so, and nothing of them is stored.
void TestDataPage::writesWhileAnotherDeskHoldsTheLock_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    QTest::newRow("correction") << "correction" << QStringLiteral("数据库正被其他用户写入,已住人数未作更正。请稍后再试。");
    QTest::newRow("import") << "import" << QStringLiteral("数据库正被其他用户写入,未导入任何数据。请稍后再试。");
    QTest::newRow("restore") << "restore" << QStringLiteral("数据库正被其他用户写入,未恢复。请稍后再试。");
}

void TestDataPage::writesWhileAnotherDeskHoldsTheLock()
{
    SORVANE_SKIP_ON_SERVER();
    QFETCH(QString, action);
    QFETCH(QString, message);
    TestSupport::Workspace old;
    const QString backup = QDir(old.dir()).filePath(QStringLiteral("backup.mdb"));
    QVERIFY(QFile::copy(old.databasePath(), backup));
    Page p;
    importFixture(p.ws);
    p.ws.exec("update 宿舍信息 set 已住人数 = 5 where 宿舍号 = '102'");
    p.show();
    ImportPreview *preview = nullptr;
    if (action == u"correction") {
        p.press("按钮_核对已住人数");
    } else if (action == u"import") {
        preview = p.openImport("按钮_导入学生", fileOf(p.ws.dir(), "a.csv", kGoodResidents, "utf8"));
        QVERIFY(preview);
    }
    const QString before = p.ws.snapshot();
    p.log.clear();
    {
        TestSupport::AnotherDeskWriting other(p.ws.databasePath());
        p.log.answers.push_back(Messages::Answer::Ok);
        if (action == u"correction") {
            p.press("按钮_按实际人数更正");
        } else if (action == u"import") {
            click(child<QPushButton>(preview, "按钮_导入无误行"));
        } else {
            p.files.answers << backup;
            p.press("按钮_恢复数据库");
        }
    }
    QCOMPARE(p.log.boxes.last().text, message);
    QCOMPARE(p.ws.snapshot(), before);
    QCOMPARE(QDir(p.ws.dir()).entryList({QStringLiteral("Sorvane-恢复前-*")}), QStringList());
}

// Any name the user gives is the name of the copy, quotes included; an older file under that
// name is replaced only by a complete copy; a cancelled dialog writes nothing.
void TestDataPage::backupUnderAnyName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("quote") << QStringLiteral("it's a copy'); drop table 个人信息; --.mdb");
    QTest::newRow("blanks and Chinese") << QStringLiteral("宿舍 备份 2026.mdb");
    // Letters no Chinese 8-bit code page holds (Windows names files in UTF-16).
    QTest::newRow("outside GBK") << QStringLiteral("ชุดสำรอง ✓ 备份.mdb");
#ifndef Q_OS_WIN
    // Windows refuses ':' and '?' in a file's name.
    QTest::newRow("address-like") << QStringLiteral("file:x?mode=memory.mdb");
#endif
}

void TestDataPage::backupUnderAnyName()
{
    SORVANE_SKIP_ON_SERVER();
    QFETCH(QString, name);
    Page p;
    importFixture(p.ws);
    const QString before = p.ws.snapshot();
    p.show();
    p.press("按钮_备份数据库"); // cancelled
    QVERIFY(p.log.boxes.isEmpty());
    QCOMPARE(QDir(p.ws.dir()).entryList(QDir::Files), QStringList{"Sorvane.mdb"});

    const QString target = QDir(p.ws.dir()).filePath(name);
    {
        QFile older(target);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("an older file of the same name");
    }
    p.files.answers << target;
    p.press("按钮_备份数据库");
    QCOMPARE(p.messages(), QStringList{plainBox(QStringLiteral("备份完成:%1").arg(QDir::toNativeSeparators(target)))});
    QVERIFY(FileForm::formOf(target).none());
    QCOMPARE(p.ws.snapshot(), before);
    QStringList expected{"Sorvane.mdb", name};
    expected.sort();
    QStringList files = QDir(p.ws.dir()).entryList(QDir::Files);
    files.sort();
    QCOMPARE(files, expected);
}

// A backup put back: the file's rows become the backup's, the replaced file is kept beside it.
// The rows are copied into the file in place; a backup in another text encoding, or a current
// file that is no database at all, is put in place as a whole file.
void TestDataPage::restoreGoodFile_data()
{
    QTest::addColumn<bool>("utf8Backup");
    QTest::addColumn<bool>("damagedCurrent");
    QTest::newRow("backup of this program") << false << false;
    QTest::newRow("backup in UTF-8") << true << false;
    QTest::newRow("current file damaged") << false << true;
}

void TestDataPage::restoreGoodFile()
{
    SORVANE_SKIP_ON_SERVER();
    QFETCH(bool, utf8Backup);
    QFETCH(bool, damagedCurrent);
    TestSupport::Workspace old;
    if (utf8Backup) {
        QFile::remove(old.databasePath());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("utf8"));
            db.setDatabaseName(old.databasePath());
            QVERIFY(db.open());
            for (const char *sql : {"pragma encoding = 'UTF-8'",
                                    "create table 宿舍信息(宿舍号 text primary key,可住人数 integer,已住人数 integer,宿舍设施 text,宿舍电话 text,网线端口 text,入住性别 text)",
                                    "create table 个人信息(学号 text unique,姓名 text,宿舍号 text,性别 text,院系 text,专业 text,班级 text,个人联系方式 text,入住日期 text)",
                                    "create table 院系专业(院系分类 text,专业分类 text)"})
                QVERIFY(QSqlQuery(db).exec(QString::fromUtf8(sql)));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("utf8"));
    }
    addRoom(old, "旧101", "4", "1", "女");
    addResident(old, "OLD1", "旧生", "旧101");
    old.exec("insert into 院系专业(院系分类,专业分类) values ('旧院系','甲|乙|')");
    const QString backup = QDir(old.dir()).filePath(QStringLiteral("Sorvane-20260901-080000.mdb"));
    QVERIFY(QFile::copy(old.databasePath(), backup));

    Page p;
    importFixture(p.ws);
    const QString replaced = p.ws.snapshot();
    QByteArray damage("这个文件已经损坏了");
    if (damagedCurrent) {
        QFile f(p.ws.databasePath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damage);
    }
    p.show();
    p.log.clear();
    p.files.answers << backup;
    p.log.answers.push_back(Messages::Answer::Cancel);
    p.press("按钮_恢复数据库");
    QVERIFY2(p.log.boxes.size() == 1, qPrintable(p.log.lastText()));
    QVERIFY2(p.log.boxes[0].title == QStringLiteral("恢复数据库"), qPrintable(p.log.boxes[0].text));
    QCOMPARE(p.log.boxes[0].buttons, Messages::Buttons::OkCancelSafe);
    QVERIFY(p.log.boxes[0].text.contains(QStringLiteral("Sorvane-20260901-080000.mdb")));
    QVERIFY2(!p.log.boxes[0].text.contains(QStringLiteral("不属于本程序")), qPrintable(p.log.boxes[0].text));
    if (!damagedCurrent)
        QCOMPARE(p.ws.snapshot(), replaced);

    p.log.clear();
    p.files.answers << backup;
    p.log.answers.push_back(Messages::Answer::Ok);
    p.press("按钮_恢复数据库");
    QCOMPARE(p.log.boxes.size(), 2);
    QVERIFY2(p.log.boxes[1].text.startsWith(QStringLiteral("恢复完成。原来的数据库文件已另存为 ")), qPrintable(p.log.boxes[1].text));
    QCOMPARE(p.ws.snapshot(), old.snapshot());
    QCOMPARE(TestSupport::shownRows(p.list("超级列表框_总览"))[1].mid(0, 2), (QStringList{"女", "1"}));
    QVERIFY(FileForm::formOf(backup).none()); // the backup itself is left as it was
    QCOMPARE(QDir(p.ws.dir()).entryList({QStringLiteral("*.part")}), QStringList());

    const QStringList kept = QDir(p.ws.dir()).entryList({QStringLiteral("Sorvane-恢复前-*.mdb")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY(p.log.boxes[1].text.contains(kept[0]));
    if (damagedCurrent) {
        QFile f(QDir(p.ws.dir()).filePath(kept[0]));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), damage);
        return;
    }
    {
        QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kept"));
        copy.setDatabaseName(QDir(p.ws.dir()).filePath(kept[0]));
        QVERIFY(copy.open());
        QSqlQuery q(copy);
        QVERIFY(q.exec(QStringLiteral("select group_concat(学号) from 个人信息")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("R0"));
        q.finish();
        copy.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("kept"));
}

// Files of the wrong form are refused before the question, and nothing changes.
void TestDataPage::restoreRefused_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    QTest::newRow("not a database") << QStringList() << QByteArray("这不是数据库文件,只是一段文字。") << "不是本程序的数据库文件";
    QTest::newRow("empty database") << QStringList{"create table x(a)"} << QByteArray() << "缺少表 宿舍信息";
    QTest::newRow("a column missing")
        << QStringList{"create table 宿舍信息(宿舍号,可住人数,已住人数,宿舍设施,宿舍电话,入住性别)",
                       "create table 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期)", "create table 院系专业(院系分类,专业分类)"}
        << QByteArray() << "表 宿舍信息 缺少列 网线端口";
    QTest::newRow("a table missing")
        << QStringList{"create table 宿舍信息(宿舍号,可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别)",
                       "create table 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期)"}
        << QByteArray() << "缺少表 院系专业";
    // Values the program cannot read: the first such row is named, in the order it was stored.
    const QStringList tables{"create table 宿舍信息(宿舍号 text,可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别)",
                             "create table 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期)", "create table 院系专业(院系分类,专业分类)",
                             "insert into 宿舍信息 values ('101', 4, 0, '', '', '', '男')"};
    QTest::newRow("a capacity in words")
        << (tables + QStringList{"insert into 宿舍信息 values ('102', '四', 0, '', '', '', '男')", "insert into 宿舍信息 values ('103', 'x', 0, '', '', '', '男')"})
        << QByteArray() << "表 宿舍信息 第 2 行(宿舍号 102)的可住人数“四”不是 0 或正整数";
    QTest::newRow("a fraction of a resident")
        << (tables + QStringList{"insert into 宿舍信息 values ('102', 4, 1.5, '', '', '', '男')"}) << QByteArray()
        << "表 宿舍信息 第 2 行(宿舍号 102)的已住人数“1.5”不是 0 或正整数";
    QTest::newRow("a capacity below nothing")
        << (tables + QStringList{"insert into 宿舍信息 values ('102', -2, 0, '', '', '', '男')"}) << QByteArray()
        << "表 宿舍信息 第 2 行(宿舍号 102)的可住人数“-2”不是 0 或正整数";
    QTest::newRow("no capacity at all")
        << (tables + QStringList{"insert into 宿舍信息 values ('102', null, 0, '', '', '', '男')"}) << QByteArray()
        << "表 宿舍信息 第 2 行(宿舍号 102)的可住人数“”不是 0 或正整数";
    QTest::newRow("bytes for a name")
        << (tables + QStringList{"insert into 个人信息(学号, 姓名) values ('S1', '甲'), ('S2', x'00ff')"}) << QByteArray()
        << "表 个人信息 第 2 行(学号 S2)的姓名不是文字";
}

void TestDataPage::restoreRefused()
{
    SORVANE_SKIP_ON_SERVER();
    QFETCH(QStringList, statements);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    Page p;
    importFixture(p.ws);
    const QString before = p.ws.snapshot();
    const QString chosen = QDir(p.ws.dir()).filePath(QStringLiteral("chosen.mdb"));
    if (statements.isEmpty()) {
        QFile f(chosen);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    } else {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("chosen"));
            db.setDatabaseName(chosen);
            QVERIFY(db.open());
            for (const QString &s : statements)
                QVERIFY(QSqlQuery(db).exec(s));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("chosen"));
    }
    const QByteArray chosenBytes = [&] { QFile f(chosen); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    p.show();
    p.files.answers << chosen;
    p.press("按钮_恢复数据库");
    QCOMPARE(p.messages(), QStringList{plainBox(QStringLiteral("所选文件不能用于恢复:%1。数据库未作任何修改。").arg(problem))});
    QCOMPARE(p.ws.snapshot(), before);
    QCOMPARE(QDir(p.ws.dir()).entryList({QStringLiteral("Sorvane-恢复前-*")}), QStringList());
    QFile f(chosen);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), chosenBytes);
}

// A check-in waiting for confirmation would be stored into the restored data unseen: refused.
void TestDataPage::restoreRefusedWhileCheckInOpen()
{
    SORVANE_SKIP_ON_SERVER();
    Page p;
    importFixture(p.ws);
    const QString before = p.ws.snapshot();
    TestSupport::typeInto(child<QWidget>(&p.w, "编辑框_入住姓名"), QStringLiteral("新生"));
    TestSupport::typeInto(child<QWidget>(&p.w, "编辑框_入住学号"), QStringLiteral("N1"));
    TestSupport::typeInto(child<QWidget>(&p.w, "编辑框_入住房号"), QStringLiteral("101"));
    TestSupport::pick(child<QWidget>(&p.w, "组合框_入住性别"), 0);
    click(child<QPushButton>(&p.w, "按钮_登记入住"));
    QCOMPARE(CheckInTest::openConfirmWindows().size(), 1);
    p.show();
    p.files.answers << p.ws.databasePath();
    p.press("按钮_恢复数据库");
    QCOMPARE(p.messages(), QStringList{plainBox(QStringLiteral("确认窗口中还有一个入住登记未完成,请先确认或取消它,再恢复数据库。"))});
    QVERIFY(p.files.requests.isEmpty());
    QCOMPARE(p.ws.snapshot(), before);
    CheckInTest::openConfirmWindows().first()->close();
}

// The first start of a day writes a backup into backups/, later starts that day do not, and only
// the newest 30 of the program's own backups are kept.
void TestDataPage::dailyBackup()
{
    SORVANE_SKIP_ON_SERVER();
    Page p;
    importFixture(p.ws);
    QDir folder(Backup::folderFor(p.ws.databasePath()));
    QVERIFY(QDir().mkpath(folder.path()));
    for (int k = 1; k <= 31; ++k) {
        QFile f(folder.filePath(QStringLiteral("Sorvane-2025%1-120000.mdb").arg(1000 + k, 4, 10, QChar(u'0'))));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QFile other(folder.filePath(QStringLiteral("Sorvane-手工.mdb")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();

    p.w.dataPage()->backupForTheDay();
    QVERIFY(p.log.boxes.isEmpty());
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    QStringList todays = folder.entryList({QStringLiteral("Sorvane-%1-*.mdb").arg(today)}, QDir::Files);
    QCOMPARE(todays.size(), 1);
    QStringList all = folder.entryList({QStringLiteral("Sorvane-*.mdb")}, QDir::Files, QDir::Name);
    QCOMPARE(all.size(), 31); // 30 dated backups and the one of another name
    QVERIFY(all.contains(QStringLiteral("Sorvane-手工.mdb")));
    QVERIFY(!all.contains(QStringLiteral("Sorvane-20251001-120000.mdb")));
    QVERIFY(!all.contains(QStringLiteral("Sorvane-20251002-120000.mdb")));
    QVERIFY(all.contains(QStringLiteral("Sorvane-20251003-120000.mdb")));
    QVERIFY(FileForm::formOf(folder.filePath(todays[0])).none());

    MainWindow second(p.ws.dir());
    second.dataPage()->backupForTheDay();
    QCOMPARE(folder.entryList({QStringLiteral("Sorvane-%1-*.mdb").arg(today)}, QDir::Files), todays);
    QVERIFY(p.log.boxes.isEmpty());
}

// A backup that cannot be written is told once; the program goes on.
void TestDataPage::dailyBackupFailure()
{
    SORVANE_SKIP_ON_SERVER();
    Page p;
    QFile blocker(Backup::folderFor(p.ws.databasePath()));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder belongs
    blocker.close();
    p.w.dataPage()->backupForTheDay();
    QCOMPARE(p.log.boxes.size(), 1);
    QVERIFY2(p.log.boxes[0].text.startsWith(QStringLiteral("今天的自动备份未能完成:无法建立备份文件夹")), qPrintable(p.log.boxes[0].text));
    p.show();
    QCOMPARE(p.list("超级列表框_总览")->rowCount(), 4);
}

// On a server the page says how the data is backed up and offers no file backup or restore.
void TestDataPage::serverMode()
{
    Page p;
    if (!TestSupport::Workspace::onServer()) {
        QFile conf(QDir(p.ws.dir()).filePath(QStringLiteral("Sorvane.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("[database]\nhost=/nonexistent-socket-folder\ndbname=sorvane\nconnect_timeout=1\n");
    }
    p.show();
    QVERIFY(!child<QPushButton>(&p.w, "按钮_备份数据库")->isEnabled());
    QVERIFY(!child<QPushButton>(&p.w, "按钮_恢复数据库")->isEnabled());
    QCOMPARE(child<QLabel>(&p.w, "标签_备份说明")->text(), QStringLiteral("数据保存在数据库服务器上,请用服务器自带的工具(pg_dump)备份和恢复数据。"));
    p.w.dataPage()->backupForTheDay();
    QVERIFY(!QFileInfo::exists(Backup::folderFor(p.ws.databasePath())));
}

SORVANE_TEST_MAIN(TestDataPage)
#include "test_datapage.moc"
