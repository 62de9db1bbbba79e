#pragma once
// A list as text for other programs: CSV files (RFC 4180) and the tab-separated text put on
// the clipboard.
#include "lists/ListTable.h"

#include <QByteArray>

namespace TableText {

// Both forms write every cell of a row the same way: a cell that a spreadsheet would run as a
// formula (it starts with = + - @, a tab or a carriage return) gets a leading apostrophe, so it
// is shown as the text it is; a whole number in a whole-number column (such as a negative
// vacancy, -1) is left as it is. Then the field is quoted by RFC 4180 when it holds the
// separator, a double quote, CR or LF.

// The whole CSV file: UTF-8 with a byte-order mark (so that Excel on a Chinese Windows reads it
// as UTF-8), the header line, one line per row, CRLF after every line. progress is told every
// few thousand rows; when it gives false, the result is empty and *stopped is set.
QByteArray csv(const ListTable &table, const ExportProgress &progress = {}, bool *stopped = nullptr);

// The given rows (all when empty) with the header line, cells separated by tabs and lines by
// CRLF, quoted by the same rules: what a spreadsheet takes from the clipboard.
QString tabSeparated(const ListTable &table, const std::vector<int> &rows = {});

} // namespace TableText
