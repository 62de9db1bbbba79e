#pragma once
// The form a database file must have: the three tables of Schema.h with their columns. Used
// before a file chosen by the user is put in the place of the program's own.
#include <QString>

namespace FileForm {

// Opens the file read-only on a connection of its own and checks it: a database file, sound
// (SQLite's quick check), holding the three tables with every column. Gives the empty text when
// it is, else what is wrong, naming the table or column.
QString problemOf(const QString &path);

} // namespace FileForm
