// Moves a school onto a PostgreSQL server: copies every row of a database file into the empty
// server database that a Sorvane.conf names, in one transaction, and checks that every table
// holds as many rows on the server as in the file before it commits.
//
//   sorvane-copy-to-server [--conf SETTINGS] DATABASE-FILE
//
// Without --conf the Sorvane.conf beside the database file is used, the one the program itself
// would read. The password comes from ~/.pgpass (or PGPASSFILE), never from the settings file.
// A server database that already holds a row in any of its tables is refused untouched. The stay
// history of the file goes too; a server database without its table takes a file without history.
// Exit status: 0 copied; 1 failed, nothing copied; 2 wrong use or settings; 3 target not empty.
#include "data/Database.h"
#include "data/ServerLink.h"
#include "data/Schema.h"
#include "data/ServerSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QVariant>
#include <cstdio>
#include <limits>

namespace {

using Schema::Table;
using Schema::tables;

void say(const QString &text)
{
    std::fprintf(stdout, "%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

void complain(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

// A value of the file made ready for the server, or an explanation why it cannot go there
// unchanged: a fraction or a text in a whole-number column, a number or binary data in a text
// column. The program itself would refuse such a file as not having the expected form.
bool serverValue(const QVariant &v, bool wholeNumber, QVariant &out, QString &why)
{
    if (v.isNull()) {
        out = v;
        return true;
    }
    if (wholeNumber) {
        bool ok = false;
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
            const qlonglong n = v.toLongLong(&ok);
            if (ok && n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max()) {
                out = int(n);
                return true;
            }
            why = QStringLiteral("超出整数范围");
            return false;
        }
        if (v.typeId() == QMetaType::Double) {
            const double d = v.toDouble();
            if (d == double(qint32(d)) && d >= std::numeric_limits<qint32>::min() && d <= std::numeric_limits<qint32>::max()) {
                out = int(d);
                return true;
            }
            why = QStringLiteral("不是整数");
            return false;
        }
        why = QStringLiteral("不是数字");
        return false;
    }
    if (v.typeId() == QMetaType::QString) {
        out = v;
        return true;
    }
    why = QStringLiteral("不是文本");
    return false;
}

int copy(const QString &filePath, const ServerSettings &settings)
{
    QSqlDatabase source = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("source"));
    QUrl url = QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=ro"));
    source.setDatabaseName(url.toString(QUrl::FullyEncoded));
    source.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!QFileInfo::exists(filePath) || !source.open()) {
        complain(QStringLiteral("无法打开数据库文件 %1").arg(filePath));
        return 1;
    }
    // One read transaction: the rows copied and the rows counted are one state of the file, even
    // while a desk is still writing to it.
    QSqlQuery sourceTx(source);
    if (!sourceTx.exec(QStringLiteral("BEGIN"))) {
        complain(QStringLiteral("无法读取数据库文件 %1: %2").arg(filePath, sourceTx.lastError().text()));
        return 1;
    }

    QSqlDatabase target = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("target"));
    if (!target.isValid()) {
        complain(QStringLiteral("本机缺少 PostgreSQL 数据库驱动(Debian 软件包 libqt6sql6-psql)。"));
        return 1;
    }
    target.setHostName(settings.host);
    target.setPort(settings.port);
    target.setDatabaseName(settings.dbname);
    target.setUserName(settings.user);
    target.setConnectOptions(settings.connectOptions(QStringLiteral("sorvane-copy-to-server"), Database::statementTimeoutMs()));
    if (!target.open()) {
        complain(QStringLiteral("无法连接数据库服务器 %1: %2").arg(settings.serverText(), target.lastError().databaseText().trimmed()));
        return 1;
    }
    if (!ServerLink::conformingStrings(target)) {
        complain(QStringLiteral("数据库服务器 %1 的 standard_conforming_strings 设置为 off,没有复制任何数据。").arg(settings.serverText()));
        return 1;
    }

