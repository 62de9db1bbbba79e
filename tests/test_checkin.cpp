// The check-in form and the confirmation window: what a press of 登记入住 copies, the window it
// opens, the summary, and what 确认 stores (or, on any failure, does not store).
#include "core/DateTimeText.h"
#include "widgets/Failure.h"
#include "core/Residents.h"
#include "tests/checkin_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace CheckInTest;
using TestSupport::child;
using TestSupport::click;
using TestSupport::pick;
using TestSupport::typeInto;

namespace {

// The form's inputs as the test types them. Picks are combo indexes, with -1 meaning nothing
// picked. The brace order is name, studentNo, contact, roomNo, then gender, department, major,
// grade, klass, so Form{"甲", "1", "", "101"} fills the three required boxes and leaves every pick
// at -1.
struct Form {
    QString name, studentNo, contact, roomNo;
    int gender = -1, department = -1, major = -1, grade = -1, klass = -1;
};

// Sets every input, empty texts and -1 picks included, so that the whole form reflects f;
// department is set before major and grade before class.
void fill(MainWindow &w, const Form &f)
{
    typeInto(child<QLineEdit>(&w, "编辑框_入住姓名"), f.name);
    pick(child<QComboBox>(&w, "组合框_入住性别"), f.gender);
    pick(child<QComboBox>(&w, "组合框_入住院系"), f.department);
    pick(child<QComboBox>(&w, "组合框_入住专业"), f.major);
    typeInto(child<QLineEdit>(&w, "编辑框_入住学号"), f.studentNo);
    pick(child<QComboBox>(&w, "组合框_入住年级"), f.grade);
    pick(child<QComboBox>(&w, "组合框_入住班级"), f.klass);
    typeInto(child<QLineEdit>(&w, "编辑框_入住联系电话"), f.contact);
    typeInto(child<QLineEdit>(&w, "编辑框_入住房号"), f.roomNo);
}

// The usual student. Index 0 for gender, department, major and grade and index 2 for class come
// out, per pressCopiesTheForm, as 男, 经济技术分院, 计算机技术应用, 2006级 and 3班.
Form wang()
{
    return {"王伟", "2006010001", "13800000000", "101", 0, 0, 0, 0, 2};
}

// The lines of the summary as the window shows them.
QStringList shownLines(ConfirmWindow *c)
{
    // Split on \n; the comparisons in this file expect each piece to equal one summary line, label
    // and value, with nothing trailing.
    return child<QPlainTextEdit>(c, "编辑框1")->toPlainText().split(u'\n');
}

} // namespace

// Registers Form with the meta-type system, which QTest::addColumn<Form> and QFETCH need in order
// to carry it as test data.
Q_DECLARE_METATYPE(Form)

class TestCheckIn : public QObject {
    Q_OBJECT
private slots:
    void nothingPickedAtStart();
    void pressCopiesTheForm_data();
    void pressCopiesTheForm();
    void windowStandsAlone();
    void summaryText();
    void confirmStoresAndRaisesTheCount();
    void confirmIntoARoomThatIsNotThere();
    void requiredBoxesEmpty_data();
    void requiredBoxesEmpty();
    void questionsBeforeStoring_data();
    void questionsBeforeStoring();
    void roomDeletedWhileAsking();
    void roomChangedWhileAsking_data();
    void roomChangedWhileAsking();
    void quotesAndWildcardsStoredExactly();
    void secondPressReusesTheOpenWindow();
    void cancelOrCloseStoresNothing_data();
    void cancelOrCloseStoresNothing();
    void failureStoresNothing_data();
    void failureStoresNothing();
    void storeCheckInAlone();
};

void TestCheckIn::nothingPickedAtStart()
{
    TestSupport::Workspace ws;
    MainWindow w(ws.dir());
    // Every pick box starts with nothing chosen, so an untouched pick copies as an empty string.
    for (const char *name : {"组合框_入住性别", "组合框_入住院系", "组合框_入住专业", "组合框_入住年级", "组合框_入住班级"})
        QCOMPARE(child<QComboBox>(&w, name)->currentIndex(), -1);
    // The stored classes 1班..10班 stand first, followed by 11班..30班.
    QCOMPARE(child<QComboBox>(&w, "组合框_入住班级")->count(), 30);
    // Index i reads (i + 1)班: index 9 is 10班, and the last of the 30, index 29, is 30班.
    QCOMPARE(child<QComboBox>(&w, "组合框_入住班级")->itemText(9), QString("10班"));
    QCOMPARE(child<QComboBox>(&w, "组合框_入住班级")->itemText(29), QString("30班"));
}

