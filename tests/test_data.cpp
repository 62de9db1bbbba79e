// The data layer on a real database file: the major-list rules, the conversions, opening and
// closing, reads past the end, a missing file, a refused duplicate, a write lock held by another
// connection, and a file of the wrong form.
#include "data/Convert.h"
#include "data/Database.h"
#include "data/MajorList.h"
#include "data/Statements.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

using TestSupport::Workspace;

// Each private slot is a test function that QtTest runs in turn; a slot ending in _data fills the
// rows that the slot of the same name reads with QFETCH, once per row. Tests that need the
// database file itself call SORVANE_SKIP_ON_SERVER first.
class TestData : public QObject {
    Q_OBJECT
private slots:
    void failuresAreLoggedWithoutValues();
    void walkBrokenOffIsAFailure();
    void typedWholeNumbers_data();
    void typedWholeNumbers();
    void majorListRead_data();
    void majorListRead();
    void majorListRemove_data();
    void majorListRemove();
    void majorListAdd();
    void toInt32_data();
    void toInt32();
    void numberKinds();

    void openAndCloseAreIdempotent();
    void missingFileIsNotCreatedAndStatementsFail();
    void walkAndReadsPastTheEnd();
    void duplicateKeysAreRefused();
    void departmentsComeBackInStoredOrder();
    void rowsChangedIsReported();
    void quotedValuesStoreExactly();
    void valuesApartStoreExactly();
    void fileIsReadThroughSqlitesOwnHandle();
    void writeWaitsForAnotherDeskThenFails();
    void transactionRollsBackOnClose();
    void wrongFormIsReported();
};

// The stored form ends every major with '|'. Text after the last bar is not a major, so "A|B"
// reads as A alone. An empty entry between two bars is kept as the empty text, and a major listed
// twice comes back twice.
void TestData::majorListRead_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("majors");
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("two") << "A|B|" << QStringList{"A", "B"};
    QTest::newRow("empty entry") << "A||B|" << QStringList{"A", "", "B"};
    QTest::newRow("only empty entry") << "|" << QStringList{""};
    QTest::newRow("remainder is not a major") << "A|B" << QStringList{"A"};
    QTest::newRow("twice") << "A|A|" << QStringList{"A", "A"};
}

void TestData::majorListRead()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, majors);
    QCOMPARE(MajorList::read(stored), majors);
}

// Only the first entry equal to the whole name goes, compared case by case, so "A|B|A|" loses its
// first A. The name must match an entry from bar to bar: in "XA|A|", removing A leaves "XA|". An
// empty name removes the first empty entry and nothing else, and a list that lacks the name comes
// back unchanged.
void TestData::majorListRemove_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("major");
    QTest::addColumn<QString>("after");
    QTest::newRow("first of two") << "A|B|" << "A" << "B|";
    QTest::newRow("second of two") << "A|B|" << "B" << "A|";
    QTest::newRow("only one") << "A|" << "A" << "";
    QTest::newRow("listed twice: earlier goes") << "A|B|A|" << "A" << "B|A|";
    QTest::newRow("longer major ending in the name stays") << "XA|A|" << "A" << "XA|";
    QTest::newRow("only a longer major: unchanged") << "XA|B|" << "A" << "XA|B|";
    QTest::newRow("absent") << "A|B|" << "C" << "A|B|";
    QTest::newRow("empty name, no empty entry") << "A|B|" << "" << "A|B|";
    QTest::newRow("empty name, empty entry inside") << "A||B|" << "" << "A|B|";
    QTest::newRow("empty name, empty entry first") << "|A|" << "" << "A|";
    QTest::newRow("case sensitive") << "a|A|" << "A" << "a|";
    QTest::newRow("from empty") << "" << "A" << "";
}

void TestData::majorListRemove()
{
    QFETCH(QString, stored);
    QFETCH(QString, major);
    QFETCH(QString, after);
    QCOMPARE(MajorList::remove(stored, major), after);
}

// The name is appended as given followed by '|', with no trimming and no check, so an empty name
// adds an empty entry. A name that holds a bar turns into two majors when read back: "x|y" is
// stored as "x|y|" and reads as x and y.
void TestData::majorListAdd()
{
    QCOMPARE(MajorList::add("", "A"), QString("A|"));
    QCOMPARE(MajorList::add("A|", "B"), QString("A|B|"));
    QCOMPARE(MajorList::add("A|", ""), QString("A||"));
    QCOMPARE(MajorList::add("A|", " A "), QString("A| A |"));
    QCOMPARE(MajorList::read(MajorList::add("", "x|y")), QStringList({"x", "y"}));
}

