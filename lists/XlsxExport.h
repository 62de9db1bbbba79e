#pragma once
// A list as an Excel workbook (.xlsx): one sheet named after the list, a bold header row that
// stays in place while scrolling, whole-number columns as numbers, every other cell as text,
// columns as wide as their longest text. A cell a workbook cannot hold as it is (longer than
// Excel's 32,767 characters, or holding control characters) is written changed, visibly, and
// named to the caller.
#include "lists/ListTable.h"

#include <vector>

namespace XlsxExport {

enum class Result { Written, Stopped, Failed };

// The most characters an Excel cell holds.
constexpr qsizetype kMaxCellLength = 32767;
// What ends a text cut to that length.
inline const QString kCutMark = QStringLiteral("…(超长已截断)");

// A cell written changed: cut to kMaxCellLength with kCutMark at its end, or its control
// characters (other than tab, line feed and carriage return) replaced by their visible symbols
// (␀ for NUL, ␇ for BEL, ...).
struct Changed {
    qsizetype row = 0; // of the table, from 0
    int column = 0;
    bool cut = false;
    bool replaced = false;
};

// The text a cell is written with, and how it was changed.
QString cellText(QStringView text, Changed *changed);

// Writes the workbook to path, replacing it only when the whole workbook is written; on
// failure *cause says why. The cells written changed are added to *changed. Lines given in above
// come first, one per row in the first column (the first in a larger bold font: the title); the
// column titles follow them.
Result write(const ListTable &table, const QString &path, const ExportProgress &progress, QString *cause,
             std::vector<Changed> *changed = nullptr, const QStringList &above = {});

// The sheet name Excel accepts for a title: at most 31 characters, none of []:*?/\ and not
// empty.
QString sheetName(const QString &title);

// A column's width in Excel's units (characters of the default font): wide characters such as
// Chinese count twice.
double columnWidth(QStringView text);

} // namespace XlsxExport
