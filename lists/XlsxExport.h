#pragma once
// A list as an Excel workbook (.xlsx): one sheet named after the list, a bold header row that
// stays in place while scrolling, whole-number columns as numbers, every other cell as text,
// columns as wide as their longest text.
#include "lists/ListTable.h"

namespace XlsxExport {

enum class Result { Written, Stopped, Failed };

// Writes the workbook to path, replacing it only when the whole workbook is written; on
// failure *cause says why.
Result write(const ListTable &table, const QString &path, const ExportProgress &progress, QString *cause);

// The sheet name Excel accepts for a title: at most 31 characters, none of []:*?/\ and not
// empty.
QString sheetName(const QString &title);

// A column's width in Excel's units (characters of the default font): wide characters such as
// Chinese count twice.
double columnWidth(QStringView text);

} // namespace XlsxExport