// The leading number is read: leading blanks, tabs and newlines are skipped, one sign is allowed,
// then ASCII digits are taken up to the first other character. "1 2" gives 1 and "3.9" gives 3,
// and text with no digits gives 0. Values past 32 bits are clamped to the int range. A full-width
// digit counts as no digit here, although typedWholeNumber accepts it.
void TestData::toInt32_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "4" << 4;
    QTest::newRow("leading zero") << "04" << 4;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("blanks and sign") << "  -12x" << -12;
    QTest::newRow("plus") << "+7" << 7;
    QTest::newRow("fraction") << "3.9" << 3;
    QTest::newRow("inner blank") << "1 2" << 1;
    QTest::newRow("sign alone") << "-" << 0;
    QTest::newRow("tab and newline skipped") << "\t\n5" << 5;
    QTest::newRow("full-width digit is no digit") << "５" << 0;
    QTest::newRow("beyond 32 bits") << "99999999999999999999" << 2147483647;
    // The lowest int is written through a 64-bit literal because -2147483648 as a plain literal
    // negates 2147483648, which does not fit an int.
    QTest::newRow("below 32 bits") << "-99999999999999999999" << int(-2147483648LL);
    QTest::newRow("max") << "2147483647" << 2147483647;
}

void TestData::toInt32()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(Convert::toInt32(text), value);
}

// toNumber takes integer and floating QVariants and flags integers as whole; it refuses text, even
// digits. toInt32 on the result cuts toward zero (3.9 gives 3, -3.9 gives -3) and clamps, so 1 <<
// 40 gives INT_MAX. toText prints the double 12.0 without a fraction.
void TestData::numberKinds()
{
    Convert::Number n;
    QVERIFY(Convert::toNumber(QVariant(qint64(5)), n) && n.whole && n.toInt32() == 5);
    QVERIFY(Convert::toNumber(QVariant(short(-3)), n) && n.whole && n.toInt32() == -3);
    QVERIFY(Convert::toNumber(QVariant(3.9), n) && !n.whole && n.toInt32() == 3);
    QVERIFY(Convert::toNumber(QVariant(-3.9f), n) && n.toInt32() == -3);
    QVERIFY(Convert::toNumber(QVariant(qint64(1) << 40), n) && n.toInt32() == 2147483647);
    QVERIFY(!Convert::toNumber(QVariant(QStringLiteral("4")), n));
    QCOMPARE(Convert::toText(QVariant(qint64(12))), QString("12"));
    QCOMPARE(Convert::toText(QVariant(12.0)), QString("12"));
}

// Opening an open connection on the same path succeeds again. A record set taken before the second
// open still reads its row. After close, that set is at its end and its reads give the empty text.
void TestData::openAndCloseAreIdempotent()
{
    Workspace ws;
    Database db;
    db.close(); // closing a closed connection does nothing
    QVERIFY(db.open(ws.databasePath()));
    QVERIFY(db.open(ws.databasePath()));
    QVERIFY(db.execute(Sql::insertDepartment("甲")).ok);
    RecordSet rs = db.query(Sql::selectDepartmentNames(db.dialect()));
    QVERIFY(db.open(ws.databasePath())); // the open record set stays usable
    QCOMPARE(rs.text("院系分类"), QString("甲"));
    db.close();
    db.close();
    QVERIFY(rs.isEnd()); // closing releases the record sets
    QCOMPARE(rs.text("院系分类"), QString());
    QVERIFY(db.open(ws.databasePath()));
    QCOMPARE(db.query(Sql::selectDepartmentNames(db.dialect())).text("院系分类"), QString("甲"));
}

// Opening a missing file fails and leaves no file behind. Queries then give a set that is both
// none and at its end, reading empty text and 0. Statements report failure.
void TestData::missingFileIsNotCreatedAndStatementsFail()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Sorvane.mdb");
    Database db;
    QVERIFY(!db.open(path));
    RecordSet rs = db.query(Sql::selectAllRooms(db.dialect()));
    QVERIFY(rs.isNone());
    QVERIFY(rs.isEnd());
    QCOMPARE(rs.text("宿舍号"), QString());
    QCOMPARE(rs.integer("可住人数"), 0);
    QVERIFY(!db.execute(Sql::insertDepartment("甲")).ok);
    db.close();
    QVERIFY(!QFile::exists(path));
    // Once the file is back, the same connection works.
    QVERIFY(QFile::copy(SORVANE_EMPTY_DB, path));
    // The permissions are set after the copy so that the file is writable, whatever mode the
    // template has.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(db.open(path));
    QVERIFY(db.execute(Sql::insertDepartment("甲")).ok);
}

