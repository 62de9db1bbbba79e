#pragma once
// Start-up time and idle memory of a Qt program, measured from outside.
//
// The program is started with the shown-probe plugin loaded (QT_QPA_GENERIC_PLUGINS); the time
// from just before the process is created to the moment its first window has been shown is
// the start-up time, and the processor time the program used until then is noted beside it.
// After that the program is left idle for a while and its resident memory (VmRSS) is read, then
// it is ended.
#include <string>
#include <vector>

namespace Startup {

struct Sample {
    bool ok = false;
    double shownMs = 0;
    double shownCpuMs = 0; // the processor time the program had used when its window was shown
    double rssMiB = 0;
    std::string error;
};

// program: path of the executable; pluginDir: the folder holding generic/<probe plugin>;
// extraEnvironment: NAME=value entries added to the program's environment.
Sample measure(const std::string &program, const std::string &pluginDir, int idleMs,
               const std::vector<std::string> &extraEnvironment = {});

} // namespace Startup
