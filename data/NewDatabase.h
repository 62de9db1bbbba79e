#pragma once
// Making a new database file from table definitions: at build time the empty file and the demo
// copy (database/makedb.cpp), at a user's first start the user's own file (core/DataLocation.h).
#include "data/Outcome.h"

#include <QStringList>

namespace NewDatabase {

// The file's table definitions (database/schema.sql), built into the program.
QString fileSchema();

// Makes a database file at path from SQL scripts, every statement of every script in one
// transaction, into a file beside it that is renamed into place only when all went in: a failure
// leaves no file behind. An existing file is never touched; the outcome is then a success that
// changed nothing (rowsChanged 0, against 1 for a file made).
// Causes: ReadOnly (the file cannot be made there), Other (a statement was refused; detail names
// it).
Outcome make(const QString &path, const QStringList &scripts);

} // namespace NewDatabase
