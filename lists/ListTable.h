#pragma once
// What a list shows, as plain data: the title of the box it stands in, the column titles, which
// columns hold whole numbers, and the rows in the order shown. The export, print and copy code
// works on this, never on a widget, so it runs the same for every list and in the benchmark.
#include "data/PackedRows.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct ListTable {
    QString title;
    QStringList header;
    std::vector<bool> wholeNumber; // per column; missing entries are texts
    PackedRows rows; // as the list holds them; a row may hold fewer cells than there are columns

    int columnCount() const { return int(header.size()); }
    bool isWholeNumberColumn(int column) const
    {
        return column >= 0 && size_t(column) < wholeNumber.size() && wholeNumber[size_t(column)];
    }
    QStringView cell(qsizetype row, int column) const { return rows.at(row, column); }
    qsizetype rowCount() const { return rows.rowCount(); }
};

// Told how many rows are done; gives false when the user asked to stop.
using ExportProgress = std::function<bool(qsizetype rowsDone)>;

// A cell text that is a whole number as a spreadsheet reads one: an optional minus sign and
// digits without a leading zero (so "007" stays a text), within 15 digits so that the number
// survives a spreadsheet's double-precision storage exactly.
bool isPlainWholeNumber(QStringView text, qint64 *value = nullptr);
