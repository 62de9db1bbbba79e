/*
 * Builds the SQL texts for the waiting list, the stored allocation batches with their placements,
 * and room reservations. A plan is stored in a fixed order: preparePlanTable makes and empties the
 * temp table 分配方案, insertPlanRow fills it, then insertResidentsOfPlan and insertPlacementsOfPlan
 * both join it with 待分配学生. Because both of them read the waiting rows, they must run before
 * deleteWaitingOfPlan removes those rows. Writes bind one "?" per value, while lists of student or
 * room numbers are spliced through quote().
 */
#include "data/AllocationStatements.h"

namespace Sql::Allocation {

namespace {
// One column list shared by selectWaiting and insertWaiting, so the values bound on insert and the
// columns read back come in the same order.
const QString kWaitingColumns = QStringLiteral("学号,姓名,性别,院系,专业,班级,个人联系方式,室友学号,不同住,来自批次");
}

QStringList createTables()
{
    return {
        QStringLiteral("create table if not exists 待分配学生 ("
                       "学号 TEXT NOT NULL UNIQUE, 姓名 TEXT, 性别 TEXT, 院系 TEXT, 专业 TEXT, 班级 TEXT, 个人联系方式 TEXT, "
                       "室友学号 TEXT, 不同住 TEXT, 来自批次 INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("create table if not exists 分配批次 ("
                       "批次号 INTEGER NOT NULL PRIMARY KEY, 分配时间 TEXT, 人数 INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("create table if not exists 分配记录 ("
                       "批次号 INTEGER NOT NULL, 学号 TEXT NOT NULL, 宿舍号 TEXT NOT NULL, 室友学号 TEXT, 不同住 TEXT)"),
        QStringLiteral("create index if not exists 分配记录_批次号 on 分配记录 (批次号)"),
        QStringLiteral("create table if not exists 宿舍预留 ("
                       "宿舍号 TEXT NOT NULL PRIMARY KEY, 院系 TEXT, 年级 TEXT, 锁定 INTEGER NOT NULL DEFAULT 0)"),
    };
}

QString selectTablesExist(Dialect d)
{
    if (d == Dialect::Server)
        return QStringLiteral("select count(*) as 有 from pg_catalog.pg_class where oid = to_regclass('待分配学生')");
    return QStringLiteral("select count(*) as 有 from sqlite_master where type='table' and name='待分配学生'");
}

QString selectWaiting(Dialect d)
{
    // The subquery leaves out anyone whose 学号 already has a row in 个人信息; such a student keeps the
    // waiting row but is not offered for allocation again.
    const QString s = QStringLiteral("select ") + kWaitingColumns
        + QStringLiteral(" from 待分配学生 where 学号 not in (select 学号 from 个人信息)");
    return d == Dialect::Server ? s + QStringLiteral(" order by rowid") : s;
}

QString selectWaitingNumbers()
{
    return QStringLiteral("select 学号 from 待分配学生");
}

QString insertWaiting()
{
    return QStringLiteral("insert into 待分配学生(") + kWaitingColumns + QStringLiteral(") values (?,?,?,?,?,?,?,?,?,?)");
}

QString deleteWaiting()
{
    return QStringLiteral("delete from 待分配学生 where 学号=?");
}

QString selectWaitingAmong(const QStringList &studentNos)
{
    QString sql = QStringLiteral("select 学号 from 待分配学生 where 学号 not in (select 学号 from 个人信息) and 学号 in (");
    // The first number opens with a quote and each later one with a comma and a quote, so [A, B]
    // gives 学号 in ('A','B'). An empty list gives the text 学号 in ().
    for (qsizetype i = 0; i < studentNos.size(); ++i)
        sql += (i == 0 ? QStringLiteral("'") : QStringLiteral(",'")) + quote(studentNos.at(i)) + u'\'';
    return sql + u')';
}

QString insertResidentFromWaiting()
{
    // The three "?" are bound as 宿舍号, 入住日期, 学号. The other fields are copied from the waiting row,
    // so nothing is inserted when no waiting row has that 学号.
    return QStringLiteral("insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) "
                          "select 学号,姓名,?,性别,院系,专业,班级,个人联系方式,? from 待分配学生 where 学号=?");
}

QString selectDepartmentNames()
{
    return QStringLiteral("select 院系分类 from 院系专业");
}

QString selectRoomsWithResidents(Dialect d)
{
    // The left join keeps rooms without residents. coalesce turns their missing resident fields
    // and a null 入住性别 into empty text, so every such column can be read as text.
    const QString s = QStringLiteral("select r.宿舍号 as 宿舍号, r.可住人数 as 可住人数, r.已住人数 as 已住人数, "
                                     "coalesce(r.入住性别, '') as 入住性别, coalesce(p.学号, '') as 学号, coalesce(p.性别, '') as 性别, "
                                     "coalesce(p.院系, '') as 院系, coalesce(p.专业, '') as 专业, coalesce(p.班级, '') as 班级 "
                                     "from 宿舍信息 r left join 个人信息 p on p.宿舍号 = r.宿舍号");
    return d == Dialect::Server ? s + QStringLiteral(" order by r.rowid") : s;
}

QString selectReservations(Dialect d)
{
    const QString s = QStringLiteral("select 宿舍号, 院系, 年级, 锁定 from 宿舍预留");
    return d == Dialect::Server ? s + QStringLiteral(" order by rowid") : s;
}

QString insertReservation()
{
    return QStringLiteral("insert into 宿舍预留(宿舍号,院系,年级,锁定) values (?,?,?,?)");
}

QString deleteReservation()
{
    return QStringLiteral("delete from 宿舍预留 where 宿舍号=?");
}

QString deleteReservations()
{
    return QStringLiteral("delete from 宿舍预留");
}

QString selectNextBatch()
{
    // coalesce makes an empty 分配批次 give 1; otherwise the result is one past the highest number, so
    // batches 1 and 3 give 4.
    return QStringLiteral("select coalesce(max(批次号), 0) + 1 as 号 from 分配批次");
}

QString insertBatch()
{
    return QStringLiteral("insert into 分配批次(批次号,分配时间,人数) values (?,?,?)");
}

QString insertPlacement()
{
    return QStringLiteral("insert into 分配记录(批次号,学号,宿舍号,室友学号,不同住) values (?,?,?,?,?)");
}

QString selectLastBatch()
{
    return QStringLiteral("select 批次号, 分配时间, 人数 from 分配批次 order by 批次号 desc limit 1");
}

QString selectPlacementsOfBatch(qint64 batch)
{
    // The left join leaves 现宿舍号 empty for a placed student who no longer has a row in 个人信息. The
    // batch is written as a number, so it needs no quoting.
    return QStringLiteral("select a.学号 as 学号, a.宿舍号 as 宿舍号, coalesce(p.宿舍号, '') as 现宿舍号, "
                          "coalesce(a.室友学号, '') as 室友学号, coalesce(a.不同住, '') as 不同住 "
                          "from 分配记录 a left join 个人信息 p on p.学号 = a.学号 where a.批次号=")
        + QString::number(batch) + QStringLiteral(" order by a.学号");
}

QString deletePlacementsOfBatch()
{
    return QStringLiteral("delete from 分配记录 where 批次号=?");
}

QString deleteBatch()
{
    return QStringLiteral("delete from 分配批次 where 批次号=?");
}

QString insertWaitingFromResident()
{
    // The values are bound as 室友学号, 不同住, the batch, then 学号; the cast stores 来自批次 as an integer
    // even when the batch is bound as text.
    return QStringLiteral("insert into 待分配学生(学号,姓名,性别,院系,专业,班级,个人联系方式,室友学号,不同住,来自批次) "
                          "select 学号,姓名,性别,院系,专业,班级,个人联系方式,?,?,cast(? as integer) from 个人信息 where 学号=?");
}

QString lowerOccupancy()
{
    // Subtracts the bound amount from the 已住人数 of the one room named by the second value.
    return QStringLiteral("update 宿舍信息 set 已住人数 = 已住人数 - ? where 宿舍号=?");
}

QStringList preparePlanTable()
{
    // A temp table is private to its connection, so other desks never see it. The delete clears
    // any rows left by an earlier store on the same connection.
    return {QStringLiteral("create temp table if not exists 分配方案 (学号 TEXT NOT NULL PRIMARY KEY, 宿舍号 TEXT NOT NULL)"),
            QStringLiteral("delete from 分配方案")};
}

QString insertPlanRow()
{
    return QStringLiteral("insert into 分配方案(学号,宿舍号) values (?,?)");
}

QString insertResidentsOfPlan()
{
    // The join with 分配方案 picks only planned students, each with the room the plan gave. The single
    // "?" is one 入住日期 shared by all of them.
    return QStringLiteral("insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) "
                          "select w.学号,w.姓名,p.宿舍号,w.性别,w.院系,w.专业,w.班级,w.个人联系方式,? "
                          "from 待分配学生 w join 分配方案 p on p.学号 = w.学号");
}

QString insertPlacementsOfPlan()
{
    // The cast "?" puts one batch number on every placement of the run.
    return QStringLiteral("insert into 分配记录(批次号,学号,宿舍号,室友学号,不同住) "
                          "select cast(? as integer), w.学号, p.宿舍号, w.室友学号, w.不同住 from 待分配学生 w join 分配方案 p on p.学号 = w.学号");
}

QString deleteWaitingOfPlan()
{
    // Removes exactly the students in the plan; everyone else keeps waiting.
    return QStringLiteral("delete from 待分配学生 where 学号 in (select 学号 from 分配方案)");
}

QString selectRoomsForStore(const QStringList &roomNos)
{
    QString sql = QStringLiteral("select 宿舍号, 可住人数, 已住人数, 入住性别 from 宿舍信息 where 宿舍号 in (");
    // Built the same way as the list in selectWaitingAmong, with one quoted number per room.
    for (qsizetype i = 0; i < roomNos.size(); ++i)
        sql += (i == 0 ? QStringLiteral("'") : QStringLiteral(",'")) + quote(roomNos.at(i)) + u'\'';
    return sql + u')';
}

} // namespace Sql::Allocation