    if (!target.transaction()) {
        complain(QStringLiteral("无法在服务器上开始事务: %1").arg(target.lastError().text()));
        return 1;
    }
    const auto fail = [&](const QString &text) {
        target.rollback();
        complain(text);
        complain(QStringLiteral("没有向服务器复制任何数据。"));
        return 1;
    };
    QSqlQuery q(target);
    // No desk may write into the tables while they are being filled.
    if (!q.exec(QStringLiteral("lock table 宿舍信息, 个人信息, 院系专业 in exclusive mode")))
        return fail(QStringLiteral("服务器数据库 %1 中缺少表,或者无法锁定: %2\n请先在该数据库上运行 schema-postgresql.sql。")
                        .arg(settings.serverText(), q.lastError().databaseText().trimmed()));
    // Which of the two sides have the tables a database made before them lacks (the stay history,
    // the allocation's).
    QStringList inFile, onServer;
    for (const Table &t : tables()) {
        if (!t.mayBeMissing())
            continue;
        QSqlQuery f(source);
        if (f.exec(QStringLiteral("select count(*) from sqlite_master where type='table' and name='%1'").arg(t.name)) && f.next()
            && f.value(0).toLongLong() > 0)
            inFile << t.name;
        if (q.exec(QStringLiteral("select count(*) from pg_catalog.pg_class where oid = to_regclass('%1')").arg(t.name)) && q.next()
            && q.value(0).toLongLong() > 0) {
            onServer << t.name;
            if (!q.exec(QStringLiteral("lock table %1 in exclusive mode").arg(t.name)))
                return fail(QStringLiteral("无法锁定服务器上的表 %1: %2").arg(t.name, q.lastError().databaseText().trimmed()));
        }
    }
    const auto present = [&](const Table &t, bool server) { return !t.mayBeMissing() || (server ? onServer : inFile).contains(t.name); };
    for (const Table &t : tables()) {
        if (!present(t, true))
            continue;
        if (!q.exec(QStringLiteral("select count(*) from %1").arg(t.name)) || !q.next())
            return fail(QStringLiteral("无法读取服务器上的表 %1: %2").arg(t.name, q.lastError().text()));
        if (q.value(0).toLongLong() != 0) {
            target.rollback();
            complain(QStringLiteral("服务器数据库 %1 的表 %2 中已有 %3 行数据,拒绝复制。只能复制到空的数据库中。")
                         .arg(settings.serverText(), t.name)
                         .arg(q.value(0).toLongLong()));
            return 3;
        }
    }

