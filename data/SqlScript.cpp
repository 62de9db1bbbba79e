/*
 * Splits a script into statements by lines: blank and "--" lines are skipped, and the other lines
 * gather until one ends in ";".
 */
#include "data/SqlScript.h"

namespace Sql {

QStringList scriptStatements(const QString &script)
{
    QStringList out;
    QString current;
    for (const QString &line : script.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("--")) || trimmed.isEmpty())
            continue;
        current += line + u'\n';
        if (trimmed.endsWith(u';')) {
            out << current.trimmed();
            current.clear();
        }
    }
    // Text after the last semicolon is kept as one more statement rather than dropped.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

} // namespace Sql
