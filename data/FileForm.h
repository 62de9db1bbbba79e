#pragma once
// The form a database file must have: the tables of Schema.h with their columns, holding values
// of the kinds the program reads. Used before a file chosen by the user is put in the place of
// the program's own, and to tell whether the current file can still take rows at all.
#include "data/Outcome.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace FileForm {

enum class Fault {
    None,
    NoFile,         // nothing at the path
    CannotOpen,     // the file cannot be opened
    NotADatabase,   // not a database file
    Busy,           // another program held the file's lock for longer than a desk waits, or left a
                    // journal beside it that a read-only connection may not roll back
    Damaged,        // a database whose pages fail SQLite's quick check
    MissingTable,   // table
    MissingColumn,  // table, column
    NotWholeNumber, // table, column, row, key, value: a count that is not a whole number from 0 to 2147483647
    NotText,        // table, column, row, key: a binary value where the program keeps text
};

// What is wrong with a file, with the table, column and row it concerns.
struct Problem {
    Fault fault = Fault::None;
    QString table;
    QString column;
    qint64 row = 0; // the row's place in its table, in the order the rows were stored, from 1
    QString keyColumn; // the table's first column, by which the row is known: 宿舍号, 学号, 院系分类
    QString key;       // the row's value there
    QString value;  // NotWholeNumber: the value as text
    bool none() const { return fault == Fault::None; }
};

// Opens the file read-only on a connection of its own: a database, sound (SQLite's quick check),
// holding the tables with every column. The values are not read.
Problem formOf(const QString &path);

// A file chosen to restore from: its form and then every value of the program's columns (the
// first row, in stored order, with a value the program cannot read), and what it holds that is
// not the program's: its other tables and the other columns of the program's tables.
struct Contents {
    Problem problem;
    bool hasHistory = false;  // it keeps the stay history (a file made before it does not)
    QStringList allocationTables; // the allocation's tables it has (a file made before it has none)
    QStringList extraTables;  // in the file's own order
    QStringList extraColumns; // as 表.列
};
Contents inspect(const QString &path);

// Hands every row of one of the program's tables in the file to row, in the order the rows were
// stored, as the values of its columns in the order Schema.h gives them (a value without one as
// an invalid QVariant). A failed row ends the walk with its outcome.
Outcome eachRow(const QString &path, const QString &table, const std::function<Outcome(const QVariantList &)> &row);

} // namespace FileForm