void TestCheckIn::pressCopiesTheForm_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<QStringList>("expected"); // Name, Gender, StudentNo, RoomNo, Department, Major, GradeClass, Contact
    // Grade index 0 gives 2006级 and class index 2 gives 3班, joined as 2006级3班.
    QTest::newRow("everything") << wang()
                                << QStringList{"王伟", "男", "2006010001", "101", "经济技术分院", "计算机技术应用", "2006级3班", "13800000000"};
    // Unpicked boxes copy as empty strings, and the contact is optional: the window opens with it
    // empty.
    QTest::newRow("only the required boxes, nothing picked") << Form{"甲", "1", "", "101"} << QStringList{"甲", "", "1", "101", "", "", "", ""};
    // Grade index 1 is 2007级; with no class picked, the text is the grade alone.
    QTest::newRow("grade without class") << Form{"甲", "1", "", "101", -1, -1, -1, 1, -1} << QStringList{"甲", "", "1", "101", "", "", "2007级", ""};
    // Gender index 1 is 女; class index 9 is 10班, stored with no grade in front.
    QTest::newRow("class without grade") << Form{"甲", "1", "", "101", 1, -1, -1, -1, 9} << QStringList{"甲", "女", "1", "101", "", "", "10班", ""};
    // Leading and trailing blanks and quotes are copied untouched; the required-box check treats a
    // blank-only box as empty, but text with content keeps its blanks. Grade 2 with class 0 gives
    // 2008级1班.
    QTest::newRow("blanks and quotes as typed")
        << Form{" O'Brien ", " 20'06 ", "  ", "1'01 ", -1, -1, -1, 2, 0}
        << QStringList{" O'Brien ", "", " 20'06 ", "1'01 ", "", "", "2008级1班", "  "};
}

void TestCheckIn::pressCopiesTheForm()
{
    QFETCH(Form, form);
    QFETCH(QStringList, expected);
    TestSupport::Workspace ws;
    const QString before = ws.snapshot();
    MainWindow w(ws.dir());
    fill(w, form);
    // Widened by one second, so that a time kept to whole seconds, and so up to a second before
    // the press, still falls inside the range.
    const QDateTime pressedFrom = QDateTime::currentDateTime().addMSecs(-1000);
    click(child<QPushButton>(&w, "按钮_登记入住"));
    const QDateTime pressedTo = QDateTime::currentDateTime();

    const PendingCheckIn &r = w.state().pendingCheckIn;
    QCOMPARE((QStringList{r.Name, r.Gender, r.StudentNo, r.RoomNo, r.Department, r.Major, r.GradeClass, r.Contact}), expected);
    QVERIFY(r.CheckInTime >= pressedFrom && r.CheckInTime <= pressedTo);

    // The window shows the record; the form keeps what was typed; nothing is stored yet.
    const QList<ConfirmWindow *> open = openConfirmWindows();
    // One press opens exactly one confirmation window.
    QCOMPARE(open.size(), 1);
    // The summary orders its lines differently from the record: the room number comes after the
    // class, so expected[4] to expected[6] come before expected[3]; the time line uses
    // dateTimeText.
    QCOMPARE(shownLines(open.first()),
             (QStringList{"姓名: " + expected[0], "性别: " + expected[1], "学号: " + expected[2], "院系: " + expected[4],
                          "专业: " + expected[5], "班级: " + expected[6], "入住房号: " + expected[3],
                          "联系方式: " + expected[7], "入住登记时间: " + dateTimeText(r.CheckInTime)}));
    QCOMPARE(child<QLineEdit>(&w, "编辑框_入住姓名")->text(), form.name);
    QCOMPARE(child<QLineEdit>(&w, "编辑框_入住房号")->text(), form.roomNo);
    // Nothing is written until 确认 is pressed.
    QCOMPARE(ws.snapshot(), before);
}

