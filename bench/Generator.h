#pragma once
// Fills a copy of the empty delivered database with the rooms, residents and departments of a
// big school, so the program can be timed at a realistic size.
//
// At scale 1: 5,000 rooms, 20,000 residents, 60 departments with 5 to 25 majors each. The
// room numbers have 3 to 6 digits and many are contained in longer ones (101 in 1101 and
// 11015); capacities run from 2 to 8; some rooms are exactly full, a few hold one resident
// more than they have beds, and every room's occupancy equals the number of residents whose
// room it is. The history holds two finished stays for every current one (40,000 at scale 1):
// the students of the seven grades before, spread over the rooms of their gender and over the
// years, most of them leaving at their graduation, some checked out earlier, some after a room
// change; and a few current residents' first room before they moved. The same scale and seed
// always give the same file.
#include <cstdint>
#include <string>

namespace BenchData {

struct Summary {
    int rooms = 0;
    int residents = 0;
    int departments = 0;
    int majors = 0;
    int fullRooms = 0;
    int overfullRooms = 0;
    int pastStays = 0; // rows of 住宿记录
};

// Copies emptyDatabase to target (replacing it) and fills it. Throws std::runtime_error.
Summary generate(const std::string &emptyDatabase, const std::string &target, double scale,
                 std::uint64_t seed = 20060901);

} // namespace BenchData
