#pragma once
// The first sheet of an Excel workbook (.xlsx), as rows of cell texts: numbers, shared and inline
// strings, formula results and empty cells. Formats, dates and formulas themselves are not read.
#include <QList>
#include <QString>
#include <QStringList>

namespace Xlsx {

struct Sheet {
    QList<QStringList> rows; // row k of the sheet is rows[k - 1]; a missing cell is the empty text
    QString cause;           // empty when read
};

Sheet readFirstSheet(const QString &path);

} // namespace Xlsx