// Each row is read as text and integers while the walk goes on; the loop stops once isEnd is true.
void TestData::walkAndReadsPastTheEnd()
{
    Workspace ws;
    // The file keeps a fraction in a whole-number column; the server rounds it on the way in.
    const QString capacity = Workspace::onServer() ? "6" : "6.7";
    ws.exec("insert into 宿舍信息 values ('101', 4, 2, 'f', 't', 'p', '男'), ('102', " + capacity + ", -1, null, 't2', 'p2', '女')");
    Database db;
    db.open(ws.databasePath());
    RecordSet rs = db.query(Sql::selectAllRooms(db.dialect()));
    rs.moveFirst();
    QStringList seen;
    while (!rs.isEnd()) {
        seen << rs.text("宿舍号") + ":" + QString::number(rs.integer("可住人数")) + ":" + QString::number(rs.integer("已住人数")) + ":" + rs.text("宿舍设施");
        rs.moveNext();
    }
    QCOMPARE(seen, QStringList({"101:4:2:f", "102:6:-1:"}));
    // Past the last row, reads give the empty text and 0, and a further moveNext stays at the end.
    QCOMPARE(rs.text("宿舍号"), QString());
    QCOMPARE(rs.integer("可住人数"), 0);
    rs.moveNext();
    QVERIFY(rs.isEnd());
    // A query that matches nothing is not none, only at its end. A statement that fails, as at the
    // bottom of this test, gives a none set.
    RecordSet none = db.query(Sql::selectMajorList("无此院系"));
    QVERIFY(!none.isNone());
    QVERIFY(none.isEnd());
    QCOMPARE(none.text("专业分类"), QString());
    RecordSet count = db.query(Sql::countRooms());
    QCOMPARE(count.anyAsText("宿舍号"), QString("2"));
    RecordSet bad = db.query("select nonsense from nowhere");
    QVERIFY(bad.isNone());
}

// A refused duplicate room leaves the first row alone: its capacity stays 4, not 6. Departments
// and residents refuse a second row with the same key in the same way.
void TestData::duplicateKeysAreRefused()
{
    Workspace ws;
    Database db;
    db.open(ws.databasePath());
    QVERIFY(db.execute(Sql::insertRoom({.roomNo = "101", .gender = "男", .telephone = "", .capacity = 4, .facilities = "", .networkPort = ""})).ok);
    QVERIFY(!db.execute(Sql::insertRoom({.roomNo = "101", .gender = "女", .telephone = "", .capacity = 6, .facilities = "", .networkPort = ""})).ok);
    QVERIFY(db.execute(Sql::insertDepartment("甲")).ok);
    QVERIFY(!db.execute(Sql::insertDepartment("甲")).ok);
    Sql::Resident r{"1", "a", "101", "", "", "", "", "", ""};
    QVERIFY(db.execute(Sql::insertResident(r)).ok);
    QVERIFY(!db.execute(Sql::insertResident(r)).ok);
    db.close();
    QCOMPARE(ws.rows("select 可住人数 from 宿舍信息"), QList<QStringList>({{"4"}}));
    QCOMPARE(ws.scalar("select count(*) from 院系专业"), QString("1"));
    QCOMPARE(ws.scalar("select count(*) from 个人信息"), QString("1"));
}

// Both department statements list the departments in the order they were stored, not sorted.
void TestData::departmentsComeBackInStoredOrder()
{
    Workspace ws;
    ws.exec("insert into 院系专业(院系分类) values ('乙'), ('甲'), ('B'), ('A')");
    Database db;
    db.open(ws.databasePath());
    // Both statements are walked to their end and must give the insertion order, which differs
    // from both the text order and the Unicode order of the names.
    for (const QString &sql : {Sql::selectDepartmentNames(db.dialect()), Sql::selectDepartments(db.dialect())}) {
        QStringList names;
        for (RecordSet rs = db.query(sql); !rs.isEnd(); rs.moveNext())
            names << rs.text("院系分类");
        QCOMPARE(names, QStringList({"乙", "甲", "B", "A"}));
    }
}

