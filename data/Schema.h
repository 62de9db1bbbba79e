#pragma once
// The three tables of the database and their columns, in the order the table definitions give
// them (database/schema.sql, database/schema-postgresql.sql).
#include <QList>
#include <QString>
#include <QStringList>

namespace Schema {

struct Table {
    QString name;
    QStringList columns;
    QStringList wholeNumberColumns; // the columns that hold 32-bit whole numbers; the rest hold text
};

const QList<Table> &tables();

} // namespace Schema
