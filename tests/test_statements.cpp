// Every statement the program issues, as text: the exact fixed fragments, and values that hold
// single quotes doubled so they stay inside their quoted place.
#include "data/Statements.h"
#include "tests/support/TestSupport.h"

#include <QApplication>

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
// Sets the statement dialect for one scope and puts the file's back afterwards.
struct DialectScope {
    explicit DialectScope(Sql::Dialect d) { Sql::setDialect(d); }
    ~DialectScope() { Sql::setDialect(Sql::Dialect::File); }
};
} // namespace

void TestStatements::text_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");
    const Sql::Resident r{"2006010001", "王伟", "101", "男", "经济技术分院", "电子商务", "2006级1班", "866", "2008-09-01 08:00:00"};
    const Sql::Resident q{"O'1", "O'Brien", "1'01", "男'", "a'b", "c'd", "e'f", "g'h", "t'"};

    QTest::newRow("1 department names") << Sql::selectDepartmentNames() << "select 院系分类 from 院系专业";
    QTest::newRow("2 departments") << Sql::selectDepartments() << "select * from 院系专业";
    QTest::newRow("3 major list") << Sql::selectMajorList("经济技术分院") << "select 专业分类 from 院系专业 where 院系分类='经济技术分院'";
    QTest::newRow("3 major list, quote") << Sql::selectMajorList("O'Neil学院") << "select 专业分类 from 院系专业 where 院系分类='O''Neil学院'";
    QTest::newRow("4 update majors") << Sql::updateMajorList("A|B|", "信息") << "update 院系专业 set 专业分类='A|B|' where 院系分类='信息'";
    QTest::newRow("4 update majors, quotes") << Sql::updateMajorList("It's|", "O'N") << "update 院系专业 set 专业分类='It''s|' where 院系分类='O''N'";
    QTest::newRow("5 insert department") << Sql::insertDepartment("信息") << "insert into 院系专业(院系分类) values ('信息')";
    QTest::newRow("5 insert department, injection") << Sql::insertDepartment("x'); delete from 院系专业; --")
                                                    << "insert into 院系专业(院系分类) values ('x''); delete from 院系专业; --')";
    QTest::newRow("6 delete department") << Sql::deleteDepartment("信息") << "delete from 院系专业 where 院系分类='信息'";
    QTest::newRow("7 insert room")
        << Sql::insertRoom("101", 4, "热水器1台,电风扇2台,电视机1台,桌椅4套", "866", "B3", "男")
        << "insert into 宿舍信息(宿舍号,可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别) values ('101' , '4','0','热水器1台,电风扇2台,电视机1台,桌椅4套','866','B3','男' )";
    QTest::newRow("7 insert room, quotes and negative")
        << Sql::insertRoom("1'01", -3, "It's", "8'6", "B'3", "")
        << "insert into 宿舍信息(宿舍号,可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别) values ('1''01' , '-3','0','It''s','8''6','B''3','' )";
    QTest::newRow("8 all rooms") << Sql::selectAllRooms() << "select * from 宿舍信息 ";
    QTest::newRow("9 rooms by number") << Sql::selectRoomsByNumber("10") << "select * from 宿舍信息 where 宿舍号  like '%10%'";
    QTest::newRow("9 rooms by number, wildcards stay") << Sql::selectRoomsByNumber("1_%") << "select * from 宿舍信息 where 宿舍号  like '%1_%%'";
    QTest::newRow("10 rooms by port") << Sql::selectRoomsByPort("B'") << "select * from 宿舍信息 where 网线端口  like '%B''%'";
    QTest::newRow("11 occupancy") << Sql::selectOccupancy("101") << "select 已住人数 from 宿舍信息 where 宿舍号='101'";
    QTest::newRow("12 update occupancy") << Sql::updateOccupancy(4, "101") << "update 宿舍信息 set 已住人数='4' where 宿舍号='101'";
    QTest::newRow("12 update occupancy, negative") << Sql::updateOccupancy(-1, "1'") << "update 宿舍信息 set 已住人数='-1' where 宿舍号='1'''";
    QTest::newRow("13 update room")
        << Sql::updateRoom(6, "866", "热水器1台,电风扇2台,电视机1台,桌椅4套", "女", "B3", "101")
        << "update 宿舍信息 set 可住人数='6',宿舍电话='866',宿舍设施='热水器1台,电风扇2台,电视机1台,桌椅4套',入住性别='女',网线端口='B3' where 宿舍号='101'";
    QTest::newRow("14 delete room") << Sql::deleteRoom("101") << "delete from 宿舍信息 where 宿舍号='101'";
    QTest::newRow("15 count rooms") << Sql::countRooms() << "select count(*) as 宿舍号 from 宿舍信息";
    QTest::newRow("16 insert resident") << Sql::insertResident(r)
        << "insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) values ('2006010001' , '王伟','101','男','经济技术分院','电子商务','2006级1班','866','2008-09-01 08:00:00' )";
    QTest::newRow("16 insert resident, quotes") << Sql::insertResident(q)
        << "insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) values ('O''1' , 'O''Brien','1''01','男''','a''b','c''d','e''f','g''h','t''' )";
    QTest::newRow("17 residents by number") << Sql::selectResidentsByStudentNo("2006") << "select * from 个人信息 where 学号  like '%2006%'";
    QTest::newRow("17 residents by number, empty") << Sql::selectResidentsByStudentNo("") << "select * from 个人信息 where 学号  like '%%'";
    QTest::newRow("18 residents by name") << Sql::selectResidentsByName("王") << "select * from 个人信息 where 姓名  like '%王%'";
    QTest::newRow("19 residents by room") << Sql::selectResidentsByRoom("10") << "select * from 个人信息 where 宿舍号  like '%10%'";
    QTest::newRow("residents' rooms and names") << Sql::selectResidentRoomsAndNames() << "select rowid, 宿舍号, 姓名 from 个人信息 where 宿舍号 is not null";
    QTest::newRow("residents' rooms and names, narrowed") << Sql::selectResidentRoomsAndNamesContaining("1'0")
        << "select rowid, 宿舍号, 姓名 from 个人信息 where 宿舍号  like '%1''0%'";
    QTest::newRow("20 delete resident") << Sql::deleteResident("2006010001") << "delete from 个人信息 where 学号='2006010001'";
    QTest::newRow("resident's room") << Sql::selectResidentRoom("O'1") << "select 宿舍号 from 个人信息 where 学号='O''1'";
    QTest::newRow("21 count residents") << Sql::countResidents() << "select count(*) as 学号 from 个人信息";
}