// Deleting a student number that is not stored still succeeds, with 0 rows changed.
void TestData::rowsChangedIsReported()
{
    Workspace ws;
    ws.exec("insert into 个人信息(学号) values ('1'), ('2')");
    Database db;
    db.open(ws.databasePath());
    QCOMPARE(db.execute(Sql::deleteResident("3")).rowsChanged, 0);
    QVERIFY(db.execute(Sql::deleteResident("3")).ok);
    QCOMPARE(db.execute(Sql::deleteResident("1")).rowsChanged, 1);
}

void TestData::quotedValuesStoreExactly()
{
    Workspace ws;
    ws.exec("insert into 宿舍信息(宿舍号) values ('keep')");
    const QString before = ws.snapshot();
    Database db;
    db.open(ws.databasePath());
    const QString hostile = "'; delete from 宿舍信息; --";
    QVERIFY(db.execute(Sql::insertRoom({.roomNo = hostile, .gender = "\n\t😀", .telephone = "a\\b", .capacity = 4, .facilities = "It's", .networkPort = "%_"})).ok);
    db.close();
    QCOMPARE(ws.rows("select 宿舍号, 宿舍设施, 宿舍电话, 网线端口, 入住性别 from 宿舍信息 where 宿舍号 <> 'keep'"),
             QList<QStringList>({{hostile, "It's", "a\\b", "%_", "\n\t😀"}}));
    // The snapshot text before its 个人信息 section must still begin the new snapshot, so the 'keep'
    // room, and everything the snapshot lists ahead of it, came through the hostile room number
    // unchanged.
    QVERIFY(ws.snapshot().startsWith(before.left(before.indexOf("个人信息"))));
    QCOMPARE(ws.scalar("select count(*) from 宿舍信息"), QString("2"));
}

// A statement run many times with its values apart: every value stored as given (none can end
// a literal), a text without a value stored as the empty text as a quoted literal would be, the
// cause of a refusal reported, and the statement still usable after it, also after a reopen.
void TestData::valuesApartStoreExactly()
{
    Workspace ws;
    ws.exec("insert into 宿舍信息(宿舍号,已住人数) values ('keep', 0)");
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    const QString hostile = "'; delete from 宿舍信息; --";
    const QString insert = Sql::Marked::insertResident();
    // The values are taken in column order. The null QString in the 个人信息 contact column is read
    // back below as the empty text.
    QVERIFY(db.execute(insert, {"1", hostile, "keep", "\n\t😀", "a\\b", "It's", "%_", QString(), "2020-09-01 08:00:00"}).ok);
    // The same 学号 a second time is refused, and the outcome names Cause::DuplicateKey rather than
    // only failing.
    QCOMPARE(db.execute(insert, {"1", "重复", "keep", "", "", "", "", "", ""}).cause, Cause::DuplicateKey);
    QCOMPARE(db.execute(insert, {"2", "乙", "keep", "", "", "", "", "", ""}).rowsChanged, 1);
    // The values 2 and 'keep' set room keep's 已住人数 to 2, which the last check reads back.
    QCOMPARE(db.execute(Sql::Marked::updateOccupancy(), {2, "keep"}).rowsChanged, 1);
    QCOMPARE(db.execute(Sql::Marked::deleteResident(), {"3"}).rowsChanged, 0);
    db.close();
    // On a closed connection the marked statement runs nothing. After the reopen, the same text
    // deletes student 2, leaving student 1 alone.
    QVERIFY(!db.execute(Sql::Marked::deleteResident(), {"2"}).ok); // closed: nothing runs
    QVERIFY(db.open(ws.databasePath()));
    QCOMPARE(db.execute(Sql::Marked::deleteResident(), {"2"}).rowsChanged, 1);
    db.close();
    QCOMPARE(ws.rows("select 学号, 姓名, 宿舍号, 性别, 院系, 专业, 班级, 个人联系方式 from 个人信息"),
             QList<QStringList>({{"1", hostile, "keep", "\n\t😀", "a\\b", "It's", "%_", ""}}));
    QCOMPARE(ws.scalar("select 已住人数 from 宿舍信息"), QString("2"));
}