void TestCheckIn::windowStandsAlone()
{
    TestSupport::Workspace ws;
    MainWindow w(ws.dir());
    fill(w, wang());
    click(child<QPushButton>(&w, "按钮_登记入住"));
    ConfirmWindow *c = openConfirmWindows().value(0);
    QVERIFY(c);
    QVERIFY(c->isWindow());
    // A top-level window with no parent widget and no modality, at a fixed place and size.
    QCOMPARE(c->parentWidget(), nullptr);
    QCOMPARE(c->windowModality(), Qt::NonModal);
    QCOMPARE(c->windowTitle(), QString("确认窗口"));
    QCOMPARE(c->pos(), QPoint(50, 50));
    QCOMPARE(c->size(), QSize(333, 254));
    QCOMPARE(child<QPushButton>(c, "按钮1")->text(), QString("确认"));
    QCOMPARE(child<QPushButton>(c, "按钮2")->text(), QString("取消"));
    QVERIFY(child<QPlainTextEdit>(c, "编辑框1")->isReadOnly());
    // The window owns its own Database child, distinct from the main window's, so a confirmation
    // opens and closes a connection of its own.
    QCOMPARE(child<Database>(c, "外部数据库1"), &c->database());
    QVERIFY(&c->database() != &w.database());
    // The main window stays usable while the confirmation is open.
    QVERIFY(w.isEnabled() && !QApplication::activeModalWidget());
    // The main form still takes typing while the window is open.
    typeInto(child<QLineEdit>(&w, "编辑框_入住姓名"), "李");
    QCOMPARE(child<QLineEdit>(&w, "编辑框_入住姓名")->text(), QString("李"));
}

void TestCheckIn::summaryText()
{
    // Fields in PendingCheckIn order: Name, Gender, StudentNo, RoomNo, Department, Major,
    // GradeClass, Contact, CheckInTime.
    PendingCheckIn r{"王伟", "男", "2006010001", "101", "经济技术分院", "电子商务", "2006级1班", "866",
                     QDateTime(QDate(2008, 9, 1), QTime(8, 5, 9))};
    // Lines are joined by \r\n with none after the last, and the time is written with zero-padded
    // fields, so 8:05:09 becomes 08:05:09.
    QCOMPARE(confirmationSummary(r),
             QString("姓名: 王伟\r\n性别: 男\r\n学号: 2006010001\r\n院系: 经济技术分院\r\n专业: 电子商务\r\n"
                     "班级: 2006级1班\r\n入住房号: 101\r\n联系方式: 866\r\n入住登记时间: 2008-09-01 08:05:09"));
    // An empty record still gives every label, each with nothing after ": ".
    r = PendingCheckIn{};
    r.CheckInTime = QDateTime(QDate(2008, 9, 1), QTime(8, 5, 9));
    QCOMPARE(confirmationSummary(r),
             QString("姓名: \r\n性别: \r\n学号: \r\n院系: \r\n专业: \r\n班级: \r\n入住房号: \r\n联系方式: \r\n入住登记时间: 2008-09-01 08:05:09"));
}

void TestCheckIn::confirmStoresAndRaisesTheCount()
{
    TestSupport::Workspace ws;
    // Two rooms with the same count, so the test can see that only the chosen one is raised.
    addRoom(ws, "101", "4", "2");
    addRoom(ws, "102", "4", "2");
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    fill(w, wang());
    click(child<QPushButton>(&w, "按钮_登记入住"));
    ConfirmWindow *c = openConfirmWindows().value(0);
    QVERIFY(c);
    // The text after the label on the summary's last line; the stored row must hold exactly this,
    // so the stored time and the shown time agree.
    const QString shownTime = shownLines(c).last().mid(QString("入住登记时间: ").size());
    // QPointer clears itself when the window is destroyed; QTRY_VERIFY below keeps processing
    // events until then, so a deletion left to the event loop is still seen.
    QPointer<ConfirmWindow> watch(c);
    click(child<QPushButton>(c, "按钮1"));

    QCOMPARE(describeAll(log.boxes), QStringList{plainBox("录入成功")});
    // Stored column order: student number, name, room, gender, department, major, class, contact,
    // time.
    QCOMPARE(ws.rows("select * from 个人信息"),
             (QList<QStringList>{{"2006010001", "王伟", "101", "男", "经济技术分院", "计算机技术应用", "2006级3班", "13800000000", shownTime}}));
    // 101 goes from 2 to 3, and 102 stays at 2.
    QCOMPARE(occupancy(ws, "101"), QString("3"));
    QCOMPARE(occupancy(ws, "102"), QString("2"));
    // The raised count is still stored as an integer, not turned into text or a real.
    QCOMPARE(ws.scalar("select typeof(已住人数) from 宿舍信息 where 宿舍号='101'"), QString("integer"));
    // The window closes and is gone. The form is ready for the next student of the class: the
    // student's own fields are empty, the picks stay.
    QVERIFY(openConfirmWindows().isEmpty());
    QTRY_VERIFY(watch.isNull());
    // The pending record keeps the last student after the form is cleared.
    QCOMPARE(w.state().pendingCheckIn.StudentNo, QString("2006010001"));
    for (const char *own : {"编辑框_入住姓名", "编辑框_入住学号", "编辑框_入住联系电话", "编辑框_入住房号"})
        QCOMPARE(child<QLineEdit>(&w, own)->text(), QString());
    QStringList picks;
    for (const char *kept : {"组合框_入住性别", "组合框_入住院系", "组合框_入住专业", "组合框_入住年级", "组合框_入住班级"})
        picks << child<QComboBox>(&w, kept)->currentText();
    QCOMPARE(picks, (QStringList{"男", "经济技术分院", "计算机技术应用", "2006级", "3班"}));
    // The main window's connection is not left open after the confirmation.
    QVERIFY(!w.database().isOpen());
}

