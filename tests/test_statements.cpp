// Every statement the program issues, as text: the exact fixed fragments, and values that hold
// single quotes doubled so they stay inside their quoted place.
#include "data/Statements.h"
#include "tests/support/TestSupport.h"

#include <QApplication>

// Each test builds statement text and compares it with a literal; no database is opened.
class TestStatements : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void quoteDoublesEveryQuote();
    void serverSearches_data();
    void serverSearches();
    void serverKeepsEveryOtherStatement();
};

namespace {
// Short names for the dialect argument that the listing and search builders take.
constexpr Sql::Dialect File = Sql::Dialect::File;
constexpr Sql::Dialect Server = Sql::Dialect::Server;
} // namespace

void TestStatements::text_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");
    // q puts a quote into every field, so each field's doubling is checked in its own place.
    const Sql::Resident r{"2006010001", "王伟", "101", "男", "经济技术分院", "电子商务", "2006级1班", "866", "2008-09-01 08:00:00"};
    const Sql::Resident q{"O'1", "O'Brien", "1'01", "男'", "a'b", "c'd", "e'f", "g'h", "t'"};

    QTest::newRow("department names for the drop-down") << Sql::selectDepartmentNames(File) << "select 院系分类 from 院系专业";
    QTest::newRow("whole department rows for the list") << Sql::selectDepartments(File) << "select * from 院系专业";
    QTest::newRow("one department's majors") << Sql::selectMajorList("经济技术分院") << "select 专业分类 from 院系专业 where 院系分类='经济技术分院'";
    QTest::newRow("one department's majors, quote doubled") << Sql::selectMajorList("O'Neil学院") << "select 专业分类 from 院系专业 where 院系分类='O''Neil学院'";
    QTest::newRow("write back a major list") << Sql::updateMajorList("A|B|", "信息") << "update 院系专业 set 专业分类='A|B|' where 院系分类='信息'";
    QTest::newRow("write back a major list, quotes doubled") << Sql::updateMajorList("It's|", "O'N") << "update 院系专业 set 专业分类='It''s|' where 院系分类='O''N'";
    QTest::newRow("add a department") << Sql::insertDepartment("信息") << "insert into 院系专业(院系分类) values ('信息')";
    // The quote is doubled, so the whole input stays one string literal and the text after it is
    // never read as a statement.
    QTest::newRow("add a department, injection stays a value") << Sql::insertDepartment("x'); delete from 院系专业; --")
                                                    << "insert into 院系专业(院系分类) values ('x''); delete from 院系专业; --')";
    QTest::newRow("delete a department") << Sql::deleteDepartment("信息") << "delete from 院系专业 where 院系分类='信息'";
    // The capacity is written as quoted text, the occupied count is always '0', and the column
    // order differs from the field order, with gender last.
    QTest::newRow("register a room")
        << Sql::insertRoom({.roomNo = "101", .gender = "男", .telephone = "866", .capacity = 4, .facilities = "热水器1台,电风扇2台,电视机1台,桌椅4套", .networkPort = "B3"})
        << "insert into 宿舍信息(宿舍号,可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别) values ('101' , '4','0','热水器1台,电风扇2台,电视机1台,桌椅4套','866','B3','男' )";
    // The builder checks no range: -3 appears as '-3', and an empty gender as ''.
    QTest::newRow("register a room, quotes and a negative capacity")
        << Sql::insertRoom({.roomNo = "1'01", .gender = "", .telephone = "8'6", .capacity = -3, .facilities = "It's", .networkPort = "B'3"})
        << "insert into 宿舍信息(宿舍号,可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别) values ('1''01' , '-3','0','It''s','8''6','B''3','' )";
    // The trailing space is part of the text; the server form adds order by after it, giving two
    // spaces.
    QTest::newRow("list every room") << Sql::selectAllRooms(File) << "select * from 宿舍信息 ";
    // The key is wrapped in % on both sides, with two spaces before like.
    QTest::newRow("rooms whose number holds a key") << Sql::selectRoomsByNumber(File, "10") << "select * from 宿舍信息 where 宿舍号  like '%10%'";
    // Wildcards in the key are not escaped: "1_%" becomes '%1_%%', so _ and % still act as
    // wildcards.
    QTest::newRow("rooms whose number holds a key, wildcards stay") << Sql::selectRoomsByNumber(File, "1_%") << "select * from 宿舍信息 where 宿舍号  like '%1_%%'";
    QTest::newRow("rooms whose port holds a key") << Sql::selectRoomsByPort(File, "B'") << "select * from 宿舍信息 where 网线端口  like '%B''%'";
    QTest::newRow("read a room's occupancy") << Sql::selectOccupancy("101") << "select 已住人数 from 宿舍信息 where 宿舍号='101'";
    QTest::newRow("write a room's occupancy") << Sql::updateOccupancy(4, "101") << "update 宿舍信息 set 已住人数='4' where 宿舍号='101'";
    // The room "1'" becomes '1''', a doubled quote followed by the closing one.
    QTest::newRow("write a room's occupancy, negative") << Sql::updateOccupancy(-1, "1'") << "update 宿舍信息 set 已住人数='-1' where 宿舍号='1'''";
    QTest::newRow("modify a room")
        << Sql::updateRoom({.roomNo = "101", .gender = "女", .telephone = "866", .capacity = 6, .facilities = "热水器1台,电风扇2台,电视机1台,桌椅4套", .networkPort = "B3"})
        << "update 宿舍信息 set 可住人数='6',宿舍电话='866',宿舍设施='热水器1台,电风扇2台,电视机1台,桌椅4套',入住性别='女',网线端口='B3' where 宿舍号='101'";
    QTest::newRow("delete a room") << Sql::deleteRoom("101") << "delete from 宿舍信息 where 宿舍号='101'";
    // The count is aliased with a column name of the table.
    QTest::newRow("count the rooms") << Sql::countRooms() << "select count(*) as 宿舍号 from 宿舍信息";
    QTest::newRow("check a resident in") << Sql::insertResident(r)
        << "insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) values ('2006010001' , '王伟','101','男','经济技术分院','电子商务','2006级1班','866','2008-09-01 08:00:00' )";
    QTest::newRow("check a resident in, quotes doubled") << Sql::insertResident(q)
        << "insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) values ('O''1' , 'O''Brien','1''01','男''','a''b','c''d','e''f','g''h','t''' )";
    QTest::newRow("residents whose student number holds a key") << Sql::selectResidentsByStudentNo(File, "2006") << "select * from 个人信息 where 学号  like '%2006%'";
    // The empty key gives '%%', which matches every value that is not null.
    QTest::newRow("residents whose student number holds the empty key") << Sql::selectResidentsByStudentNo(File, "") << "select * from 个人信息 where 学号  like '%%'";
    QTest::newRow("residents whose name holds a key") << Sql::selectResidentsByName(File, "王") << "select * from 个人信息 where 姓名  like '%王%'";
    QTest::newRow("residents whose room number holds a key") << Sql::selectResidentsByRoom(File, "10") << "select * from 个人信息 where 宿舍号  like '%10%'";
    QTest::newRow("every resident's room and name, for the member lists") << Sql::selectResidentRoomsAndNames(File) << "select rowid, 宿舍号, 姓名 from 个人信息 where 宿舍号 is not null";
    QTest::newRow("room and name of the residents whose room number holds a key") << Sql::selectResidentRoomsAndNamesContaining(File, "1'0")
        << "select rowid, 宿舍号, 姓名 from 个人信息 where 宿舍号  like '%1''0%'";
    QTest::newRow("check a resident out") << Sql::deleteResident("2006010001") << "delete from 个人信息 where 学号='2006010001'";
    QTest::newRow("the room of one resident") << Sql::selectResidentRoom("O'1") << "select 宿舍号 from 个人信息 where 学号='O''1'";
    QTest::newRow("count the residents") << Sql::countResidents() << "select count(*) as 学号 from 个人信息";
    // r's student number is written too, while the room and the check-in time are left as they
    // are; the where clause uses the number passed first.
    QTest::newRow("correct a resident's details, room and check-in time left")
        << Sql::updateResidentDetails("2006010001", r)
        << "update 个人信息 set 学号='2006010001',姓名='王伟',性别='男',院系='经济技术分院',专业='电子商务',班级='2006级1班',个人联系方式='866' where 学号='2006010001'";
    // The old number O'0 differs from q's O'1, so this row also shows a renumbering, with both
    // numbers doubled.
    QTest::newRow("correct a resident's details, quotes doubled")
        << Sql::updateResidentDetails("O'0", q)
        << "update 个人信息 set 学号='O''1',姓名='O''Brien',性别='男''',院系='a''b',专业='c''d',班级='e''f',个人联系方式='g''h' where 学号='O''0'";
    QTest::newRow("count one student's finished stays") << Sql::countHistoryOfStudent("O'1") << "select count(*) as 数 from 住宿记录 where 学号='O''1'";
    // The first argument is the old number (the where clause) and the second the new one.
    QTest::newRow("a student's finished stays under a new number") << Sql::renumberHistory("O'1", "2'2")
                                                                    << "update 住宿记录 set 学号='2''2' where 学号='O''1'";
}