// The program does not link SQLite's library: its functions are looked up by name in the copy the
// driver loads. A name looked up wrong would leave every list on the slower driver path, unseen.
void TestData::fileIsReadThroughSqlitesOwnHandle()
{
    SORVANE_SKIP_ON_SERVER();
    Workspace ws;
    Database db;
    // readsFileDirectly follows the connection: false before open, true while open, and false
    // again after close.
    QVERIFY(!db.readsFileDirectly()); // nothing open
    QVERIFY(db.open(ws.databasePath()));
    QVERIFY(db.readsFileDirectly());
    db.close();
    QVERIFY(!db.readsFileDirectly());
}

void TestData::writeWaitsForAnotherDeskThenFails()
{
    SORVANE_SKIP_ON_SERVER();
    Workspace ws;
    {
    TestSupport::AnotherDeskWriting other(ws.databasePath());
    // The other desk's insert stays uncommitted inside its write, so it holds the file's write
    // lock until commit() below.
    other.exec("insert into 院系专业(院系分类) values ('他人')");

    Database db;
    db.open(ws.databasePath());
    QElapsedTimer t;
    t.start();
    QVERIFY(!db.beginWrite());
    // beginWrite must have waited out the busy timeout before failing; the 50 ms margin absorbs
    // timer granularity.
    QVERIFY(t.elapsed() >= Database::busyTimeoutMs() - 50); // it waited before giving up
    QVERIFY(!db.execute(Sql::insertDepartment("我")).ok);
    db.close();

    other.commit();
    }
    // Only the other desk's committed row is stored; this desk's refused insert left nothing.
    QCOMPARE(ws.rows("select 院系分类 from 院系专业"), QList<QStringList>({{"他人"}}));
}

// Closing a connection inside an open write discards the write. Only the transaction that was
// committed leaves a row.
void TestData::transactionRollsBackOnClose()
{
    Workspace ws;
    Database db;
    db.open(ws.databasePath());
    QVERIFY(db.beginWrite());
    QVERIFY(db.execute(Sql::insertDepartment("半途")).ok);
    db.close();
    QCOMPARE(ws.scalar("select count(*) from 院系专业"), QString("0"));
    db.open(ws.databasePath());
    QVERIFY(db.beginWrite());
    QVERIFY(db.execute(Sql::insertDepartment("完成")).ok);
    QVERIFY(db.commit());
    db.close();
    QCOMPARE(ws.scalar("select count(*) from 院系专业"), QString("1"));
}

// The file is built through a plain QSQLITE connection so that it holds a number in words, bytes
// and a missing column.
void TestData::wrongFormIsReported()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Sorvane.mdb");
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
        raw.setDatabaseName(path);
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        QVERIFY(q.exec("create table 宿舍信息 (宿舍号 text, 可住人数 text, 已住人数 integer, 宿舍设施 blob)"));
        QVERIFY(q.exec("insert into 宿舍信息 values ('101', '四', 0, x'00ff')"));
        raw.close();
    }
    // The connection is removed only after its scope ends, because Qt expects no QSqlDatabase or
    // QSqlQuery of that name to be alive at removal.
    QSqlDatabase::removeDatabase("raw");
    Database db;
    QVERIFY(db.open(path));
    RecordSet rs = db.query(Sql::selectAllRooms(db.dialect()));
    QCOMPARE(rs.text("宿舍号"), QString("101"));
    // A text where an integer is expected, a blob read as text and a column the table lacks each
    // throw SchemaMismatch instead of giving a default value.
    QVERIFY_THROWS_EXCEPTION(SchemaMismatch, rs.integer("可住人数"));
    QVERIFY_THROWS_EXCEPTION(SchemaMismatch, rs.text("宿舍设施"));
    QVERIFY_THROWS_EXCEPTION(SchemaMismatch, rs.text("网线端口"));
    // A file that is not a database at all: statements fail, nothing crashes.
    db.close();
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(4096, 'x'));
    f.close();
    // The result of open is not checked here; whatever it is, queries on the 4096 bytes of 'x'
    // must come back none and statements must fail.
    db.open(path);
    QVERIFY(db.query(Sql::selectAllRooms(db.dialect())).isNone());
    QVERIFY(!db.execute(Sql::deleteRoom("101")).ok);
}

namespace {
// Collects every message logged under the category sorvane.data while keepDataLog is installed;
// messages of other categories are dropped.
QStringList g_logged;
void keepDataLog(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    if (QLatin1String(context.category) == QLatin1String("sorvane.data"))
        g_logged << text;
}
} // namespace