    QList<qlonglong> copied;
    for (const Table &t : tables()) {
        const QString table = t.name;
        const QString columns = t.columns.join(u',');
        if (!present(t, false)) {
            copied << 0;
            continue;
        }
        if (!present(t, true)) {
            QSqlQuery rows(source);
            if (!rows.exec(QStringLiteral("select count(*) from %1").arg(table)) || !rows.next())
                return fail(QStringLiteral("无法读取数据库文件中的表 %1: %2").arg(table, rows.lastError().text()));
            if (rows.value(0).toLongLong() > 0 && t.allocation)
                return fail(QStringLiteral("服务器数据库 %1 中没有表 %2,数据库文件中该表的 %3 行无法复制。\n请先在该数据库上运行 upgrade-postgresql-allocation.sql。")
                                .arg(settings.serverText(), table)
                                .arg(rows.value(0).toLongLong()));
            if (rows.value(0).toLongLong() > 0)
                return fail(QStringLiteral("服务器数据库 %1 中没有表 %2,数据库文件中的 %3 条住宿记录无法复制。\n请先在该数据库上运行 upgrade-postgresql-history.sql。")
                                .arg(settings.serverText(), table)
                                .arg(rows.value(0).toLongLong()));
            copied << 0;
            continue;
        }
        QSqlQuery read(source);
        read.setForwardOnly(true);
        // In the order the file keeps them, so that the server first lists them the same way.
        if (!read.exec(QStringLiteral("select %1 from %2 order by %3").arg(columns, table, t.history ? QStringLiteral("记录号") : QStringLiteral("rowid"))))
            return fail(QStringLiteral("无法读取数据库文件中的表 %1: %2").arg(table, read.lastError().text()));
        QSqlQuery write(target);
        QStringList marks;
        for (int i = 0; i < t.columns.size(); ++i)
            marks << QStringLiteral("?");
        if (!write.prepare(QStringLiteral("insert into %1(%2) values (%3)").arg(table, columns, marks.join(u','))))
            return fail(QStringLiteral("无法准备写入表 %1: %2").arg(table, write.lastError().text()));
        qlonglong n = 0;
        while (read.next()) {
            for (int i = 0; i < t.columns.size(); ++i) {
                QVariant value;
                QString why;
                if (!serverValue(read.value(i), t.wholeNumberColumns.contains(t.columns.at(i)), value, why))
                    return fail(QStringLiteral("数据库文件的表 %1 第 %2 行的 %3 %4: %5")
                                    .arg(table).arg(n + 1).arg(t.columns.at(i), why, read.value(i).toString()));
                write.bindValue(i, value);
            }
            if (!write.exec())
                return fail(QStringLiteral("写入表 %1 第 %2 行失败: %3").arg(table).arg(n + 1).arg(write.lastError().databaseText().trimmed()));
            ++n;
        }
        if (read.lastError().isValid())
            return fail(QStringLiteral("读取数据库文件中的表 %1 时出错: %2").arg(table, read.lastError().text()));
        copied << n;
    }

    // The accounts and the operation log, when the file keeps them: as they are, so the log's chain
    // still checks on the server. A server database without their tables takes a file without any.
    const auto tableIn = [](QSqlDatabase &db, bool server, const QString &table) {
        QSqlQuery look(db);
        const QString sql = server ? QStringLiteral("select count(*) from pg_catalog.pg_class where oid = to_regclass('%1')").arg(table)
                                   : QStringLiteral("select count(*) from sqlite_master where type='table' and name='%1'").arg(table);
        return look.exec(sql) && look.next() && look.value(0).toLongLong() > 0;
    };
    struct Kept {
        QString table, columns, order;
    };
    QStringList keptCopied;
    for (const Kept &k : {Kept{QStringLiteral("账号"), QStringLiteral("用户名,密码散列,角色,创建时间"), QStringLiteral("rowid")},
                          Kept{QStringLiteral("操作日志"), QStringLiteral("序号,时间,账号,电脑,操作,学号,宿舍号,内容,散列"), QStringLiteral("序号")}}) {
        if (!tableIn(source, false, k.table))
            continue;
        QSqlQuery read(source);
        read.setForwardOnly(true);
        if (!read.exec(QStringLiteral("select %1 from %2 order by %3").arg(k.columns, k.table, k.order)))
            return fail(QStringLiteral("无法读取数据库文件中的表 %1: %2").arg(k.table, read.lastError().text()));
        const int width = int(k.columns.count(u',')) + 1;
        QSqlQuery write(target);
        bool prepared = false;
        qlonglong n = 0;
        while (read.next()) {
            if (!prepared) {
                if (!tableIn(target, true, k.table))
                    return fail(QStringLiteral("服务器数据库 %1 中没有表 %2,数据库文件中的账号和操作日志无法复制。\n请先在该数据库上运行 upgrade-postgresql-accounts.sql。")
                                    .arg(settings.serverText(), k.table));
                QSqlQuery there(target);
                if (!there.exec(QStringLiteral("select count(*) from %1").arg(k.table)) || !there.next() || there.value(0).toLongLong() != 0)
                    return fail(QStringLiteral("服务器数据库 %1 的表 %2 中已有数据,拒绝复制。").arg(settings.serverText(), k.table));
                QStringList marks;
                for (int i = 0; i < width; ++i)
                    marks << QStringLiteral("?");
                if (!write.prepare(QStringLiteral("insert into %1(%2) values (%3)").arg(k.table, k.columns, marks.join(u','))))
                    return fail(QStringLiteral("无法准备写入表 %1: %2").arg(k.table, write.lastError().text()));
                prepared = true;
            }
            for (int i = 0; i < width; ++i)
                write.bindValue(i, read.value(i).isNull() ? QVariant(QString()) : read.value(i));
            if (!write.exec())
                return fail(QStringLiteral("写入表 %1 第 %2 行失败: %3").arg(k.table).arg(n + 1).arg(write.lastError().databaseText().trimmed()));
            ++n;
        }
        if (n > 0) {
            QSqlQuery serverCount(target);
            if (!serverCount.exec(QStringLiteral("select count(*) from %1").arg(k.table)) || !serverCount.next()
                || serverCount.value(0).toLongLong() != n)
                return fail(QStringLiteral("表 %1 的行数不一致").arg(k.table));
            keptCopied << QStringLiteral("%1 %2 行").arg(k.table).arg(n);
        }
    }

