// Makes a database file holding a big school's data, for trying the program at scale:
//   sorvane-bench-generate OUTPUT SCALE [SEED]
// Scale 1 is 5,000 rooms and 20,000 residents; 0.01 is a tiny school, 4 a very big one.
#include "bench/Generator.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: sorvane-bench-generate OUTPUT SCALE [SEED]\n");
        return 2;
    }
    try {
        const BenchData::Summary s = argc > 3 ? BenchData::generate(SORVANE_EMPTY_DB, argv[1], std::atof(argv[2]), std::strtoull(argv[3], nullptr, 10))
                                              : BenchData::generate(SORVANE_EMPTY_DB, argv[1], std::atof(argv[2]));
        std::printf("%s: %d rooms (%d full, %d over-full), %d residents, %d departments with %d majors, %d past stays\n", argv[1],
                    s.rooms, s.fullRooms, s.overfullRooms, s.residents, s.departments, s.majors, s.pastStays);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
