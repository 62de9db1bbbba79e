#pragma once
// The export rows of the benchmark: every resident (20,000 at scale 1) shown in the resident
// list and written to an .xlsx file and to a CSV file through the list's own export, against the
// floor: the same rows written with libxlsxwriter directly, and with plain stdio.
#include "bench/Actions.h"

#include <string>
#include <vector>

class MainWindow;

namespace ListExportBench {

// Writing the whole list is a bigger job than one click's: its own target.
constexpr double kExportLimitMs = 2000;

// Files go into folder (the scale's work folder).
std::vector<Bench::Action> actions(MainWindow &window, const std::string &db, const std::string &folder);

} // namespace ListExportBench
