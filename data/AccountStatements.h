#pragma once
// The statements of the accounts (账号) and of the operation log (操作日志). The writes take their
// values apart (one "?" each, Database::execute with values), so a user name or a log text is
// stored exactly as given; the reads splice theirs through quote().
#include "data/Statements.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace Sql {

// The two tables with the log's indexes, made inside a write transaction of a file made before
// they existed (the same definitions as database/schema.sql). A server database gets them from
// its own scripts; nothing is made there.
QStringList createAccountTables();
QString selectAccountTablesExist(Dialect d); // column 有: 2 when both tables are there

QString countAccounts();                       // column 数
QString selectAccount(const QString &name);    // 用户名, 密码散列, 角色
QString selectAccountRole(const QString &name); // 角色
QString selectAccounts();                      // 用户名, 角色, 创建时间, in the order made
QString insertAccount();          // 用户名, 密码散列, 角色, 创建时间
QString updateAccountPassword();  // 密码散列, 用户名
QString updateAccountRole();      // 角色, 用户名
QString deleteAccount();          // 用户名

// The log's columns in the order the chain hashes them.
QStringList logColumns();
QString selectLastLogRow();  // 序号, 散列 of the newest row
QString insertLogRow();      // 序号, 时间, 账号, 电脑, 操作, 学号, 宿舍号, 内容, 散列
QString selectLogInOrder();  // every row, oldest first
// The newest logins and failed logins at one desk (电脑), newest first: 操作, 时间.
QString selectRecentLogins(const QString &desk);

// A search of the log: each condition left empty is not applied. The newest rows first, at most
// `most` of them.
struct LogFilter {
    QDate from, to;   // both valid: 时间 on those days (both included)
    QString account;  // exactly this 用户名
    QString studentNo; // exactly this 学号
    QString roomNo;   // exactly this 宿舍号
    QString action;   // exactly this 操作
};
QString selectLog(const LogFilter &filter, int most);

} // namespace Sql
