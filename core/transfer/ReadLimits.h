#pragma once
// How much of a file an import reads at most. A real intake list is a few thousand rows of a
// dozen columns, a few megabytes unpacked; these are far above it, and low enough that a file
// made to exhaust the machine (a zip bomb, a sheet declaring a million rows, millions of shared
// strings) is refused within a second or two and a few dozen megabytes of memory.
#include <QtGlobal>

struct ReadLimits {
    enum class Which { None, PartBytes, TotalBytes, Ratio, Rows, Columns, SharedStrings, CellBytes, CsvBytes };

    qint64 partBytes = qint64(50) << 20;  // one part of a workbook (a sheet, the strings), unpacked
    qint64 totalBytes = qint64(100) << 20; // every part read, unpacked
    int ratio = 100;                       // unpacked bytes per packed byte of a part...
    qint64 ratioFrom = qint64(1) << 20;    // ...once the part has unpacked this much
    int rows = 50000;                      // rows holding any text
    int columns = 256;                     // the columns text may stand in (A to IV)
    int sharedStrings = 1000000;           // texts in a workbook's shared string table
    qint64 cellBytes = qint64(1) << 20;    // one cell's text in a workbook (Excel's own: 32,767 characters)
    qint64 csvBytes = qint64(32) << 20;    // a .csv file
};