// A number that names no room stores nothing; the window stays open, so that the number can be
// corrected in the form and the form pressed again.
void TestCheckIn::confirmIntoARoomThatIsNotThere()
{
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "3");
    const QString before = ws.snapshot();
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    Form f = wang();
    // No room 999 exists; only 101 does.
    f.roomNo = "999";
    fill(w, f);
    click(child<QPushButton>(&w, "按钮_登记入住"));
    ConfirmWindow *c = openConfirmWindows().value(0);
    click(child<QPushButton>(c, "按钮1"));
    QCOMPARE(describeAll(log.boxes), QStringList{plainBox("录入失败,宿舍号不存在")});
    QCOMPARE(ws.snapshot(), before);
    // Still the same window, neither closed nor replaced.
    QCOMPARE(openConfirmWindows(), QList<ConfirmWindow *>{c});

    log.clear();
    // Pressing the form again copies the corrected number into the window that is already open.
    typeInto(child<QLineEdit>(&w, "编辑框_入住房号"), "101");
    click(child<QPushButton>(&w, "按钮_登记入住"));
    QCOMPARE(openConfirmWindows(), QList<ConfirmWindow *>{c});
    click(child<QPushButton>(c, "按钮1"));
    // Only the success box: 101 held 3 of 4, so no question came first, and it now holds 4.
    QCOMPARE(describeAll(log.boxes), QStringList{plainBox("录入成功")});
    QCOMPARE(ws.scalar("select 宿舍号 from 个人信息 where 学号='2006010001'"), QString("101"));
    QCOMPARE(occupancy(ws, "101"), QString("4"));
}

// Without a name, a student number and a room number (blanks alone count as none) no window opens.
void TestCheckIn::requiredBoxesEmpty_data()
{
    QTest::addColumn<Form>("form");
    QTest::newRow("all empty") << Form{};
    // Two blanks as the name count as no name.
    QTest::newRow("name only blanks") << Form{"  ", "1", "", "101"};
    QTest::newRow("no student number") << Form{"甲", "", "", "101"};
    // A tab counts as a blank as well.
    QTest::newRow("student number only blanks") << Form{"甲", "\t ", "", "101"};
    QTest::newRow("no room number") << Form{"甲", "1", "", ""};
}

void TestCheckIn::requiredBoxesEmpty()
{
    QFETCH(Form, form);
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "0");
    const QString before = ws.snapshot();
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    fill(w, form);
    click(child<QPushButton>(&w, "按钮_登记入住"));
    // One message box, no window and no write.
    QCOMPARE(describeAll(log.boxes), QStringList{plainBox("请填写姓名、学号和宿舍号!")});
    QVERIFY(openConfirmWindows().isEmpty());
    QCOMPARE(ws.snapshot(), before);
}

