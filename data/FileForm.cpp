#include "data/FileForm.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

namespace FileForm {

QStringList tables()
{
    return {QStringLiteral("宿舍信息"), QStringLiteral("个人信息"), QStringLiteral("院系专业")};
}

QStringList columnsOf(const QString &table)
{
    if (table == QStringLiteral("宿舍信息"))
        return {QStringLiteral("宿舍号"), QStringLiteral("可住人数"), QStringLiteral("已住人数"), QStringLiteral("宿舍设施"),
                QStringLiteral("宿舍电话"), QStringLiteral("网线端口"), QStringLiteral("入住性别")};
    if (table == QStringLiteral("个人信息"))
        return {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("宿舍号"), QStringLiteral("性别"),
                QStringLiteral("院系"), QStringLiteral("专业"), QStringLiteral("班级"), QStringLiteral("个人联系方式"),
                QStringLiteral("入住日期")};
    if (table == QStringLiteral("院系专业"))
        return {QStringLiteral("院系分类"), QStringLiteral("专业分类")};
    return {};
}

namespace {
QAtomicInt g_serial;

QString check(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("pragma quick_check")) || !q.next())
        return QStringLiteral("不是本程序的数据库文件");
    if (q.value(0).toString() != QStringLiteral("ok"))
        return QStringLiteral("文件已损坏");
    q.finish();
    const QStringList present = db.tables();
    for (const QString &table : tables()) {
        if (!present.contains(table))
            return QStringLiteral("缺少表 %1").arg(table);
        const QSqlRecord record = db.record(table);
        for (const QString &column : columnsOf(table)) {
            if (record.indexOf(column) < 0)
                return QStringLiteral("表 %1 缺少列 %2").arg(table, column);
        }
    }
    return QString();
}
} // namespace

QString problemOf(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("文件不存在");
    const QString name = QStringLiteral("sorvane-form-%1").arg(g_serial.fetchAndAddRelaxed(1));
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        url.setQuery(QStringLiteral("mode=ro"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        problem = db.open() ? check(db) : QStringLiteral("无法打开文件");
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

} // namespace FileForm