void TestStatements::text()
{
    QFETCH(QString, built);
    QFETCH(QString, expected);
    QCOMPARE(built, expected);
}

void TestStatements::quoteDoublesEveryQuote()
{
    QCOMPARE(Sql::quote(""), QString());
    QCOMPARE(Sql::quote("'"), QString("''"));
    QCOMPARE(Sql::quote("''x'"), QString("''''x''"));
    QCOMPARE(Sql::quote("a\\b%_\n\t😀"), QString("a\\b%_\n\t😀"));
}

// On the server the searches say that they have no escape character (a backslash in a key is an
// ordinary character there too) and ignore the case of ASCII letters, as the file's like does;
// every statement that lists rows asks for them in the order they were stored.
void TestStatements::serverSearches_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");
    DialectScope server(Sql::Dialect::Server);
    QTest::newRow("9 rooms by number") << Sql::selectRoomsByNumber("10") << "select * from 宿舍信息 where 宿舍号  ilike '%10%' escape '' order by rowid";
    QTest::newRow("9 backslash, wildcards, quote") << Sql::selectRoomsByNumber("a\\%_'") << "select * from 宿舍信息 where 宿舍号  ilike '%a\\%_''%' escape '' order by rowid";
    QTest::newRow("10 rooms by port") << Sql::selectRoomsByPort("B'") << "select * from 宿舍信息 where 网线端口  ilike '%B''%' escape '' order by rowid";
    QTest::newRow("17 residents by number, empty") << Sql::selectResidentsByStudentNo("") << "select * from 个人信息 where 学号  ilike '%%' escape '' order by rowid";
    QTest::newRow("18 residents by name") << Sql::selectResidentsByName("王") << "select * from 个人信息 where 姓名  ilike '%王%' escape '' order by rowid";
    QTest::newRow("19 residents by room") << Sql::selectResidentsByRoom("10") << "select * from 个人信息 where 宿舍号  ilike '%10%' escape '' order by rowid";
    QTest::newRow("1 department names") << Sql::selectDepartmentNames() << "select 院系分类 from 院系专业 order by rowid";
    QTest::newRow("2 departments") << Sql::selectDepartments() << "select * from 院系专业 order by rowid";
    QTest::newRow("8 all rooms") << Sql::selectAllRooms() << "select * from 宿舍信息  order by rowid";
    QTest::newRow("residents' rooms and names") << Sql::selectResidentRoomsAndNames()
                                                << "select rowid, 宿舍号, 姓名 from 个人信息 where 宿舍号 is not null order by rowid";
    QTest::newRow("residents' rooms and names, narrowed") << Sql::selectResidentRoomsAndNamesContaining("1'0")
        << "select rowid, 宿舍号, 姓名 from 个人信息 where 宿舍号  ilike '%1''0%' escape '' order by rowid";
    QTest::newRow("lock") << Sql::lockRoomsForWrite() << "lock table 宿舍信息 in share row exclusive mode";
    QTest::newRow("lock timeout") << Sql::setLockTimeout(300) << "set lock_timeout = 300";
}

void TestStatements::serverSearches()
{
    QFETCH(QString, built);
    QFETCH(QString, expected);
    QCOMPARE(built, expected);
    // Switching back gives the file's text again.
    QCOMPARE(Sql::dialect(), Sql::Dialect::File);
    QCOMPARE(Sql::selectRoomsByNumber("10"), QString("select * from 宿舍信息 where 宿舍号  like '%10%'"));
}

void TestStatements::serverKeepsEveryOtherStatement()
{
    const auto all = [] {
        const Sql::Resident r{"1'", "n", "101", "男", "d", "m", "g", "c", "t"};
        return QStringList{Sql::selectMajorList("d'"),
                           Sql::updateMajorList("A|", "d"), Sql::insertDepartment("d"), Sql::deleteDepartment("d"),
                           Sql::insertRoom("1'01", 4, "f", "t", "p", "男"), Sql::selectOccupancy("101"),
                           Sql::updateOccupancy(3, "101"), Sql::updateRoom(4, "t", "f", "女", "p", "101"),
                           Sql::deleteRoom("101"), Sql::countRooms(), Sql::insertResident(r),
                           Sql::deleteResident("1"), Sql::selectResidentRoom("1"), Sql::countResidents()};
    };
    const QStringList onFile = all();
    DialectScope server(Sql::Dialect::Server);
    QCOMPARE(all(), onFile);
}

SORVANE_TEST_MAIN(TestStatements)
#include "test_statements.moc"
