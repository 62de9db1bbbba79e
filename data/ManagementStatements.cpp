#include "data/ManagementStatements.h"

#include "data/Schema.h"
#include "data/Statements.h"

#include <QUrl>

namespace Sql {

QString selectOccupancyByGender()
{
    return QStringLiteral(
        "select case when 入住性别 = '男' then '男' when 入住性别 = '女' then '女' else '' end as 性别组,"
        " count(*) as 房间数,"
        " sum(可住人数) as 床位数,"
        " sum(已住人数) as 已住合计,"
        " sum(case when 可住人数 > 已住人数 then 可住人数 - 已住人数 else 0 end) as 空床位数,"
        " sum(case when 已住人数 <= 0 then 1 else 0 end) as 空房间数,"
        " sum(case when 已住人数 > 0 and 已住人数 = 可住人数 then 1 else 0 end) as 满房间数,"
        " sum(case when 已住人数 > 可住人数 then 1 else 0 end) as 超员房间数"
        " from 宿舍信息 group by 性别组");
}

QString selectResidentsPerDepartment()
{
    return QStringLiteral("select 院系, count(*) as 人数 from 个人信息 group by 院系 order by 人数 desc, 院系");
}

QString selectResidentRoomNumbers()
{
    return QStringLiteral("select 宿舍号, case when 宿舍号 is null then 1 else 0 end as 未填 from 个人信息");
}

QString selectRoomCounts()
{
    return QStringLiteral("select 宿舍号, 已住人数 from 宿舍信息 where 已住人数 is not null order by 宿舍号");
}

QString selectResidentsWithoutRoom()
{
    // Ordered by an expression of the number rather than the bare column: ordered by the column,
    // SQLite walks the whole table in the order of the number's index, reading every row at
    // another place of the file (on a big school many times slower than reading the table in its
    // stored order), to spare itself sorting the few rows it finds.
    return QStringLiteral(
        "select p.学号 as 学号, p.姓名 as 姓名, p.宿舍号 as 宿舍号 from 个人信息 p"
        " where not exists (select 1 from 宿舍信息 r where r.宿舍号 = p.宿舍号) order by p.学号 || ''");
}

QString selectStudentNumbersAndRooms()
{
    return QStringLiteral("select 学号, 宿舍号 from 个人信息");
}

QString selectRoomsForImport()
{
    return QStringLiteral("select 宿舍号, 可住人数, 已住人数, 入住性别 from 宿舍信息");
}

QString raiseOccupancy()
{
    return QStringLiteral("update 宿舍信息 set 已住人数 = 已住人数 + ? where 宿舍号 = ?");
}

QString vacuumInto(const QString &absolutePath)
{
    // An absolute path starts with "/", so it is never read as a "file:" address.
    return QStringLiteral("vacuum into '") + quote(absolutePath) + u'\'';
}

QString noJournal()
{
    return QStringLiteral("pragma journal_mode = off");
}

QString pageCacheSize()
{
    return QStringLiteral("pragma cache_size");
}

QString setPageCacheSize(qint64 size)
{
    return QStringLiteral("pragma cache_size = ") + QString::number(size);
}

QString attachForRestore(const QString &absolutePath)
{
    // As a read-only file address: a path that names no file fails instead of creating one, and
    // nothing can be written into the chosen file.
    QUrl url = QUrl::fromLocalFile(absolutePath);
    url.setQuery(QStringLiteral("mode=ro"));
    return QStringLiteral("attach database '") + quote(url.toString(QUrl::FullyEncoded)) + QStringLiteral("' as 恢复源");
}

QString detachRestoreSource()
{
    return QStringLiteral("detach database 恢复源");
}

namespace {
QString columnsOf(const QString &table)
{
    for (const Schema::Table &t : Schema::tables()) {
        if (t.name == table)
            return t.columns.join(u',');
    }
    return QString();
}
} // namespace

QString deleteAllRows(const QString &table)
{
    return QStringLiteral("delete from ") + table;
}

QString copyRowsFromRestoreSource(const QString &table)
{
    const QString columns = columnsOf(table);
    return QStringLiteral("insert into ") + table + u'(' + columns + QStringLiteral(") select ") + columns
        + QStringLiteral(" from 恢复源.") + table + QStringLiteral(" order by rowid");
}

QString selectFirstUnreadableValue(const Schema::Table &table)
{
    QStringList wrong;
    for (const QString &column : table.columns) {
        wrong << (table.wholeNumberColumns.contains(column)
                      ? QStringLiteral("not (typeof(%1) = 'integer' and %1 between 0 and 2147483647)").arg(column)
                      : QStringLiteral("typeof(%1) = 'blob'").arg(column));
    }
    QString which = QStringLiteral("case");
    QString value = QStringLiteral("case");
    for (qsizetype k = 0; k < wrong.size(); ++k) {
        which += QStringLiteral(" when %1 then '%2'").arg(wrong[k], table.columns[k]);
        value += QStringLiteral(" when %1 then cast(%2 as text)").arg(wrong[k], table.columns[k]);
    }
    return QStringLiteral("select rowid as 行号, cast(%1 as text) as 键, %2 end as 列, %3 end as 值 from %4 where %5 order by rowid limit 1")
        .arg(table.columns.first(), which, value, table.name, wrong.join(QStringLiteral(" or ")));
}

QString selectRowPosition(const QString &table, qint64 rowid)
{
    return QStringLiteral("select count(*) as 位置 from %1 where rowid <= %2").arg(table).arg(rowid);
}

QString selectRowsToRestore(const QString &table)
{
    return QStringLiteral("select ") + columnsOf(table) + QStringLiteral(" from ") + table + QStringLiteral(" order by rowid");
}

QString insertRestoredRow(const QString &table)
{
    const QString columns = columnsOf(table);
    QString marks = QStringLiteral("?");
    marks += QStringLiteral(",?").repeated(columns.count(u','));
    return QStringLiteral("insert into ") + table + u'(' + columns + QStringLiteral(") values (") + marks + u')';
}

QString restoreSourceHasTable(const QString &table)
{
    return QStringLiteral("select count(*) as 有 from 恢复源.sqlite_master where type='table' and name='") + quote(table)
        + u'\'';
}

QString countRestoreSourceRows(const QString &table)
{
    return QStringLiteral("select count(*) as 数 from 恢复源.") + table;
}

QString countSchemaObjects()
{
    return QStringLiteral("select count(*) as 数 from sqlite_master");
}

} // namespace Sql