// A full or over-full room, or a room for the other gender, is asked about (是/否, 否 the
// default) before anything is stored. 否 stores nothing and keeps the window open; 是 stores.
void TestCheckIn::questionsBeforeStoring_data()
{
    QTest::addColumn<QString>("capacity");
    QTest::addColumn<QString>("occupied");
    QTest::addColumn<QString>("roomGender");
    QTest::addColumn<int>("studentGender"); // 0 男, 1 女, -1 none
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<bool>("yes");
    // Each full-room question carries the occupied count, then the capacity: 4 and 4 here, 5 and 4
    // in the over-full text.
    const QString full = "该宿舍已住满(已住4人,可住4人),仍要入住吗?";
    const QString overFull = "该宿舍已住满(已住5人,可住4人),仍要入住吗?";
    const QString girls = "该宿舍为女生宿舍,仍要入住吗?";
    // Each single question is run once answered 否 and once answered 是.
    for (bool yes : {false, true}) {
        const char *answer = yes ? "是" : "否";
        QTest::addRow("full, %s", answer) << "4" << "4" << "男" << 0 << QStringList{full} << yes;
        QTest::addRow("over-full, %s", answer) << "4" << "5" << "男" << 0 << QStringList{overFull} << yes;
        QTest::addRow("other gender, %s", answer) << "4" << "1" << "女" << 0 << QStringList{girls} << yes;
    }
    // Both questions apply: the full-room one comes first, then the gender one.
    QTest::newRow("full and other gender, both 是") << "4" << "4" << "女" << 0 << QStringList{full, girls} << true;
    // A room with no gender asks nothing, even of a student with a set gender; 1 of 4 is not full.
    QTest::newRow("room without gender asks nothing") << "4" << "1" << "" << 0 << QStringList{} << true;
    // A student with no gender picked is not asked about a 女 room.
    QTest::newRow("student without gender asks nothing") << "4" << "1" << "女" << -1 << QStringList{} << true;
}

void TestCheckIn::questionsBeforeStoring()
{
    QFETCH(QString, capacity);
    QFETCH(QString, occupied);
    QFETCH(QString, roomGender);
    QFETCH(int, studentGender);
    QFETCH(QStringList, questions);
    QFETCH(bool, yes);
    TestSupport::Workspace ws;
    addRoom(ws, "101", capacity, occupied, roomGender);
    // One resident row per occupied place, so the residents and the count agree before the
    // check-in.
    for (int i = 0; i < occupied.toInt(); ++i)
        addResident(ws, QString("S%1").arg(i), "住户", "101");
    const QString before = ws.snapshot();
    TestSupport::MessageLog log;
    // The answer given to the yes/no boxes this log handles.
    log.unqueuedYesNo = yes ? Messages::Answer::Yes : Messages::Answer::No;
    MainWindow w(ws.dir());
    Form f = wang();
    f.gender = studentGender;
    fill(w, f);
    click(child<QPushButton>(&w, "按钮_登记入住"));
    ConfirmWindow *c = openConfirmWindows().value(0);
    // Points the log at the confirmation window's own connection, so each box records whether that
    // connection was open while the box was shown.
    log.watched = &c->database();
    click(child<QPushButton>(c, "按钮1"));

    QStringList expected;
    for (const QString &q : questions)
        expected << describe({q, QString(), Messages::Buttons::YesNo});
    // No box, question or outcome, finds the file open: nothing is held while a person reads.
    QCOMPARE(log.openWhileShown, QList<bool>(log.boxes.size(), false));
    if (!yes) {
        // 否 to the first question stops there: no second question is shown, nothing is written and
        // the window stays.
        QCOMPARE(describeAll(log.boxes), expected.mid(0, 1));
        QCOMPARE(ws.snapshot(), before);
        QCOMPARE(openConfirmWindows(), QList<ConfirmWindow *>{c});
        return;
    }
    expected << plainBox("录入成功");
    QCOMPARE(describeAll(log.boxes), expected);
    // The count rises by one, for example from 5 to 6 for the over-full room.
    QCOMPARE(occupancy(ws, "101"), QString::number(occupied.toInt() + 1));
    QVERIFY(TestSupport::driftedRooms({}, TestSupport::roomCounts(ws)).isEmpty());
    // After a success the window closes.
    QVERIFY(openConfirmWindows().isEmpty());
}

// Another desk deletes the room while the question is open: the transaction checks the room
// again, stores nothing and says the room is not there; the window stays open.
void TestCheckIn::roomDeletedWhileAsking()
{
    TestSupport::Workspace ws;
    // 1 of 1, so 确认 first asks the full-room question.
    addRoom(ws, "101", "1", "1");
    addResident(ws, "S0", "住户", "101");
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    fill(w, wang());
    click(child<QPushButton>(&w, "按钮_登记入住"));
    ConfirmWindow *c = openConfirmWindows().value(0);
    QStringList shown;
    // Replaces the answers: every box text is recorded, plain boxes get Ok, and at the yes/no
    // question both tables are emptied before 是 is given, acting as the other desk.
    Messages::setResponder([&](const Messages::Box &box) {
        shown << box.text;
        if (box.buttons != Messages::Buttons::YesNo)
            return Messages::Answer::Ok;
        ws.execAll({"delete from 个人信息", "delete from 宿舍信息"});
        return Messages::Answer::Yes;
    });
    click(child<QPushButton>(c, "按钮1"));
    QCOMPARE(shown, (QStringList{"该宿舍已住满(已住1人,可住1人),仍要入住吗?", "录入失败,宿舍号不存在"}));
    // Both tables stay empty: the check-in added neither a resident nor a room.
    QCOMPARE(ws.scalar("select count(*) from 个人信息"), QString("0"));
    QCOMPARE(ws.scalar("select count(*) from 宿舍信息"), QString("0"));
    QCOMPARE(openConfirmWindows(), QList<ConfirmWindow *>{c});
}

