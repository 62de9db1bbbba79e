#pragma once
// A list on paper: the list's title, the date and time of printing, the column titles repeated
// at the top of every page, the rows, and "第 n 页 / 共 m 页" at the foot of every page. A4;
// portrait unless the columns are too wide for it.
#include "lists/ListTable.h"

class QPrinter;

namespace ListPrinter {

// Sets A4 and the orientation the columns need; called before a print or preview dialog opens,
// so the user sees (and may change) the choice.
void prepare(const ListTable &table, QPrinter &printer);

// Whether the columns at their natural widths are wider than an A4 page in portrait.
bool needsLandscape(const ListTable &table, QPrinter &printer);

// Prints every page; gives the number of pages.
int print(const ListTable &table, QPrinter &printer);

} // namespace ListPrinter
