#pragma once
// The tables of the database and their columns, in the order the table definitions give
// them (database/schema.sql, database/schema-postgresql.sql).
#include <QList>
#include <QString>
#include <QStringList>

namespace Schema {

struct Table {
    QString name;
    // The first column is the one a row is known by: 宿舍号, 学号, 院系分类.
    QStringList columns;
    QStringList wholeNumberColumns; // the columns that hold 32-bit whole numbers; the rest hold text
    // The stay history: a file or server database made before it has no such table. Its rows are
    // in the order of their key 记录号, which is not among the columns (each database numbers them).
    bool history = false;
    // A table of the room allocation (the waiting list and the stored runs): a file or server
    // database made before the allocation has none, and is still of the program's form.
    bool allocation = false;
    bool mayBeMissing() const { return history || allocation; }
};

// The stay history's key, numbered by each database itself.
inline const QString kHistoryKey = QStringLiteral("记录号");

const QList<Table> &tables();

} // namespace Schema