// Another desk fills the room, or keeps it for the other gender, while a question about the room
// is open: the check-in's transaction judges the room again with what was agreed, stores nothing
// and says what changed; the window stays open, and 确认 asks about the room as it is now.
void TestCheckIn::roomChangedWhileAsking_data()
{
    QTest::addColumn<QString>("roomGender");
    QTest::addColumn<QString>("capacity");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QStringList>("meanwhile");
    QTest::addColumn<QString>("told");
    // After the change the room is both full and 女, so the second 确认 asks both questions, the
    // full-room one first.
    QTest::addColumn<QStringList>("askedAgain");
    // A 男 student and a 女 room with 1 of 2: at first only the gender question is asked; meanwhile
    // a second resident fills the room to 2 of 2.
    QTest::newRow("filled")
        << "女" << "2" << "该宿舍为女生宿舍,仍要入住吗?"
        << QStringList{"insert into 个人信息(学号,姓名,宿舍号) values ('S1','住户','101')", "update 宿舍信息 set 已住人数=2 where 宿舍号='101'"}
        << "宿舍101刚刚已住满(已住2人,可住2人),未入住。请再按“确认”重新确认。"
        << QStringList{"该宿舍已住满(已住2人,可住2人),仍要入住吗?", "该宿舍为女生宿舍,仍要入住吗?"};
    // A room with no gender at 1 of 1: at first only the full-room question is asked; meanwhile
    // the room is set to 女.
    QTest::newRow("kept for the other gender")
        << "" << "1" << "该宿舍已住满(已住1人,可住1人),仍要入住吗?"
        << QStringList{"update 宿舍信息 set 入住性别='女' where 宿舍号='101'"}
        << "宿舍101刚刚改为女生宿舍,未入住。请再按“确认”重新确认。"
        << QStringList{"该宿舍已住满(已住1人,可住1人),仍要入住吗?", "该宿舍为女生宿舍,仍要入住吗?"};
}

void TestCheckIn::roomChangedWhileAsking()
{
    QFETCH(QString, roomGender);
    QFETCH(QString, capacity);
    QFETCH(QString, asked);
    QFETCH(QStringList, meanwhile);
    QFETCH(QString, told);
    QFETCH(QStringList, askedAgain);
    TestSupport::Workspace ws;
    // One resident, matching the count of 1.
    addRoom(ws, "101", capacity, "1", roomGender);
    addResident(ws, "S0", "住户", "101");
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    fill(w, wang()); // 男
    click(child<QPushButton>(&w, "按钮_登记入住"));
    ConfirmWindow *c = openConfirmWindows().value(0);
    QStringList shown;
    bool changed = false;
    Messages::setResponder([&](const Messages::Box &box) {
        shown << box.text;
        if (box.buttons != Messages::Buttons::YesNo)
            return Messages::Answer::Ok;
        // std::exchange returns the old flag and sets it, so the change runs only at the first
        // question; every later question is simply answered 是.
        if (!std::exchange(changed, true))
            ws.execAll(meanwhile);
        return Messages::Answer::Yes;
    });
    click(child<QPushButton>(c, "按钮1"));
    // Exactly the first question and the report of the change, with no success box.
    QCOMPARE(shown, (QStringList{asked, told}));
    QCOMPARE(ws.scalar("select count(*) from 个人信息 where 学号='2006010001'"), QString("0"));
    QCOMPARE(TestSupport::countsOff(ws), QStringList());
    QCOMPARE(openConfirmWindows(), QList<ConfirmWindow *>{c});

    shown.clear();
    // A second 确认 judges the room afresh: both questions, then the store.
    click(child<QPushButton>(c, "按钮1"));
    QCOMPARE(shown, askedAgain + QStringList{"录入成功"});
    QCOMPARE(ws.scalar("select 宿舍号 from 个人信息 where 学号='2006010001'"), QString("101"));
    QCOMPARE(TestSupport::countsOff(ws), QStringList());
}

