#include "data/Schema.h"

#include "data/SchemaText.h"
#include "data/SqlScript.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace Schema {

const QList<Table> &tables()
{
    static const QList<Table> list{
        {QStringLiteral("宿舍信息"),
         {QStringLiteral("宿舍号"), QStringLiteral("可住人数"), QStringLiteral("已住人数"), QStringLiteral("宿舍设施"),
          QStringLiteral("宿舍电话"), QStringLiteral("网线端口"), QStringLiteral("入住性别")},
         {QStringLiteral("可住人数"), QStringLiteral("已住人数")}},
        {QStringLiteral("个人信息"),
         {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("宿舍号"), QStringLiteral("性别"),
          QStringLiteral("院系"), QStringLiteral("专业"), QStringLiteral("班级"), QStringLiteral("个人联系方式"),
          QStringLiteral("入住日期")},
         {}},
        {QStringLiteral("院系专业"), {QStringLiteral("院系分类"), QStringLiteral("专业分类")}, {}},
        {QStringLiteral("住宿记录"),
         {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("宿舍号"), QStringLiteral("性别"),
          QStringLiteral("院系"), QStringLiteral("专业"), QStringLiteral("班级"), QStringLiteral("个人联系方式"),
          QStringLiteral("入住日期"), QStringLiteral("迁出日期"), QStringLiteral("迁出方式")},
         {},
         true},
    };
    return list;
}


Outcome createFile(const QString &path)
{
    static QAtomicInt serial;
    if (QFile::exists(path))
        return Outcome::failure(Cause::Other, QStringLiteral("a file is already there"));
    const QString name = QStringLiteral("sorvane-new-file-%1").arg(serial.fetchAndAddRelaxed(1));
    Outcome out = Outcome::success();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            out = Outcome::failure(Cause::ReadOnly, db.lastError().text());
        } else {
            db.transaction();
            for (const QString &statement : Sql::scriptStatements(QString::fromUtf8(kDefinitions))) {
                QSqlQuery q(db);
                if (!q.exec(statement)) {
                    out = Outcome::failure(Cause::Other, q.lastError().text());
                    break;
                }
            }
            if (!(out.ok ? db.commit() : db.rollback()) && out.ok)
                out = Outcome::failure(Cause::Other, db.lastError().text());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!out.ok)
        QFile::remove(path);
    return out;
}

} // namespace Schema
