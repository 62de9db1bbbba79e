#pragma once
// The export rows of the benchmark: every resident (20,000 at scale 1) shown in the resident
// list and written to an .xlsx file and to a CSV file through the list's own export, against the
// floor: the same rows written with libxlsxwriter directly, and with plain stdio.
#include "bench/Floor.h"

#include <functional>
#include <string>
#include <vector>

class MainWindow;

namespace ListExportBench {

struct Step {
    std::string name;
    int page = 0;
    std::function<void(int)> prepare;  // outside the clock
    std::function<void(int)> act;      // timed
    std::function<Floor::Rows()> observe;
    std::function<Floor::Rows(int)> floor; // timed
    double limitMs = 2000;                 // the target at scale 1
};

// Files go into folder (the scale's work folder).
std::vector<Step> steps(MainWindow &window, const std::string &db, const std::string &folder);

} // namespace ListExportBench