// Quotes are stored as typed, and the room is found by its exact number: a _ in it is no
// wildcard, so 1001 is left alone when 10_1 fills up.
void TestCheckIn::quotesAndWildcardsStoredExactly()
{
    TestSupport::Workspace ws;
    addRoom(ws, "1001", "4", "0");
    // 1001 would match 10_1 too if the room were looked up with like, where _ is a wildcard.
    addRoom(ws, "10_1", "4", "0");
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    // The student number holds a quote and a whole statement, and the contact a lone quote; all
    // must end up stored as plain text.
    fill(w, Form{"O'Brien", "x'); delete from 宿舍信息; --", "'", "10_1", 0, 0, 0, 0, 0});
    click(child<QPushButton>(&w, "按钮_登记入住"));
    click(child<QPushButton>(openConfirmWindows().value(0), "按钮1"));
    QCOMPARE(describeAll(log.boxes), QStringList{plainBox("录入成功")});
    QCOMPARE(ws.rows("select 学号, 姓名, 宿舍号, 个人联系方式 from 个人信息"),
             (QList<QStringList>{{"x'); delete from 宿舍信息; --", "O'Brien", "10_1", "'"}}));
    QCOMPARE(occupancy(ws, "10_1"), QString("1"));
    // 1001 stays at 0.
    QCOMPARE(occupancy(ws, "1001"), QString("0"));
}

// A second press while the window is open replaces the record and refreshes that one window:
// only the second student is stored, once.
void TestCheckIn::secondPressReusesTheOpenWindow()
{
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "0");
    // 202 is kept for 女, which li's gender index 1 matches, so no question comes before the store.
    addRoom(ws, "202", "4", "0", "女");
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    fill(w, wang());
    click(child<QPushButton>(&w, "按钮_登记入住"));
    ConfirmWindow *first = openConfirmWindows().value(0);
    QVERIFY(first);

    // Grade index 1 with class 0 gives 2007级1班.
    Form li{"李娜", "2007020002", "139", "202", 1, 0, 0, 1, 0};
    fill(w, li);
    click(child<QPushButton>(&w, "按钮_登记入住"));
    // The same window, now showing the second student.
    QCOMPARE(openConfirmWindows(), QList<ConfirmWindow *>{first});
    QCOMPARE(shownLines(first).first(), QString("姓名: 李娜"));
    QCOMPARE(shownLines(first).at(6), QString("入住房号: 202"));
    // Still nine lines: the summary is replaced, not added to.
    QCOMPARE(shownLines(first).size(), 9);

    click(child<QPushButton>(first, "按钮1"));
    // Only li is stored, once; the first press's student was never written to 101.
    QCOMPARE(ws.rows("select 学号, 宿舍号 from 个人信息"), (QList<QStringList>{{"2007020002", "202"}}));
    QCOMPARE(occupancy(ws, "202"), QString("1"));
    QCOMPARE(occupancy(ws, "101"), QString("0"));
    QCOMPARE(describeAll(log.boxes), QStringList{plainBox("录入成功")});

    // Once confirmed, a new press opens a fresh window with the new values.
    fill(w, li);
    click(child<QPushButton>(&w, "按钮_登记入住"));
    QCOMPARE(openConfirmWindows().size(), 1);
    // The confirmed window is gone, so the press opens a new one.
    QVERIFY(openConfirmWindows().first() != first);
}

void TestCheckIn::cancelOrCloseStoresNothing_data()
{
    QTest::addColumn<bool>("byCancel");
    QTest::newRow("取消") << true;
    QTest::newRow("window closed") << false;
}

void TestCheckIn::cancelOrCloseStoresNothing()
{
    QFETCH(bool, byCancel);
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "1");
    const QString before = ws.snapshot();
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    fill(w, wang());
    click(child<QPushButton>(&w, "按钮_登记入住"));
    ConfirmWindow *c = openConfirmWindows().value(0);
    if (byCancel)
        click(child<QPushButton>(c, "按钮2"));
    else
        c->close();
    // Either way the window goes and nothing is written.
    QVERIFY(openConfirmWindows().isEmpty());
    QCOMPARE(ws.snapshot(), before);
    QVERIFY(log.boxes.isEmpty());

    // A new press shows the new values; the cancelled ones are gone.
    typeInto(child<QLineEdit>(&w, "编辑框_入住姓名"), "赵六");
    click(child<QPushButton>(&w, "按钮_登记入住"));
    QCOMPARE(shownLines(openConfirmWindows().value(0)).first(), QString("姓名: 赵六"));
}

