/*
 * Starts a program with the probe plugin injected through its environment, waits on a pipe for the
 * probe's single "shown" line, and turns it into start-up time, processor time and resident
 * memory. measure runs the whole sequence: pipe, environment, spawn, a read bounded by 30 seconds,
 * parse, idle sleep, a read of /proc/<pid>/status, then SIGTERM and waitpid.
 */
#include "bench/Startup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <chrono>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace Startup {

namespace {

// Reads CLOCK_MONOTONIC, the clock the probe also uses, so readings taken in the two processes can
// be subtracted; 12 s and 500,000,000 ns give 12500.0.
double monotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Returns 0 when the status file or its VmRSS line is gone, which measure takes as the process
// having ended.
double rssMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0; // the line gives kB
    }
    return 0;
}

} // namespace

Sample measure(const std::string &program, const std::string &pluginDir, int idleMs,
               const std::vector<std::string> &extraEnvironment)
{
    Sample sample;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        sample.error = "pipe";
        return sample;
    }
    // The write end goes to the child under a fixed number; the read end stays here.
    const int childFd = 7;

    // The four variables set below are dropped from the inherited environment so each appears
    // once, with this run's value.
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const char *name : {"QT_QPA_PLATFORM=", "QT_PLUGIN_PATH=", "QT_QPA_GENERIC_PLUGINS=", "SORVANE_BENCH_PROBE_FD="})
            replaced = replaced || entry.rfind(name, 0) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("QT_PLUGIN_PATH=" + pluginDir);
    env.push_back("QT_QPA_GENERIC_PLUGINS=sorvanebenchprobe");
    env.push_back("SORVANE_BENCH_PROBE_FD=" + std::to_string(childFd));
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    // envp points into env's strings, which outlive posix_spawn.
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string programCopy = program;
    char *argv[] = {programCopy.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], childFd);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    pid_t pid = 0;
    const double started = monotonicMs();
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, read returns 0 once the child's copy closes, so a child
    // that dies ends the loop early.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        sample.error = std::string("cannot start ") + program + ": " + std::strerror(rc);
        return sample;
    }

    std::string got;
    pollfd p{fds[0], POLLIN, 0};
    const double deadline = started + 30000;
    while (got.find('\n') == std::string::npos) {
        const int left = int(deadline - monotonicMs());
        if (left <= 0 || poll(&p, 1, left) <= 0)
            break;
        char buf[128];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, size_t(n));
    }
    close(fds[0]);

    long long sec = 0, cpuSec = 0;
    long nsec = 0, cpuNsec = 0;
    // E.g. a probe line giving monotonic 100.250 s after a start at 100000.0 ms yields shownMs
    // 250; any other text means no window was shown.
    if (std::sscanf(got.c_str(), "shown %lld %ld %lld %ld", &sec, &nsec, &cpuSec, &cpuNsec) == 4) {
        sample.shownMs = double(sec) * 1000.0 + double(nsec) / 1e6 - started;
        sample.shownCpuMs = double(cpuSec) * 1000.0 + double(cpuNsec) / 1e6;
        std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
        sample.rssMiB = rssMiB(pid);
        sample.ok = sample.rssMiB > 0;
        if (!sample.ok)
            sample.error = "the program ended before its memory could be read";
    } else {
        sample.error = "no window was shown (is the probe plugin loaded?)";
    }
    // Every spawned child is ended and reaped before returning.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return sample;
}

} // namespace Startup