    // The check before the commit: every table holds on the server as many rows as in the file.
    for (int i = 0; i < tables().size(); ++i) {
        const QString table = tables().at(i).name;
        if (!present(tables().at(i), false) || !present(tables().at(i), true))
            continue; // nothing was copied: checked above
        QSqlQuery fileCount(source);
        QSqlQuery serverCount(target);
        if (!fileCount.exec(QStringLiteral("select count(*) from %1").arg(table)) || !fileCount.next()
            || !serverCount.exec(QStringLiteral("select count(*) from %1").arg(table)) || !serverCount.next())
            return fail(QStringLiteral("无法核对表 %1 的行数").arg(table));
        const qlonglong inFile = fileCount.value(0).toLongLong();
        const qlonglong onServer = serverCount.value(0).toLongLong();
        if (inFile != onServer || onServer != copied.at(i))
            return fail(QStringLiteral("表 %1 的行数不一致: 文件中 %2 行,服务器上 %3 行").arg(table).arg(inFile).arg(onServer));
    }
    if (!target.commit())
        return fail(QStringLiteral("提交失败: %1").arg(target.lastError().text()));
    sourceTx.exec(QStringLiteral("COMMIT"));
    say(QStringLiteral("已复制到 %1: 宿舍信息 %2 行,个人信息 %3 行,院系专业 %4 行,住宿记录 %5 行,行数核对一致。")
            .arg(settings.serverText())
            .arg(copied.at(0))
            .arg(copied.at(1))
            .arg(copied.at(2))
            .arg(copied.at(3)));
    if (!keptCopied.isEmpty())
        say(QStringLiteral("账号和操作日志: %1。").arg(keptCopied.join(QStringLiteral(","))));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString confPath;
    const int confAt = args.indexOf(QStringLiteral("--conf"));
    if (confAt >= 0) {
        if (confAt + 1 >= args.size()) {
            complain(QStringLiteral("--conf 后面缺少设置文件的路径"));
            return 2;
        }
        confPath = args.at(confAt + 1);
        args.remove(confAt, 2);
    }
    if (args.size() != 1 || args.first().startsWith(u'-')) {
        complain(QStringLiteral("用法: sorvane-copy-to-server [--conf Sorvane.conf] Sorvane.mdb"));
        return 2;
    }
    const QString filePath = args.first();
    if (confPath.isEmpty())
        confPath = QFileInfo(filePath).absoluteDir().filePath(ServerSettings::confFileName());
    if (!QFileInfo::exists(confPath)) {
        complain(QStringLiteral("找不到数据库设置文件 %1").arg(confPath));
        return 2;
    }
    const ServerSettings settings = ServerSettings::read(confPath);
    if (settings.source != ServerSettings::Source::Server) {
        complain(settings.problem);
        return 2;
    }
    const int rc = copy(filePath, settings);
    QSqlDatabase::removeDatabase(QStringLiteral("source"));
    QSqlDatabase::removeDatabase(QStringLiteral("target"));
    return rc;
}
