#pragma once
// A list on paper: the list's title, the date and time of printing, the column titles repeated
// at the top of every page, the rows, and "第 n 页 / 共 m 页" at the foot of every page. A4;
// portrait unless the columns are too wide for it.
#include "lists/ListTable.h"

#include <vector>

class QPaintDevice;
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

// Prints every page (the widths measured again if the printer's resolution has changed since);
// gives the number of pages.
int print(const ListTable &table, const Widths &widths, QPrinter &printer);

} // namespace ListPrinter
