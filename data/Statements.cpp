/*
 * Builds SQL statement texts over 院系专业, 宿舍信息, 个人信息 and the history table 住宿记录. Most builders write
 * values straight into the text as single-quoted literals through quote; the Marked builders leave
 * ? marks for values bound later instead. Where the database file and the server differ, a Dialect
 * argument picks the form: on the server, searches use ilike with the escape switched off, counts
 * use bigint arithmetic, and listings add an explicit rowid order. The AtOnce builders join
 * several steps in one statement, using PostgreSQL forms such as data-modifying with clauses, ::
 * casts and update … from, so a check-in or check-out happens as one statement.
 */
#include "data/Statements.h"

namespace Sql {

// Doubles each single quote, the only escape a standard SQL string literal has; backslashes are
// left as they are, which is why the server link sets the string literal rule in
// ServerSettings::connectOptions. Example: O'Neil becomes O''Neil. No surrounding quotes are
// added; every caller writes its own.
QString quote(const QString &value)
{
    QString out = value;
    out.replace(u'\'', QStringLiteral("''"));
    return out;
}

namespace {
// Numbers are written as quoted text too: 12 becomes '12', and the database converts it to the
// column's type on store. Digits and a minus sign have nothing for quote to change.
QString num(qint32 v)
{
    return quote(QString::number(v));
}

// column  like '%key%', the substring search of every search statement. The file's LIKE knows no
// escape character and ignores the case of ASCII letters; the server's LIKE treats a backslash as
// an escape and minds case, so there the search is an ilike with the escape switched off, and
// its rows come in the order they were stored, as a listing's do (below).
QString contains(Dialect d, const QString &column, const QString &key)
{
    // Only quotes are escaped, so a % or _ in the key still acts as a wildcard on both sides.
    // Example: contains(File, "姓名", "a'b") gives 姓名  like '%a''b%'.
    if (d == Dialect::Server)
        return column + QStringLiteral("  ilike '%") + quote(key) + QStringLiteral("%' escape ''");
    return column + QStringLiteral("  like '%") + quote(key) + QStringLiteral("%'");
}

QString search(Dialect d, const QString &head, const QString &key)
{
    // The order by goes last, so nothing can be appended to a search's text; rooms() builds its
    // own text from contains when it still has a condition to add.
    if (d == Dialect::Server)
        return contains(d, head, key) + QStringLiteral(" order by rowid");
    return contains(d, head, key);
}

// A listing of several rows. The file gives them in the order they were stored; the server gives
// them in whatever order its storage holds them, which changes when a row is changed, so there
// the listing asks for the order they were stored in.
QString listing(Dialect d, const QString &statement)
{
    // A file listing keeps the statement unchanged; only the server needs the explicit order.
    if (d == Dialect::Server)
        return statement + QStringLiteral(" order by rowid");
    return statement;
}
} // namespace

QString selectDepartmentNames(Dialect d)
{
    return listing(d, QStringLiteral("select 院系分类 from 院系专业"));
}

QString selectDepartments(Dialect d)
{
    return listing(d, QStringLiteral("select * from 院系专业"));
}

// Names one department, so no order is added and the text is the same in both dialects.
QString selectMajorList(const QString &department)
{
    return QStringLiteral("select 专业分类 from 院系专业 where 院系分类='") + quote(department) + u'\'';
}

// The whole major list of a department is one text in 专业分类; every row with that department name
// gets it.
QString updateMajorList(const QString &majorList, const QString &department)
{
    return QStringLiteral("update 院系专业 set 专业分类='") + quote(majorList)
        + QStringLiteral("' where 院系分类='") + quote(department) + u'\'';
}

// Only the name is given; 专业分类 is left to the table's default.
QString insertDepartment(const QString &department)
{
    return QStringLiteral("insert into 院系专业(院系分类) values ('") + quote(department) + QStringLiteral("')");
}

QString deleteDepartment(const QString &department)
{
    return QStringLiteral("delete from 院系专业 where 院系分类='") + quote(department) + u'\'';
}

// A new room always starts with 已住人数 '0'; the capacity goes through num and the texts through
// quote. Marked::insertRoom is the same statement with marks.
QString insertRoom(const Room &room)
{
    return QStringLiteral("insert into 宿舍信息(宿舍号,可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别) values ('")
        + quote(room.roomNo) + QStringLiteral("' , '") + num(room.capacity) + QStringLiteral("','0','")
        + quote(room.facilities) + QStringLiteral("','") + quote(room.telephone) + QStringLiteral("','")
        + quote(room.networkPort) + QStringLiteral("','") + quote(room.gender) + QStringLiteral("' )");
}

namespace {
// The condition of RoomCounts, or empty for every room. On the file a count may be stored as a
// fraction or as text (a file written by other tools); such a room is always given, for the
// program's own check to judge or refuse. On the server both counts are whole numbers.
QString countCondition(Dialect d, const RoomCounts &c)
{
    QStringList conditions;
    if (c.kind != RoomCounts::Kind::Every) {
        // The difference as a wide number: the server's 32-bit subtraction would overflow on
        // extreme counts, where the file's turns into a fraction by itself.
        const QString difference = d == Dialect::Server ? QStringLiteral("(可住人数::bigint - 已住人数)")
                                                        : QStringLiteral("(可住人数 - 已住人数)");
        QString test;
        switch (c.kind) {
        case RoomCounts::Kind::Free:
            // Free: some place left. Capacity 4 with 3 residents gives 1 > 0.
            test = difference + QStringLiteral(" > 0");
            break;
        case RoomCounts::Kind::Full:
            // A small tolerance rather than <= 0, so that a tiny fraction stored on the file still
            // counts as full; an over-full room, such as capacity 4 with 5 residents (-1), counts
            // as full too.
            test = difference + QStringLiteral(" < 0.000001");
            break;
        case RoomCounts::Kind::Vacancy:
            // On the server the difference is whole, so equality is enough; on the file, a stored
            // 2.0000000001 still matches vacancy 2 through the tolerance.
            test = d == Dialect::Server ? difference + QStringLiteral(" = ") + QString::number(c.vacancy)
                                        : QStringLiteral("abs(") + difference + QStringLiteral(" - ") + QString::number(c.vacancy)
                                              + QStringLiteral(") < 0.000001");
            break;
        case RoomCounts::Kind::Every:
            break;
        }
        // The or stays inside the parentheses added next, so a room with a count that is not a
        // number passes whatever the kind.
        if (d == Dialect::File)
            test += QStringLiteral(" or typeof(可住人数) not in ('integer', 'real') or typeof(已住人数) not in ('integer', 'real')");
        conditions << u'(' + test + u')';
    }
    if (!c.gender.isEmpty()) {
        // On the file a gender that is not text (a blob) is given too, for the check to refuse.
        const QString notText = d == Dialect::Server ? QStringLiteral("入住性别 is null") : QStringLiteral("typeof(入住性别) <> 'text'");
        // A room with no gender set (null, or empty text) suits either gender, so it passes beside
        // the exact match. On the file, typeof of null is 'null', so a null passes as well.
        conditions << u'(' + notText + QStringLiteral(" or 入住性别 = '' or 入住性别 = '") + quote(c.gender) + QStringLiteral("')");
    }
    // With no kind and no gender the list is empty and the join gives an empty text, which rooms()
    // reads as no where clause.
    return conditions.join(QStringLiteral(" and "));
}

// A rooms statement: head, then the key's search (when there is a column to search), then the
// count condition, in stored order.
QString rooms(Dialect d, const QString &column, const QString &key, const RoomCounts &counts)
{
    const QString condition = countCondition(d, counts);
    if (column.isEmpty()) {
        if (condition.isEmpty())
            return listing(d, QStringLiteral("select * from 宿舍信息 "));
        return listing(d, QStringLiteral("select * from 宿舍信息 where ") + condition);
    }
    const QString head = QStringLiteral("select * from 宿舍信息 where ") + column;
    // Without a count condition this is a plain search. With one, contains is used rather than
    // search, so that listing's order by rowid lands after the added condition.
    if (condition.isEmpty())
        return search(d, head, key);
    return listing(d, contains(d, head, key) + QStringLiteral(" and ") + condition);
}
} // namespace

QString selectAllRooms(Dialect d, const RoomCounts &counts)
{
    // No search column: every room, filtered only by the counts.
    return rooms(d, QString(), QString(), counts);
}

QString selectRoomsByNumber(Dialect d, const QString &key, const RoomCounts &counts)
{
    return rooms(d, QStringLiteral("宿舍号"), key, counts);
}

QString selectRoomsByPort(Dialect d, const QString &key, const RoomCounts &counts)
{
    return rooms(d, QStringLiteral("网线端口"), key, counts);
}

QString selectOccupancy(const QString &roomNo)
{
    return QStringLiteral("select 已住人数 from 宿舍信息 where 宿舍号='") + quote(roomNo) + u'\'';
}

QString selectRoom(const QString &roomNo)
{
    return QStringLiteral("select * from 宿舍信息 where 宿舍号='") + quote(roomNo) + u'\'';
}

QString updateOccupancy(qint32 occupancy, const QString &roomNo)
{
    return QStringLiteral("update 宿舍信息 set 已住人数='") + num(occupancy)
        + QStringLiteral("' where 宿舍号='") + quote(roomNo) + u'\'';
}

QString updateRoom(const Room &room)
{
    return QStringLiteral("update 宿舍信息 set 可住人数='") + num(room.capacity)
        + QStringLiteral("',宿舍电话='") + quote(room.telephone)
        + QStringLiteral("',宿舍设施='") + quote(room.facilities)
        + QStringLiteral("',入住性别='") + quote(room.gender)
        + QStringLiteral("',网线端口='") + quote(room.networkPort)
        + QStringLiteral("' where 宿舍号='") + quote(room.roomNo) + u'\'';
}

QString deleteRoom(const QString &roomNo)
{
    return QStringLiteral("delete from 宿舍信息 where 宿舍号='") + quote(roomNo) + u'\'';
}

QString countRooms()
{
    // The count comes back under the column name 宿舍号.
    return QStringLiteral("select count(*) as 宿舍号 from 宿舍信息");
}

QString insertResident(const Resident &r)
{
    return QStringLiteral("insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) values ('")
        + quote(r.studentNo) + QStringLiteral("' , '") + quote(r.name) + QStringLiteral("','")
        + quote(r.roomNo) + QStringLiteral("','") + quote(r.gender) + QStringLiteral("','")
        + quote(r.department) + QStringLiteral("','") + quote(r.major) + QStringLiteral("','")
        + quote(r.gradeClass) + QStringLiteral("','") + quote(r.contact) + QStringLiteral("','")
        + quote(r.checkInTime) + QStringLiteral("' )");
}

QString selectResidentsByStudentNo(Dialect d, const QString &key)
{
    // Each resident search is a substring search, in stored order on the server; see search.
    return search(d, QStringLiteral("select * from 个人信息 where 学号"), key);
}

QString selectResidentsByName(Dialect d, const QString &key)
{
    return search(d, QStringLiteral("select * from 个人信息 where 姓名"), key);
}

QString selectResidentsByRoom(Dialect d, const QString &key)
{
    return search(d, QStringLiteral("select * from 个人信息 where 宿舍号"), key);
}

QString selectResidentRoomsAndNames(Dialect d)
{
    // Rows with a null 宿舍号 are left out, while an empty 宿舍号 is still given.
    return listing(d, QStringLiteral("select rowid, 宿舍号, 姓名 from 个人信息 where 宿舍号 is not null"));
}

QString selectResidentRoomsAndNamesContaining(Dialect d, const QString &key)
{
    // A null 宿舍号 never matches like, so no not-null test is needed here.
    return search(d, QStringLiteral("select rowid, 宿舍号, 姓名 from 个人信息 where 宿舍号"), key);
}

QString deleteResident(const QString &studentNo)
{
    return QStringLiteral("delete from 个人信息 where 学号='") + quote(studentNo) + u'\'';
}

QString selectResidentRoom(const QString &studentNo)
{
    return QStringLiteral("select 宿舍号 from 个人信息 where 学号='") + quote(studentNo) + u'\'';
}

QString countResidents()
{
    // The count comes back under the column name 学号.
    return QStringLiteral("select count(*) as 学号 from 个人信息");
}

QString selectFreeRoomsForGender(Dialect d, const QString &gender)
{
    // Only an exact 入住性别 match with room left; unlike countCondition, rooms with no gender set are
    // not given.
    return listing(d, QStringLiteral("select * from 宿舍信息 where 入住性别='") + quote(gender)
                   + QStringLiteral("' and 可住人数 > 已住人数"));
}

namespace {
// The columns of 个人信息, which a history row repeats as they were when the stay ended.
const QString kResidentColumns = QStringLiteral("学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期");
} // namespace

QString selectResident(const QString &studentNo)
{
    return QStringLiteral("select * from 个人信息 where 学号='") + quote(studentNo) + u'\'';
}

QString moveResident(const QString &studentNo, const QString &roomNo, const QString &checkInTime)
{
    // Only the room and check-in time change; no room's 已住人数 is touched here.
    return QStringLiteral("update 个人信息 set 宿舍号='") + quote(roomNo) + QStringLiteral("',入住日期='")
        + quote(checkInTime) + QStringLiteral("' where 学号='") + quote(studentNo) + u'\'';
}

QString updateResidentDetails(const QString &studentNo, const Resident &r)
{
    // studentNo picks the row and r.studentNo is written as the new number, so a student can be
    // renumbered; room and check-in time are not written. History rows keep the old number unless
    // renumberHistory runs too.
    return QStringLiteral("update 个人信息 set 学号='") + quote(r.studentNo) + QStringLiteral("',姓名='") + quote(r.name)
        + QStringLiteral("',性别='") + quote(r.gender) + QStringLiteral("',院系='") + quote(r.department)
        + QStringLiteral("',专业='") + quote(r.major) + QStringLiteral("',班级='") + quote(r.gradeClass)
        + QStringLiteral("',个人联系方式='") + quote(r.contact) + QStringLiteral("' where 学号='") + quote(studentNo) + u'\'';
}

QString selectResidentGradesAndDepartments(Dialect d)
{
    return listing(d, QStringLiteral("select 班级, 院系 from 个人信息"));
}

namespace {
QString gradeCondition(const QString &grade)
{
    // substr counts characters on both the file and the server, so "2022级" is five of them.
    return QStringLiteral("substr(班级, 1, ") + QString::number(grade.toUcs4().size()) + QStringLiteral(") = '") + quote(grade) + u'\'';
}

QString departmentCondition(const QString &department)
{
    return QStringLiteral("院系='") + quote(department) + u'\'';
}
} // namespace

QString selectResidentsOfGrade(Dialect d, const QString &grade)
{
    return listing(d, QStringLiteral("select * from 个人信息 where ") + gradeCondition(grade));
}

QString selectResidentsOfDepartment(Dialect d, const QString &department)
{
    return listing(d, QStringLiteral("select * from 个人信息 where ") + departmentCondition(department));
}

QString selectNumbersAndRoomsOfGrade(Dialect d, const QString &grade)
{
    return listing(d, QStringLiteral("select 学号, 宿舍号 from 个人信息 where ") + gradeCondition(grade));
}

QString selectNumbersAndRoomsOfDepartment(Dialect d, const QString &department)
{
    return listing(d, QStringLiteral("select 学号, 宿舍号 from 个人信息 where ") + departmentCondition(department));
}

QString selectOccupancyOfRooms(const QStringList &roomNos)
{
    QString sql = QStringLiteral("select 宿舍号, 已住人数 from 宿舍信息 where 宿舍号 in (");
    for (qsizetype i = 0; i < roomNos.size(); ++i) {
        // Each room number is quoted on its own and the list is comma-joined: A1 and B'2 give in
        // ('A1','B''2').
        sql += (i == 0 ? QStringLiteral("'") : QStringLiteral(",'")) + quote(roomNos.at(i)) + u'\'';
    }
    return sql + u')';
}

QStringList createHistoryTable()
{
    // Three statements run in order: the table, then an index for lookups by student and one for
    // lookups by room. The if not exists clauses let all three run again on a database that
    // already has them.
    return {
        QStringLiteral("create table if not exists 住宿记录 ("
                       "记录号 INTEGER PRIMARY KEY, 学号 TEXT NOT NULL, 姓名 TEXT, 宿舍号 TEXT, 性别 TEXT, "
                       "院系 TEXT, 专业 TEXT, 班级 TEXT, 个人联系方式 TEXT, 入住日期 TEXT, "
                       "迁出日期 TEXT NOT NULL, 迁出方式 TEXT NOT NULL)"),
        QStringLiteral("create index if not exists 住宿记录_学号 on 住宿记录 (学号)"),
        QStringLiteral("create index if not exists 住宿记录_宿舍号 on 住宿记录 (宿舍号)"),
    };
}

QString selectHistoryTableExists(Dialect d)
{
    // Each dialect's catalog gives a count under 有: 1 when the table exists, 0 when it does not.
    // to_regclass gives null for a missing name, and null matches no oid.
    if (d == Dialect::Server)
        return QStringLiteral("select count(*) as 有 from pg_catalog.pg_class where oid = to_regclass('住宿记录')");
    return QStringLiteral("select count(*) as 有 from sqlite_master where type='table' and name='住宿记录'");
}

QString insertResidentFromHistory(qint64 key)
{
    // Copies a history row's resident columns back into 个人信息 by key. The end columns stay behind,
    // and the history row remains until deleteHistory.
    return QStringLiteral("insert into 个人信息(") + kResidentColumns + QStringLiteral(") select ") + kResidentColumns
        + QStringLiteral(" from 住宿记录 where 记录号=") + QString::number(key);
}

QString deleteHistory(qint64 key)
{
    return QStringLiteral("delete from 住宿记录 where 记录号=") + QString::number(key);
}

QString selectHistoryRow(qint64 key)
{
    return QStringLiteral("select * from 住宿记录 where 记录号=") + QString::number(key);
}

QString countHistoryOfStudent(const QString &studentNo)
{
    return QStringLiteral("select count(*) as 数 from 住宿记录 where 学号='") + quote(studentNo) + u'\'';
}

QString renumberHistory(const QString &studentNo, const QString &newStudentNo)
{
    return QStringLiteral("update 住宿记录 set 学号='") + quote(newStudentNo) + QStringLiteral("' where 学号='")
        + quote(studentNo) + u'\'';
}

QString selectNewestHistoryKey(const QString &studentNo)
{
    // The newest ended stay: latest 迁出日期, and on a tie the larger 记录号.
    return QStringLiteral("select 记录号 from 住宿记录 where 学号='") + quote(studentNo)
        + QStringLiteral("' order by 迁出日期 desc, 记录号 desc limit 1");
}

namespace {
// The where clause of a stay search; finished: of the history table, which has an end.
QString stayConditions(Dialect d, const Sql::StayFilter &f, bool finished)
{
    QStringList conditions;
    QString column;
    switch (f.column) {
    case StayFilter::Column::None: break;
    case StayFilter::Column::StudentNo: column = QStringLiteral("学号"); break;
    case StayFilter::Column::Name: column = QStringLiteral("姓名"); break;
    case StayFilter::Column::RoomNo: column = QStringLiteral("宿舍号"); break;
    }
    if (!column.isEmpty())
        conditions << (f.exact ? column + QStringLiteral("='") + quote(f.key) + u'\'' : contains(d, column, f.key));
    // A stay overlaps the period when it began before the period's end and ended (or has not yet
    // ended) after its beginning. Date-time texts compare as their dates and times do.
    if (!f.to.isEmpty())
        conditions << QStringLiteral("入住日期 <= '") + quote(f.to) + QStringLiteral(" 23:59:59'");
    // A current stay has not ended, so from only limits the history table; a current stay always
    // reaches past the start of the period.
    if (!f.from.isEmpty() && finished)
        conditions << QStringLiteral("迁出日期 >= '") + quote(f.from) + QStringLiteral(" 00:00:00'");
    // An empty filter gives no where clause at all.
    return conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
}
} // namespace

QString selectHistory(Dialect d, const StayFilter &filter)
{
    // Newest end first, with ties broken by the larger key.
    return QStringLiteral("select * from 住宿记录") + stayConditions(d, filter, true)
        + QStringLiteral(" order by 迁出日期 desc, 记录号 desc");
}

QString selectCurrentStays(Dialect d, const StayFilter &filter)
{
    // Newest check-in first, then by student number.
    return QStringLiteral("select * from 个人信息") + stayConditions(d, filter, false)
        + QStringLiteral(" order by 入住日期 desc, 学号");
}

QString countResidentsOfRoom(const QString &roomNo)
{
    return QStringLiteral("select count(*) as 人数 from 个人信息 where 宿舍号='") + quote(roomNo) + u'\'';
}

QString lockRoomsForWrite()
{
    // This PostgreSQL lock mode conflicts with itself and with row writes, so two sessions taking
    // it wait for each other while plain reads go on. It is only accepted inside a transaction.
    return QStringLiteral("lock table 宿舍信息 in share row exclusive mode");
}

QString beginReadOneMoment()
{
    // Repeatable read gives every statement of the transaction the same snapshot, so several reads
    // agree with each other.
    return QStringLiteral("begin transaction isolation level repeatable read, read only");
}

QString setLockTimeout(int ms)
{
    // A server setting in milliseconds: a statement that waits longer than this for a lock fails
    // instead of waiting on. 0 turns the limit off.
    return QStringLiteral("set lock_timeout = ") + QString::number(ms);
}

namespace AtOnce {

namespace {
// Quoted literals joined by commas, without parentheses: a and b'c give 'a','b''c'. An empty list
// gives an empty text; the reserve is only a size guess.
QString listOf(const QStringList &texts)
{
    QString out;
    out.reserve(texts.size() * 14);
    for (const QString &t : texts) {
        if (!out.isEmpty())
            out += u',';
        out += u'\'' + quote(t) + u'\'';
    }
    return out;
}
} // namespace

QString checkIn(const Resident &r, bool intoFull, bool intoOtherGender)
{
    const QString room = u'\'' + quote(r.roomNo) + u'\'';
    QString admits;
    // Without intoFull the room must have a free place.
    if (!intoFull)
        admits += QStringLiteral(" and 已住人数<可住人数");
    // The gender rule applies only to 男 or 女: the room must hold neither of these (null, empty or
    // another text) or hold the same one. Any other gender skips the test.
    if (!intoOtherGender && (r.gender == QStringLiteral("男") || r.gender == QStringLiteral("女")))
        admits += QStringLiteral(" and (coalesce(入住性别,'') not in ('男','女') or 入住性别='") + quote(r.gender) + QStringLiteral("')");
    // The insert reads from the rows returned by the room update, so a room that is missing or
    // refuses the resident gives no resident row; 房间 and 入住 then both come back 0. The bigint sum
    // is clamped into 0..2147483647: a stored -5 becomes greatest(-4,0) = 0, and a count already
    // at the maximum stays there.
    return QStringLiteral("with room as (update 宿舍信息 set 已住人数=least(greatest(已住人数::bigint+1,0),2147483647) where 宿舍号=")
        + room + admits + QStringLiteral(" returning 宿舍号), added as (insert into 个人信息(") + kResidentColumns + QStringLiteral(") select ")
        + listOf({r.studentNo, r.name, r.roomNo, r.gender, r.department, r.major, r.gradeClass, r.contact, r.checkInTime})
        + QStringLiteral(" from room returning 学号) select (select count(*) from room) as 房间, (select count(*) from added) as 入住");
}

QString checkOut(const QString &studentNo, bool history, const QString &endedAt, const QString &how)
{
    // gone deletes the resident and hands the deleted rows to the later parts. With history on,
    // kept copies them into 住宿记录 with the end time and how.
    QString sql = QStringLiteral("with gone as (delete from 个人信息 where 学号='") + quote(studentNo) + QStringLiteral("' returning *), ");
    if (history)
        sql += QStringLiteral("kept as (insert into 住宿记录(") + kResidentColumns + QStringLiteral(",迁出日期,迁出方式) select ") + kResidentColumns
            + QStringLiteral(",'") + quote(endedAt) + QStringLiteral("','") + quote(how) + QStringLiteral("' from gone), ");
    // room subtracts, per room, the number of deleted rows and never goes below 0: a room at 1
    // with one leaver gives 0, and a room at 0 stays at 0. The result counts the deleted rows as
    // 迁出.
    return sql
        + QStringLiteral("room as (update 宿舍信息 r set 已住人数=greatest(r.已住人数::bigint-g.n,0) from "
                         "(select 宿舍号, count(*) as n from gone group by 宿舍号) g where r.宿舍号=g.宿舍号) "
                         "select count(*) as 迁出 from gone");
}

QString recordEnds(const QStringList &studentNos, const QString &endedAt, const QString &how)
{
    // Copies the named current residents into history with one end time and way, in stored order;
    // the residents are not deleted here (see deleteResidents).
    return QStringLiteral("insert into 住宿记录(") + kResidentColumns + QStringLiteral(",迁出日期,迁出方式) select ") + kResidentColumns
        + QStringLiteral(",'") + quote(endedAt) + QStringLiteral("','") + quote(how) + QStringLiteral("' from 个人信息 where 学号 in (")
        + listOf(studentNos) + QStringLiteral(") order by rowid");
}

QString deleteResidents(const QStringList &studentNos)
{
    return QStringLiteral("delete from 个人信息 where 学号 in (") + listOf(studentNos) + u')';
}

QString setOccupancies(const QList<QPair<QString, qint32>> &counts)
{
    // Every listed room's 已住人数 is set in one update joined to a values list: A1 with 2 gives
    // values ('A1',2). Rooms not listed keep their counts.
    QString values;
    for (const auto &[room, count] : counts) {
        if (!values.isEmpty())
            values += u',';
        values += QStringLiteral("('") + quote(room) + QStringLiteral("',") + QString::number(count) + u')';
    }
    return QStringLiteral("update 宿舍信息 r set 已住人数=v.n from (values ") + values
        + QStringLiteral(") as v(宿舍号, n) where r.宿舍号=v.宿舍号");
}

QString raiseOccupancies(const QList<QPair<QString, qint32>> &added)
{
    QString values;
    for (const auto &[room, count] : added) {
        if (!values.isEmpty())
            values += u',';
        values += QStringLiteral("('") + quote(room) + QStringLiteral("',") + QString::number(count) + u')';
    }
    // Adds the given number rather than setting it, capped at the 32-bit maximum 2147483647.
    return QStringLiteral("update 宿舍信息 r set 已住人数=least(r.已住人数::bigint+v.n,2147483647) from (values ") + values
        + QStringLiteral(") as v(宿舍号, n) where r.宿舍号=v.宿舍号");
}

QString insertResidents(const QList<Resident> &residents)
{
    // One multi-row insert; each row's values are quoted texts in the order of kResidentColumns.
    QString sql = QStringLiteral("insert into 个人信息(") + kResidentColumns + QStringLiteral(") values ");
    bool first = true;
    for (const Resident &r : residents) {
        sql += first ? QStringLiteral("(") : QStringLiteral(",(");
        first = false;
        sql += listOf({r.studentNo, r.name, r.roomNo, r.gender, r.department, r.major, r.gradeClass, r.contact, r.checkInTime}) + u')';
    }
    return sql;
}

QString insertRooms(const QList<Room> &rooms)
{
    // Every room starts at 0 residents; the capacity is written as a bare number here, not through
    // num.
    QString sql = QStringLiteral("insert into 宿舍信息(宿舍号,可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别) values ");
    bool first = true;
    for (const Room &r : rooms) {
        sql += first ? QStringLiteral("('") : QStringLiteral(",('");
        first = false;
        sql += quote(r.roomNo) + QStringLiteral("',") + QString::number(r.capacity) + QStringLiteral(",0,")
            + listOf({r.facilities, r.telephone, r.networkPort, r.gender}) + u')';
    }
    return sql;
}

QString selectStoredStudentNumbers(const QStringList &studentNos)
{
    // Gives back those of the given numbers that are already stored.
    return QStringLiteral("select 学号 from 个人信息 where 学号 in (") + listOf(studentNos) + u')';
}

QString selectStoredRoomNumbers(const QStringList &roomNos)
{
    return QStringLiteral("select 宿舍号 from 宿舍信息 where 宿舍号 in (") + listOf(roomNos) + u')';
}

} // namespace AtOnce

namespace Marked {

QString insertHistoryOfResident()
{
    // Marks are bound in order: end time, way, then student number.
    return QStringLiteral("insert into 住宿记录(") + kResidentColumns + QStringLiteral(",迁出日期,迁出方式) select ")
        + kResidentColumns + QStringLiteral(",?,? from 个人信息 where 学号=?");
}

QString deleteResident()
{
    return QStringLiteral("delete from 个人信息 where 学号=?");
}

QString updateOccupancy()
{
    // Bind order: count, then room number.
    return QStringLiteral("update 宿舍信息 set 已住人数=? where 宿舍号=?");
}

QString insertResident()
{
    // Nine marks, bound in column order.
    return QStringLiteral("insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) values (?,?,?,?,?,?,?,?,?)");
}

QString insertRoom()
{
    // Six marks; 已住人数 is fixed at 0.
    return QStringLiteral("insert into 宿舍信息(宿舍号,可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别) values (?,?,0,?,?,?,?)");
}

} // namespace Marked

} // namespace Sql
