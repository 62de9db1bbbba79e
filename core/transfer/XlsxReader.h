#pragma once
// An Excel workbook (.xlsx) read sheet by sheet, a row at a time, each cell as the sheet shows
// it: shared and inline strings, formula results, and numbers through their cell's number format
// (dates, times, zero padding; see NumberFormat.h), with the number as the file writes it beside.
//
// Nothing is read ahead of what is asked: a sheet is streamed from the archive, rows and cells
// without text cost no memory, and what a file declares (its used range, the count of its
// strings) is never trusted to size anything. Every part is read within ReadLimits; a file
// beyond one is refused naming it.
#include "core/transfer/ReadLimits.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Xlsx {

// One cell that holds text.
struct Cell {
    int column = 0;        // counted from 0
    QString text;          // as the sheet shows it
    QString number;        // a number cell: the number as the file writes it ("23010002"); else empty
    bool dateTime = false; // a number shown as a date or a time: a day count
};

enum class Problem {
    None,
    NoLibrary,    // the zip library could not be loaded
    NotZip,       // no archive at all
    Damaged,      // an archive that cannot be read (cut short, bad checksum)
    OpenDocument, // an OpenDocument spreadsheet (.ods) archive
    NotWorkbook,  // an archive without a workbook
    NoSheet,      // a sheet the workbook lists is not in the archive
    DamagedSheet, // a part that is no well-formed sheet, or cells beyond Excel's own grid
    OverLimit,    // see limit
};

struct Failure {
    Problem problem = Problem::None;
    ReadLimits::Which limit = ReadLimits::Which::None;
    bool ok() const { return problem == Problem::None; }
};

// The zip library's file name, for the message when it is missing.
QString zipLibraryFile();

class Workbook {
public:
    // Opens the archive and reads the workbook's list of sheets, its styles and shared strings.
    explicit Workbook(const QString &path, const ReadLimits &limits = ReadLimits());
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // Why the workbook could not be opened; ok() when it was.
    Failure failure() const;
    // The sheets in the workbook's order.
    QStringList sheetNames() const;
    // Whether the workbook counts its days from 1904 (NumberFormat::fromDayCount).
    bool date1904() const;

    // Gives false to stop reading the sheet.
    using Take = std::function<bool(int row, const QList<Cell> &cells)>;
    // Streams the rows of sheet `index` that hold any text, in the file's order, with their row
    // numbers (from 1). A failure half-way ends the reading; rows already taken stay taken.
    Failure read(int index, const Take &take);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Xlsx
