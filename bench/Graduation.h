#pragma once
// The graduation check-out on a big school: a grade of leavers is put into the file outside the
// clock, spread over the rooms; the program checks them out through its window, the floor does
// the same data work with SQLite's C API (one write transaction: each leaver's row copied into
// the history and removed, each room lowered by its leavers; then the grades and departments
// left, which the window offers next, read from the residents).
#include <string>

namespace Graduation {

// How many leavers each run takes.
constexpr int kLeavers = 5000;

// Checks count residents of grade (班级 "<grade>1班") into the rooms of the file, round the
// rooms in order, each room's count raised by its new residents; numbers begin with prefix.
void addLeavers(const std::string &db, const std::string &grade, const std::string &prefix, int count);

// Takes the stays of the leavers numbered with prefix out of the history (after a run).
void removeHistory(const std::string &db, const std::string &prefix);

// Takes the leavers numbered with prefix out of the file again, each room lowered by its own
// (after a run that only listed them).
void removeLeavers(const std::string &db, const std::string &prefix);

// The floor: checks out every resident of grade; gives the message the program shows.
std::string floor(const std::string &db, const std::string &grade);

} // namespace Graduation
