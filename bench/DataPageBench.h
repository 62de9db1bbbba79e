#pragma once
// The actions of the data management page for the benchmark: the overview (刷新) and the import
// of a file of students, each with its floor done through SQLite's C API.
#include "bench/Floor.h"

#include <functional>
#include <string>
#include <vector>

class QWidget;
class ReportListView;

namespace DataPageBench {

// What the benchmark lends the actions: a click, the event loop let finish, a list's cells, and
// the texts of the message boxes of the current run.
struct Tools {
    std::function<void(QWidget *)> click;
    std::function<void()> settle;
    std::function<Floor::Rows(ReportListView *)> cells;
    std::function<Floor::Rows()> messages;
};

struct Action {
    std::string name, key;
    int page = 0;
    std::function<void(int)> prepare, act, after;
    std::function<Floor::Rows()> observe;
    std::function<Floor::Rows(int)> floor;
    double limitMs = 100;          // the action's own time target
    bool limitAtEveryScale = false; // the target holds at the largest scale too
};

// db: the database file the window works on; work: a folder for the import files.
std::vector<Action> actions(QWidget *window, const std::string &db, const std::string &work, const Tools &tools);

} // namespace DataPageBench
