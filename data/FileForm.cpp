#include "data/FileForm.h"

#include "data/Schema.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

namespace FileForm {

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
    for (const Schema::Table &table : Schema::tables()) {
        if (table.history && !present.contains(table.name))
            continue; // a file made before the stay history was kept
        if (!present.contains(table.name))
            return QStringLiteral("缺少表 %1").arg(table.name);
        const QSqlRecord record = db.record(table.name);
        for (const QString &column : table.columns) {
            if (record.indexOf(column) < 0)
                return QStringLiteral("表 %1 缺少列 %2").arg(table.name, column);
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
