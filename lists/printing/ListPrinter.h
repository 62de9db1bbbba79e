#pragma once
// A list on paper: the list's title, the date and time of printing, the column titles repeated
// at the top of every page, the rows, and "第 n 页 / 共 m 页" at the foot of every page. A4;
// portrait unless the columns are too wide for it.
#include "lists/ListTable.h"

#include <QFont>
#include <QFontMetricsF>
#include <QSizeF>
#include <QString>

#include <vector>

class QPaintDevice;
class QPainter;
class QPrinter;

namespace ListPrinter {

// The columns' natural widths on a printer, in its pixels: each column's widest text (or title)
// plus a little room. Measured once for a print or preview, every distinct text of a column once.
struct Widths {
    int dpi = 0; // the resolution they were measured at
    std::vector<double> natural;
};
Widths measure(const ListTable &table, QPaintDevice *device);

// Sets A4 and the orientation the columns need; called before a print or preview dialog opens,
// so the user sees (and may change) the choice. Gives the widths measured, for print.
Widths prepare(const ListTable &table, QPrinter &printer);

// Whether the columns at their natural widths are wider than an A4 page in portrait.
bool needsLandscape(const Widths &widths, QPrinter &printer);

// The pages of a table on a printer's page, worked out once: the fonts and their measures at the
// printer's resolution, the columns fitted to the line (and which of them were narrowed, whose
// texts are cut), the rows of each page, the number of pages and the time of printing. A row is as
// tall as the most lines a cell of it holds (a text with line breaks), up to a page. Lengths are
// in the printer's pixels, from the top left corner of the printable area.
struct Layout {
    explicit Layout(const QPaintDevice *printer);
    int dpi = 0;
    QSizeF page; // the printable area
    QFont title, head, cell;
    QFontMetricsF titleMetrics, headMetrics, cellMetrics;
    double line = 0, pad = 0, headerTop = 0, rowsTop = 0, footerTop = 0;
    int rows = 0, perPage = 1, pages = 1; // perPage: the lines a page's rows take at most
    std::vector<int> pageStarts;          // the first row of each page, and the row count last
    std::vector<int> rowLines;            // the lines of each row; empty when every row takes one
    std::vector<double> widths;
    std::vector<bool> narrowed;
    QString printedAt;

    int linesOf(int row) const { return rowLines.empty() ? 1 : rowLines[size_t(row)]; }
    // The page (from 0) that holds a row.
    int pageOf(int row) const;
};

// The time of printing as a page gives it: "打印时间:" and the date and time now.
QString printingTime();

// The layout for the printer's page and resolution as they are set now (the widths measured
// again if the printer's resolution differs from theirs).
Layout layOut(const ListTable &table, const Widths &measured, QPrinter &printer);
// Whether a layout was made for the printer's resolution and page as they are set now.
bool fits(const Layout &layout, QPrinter &printer);

// Draws page `page` (from 0) of the layout with the painter, whose device has the printer's
// resolution (the printer itself, or an image of the same dots per inch scaled down for the
// screen), its origin at the top left corner of the printable area.
void drawPage(QPainter &painter, const Layout &layout, const ListTable &table, int page);

// Prints every page of the layout; gives the number of pages, 0 when the printer cannot be
// painted on.
int print(const ListTable &table, const Layout &layout, QPrinter &printer);
// The layout made and every page printed.
int print(const ListTable &table, const Widths &widths, QPrinter &printer);

} // namespace ListPrinter