// A failed statement is written to the log with its kind and the driver's own text, never with
// the values it carried; the outcome names the cause.
void TestData::failuresAreLoggedWithoutValues()
{
    SORVANE_SKIP_ON_SERVER();
    Workspace ws;
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    QVERIFY(db.execute(Sql::insertDepartment("秘密院系")).ok);
    g_logged.clear();
    // The handler is installed around the one refused insert only and the previous one is restored
    // before the checks, so failure output prints as usual.
    const QtMessageHandler previous = qInstallMessageHandler(keepDataLog);
    const Outcome refused = db.execute(Sql::insertDepartment("秘密院系"));
    qInstallMessageHandler(previous);
    db.close();
    QCOMPARE(refused.cause, Cause::DuplicateKey);
    // Exactly one line is logged: the statement kind with the driver's text, which holds UNIQUE,
    // and never the department name it carried.
    QCOMPARE(g_logged.size(), 1);
    QVERIFY2(g_logged.first().startsWith("insert 院系专业 failed: "), qPrintable(g_logged.first()));
    QVERIFY2(g_logged.first().contains("UNIQUE"), qPrintable(g_logged.first()));
    QVERIFY(!g_logged.first().contains("秘密"));
}

// A walk that the database breaks off (a damaged page in the middle of the rooms) is a failure
// with its cause, not a short list that looks whole.
void TestData::walkBrokenOffIsAFailure()
{
    SORVANE_SKIP_ON_SERVER();
    Workspace ws;
    QStringList rows;
    // 2003 rooms, each with 200 characters of facility, spread the table over many pages, so a
    // page in the middle holds rows that come after others.
    for (int i = 0; i < 2003; ++i)
        rows << QStringLiteral("('%1', 4, 0, '%2', '', '', '男')").arg(1000 + i).arg(QString(200, u'x'));
    ws.exec("insert into 宿舍信息 values " + rows.join(u','));
    const qint64 pageSize = ws.scalar("pragma page_size").toLongLong();
    const qint64 pages = ws.scalar("pragma page_count").toLongLong();
    {
        QFile f(ws.databasePath());
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Page number pages/2 is overwritten with 0xff bytes; with 300 pages of 4096 bytes that is
        // offset 150 × 4096 = 614400. The QFile closes at the end of the block, before the
        // database opens the file.
        QVERIFY(f.seek(pageSize * (pages / 2)));
        f.write(QByteArray(int(pageSize), '\xff'));
    }
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    qsizetype walked = 0;
    const Outcome walk = db.each(Sql::selectAllRooms(db.dialect()), [&](const RecordSet &) { ++walked; });
    db.close();
    // Some rows were delivered before the damaged page, fewer than all 2003. The outcome is still
    // not ok and names Cause::Damaged.
    QVERIFY(walked > 0 && walked < 2003);
    QVERIFY(!walk.ok);
    QCOMPARE(walk.cause, Cause::Damaged);
}

// Typed input is trimmed, including the ideographic space U+3000, and full-width digits and minus
// count. A leading + is allowed, and the bounds given below (-999 to 999) are inclusive, so 1000
// and -1000 fail.
void TestData::typedWholeNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");
    QTest::newRow("digits") << "42" << true << qint64(42);
    QTest::newRow("blanks around, ideographic space too") << " \u3000 7\t" << true << qint64(7);
    QTest::newRow("full-width") << "３" << true << qint64(3);
    QTest::newRow("full-width minus") << "－１２" << true << qint64(-12);
    QTest::newRow("plus sign") << "+5" << true << qint64(5);
    QTest::newRow("upper bound") << "999" << true << qint64(999);
    QTest::newRow("above the bound") << "1000" << false << qint64(0);
    QTest::newRow("below the bound") << "-1000" << false << qint64(0);
    // Each rejected text gets its own row name; fractions, exponents, hexadecimal, inner blanks, a
    // lone sign and 20-digit overflow all fail.
    for (const char *bad : {"", " ", "abc", "3.7", "1e10", "0x10", "1 2", "-", "99999999999999999999"})
        QTest::addRow("not a whole number: '%s'", bad) << QString(bad) << false << qint64(0);
}

void TestData::typedWholeNumbers()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    qint64 out = 0;
    QCOMPARE(Convert::typedWholeNumber(typed, -999, 999, out), ok);
    // out is compared only when parsing succeeded; on failure its value is not part of the
    // contract tested here.
    if (ok)
        QCOMPARE(out, value);
}

SORVANE_TEST_MAIN(TestData)
#include "test_data.moc"
