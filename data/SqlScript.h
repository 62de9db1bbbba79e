#pragma once
#include <QString>
#include <QStringList>

namespace Sql {

// The statements of an SQL script file, one per entry: each ends at a line ending in ";";
// blank lines and lines starting with "--" are left out.
QStringList scriptStatements(const QString &script);

} // namespace Sql