// Any failure of the confirmation stores nothing at all, says so, and closes the window.
void TestCheckIn::failureStoresNothing_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    // The message names the student already stored under this number, and that student's room.
    QTest::newRow("student number already checked in") << "duplicate" << "录入失败,请检查学号是否重复(学号2006010001已登记为张三,宿舍102)";
    QTest::newRow("another desk holds the write lock") << "locked" << "数据库正忙,请稍后再试";
    QTest::newRow("the count update is refused") << "update refused" << "录入失败";
    QTest::newRow("a count that is not a number") << "text count" << kSchemaMismatchMessage;
    QTest::newRow("database file missing") << "missing" << "无法打开数据库文件: <path>";
}

void TestCheckIn::failureStoresNothing()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    if (situation != "duplicate")
        SORVANE_SKIP_ON_SERVER();
    TestSupport::Workspace ws;
    // In the text count case, the quotes make the stored occupancy the text two rather than a
    // number.
    addRoom(ws, "101", "4", situation == "text count" ? "'two'" : "2");
    if (situation == "duplicate")
        addResident(ws, "2006010001", "张三", "102");
    if (situation == "update refused")
        ws.exec("create trigger refuse before update on 宿舍信息 begin select raise(abort, 'refused'); end");
    const QString before = ws.snapshot();
    TestSupport::MessageLog log;
    MainWindow w(ws.dir());
    fill(w, wang());
    click(child<QPushButton>(&w, "按钮_登记入住"));
    ConfirmWindow *c = openConfirmWindows().value(0);
    QVERIFY(c);
    // Moved away after the window opened, so only the open at 确认 fails.
    if (situation == "missing")
        QVERIFY(QFile::rename(ws.databasePath(), ws.databasePath() + ".away"));
    {
        // The lock lives only for the click; leaving the block releases it before the snapshot
        // reads the file.
        std::unique_ptr<TestSupport::AnotherDeskWriting> lock;
        if (situation == "locked")
            lock = std::make_unique<TestSupport::AnotherDeskWriting>(ws.databasePath());
        click(child<QPushButton>(c, "按钮1"));
    }
    if (situation == "missing") {
        QVERIFY(!QFile::exists(ws.databasePath()));
        // Moved back so that the snapshot can be compared with the one taken before.
        QVERIFY(QFile::rename(ws.databasePath() + ".away", ws.databasePath()));
    }
    QCOMPARE(describeAll(log.boxes), QStringList{plainBox(QString(message).replace("<path>", ws.databasePath()))});
    QCOMPARE(ws.snapshot(), before);
    // Unlike a missing room, a failure closes the window.
    QVERIFY(openConfirmWindows().isEmpty());
}

// The data work alone, as another desk's process runs it: a refused insert leaves no trace, and
// a resident stored twice in a row is refused the second time.
void TestCheckIn::storeCheckInAlone()
{
    TestSupport::Workspace ws;
    addRoom(ws, "101", "4", "0");
    // A bare Database with no window, as another desk's process would hold it.
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    PendingCheckIn r{"王伟", "男", "1", "101", "", "", "", "", QDateTime(QDate(2008, 9, 1), QTime(8, 0))};
    QVERIFY(Residents::checkIn(db, r).ok);
    // No transaction is left open, after the success or after the refused duplicate.
    QVERIFY(!db.inTransaction());
    QCOMPARE(Residents::checkIn(db, r).cause, Cause::DuplicateKey);
    QVERIFY(!db.inTransaction());
    QCOMPARE(occupancy(ws, "101"), QString("1"));
    // The time is stored as the text 2008-09-01 08:00:00, from QTime(8, 0).
    QCOMPARE(ws.rows("select 学号, 入住日期 from 个人信息"), (QList<QStringList>{{"1", "2008-09-01 08:00:00"}}));
    QVERIFY(Residents::checkOut(db, "1").ok);
    // A second checkout finds no row, so the count drops only once, from 1 to 0.
    QCOMPARE(Residents::checkOut(db, "1").cause, Cause::NoSuchRow);
    QVERIFY(!db.inTransaction());
    QCOMPARE(occupancy(ws, "101"), QString("0"));
    db.close();
}

SORVANE_TEST_MAIN(TestCheckIn)
#include "test_checkin.moc"