void TestStatements::text()
{
    QFETCH(QString, built);
    QFETCH(QString, expected);
    QCOMPARE(built, expected);
}

void TestStatements::quoteDoublesEveryQuote()
{
    // An empty input gives an empty string, which QCOMPARE treats as equal to a null QString.
    QCOMPARE(Sql::quote(""), QString());
    QCOMPARE(Sql::quote("'"), QString("''"));
    QCOMPARE(Sql::quote("''x'"), QString("''''x''"));
    // Only quotes change: backslash, wildcards, newline, tab and a character outside the Basic
    // Multilingual Plane pass through as they are.
    QCOMPARE(Sql::quote("a\\b%_\n\t😀"), QString("a\\b%_\n\t😀"));
}

// On the server the searches say that they have no escape character (a backslash in a key is an
// ordinary character there too) and ignore the case of ASCII letters, as the file's like does;
// every statement that lists rows asks for them in the order they were stored.
void TestStatements::serverSearches_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rooms whose number holds a key") << Sql::selectRoomsByNumber(Server, "10") << "select * from 宿舍信息 where 宿舍号  ilike '%10%' escape '' order by rowid";
    // The C++ literal is a\%_' ; the backslash stays single, % and _ stay wildcards, and only the
    // quote is doubled.
    QTest::newRow("rooms whose number holds a key with backslash, wildcards, quote") << Sql::selectRoomsByNumber(Server, "a\\%_'") << "select * from 宿舍信息 where 宿舍号  ilike '%a\\%_''%' escape '' order by rowid";
    QTest::newRow("rooms whose port holds a key") << Sql::selectRoomsByPort(Server, "B'") << "select * from 宿舍信息 where 网线端口  ilike '%B''%' escape '' order by rowid";
    QTest::newRow("residents whose student number holds the empty key") << Sql::selectResidentsByStudentNo(Server, "") << "select * from 个人信息 where 学号  ilike '%%' escape '' order by rowid";
    QTest::newRow("residents whose name holds a key") << Sql::selectResidentsByName(Server, "王") << "select * from 个人信息 where 姓名  ilike '%王%' escape '' order by rowid";
    QTest::newRow("residents whose room number holds a key") << Sql::selectResidentsByRoom(Server, "10") << "select * from 个人信息 where 宿舍号  ilike '%10%' escape '' order by rowid";
    QTest::newRow("department names for the drop-down") << Sql::selectDepartmentNames(Server) << "select 院系分类 from 院系专业 order by rowid";
    QTest::newRow("whole department rows for the list") << Sql::selectDepartments(Server) << "select * from 院系专业 order by rowid";
    // Two spaces before order by, because the file form already ends with a space.
    QTest::newRow("list every room") << Sql::selectAllRooms(Server) << "select * from 宿舍信息  order by rowid";
    QTest::newRow("every resident's room and name, for the member lists") << Sql::selectResidentRoomsAndNames(Server)
                                                << "select rowid, 宿舍号, 姓名 from 个人信息 where 宿舍号 is not null order by rowid";
    QTest::newRow("room and name of the residents whose room number holds a key") << Sql::selectResidentRoomsAndNamesContaining(Server, "1'0")
        << "select rowid, 宿舍号, 姓名 from 个人信息 where 宿舍号  ilike '%1''0%' escape '' order by rowid";
    // In PostgreSQL this mode conflicts with itself, so two writers wait for each other while
    // plain reads still go ahead.
    QTest::newRow("lock the rooms for a write transaction") << Sql::lockRoomsForWrite() << "lock table 宿舍信息 in share row exclusive mode";
    // PostgreSQL reads a unitless lock_timeout as milliseconds, so 300 means 300 ms.
    QTest::newRow("how long a statement waits for a lock") << Sql::setLockTimeout(300) << "set lock_timeout = 300";
}

