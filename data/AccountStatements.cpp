/*
 * Builds the SQL texts for the account table and the operation log; each function returns a fresh
 * statement for the caller to run on its Database. Writes use one "?" per value, bound in the
 * order of their column list, while lookups by name, desk or filter splice the given text through
 * quote() between single quotes. logColumns, selectLastLogRow, insertLogRow and selectLogInOrder
 * name the log's columns in the same order, so a row read back lines up with the values it was
 * written with.
 */
#include "data/AccountStatements.h"

namespace Sql {

QStringList createAccountTables()
{
    return {
        QStringLiteral("create table if not exists 账号 (用户名 TEXT NOT NULL PRIMARY KEY, 密码散列 TEXT NOT NULL, "
                       "角色 TEXT NOT NULL, 创建时间 TEXT NOT NULL)"),
        QStringLiteral("create table if not exists 操作日志 (序号 INTEGER PRIMARY KEY, 时间 TEXT NOT NULL, "
                       "账号 TEXT NOT NULL, 电脑 TEXT, 操作 TEXT NOT NULL, 学号 TEXT, 宿舍号 TEXT, 内容 TEXT, "
                       "散列 TEXT NOT NULL)"),
        QStringLiteral("create index if not exists 操作日志_时间 on 操作日志 (时间)"),
        QStringLiteral("create index if not exists 操作日志_学号 on 操作日志 (学号)"),
        QStringLiteral("create index if not exists 操作日志_宿舍号 on 操作日志 (宿舍号)"),
    };
}

QString selectAccountTablesExist(Dialect d)
{
    // On the server each to_regclass test adds 1 for a table found, so the sum 有 is 2 only when
    // both 账号 and 操作日志 exist, the same answer the file gives by counting them in sqlite_master.
    if (d == Dialect::Server)
        return QStringLiteral("select (case when to_regclass('账号') is null then 0 else 1 end)"
                              " + (case when to_regclass('操作日志') is null then 0 else 1 end) as 有");
    return QStringLiteral("select count(*) as 有 from sqlite_master where type='table' and name in ('账号','操作日志')");
}

QString countAccounts()
{
    return QStringLiteral("select count(*) as 数 from 账号");
}

QString selectAccount(const QString &name)
{
    // The name goes through quote() inside the single quotes, so it is compared as one text
    // literal against 用户名.
    return QStringLiteral("select 用户名, 密码散列, 角色 from 账号 where 用户名='") + quote(name) + u'\'';
}

QString selectAccountRole(const QString &name)
{
    return QStringLiteral("select 角色 from 账号 where 用户名='") + quote(name) + u'\'';
}

QString selectAccounts()
{
    // Ordering by 创建时间 and then by 用户名 gives accounts made at the same time a fixed order.
    return QStringLiteral("select 用户名, 角色, 创建时间 from 账号 order by 创建时间, 用户名");
}

QString insertAccount()
{
    return QStringLiteral("insert into 账号(用户名, 密码散列, 角色, 创建时间) values (?, ?, ?, ?)");
}

QString updateAccountPassword()
{
    return QStringLiteral("update 账号 set 密码散列=? where 用户名=?");
}

QString updateAccountRole()
{
    return QStringLiteral("update 账号 set 角色=? where 用户名=?");
}

QString deleteAccount()
{
    return QStringLiteral("delete from 账号 where 用户名=?");
}

QStringList logColumns()
{
    return {QStringLiteral("序号"), QStringLiteral("时间"), QStringLiteral("账号"), QStringLiteral("电脑"), QStringLiteral("操作"),
            QStringLiteral("学号"), QStringLiteral("宿舍号"), QStringLiteral("内容"), QStringLiteral("散列")};
}

QString selectLastLogRow()
{
    // Gives the newest row's number and hash, or no row at all while the log is empty.
    return QStringLiteral("select 序号, 散列 from 操作日志 order by 序号 desc limit 1");
}

QString insertLogRow()
{
    return QStringLiteral("insert into 操作日志(序号, 时间, 账号, 电脑, 操作, 学号, 宿舍号, 内容, 散列) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

QString selectLogInOrder()
{
    return QStringLiteral("select 序号, 时间, 账号, 电脑, 操作, 学号, 宿舍号, 内容, 散列 from 操作日志 order by 序号");
}

QString selectRecentLogins(const QString &desk)
{
    // Only 登录 and 登录失败 rows of this one desk, newest first, and never more than 64 of them.
    return QStringLiteral("select 操作, 时间 from 操作日志 where 电脑='") + quote(desk)
        + QStringLiteral("' and 操作 in ('登录','登录失败') order by 序号 desc limit 64");
}

QString selectLog(const LogFilter &f, int most)
{
    QStringList where;
    // A date range applies only when both ends are valid; a single valid end adds no condition.
    // to.addDays(1) makes the upper bound the start of the following day, so every time on the
    // last day is kept.
    if (f.from.isValid() && f.to.isValid()) {
        // 时间 is stored as yyyy-MM-dd HH:mm:ss, so a range of days is a range of texts (the index serves it).
        where << QStringLiteral("时间 >= '") + f.from.toString(QStringLiteral("yyyy-MM-dd")) + u'\''
              << QStringLiteral("时间 < '") + f.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
    }
    if (!f.account.isEmpty())
        where << QStringLiteral("账号='") + quote(f.account) + u'\'';
    if (!f.studentNo.isEmpty())
        where << QStringLiteral("学号='") + quote(f.studentNo) + u'\'';
    if (!f.roomNo.isEmpty())
        where << QStringLiteral("宿舍号='") + quote(f.roomNo) + u'\'';
    if (!f.action.isEmpty())
        where << QStringLiteral("操作='") + quote(f.action) + u'\'';
    QString sql = QStringLiteral("select 序号, 时间, 账号, 电脑, 操作, 学号, 宿舍号, 内容 from 操作日志");
    // With no condition set the whole log is searched, still newest first and cut at most rows.
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    return sql + QStringLiteral(" order by 序号 desc limit ") + QString::number(most);
}

} // namespace Sql