void TestStatements::serverSearches()
{
    QFETCH(QString, built);
    QFETCH(QString, expected);
    QCOMPARE(built, expected);
    // The dialect is the statement's argument, not a setting left behind: the file's text stays.
    QCOMPARE(Sql::selectRoomsByNumber(File, "10"), QString("select * from 宿舍信息 where 宿舍号  like '%10%'"));
}

void TestStatements::serverKeepsEveryOtherStatement()
{
    // Builds every statement that takes no dialect, each with sample values and some with a quote.
    const auto all = [] {
        const Sql::Resident r{"1'", "n", "101", "男", "d", "m", "g", "c", "t"};
        return QStringList{Sql::selectMajorList("d'"),
                           Sql::updateMajorList("A|", "d"), Sql::insertDepartment("d"), Sql::deleteDepartment("d"),
                           Sql::insertRoom({.roomNo = "1'01", .gender = "男", .telephone = "t", .capacity = 4, .facilities = "f", .networkPort = "p"}), Sql::selectOccupancy("101"),
                           Sql::updateOccupancy(3, "101"), Sql::updateRoom({.roomNo = "101", .gender = "女", .telephone = "t", .capacity = 4, .facilities = "f", .networkPort = "p"}),
                           Sql::deleteRoom("101"), Sql::countRooms(), Sql::insertResident(r),
                           Sql::deleteResident("1"), Sql::selectResidentRoom("1"), Sql::countResidents()};
    };
    // None of them takes a dialect, so the file and the server run the same text: none may hold
    // a fragment that only the server understands.
    for (const QString &statement : all()) {
        // A plain substring test for the three server-only fragments; the failure message shows
        // the statement that holds one.
        QVERIFY2(!statement.contains("ilike") && !statement.contains("order by rowid") && !statement.contains("escape"),
                 qPrintable(statement));
    }
}

SORVANE_TEST_MAIN(TestStatements)
#include "test_statements.moc"
