// Times every action of the program through its real widgets on a big school's data, against
// the floor (the same data work done directly with SQLite's C API) and the best achievable (the
// floor, plus showing the same cells in a plain list view, plus the click itself with the
// program's reaction held back), and the program's start-up and idle memory against a bare Qt
// window. Prints one table and whether each target is met.
//
//   sorvane-bench [--scales 1,4] [--runs 5] [--startup-runs 5] [--idle-ms 1000]
//                 [--budget-s 15] [--work DIR] [--seed N] [--clock wall|cpu] [--only TEXT]
//                 [--empty FILE] [--strict]
//
// --strict: exit non-zero when a page shows other cells than the floor computes (or than the
// per-room statements give, on a small school), or shows nothing new at all ("not built").
#include "app/Appearance.h"
#include "app/MainWindow.h"
#include "bench/Actions.h"
#include "bench/Floor.h"
#include "bench/Generator.h"
#include "bench/PlainList.h"
#include "bench/ServerBench.h"
#include "bench/Startup.h"
#include "lists/HeadingDialog.h"

#include <QApplication>
#include <QProcess>
#include <QTabWidget>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <ctime>
#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Bench::Action;
using Bench::Rows;
using Bench::settle;

namespace {

// The files of rows, in the order of the table. A new file of rows adds its function here.
const Bench::RowSource kRowSources[] = {
    Bench::pageActions,
    Bench::graduationActions,
    Bench::exportActions,
    Bench::dataPageActions,
    Bench::editActions,
    Bench::pageOpenings,
    Bench::dataToolActions,
    Bench::stayActions,
    Bench::printingActions,
};

// Below this scale the member cells of the room searches are also checked against the per-room
// statements, on a file with an index on the residents' room number and name, so that an order
// taken from any other reading of the residents shows as DIFF.
constexpr double kIndexedScale = 0.05;

// The first run number of the best achievable's runs: far above any program run's, and even.
constexpr int kBestRuns = 100000;

// ------------------------------------------------------------------ options

struct Options {
    std::vector<double> scales{1, 4};
    int runs = 5;
    int startupRuns = 5;
    int idleMs = 1000;
    double budgetSeconds = 15;
    std::string work;
    std::uint64_t seed = 20060901;
    bool strict = false;
    bool cpuClock = false; // --clock cpu: the table shows processor time instead of elapsed time
    std::string only;      // --only TEXT: time only the actions whose name holds TEXT (for profiling)
    std::string empty = SORVANE_EMPTY_DB; // --empty FILE: the empty database the data go into
    // --measure-to FILE: measure the one scale given and write the rows' figures into FILE (the
    // process a run of several scales starts for each of them).
    std::string measureTo;
    // --server: the program works on a throwaway PostgreSQL server (--pghost, --pgport, --pguser,
    // by default SORVANE_TEST_PGHOST, SORVANE_TEST_PGPORT, SORVANE_TEST_PGUSER) through the
    // benchmark's relay, once for each delay of --delays (ms each way; default 0 and 1).
    bool server = false;
    ServerBench::Server pg;
    std::vector<double> delays{0, 1};
};

Options parse(const QStringList &args)
{
    Options o;
    o.work = (fs::temp_directory_path() / "sorvane-bench").string();
    o.pg.host = qEnvironmentVariable("SORVANE_TEST_PGHOST").toStdString();
    o.pg.port = qEnvironmentVariableIntValue("SORVANE_TEST_PGPORT") > 0 ? qEnvironmentVariableIntValue("SORVANE_TEST_PGPORT") : 5432;
    o.pg.user = qEnvironmentVariable("SORVANE_TEST_PGUSER").toStdString();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        const QString v = i + 1 < args.size() ? args.at(i + 1) : QString();
        if (a == QLatin1String("--scales")) {
            o.scales.clear();
            for (const QString &s : v.split(u','))
                o.scales.push_back(s.toDouble());
            ++i;
        } else if (a == QLatin1String("--runs")) {
            o.runs = std::max(1, v.toInt());
            ++i;
        } else if (a == QLatin1String("--startup-runs")) {
            o.startupRuns = std::max(0, v.toInt());
            ++i;
        } else if (a == QLatin1String("--idle-ms")) {
            o.idleMs = std::max(0, v.toInt());
            ++i;
        } else if (a == QLatin1String("--budget-s")) {
            o.budgetSeconds = v.toDouble();
            ++i;
        } else if (a == QLatin1String("--work")) {
            o.work = v.toStdString();
            ++i;
        } else if (a == QLatin1String("--seed")) {
            o.seed = v.toULongLong();
            ++i;
        } else if (a == QLatin1String("--empty")) {
            o.empty = v.toStdString();
            ++i;
        } else if (a == QLatin1String("--only")) {
            o.only = v.toStdString();
            ++i;
        } else if (a == QLatin1String("--clock")) {
            o.cpuClock = v == QLatin1String("cpu");
            ++i;
        } else if (a == QLatin1String("--measure-to")) {
            o.measureTo = v.toStdString();
            ++i;
        } else if (a == QLatin1String("--strict")) {
            o.strict = true;
        } else if (a == QLatin1String("--server")) {
            o.server = true;
        } else if (a == QLatin1String("--pghost")) {
            o.pg.host = v.toStdString();
            ++i;
        } else if (a == QLatin1String("--pgport")) {
            o.pg.port = v.toInt();
            ++i;
        } else if (a == QLatin1String("--pguser")) {
            o.pg.user = v.toStdString();
            ++i;
        } else if (a == QLatin1String("--delays")) {
            o.delays.clear();
            for (const QString &d : v.split(u','))
                o.delays.push_back(d.toDouble());
            ++i;
        } else {
            std::fprintf(stderr, "sorvane-bench: unknown argument %s\n", qPrintable(a));
            std::exit(2);
        }
    }
    return o;
}

// ------------------------------------------------------------------ clocks

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The processor time of this process: on a machine shared with other work it shows the
// program's own work apart from the time it waited for a processor.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The instructions this thread retires in user space, from the processor's own counter: the
// steadiest figure on a busy machine. Not every machine lets a program read it (virtual machines
// often have no counter, or perf_event_paranoid forbids it); then there is none.
class InstructionCounter {
public:
    InstructionCounter()
    {
        perf_event_attr a{};
        a.type = PERF_TYPE_HARDWARE;
        a.size = sizeof a;
        a.config = PERF_COUNT_HW_INSTRUCTIONS;
        a.exclude_kernel = 1;
        a.exclude_hv = 1;
        m_fd = int(syscall(SYS_perf_event_open, &a, 0, -1, -1, 0));
    }
    ~InstructionCounter()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool available() const { return m_fd >= 0; }
    double read() const
    {
        std::uint64_t v = 0;
        if (m_fd < 0 || ::read(m_fd, &v, sizeof v) != sizeof v)
            return 0;
        return double(v);
    }

private:
    int m_fd = -1;
};

const InstructionCounter &instructions()
{
    static const InstructionCounter counter;
    return counter;
}

// One timing on the three clocks.
struct Sample {
    double wall = 0, cpu = 0, instructions = 0;
};

struct Stopwatch {
    double wall0 = nowMs(), cpu0 = cpuMs(), in0 = instructions().read();
    Sample stop() const { return {nowMs() - wall0, cpuMs() - cpu0, instructions().read() - in0}; }
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Sample median(const std::vector<Sample> &samples)
{
    std::vector<double> w, c, i;
    for (const Sample &s : samples) {
        w.push_back(s.wall);
        c.push_back(s.cpu);
        i.push_back(s.instructions);
    }
    return {median(w), median(c), median(i)};
}

// ------------------------------------------------------------------ measuring

struct Measured {
    std::string name, key;
    // Medians. best: the best achievable, the floor's data work plus showing the same cells in a
    // plain list view (list actions) plus the click with the program's reaction held back
    // (actions started by a click).
    Sample program, handler, floor, best;
    // The best statement's time (Action::yardstick); a wall of -1: the row has none.
    Sample yardstick{-1, -1, 0};
    int programRuns = 0;
    size_t rows = 0;
    std::string cells; // same, DIFF, not built
    std::string diff;  // the first differing cell

    double limitMs = 100;
    bool limitGrowsWithScale = false;

    // On a server: the delay of the relay each way (none on the file), the round trips of the
    // program's last run and of the floor's, and the connections the program opened in it.
    double delayMs = -1;
    int roundTrips = 0, floorRoundTrips = 0, connections = 0;
};

std::string describeDiff(const Rows &program, const Rows &floor)
{
    // Rows of a different count are still compared up to the first that differs, so the table
    // says where the two part.
    const std::string counts = program.size() == floor.size()
                                   ? std::string()
                                   : "rows " + std::to_string(program.size()) + " against " + std::to_string(floor.size()) + ", ";
    for (size_t r = 0; r < std::max(program.size(), floor.size()); ++r) {
        if (r >= program.size() || r >= floor.size()) {
            const Floor::Row &extra = r < program.size() ? program[r] : floor[r];
            return counts + "row " + std::to_string(r) + " only in the " + (r < program.size() ? "program" : "floor") + ": \""
                   + (extra.empty() ? std::string() : Floor::utf8(extra[0])) + "\"";
        }
        if (program[r] == floor[r])
            continue;
        const size_t n = std::max(program[r].size(), floor[r].size());
        for (size_t c = 0; c < n; ++c) {
            const std::string a = c < program[r].size() ? Floor::utf8(program[r][c]) : "<none>";
            const std::string b = c < floor[r].size() ? Floor::utf8(floor[r][c]) : "<none>";
            if (a != b)
                return counts + "row " + std::to_string(r) + " column " + std::to_string(c) + ": \"" + a + "\" against \"" + b + "\"";
        }
    }
    return {};
}

// A quick action runs up to this many times as often as asked while its runs take less than
// kQuickMs in all: the median of a few milliseconds' runs moves with every hiccup of a busy
// machine, and more runs cost nothing.
constexpr int kQuickRunsFactor = 4;
constexpr double kQuickMs = 500;

// A fixed number of runs after one warm-up, fewer when a run is slow (a slow action stops once
// its runs have used the budget), more when runs are quick. Gives the index of the last run
// made (the warm-up is run 0).
int timeRuns(int runs, double budgetMs, const std::function<double(int)> &one)
{
    const double warm = one(0);
    if (warm * 2 > budgetMs)
        return 0;
    double spent = warm;
    int last = 0;
    for (int i = 1; i <= runs * kQuickRunsFactor; ++i) {
        if (i > runs && spent > kQuickMs)
            break;
        spent += one(i);
        last = i;
        if (spent > budgetMs)
            break;
    }
    return last;
}

// The figures of the counted runs: every run after the warm-up, or the warm-up alone.
Sample counted(std::vector<Sample> runs)
{
    if (runs.size() > 1)
        runs.erase(runs.begin());
    return median(runs);
}

// Cells a page's list showed, as the plain list takes them: without rows, an empty table of the
// floor's width (a change of width would reset the plain list's column widths).
Floor::Table shownBefore(const Rows &rows, size_t columns)
{
    if (rows.empty() || rows.front().size() != columns)
        return Floor::Table(columns);
    return Floor::Table::of(rows);
}

Measured measure(QTabWidget *tabs, const Action &a, const Options &o, Bench::PlainList &plain, QWidget *root)
{
    Measured m;
    m.name = a.name;
    m.key = a.key;
    m.limitMs = a.limitMs;
    m.limitGrowsWithScale = a.limitGrowsWithScale;
    if (tabs)
        tabs->setCurrentIndex(a.page);
    settle();
    Bench::clearMessages();
    const Rows before = a.observe();

    std::vector<Sample> program, handler;
    const int lastRun = timeRuns(o.runs, o.budgetSeconds * 1000, [&](int run) {
        Bench::clearMessages();
        if (a.prepare)
            a.prepare(run);
        settle();
        const Stopwatch clock;
        a.act(run);
        handler.push_back(clock.stop());
        settle();
        program.push_back(clock.stop());
        if (a.after)
            a.after(run);
        settle();
        return program.back().wall;
    });
    const Rows shown = a.observe();

    // The floor's last run must be the program's last run, so both describe the same state.
    Floor::Table floorTable;
    std::vector<Sample> floor;
    for (int i = 0; i <= lastRun; ++i) {
        if (a.floorPrepare)
            a.floorPrepare(i);
        const Stopwatch clock;
        floorTable = a.floor(i);
        floor.push_back(clock.stop());
        if (a.floorAfter)
            a.floorAfter(i);
    }
    const Rows floorResult = a.floorObserve ? a.floorObserve() : floorTable.rows();
    std::vector<Sample> yardstick;
    for (int i = 0; a.yardstick && i <= lastRun; ++i) {
        const Stopwatch clock;
        a.yardstick(i);
        yardstick.push_back(clock.stop());
    }

    // The best achievable is timed as one run, as the program is: the held-back click, the
    // floor's data work, and the plain list showing what it read, one after the other, so that
    // each part pays for the others' traces in the processor's caches as the program's parts do.
    // Its runs have numbers of their own (far above the program's, and of the same parity, so
    // an action that alternates between two entries still changes the selection), so that
    // nothing they prepare meets what an earlier run left. For an action that shows no rows and
    // is not started by a click, the best achievable is the floor.
    const bool widgetWork = a.input || !a.shownIn.empty();
    if (!a.shownIn.empty())
        plain.lookLike(Bench::findWidget(root, a.shownIn.c_str()), int(floorTable.columns));
    std::vector<Sample> best;
    for (int i = 0; widgetWork && i <= lastRun; ++i) {
        const int run = kBestRuns + i;
        Bench::clearMessages();
        if (a.input && a.prepare)
            a.prepare(run);
        if (a.floorPrepare)
            a.floorPrepare(run);
        // The plain list starts from what the page's list shows before the click: a list that
        // grows or shrinks must be laid out and paint its scroll bar anew, in any program.
        if (a.input && a.prepare && !a.shownIn.empty()) {
            settle();
            plain.show(shownBefore(a.observe(), floorTable.columns));
        }
        settle();
        const Stopwatch clock;
        if (a.input) {
            a.input(run);
            settle();
        }
        const Floor::Table read = a.floor(run);
        if (!a.shownIn.empty())
            plain.show(read);
        best.push_back(clock.stop());
        if (a.floorAfter)
            a.floorAfter(run);
        if (a.input && a.after)
            a.after(run);
        settle();
    }
    if (!a.shownIn.empty())
        plain.clear();

    m.program = counted(program);
    m.handler = counted(handler);
    m.floor = counted(floor);
    m.best = best.empty() ? m.floor : counted(best);
    if (!yardstick.empty())
        m.yardstick = counted(yardstick);
    m.programRuns = int(program.size() > 1 ? program.size() - 1 : 1);
    m.rows = shown.size();
    if (shown != floorResult) {
        m.cells = shown == before ? "not built" : "DIFF";
        if (m.cells == "DIFF")
            m.diff = describeDiff(shown, floorResult);
    } else if (a.reference) {
        const Rows reference = a.reference();
        m.cells = shown == reference ? "same" : "DIFF";
        if (m.cells == "DIFF")
            m.diff = "against the per-room statements: " + describeDiff(shown, reference);
    } else {
        m.cells = "same";
    }
    return m;
}

// ------------------------------------------------------------------ on a server

// Whether a row runs on the server: a row whose floor changes the file (and puts it back) or is
// judged by what it leaves on the disk keeps the file and the server apart unless its set-up is
// also made on the server.
bool runsOnServer(const Action &a)
{
    return a.serverReady || (!a.floorAfter && !a.floorObserve);
}

// One action on the server through the relay: the program's runs (their round trips counted by
// the relay and the statements of the last one kept), the floor (those statements sent again
// through the client library on one kept connection, through the same relay), and the cells
// compared with the floor's on the file.
Measured measureOnServer(QTabWidget *tabs, const Action &a, const Options &o, ServerBench::Relay &relay,
                         ServerBench::Connection &floorLink, double delayMs)
{
    Measured m;
    m.name = a.name;
    m.key = a.key;
    m.limitMs = a.limitMs;
    m.limitGrowsWithScale = a.limitGrowsWithScale;
    m.delayMs = delayMs;
    if (tabs)
        tabs->setCurrentIndex(a.page);
    settle();
    Bench::clearMessages();
    const Rows before = a.observe();

    std::vector<Sample> program, handler;
    ServerBench::Traffic last;
    const int lastRun = timeRuns(o.runs, o.budgetSeconds * 1000, [&](int run) {
        Bench::clearMessages();
        if (a.prepare)
            a.prepare(run);
        settle();
        relay.mark();
        const Stopwatch clock;
        a.act(run);
        handler.push_back(clock.stop());
        settle();
        program.push_back(clock.stop());
        last = relay.take();
        if (a.after)
            a.after(run);
        settle();
        return program.back().wall;
    });
    const Rows shown = a.observe();

    // The floor sends the statements of the program's last run, in the state that run found.
    std::vector<Sample> floor;
    for (int i = 0; i <= lastRun; ++i) {
        if (a.prepare)
            a.prepare(lastRun);
        settle();
        relay.mark();
        const Stopwatch clock;
        floorLink.replay(last.statements);
        floor.push_back(clock.stop());
        m.floorRoundTrips = relay.take().roundTrips;
        if (a.after)
            a.after(lastRun);
        settle();
    }
    if (std::getenv("SORVANE_BENCH_STATEMENTS")) {
        std::printf("    statements of %s:\n", a.name.c_str());
        for (const std::string &sql : last.statements)
            std::printf("      %s\n", sql.substr(0, 300).c_str());
    }

    // The same action's cells on the file, outside the clock, as its last run made them.
    if (a.floorPrepare)
        a.floorPrepare(lastRun);
    const Floor::Table fileTable = a.floor(lastRun);
    const Rows onFile = a.floorObserve ? a.floorObserve() : fileTable.rows();
    if (a.floorAfter)
        a.floorAfter(lastRun);

    m.program = counted(program);
    m.handler = counted(handler);
    m.floor = counted(floor);
    m.best = m.floor;
    m.programRuns = int(program.size() > 1 ? program.size() - 1 : 1);
    m.rows = shown.size();
    m.roundTrips = last.roundTrips;
    m.connections = last.connections;
    if (shown != onFile) {
        m.cells = shown == before ? "not built" : "DIFF";
        m.diff = describeDiff(shown, onFile);
    } else {
        m.cells = "same";
    }
    return m;
}

// ------------------------------------------------------------------ printing

// Columns of the table line up in a terminal: CJK characters take two cells.
size_t displayWidth(const std::string &s)
{
    size_t width = 0;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        width += len >= 3 ? 2 : 1;
        i += len;
    }
    return width;
}

std::string pad(const std::string &s, size_t width, bool right = false)
{
    const size_t w = displayWidth(s);
    const std::string fill(w < width ? width - w : 0, ' ');
    return right ? fill + s : s + fill;
}

std::string fixed(double v, int decimals = 1)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string scaleName(double s)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}

void printTable(const std::vector<std::string> &header, const std::vector<std::vector<std::string>> &rows,
                const std::vector<bool> &rightAligned)
{
    std::vector<size_t> widths(header.size());
    for (size_t c = 0; c < header.size(); ++c) {
        widths[c] = displayWidth(header[c]);
        for (const auto &r : rows)
            widths[c] = std::max(widths[c], displayWidth(r[c]));
    }
    auto line = [&](const std::vector<std::string> &cells) {
        std::string out = "|";
        for (size_t c = 0; c < cells.size(); ++c)
            out += " " + pad(cells[c], widths[c], rightAligned[c]) + " |";
        std::printf("%s\n", out.c_str());
    };
    line(header);
    std::string rule = "|";
    for (size_t c = 0; c < header.size(); ++c)
        rule += std::string(widths[c] + 2, '-') + "|";
    std::printf("%s\n", rule.c_str());
    for (const auto &r : rows)
        line(r);
}

// The rows with a yardstick: the program, its floor (the program's own statements) and the best
// statement known, at each scale, and the yardstick's growth from the first scale to the last.
template <typename ClockOf>
void printYardsticks(const std::map<double, std::vector<Measured>> &results, const Options &o, ClockOf clockOf)
{
    const std::vector<Measured> &base = results.at(o.scales.front());
    std::vector<std::string> header{"action", "key"};
    std::vector<bool> right{false, false};
    for (double s : o.scales) {
        for (const char *h : {"program", "floor", "best statement"}) {
            header.push_back(std::string(h) + "@" + scaleName(s));
            right.push_back(true);
        }
    }
    header.push_back("growth of best");
    right.push_back(true);
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < base.size(); ++i) {
        if (base[i].yardstick.wall < 0)
            continue;
        std::vector<std::string> r{base[i].name, base[i].key};
        for (double s : o.scales) {
            const Measured &m = results.at(s)[i];
            r.push_back(fixed(clockOf(m.program)));
            r.push_back(fixed(clockOf(m.floor), 2));
            r.push_back(fixed(clockOf(m.yardstick), 2));
        }
        const double first = clockOf(base[i].yardstick), last = clockOf(results.at(o.scales.back())[i].yardstick);
        r.push_back(first > 0 ? fixed(last / first, 2) : "-");
        rows.push_back(r);
    }
    if (rows.empty())
        return;
    std::printf("\nBest statements known (with the indexes the file has), beside the program's own:\n");
    printTable(header, rows, right);
}

std::string loadAverage()
{
    std::FILE *f = std::fopen("/proc/loadavg", "r");
    char buf[128] = {};
    if (f) {
        if (!std::fgets(buf, sizeof buf, f))
            buf[0] = 0;
        std::fclose(f);
    }
    std::string s = buf;
    // The first three figures: the last 1, 5 and 15 minutes.
    size_t cut = 0;
    for (int i = 0; i < 3 && cut != std::string::npos; ++i)
        cut = s.find(' ', cut + 1);
    return cut == std::string::npos ? s : s.substr(0, cut);
}

// The offscreen platform remarks on every drop-down list that it cannot raise or grab; those
// lines would bury the table.
void quietOffscreen(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (text.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "warning: " : "", qPrintable(text));
}

// The file the school of a scale is generated into.
std::string scaleDatabase(const Options &o, double scale)
{
    return (fs::path(o.work) / ("scale-" + scaleName(scale)) / "Sorvane.mdb").string();
}

// The school of one scale, generated into the file, copied onto the server, and every action
// that runs there measured through the relay, once for each delay.
std::vector<Measured> measureScaleOnServer(double scale, const Options &o, const std::string &db)
{
    std::vector<Measured> out;
    const fs::path dir = fs::path(db).parent_path();
    std::string database = "sorvane_bench_" + scaleName(scale);
    std::replace(database.begin(), database.end(), '.', '_');
    const double c0 = nowMs();
    ServerBench::makeDatabase(o.pg, database, SORVANE_SERVER_SCHEMA, SORVANE_COPY_TOOL, db, o.work);
    std::printf("copied onto the server (database %s) in %.0f ms\n", database.c_str(), nowMs() - c0);
    ServerBench::Relay relay(o.pg);
    {
        std::ofstream conf(dir / "Sorvane.conf", std::ios::trunc);
        conf << ServerBench::confText(relay.port(), database, o.pg.user);
    }
    // Set-up outside the clock goes to the server directly.
    auto direct = std::make_shared<ServerBench::Connection>(o.pg.conninfo(database));
    auto *window = new MainWindow(QString::fromStdString(dir.string()));
    window->buildEveryPage();
    settle();
    auto *tabs = Bench::find<QTabWidget>(window, "高级选择夹1");
    Bench::Context context{*window, window, db, scale};
    context.server = [direct](const std::vector<std::string> &statements) {
        for (const std::string &sql : statements)
            direct->execute(sql);
    };
    std::vector<Action> actions;
    for (const Bench::RowSource source : kRowSources) {
        for (Action &a : source(context)) {
            if (runsOnServer(a) && (o.only.empty() || a.name.find(o.only) != std::string::npos))
                actions.push_back(std::move(a));
        }
    }
    const std::string viaRelay = "host=127.0.0.1 port=" + std::to_string(relay.port()) + " dbname=" + database +
                                 (o.pg.user.empty() ? "" : " user=" + o.pg.user);
    for (double delay : o.delays) {
        relay.setDelayMs(delay);
        ServerBench::Connection floorLink(viaRelay);
        std::printf(" link: %s\n", delay > 0 ? ("relay holding each packet " + fixed(delay, 1) + " ms each way").c_str() : "loopback relay");
        for (const Action &a : actions) {
            Measured m = measureOnServer(tabs, a, o, relay, floorLink, delay);
            std::printf("  %s %s: program %.1f ms (%d runs, %d round trips, %d connections), floor %.2f ms (%d round trips), %zu rows, cells %s%s%s\n",
                        a.name.c_str(), a.key.c_str(), m.program.wall, m.programRuns, m.roundTrips, m.connections, m.floor.wall,
                        m.floorRoundTrips, m.rows, m.cells.c_str(), m.diff.empty() ? "" : ": ", m.diff.c_str());
            out.push_back(std::move(m));
        }
    }
    delete window;
    settle();
    fs::remove(dir / "Sorvane.conf");
    return out;
}

// Generates the school of one scale and measures every action on it.
std::vector<Measured> measureScale(double scale, const Options &o)
{
    std::vector<Measured> out;
    Bench::PlainList plain;
    const std::string db = scaleDatabase(o, scale);
    const fs::path dir = fs::path(db).parent_path();
    fs::create_directories(dir);
    const double g0 = nowMs();
    const BenchData::Summary s = BenchData::generate(o.empty, db, scale, o.seed);
    if (scale <= kIndexedScale)
        Floor::execute(db, {"create index 个人信息_宿舍号_姓名 on 个人信息(宿舍号, 姓名)"});
    std::printf("scale %s: %d rooms (%d full, %d over-full), %d residents, %d past stays, %d departments, %d majors; generated in %.0f ms%s\n",
                scaleName(scale).c_str(), s.rooms, s.fullRooms, s.overfullRooms, s.residents, s.pastStays, s.departments, s.majors,
                nowMs() - g0, scale <= kIndexedScale ? "; residents indexed by room and name" : "");

    if (o.server)
        return measureScaleOnServer(scale, o, db);

    auto *window = new MainWindow(QString::fromStdString(dir.string()));
    window->buildEveryPage(); // no action pays for making its page
    settle();
    auto *tabs = Bench::find<QTabWidget>(window, "高级选择夹1");
    const Bench::Context context{*window, window, db, scale};
    for (const Bench::RowSource source : kRowSources) {
        for (const Action &a : source(context)) {
            if (!o.only.empty() && a.name.find(o.only) == std::string::npos)
                continue;
            Measured m = measure(tabs, a, o, plain, window);
            std::printf("  %s %s: program %.1f ms (processor %.1f ms, %d runs), floor %.2f ms (processor %.2f ms), "
                        "best %.2f ms (processor %.2f ms), %zu rows, cells %s%s%s\n",
                        a.name.c_str(), a.key.c_str(), m.program.wall, m.program.cpu, m.programRuns, m.floor.wall,
                        m.floor.cpu, m.best.wall, m.best.cpu, m.rows, m.cells.c_str(), m.diff.empty() ? "" : ": ",
                        m.diff.c_str());
            out.push_back(std::move(m));
        }
    }
    delete window;
    settle();
    return out;
}

// ---- the figures of one scale, handed from its process to the one that prints the table: a
// line a row, the fields apart by tabs, a tab, a line break or a backslash in a text escaped.

std::string escaped(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string unescaped(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
    }
    return out;
}

bool writeMeasured(const std::string &path, const std::vector<Measured> &rows)
{
    std::ofstream f(path, std::ios::trunc);
    f.precision(17);
    for (const Measured &m : rows) {
        f << escaped(m.name) << '\t' << escaped(m.key);
        for (const Sample *x : {&m.program, &m.handler, &m.floor, &m.best, &m.yardstick})
            f << '\t' << x->wall << '\t' << x->cpu << '\t' << x->instructions;
        f << '\t' << m.programRuns << '\t' << m.rows << '\t' << escaped(m.cells) << '\t' << escaped(m.diff) << '\t'
          << m.limitMs << '\t' << m.limitGrowsWithScale << '\t' << m.delayMs << '\t' << m.roundTrips << '\t'
          << m.floorRoundTrips << '\t' << m.connections << '\n';
    }
    f.close();
    return bool(f);
}

std::optional<std::vector<Measured>> readMeasured(const std::string &path)
{
    std::ifstream f(path);
    if (!f)
        return std::nullopt;
    std::vector<Measured> rows;
    std::string line;
    while (std::getline(f, line)) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, '\t');)
            fields.push_back(field);
        if (fields.size() != 27)
            return std::nullopt;
        Measured m;
        size_t k = 0;
        m.name = unescaped(fields[k++]);
        m.key = unescaped(fields[k++]);
        for (Sample *x : {&m.program, &m.handler, &m.floor, &m.best, &m.yardstick}) {
            x->wall = std::stod(fields[k++]);
            x->cpu = std::stod(fields[k++]);
            x->instructions = std::stod(fields[k++]);
        }
        m.programRuns = std::stoi(fields[k++]);
        m.rows = std::stoul(fields[k++]);
        m.cells = unescaped(fields[k++]);
        m.diff = unescaped(fields[k++]);
        m.limitMs = std::stod(fields[k++]);
        m.limitGrowsWithScale = fields[k++] == "1";
        m.delayMs = std::stod(fields[k++]);
        m.roundTrips = std::stoi(fields[k++]);
        m.floorRoundTrips = std::stoi(fields[k++]);
        m.connections = std::stoi(fields[k++]);
        rows.push_back(std::move(m));
    }
    return rows;
}

// Runs this benchmark again for one scale, with the same options, and reads back its figures.
// Its lines go to this process's output as they come.
std::optional<std::vector<Measured>> measureInProcessOfItsOwn(double scale, const Options &o, const QStringList &arguments)
{
    QStringList args;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--scales") || a == QLatin1String("--startup-runs") || a == QLatin1String("--measure-to"))
            ++i; // and its value
        else
            args << a;
    }
    const std::string figures = (fs::path(o.work) / ("figures-" + scaleName(scale) + ".tsv")).string();
    fs::remove(figures);
    args << QStringLiteral("--scales") << QString::number(scale) << QStringLiteral("--startup-runs") << QStringLiteral("0")
         << QStringLiteral("--measure-to") << QString::fromStdString(figures);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    std::optional<std::vector<Measured>> rows = readMeasured(figures);
    fs::remove(figures);
    return rows;
}

// The table of a run on the server: for each scale and link, the program's time, the floor's,
// the round trips the program made, and the program against the floor.
int printServerTable(std::map<double, std::vector<Measured>> &results, const Options &o)
{
    const size_t links = o.delays.size();
    const size_t count = results[o.scales.front()].size() / std::max<size_t>(1, links);
    std::vector<std::string> header{"action", "key"};
    std::vector<bool> right{false, false};
    const auto linkName = [](double d) { return d > 0 ? fixed(d, 0) + "ms" : std::string("lo"); };
    for (double s : o.scales) {
        for (double d : o.delays) {
            const std::string n = "@" + scaleName(s) + "/" + linkName(d);
            for (const char *h : {"ms", "floor", "trips", "x floor"}) {
                header.push_back(h + n);
                right.push_back(true);
            }
        }
    }
    header.push_back("cells");
    right.push_back(false);
    header.push_back("targets");
    right.push_back(false);
    std::vector<std::vector<std::string>> rows;
    int met = 0, missed = 0, diffs = 0;
    std::vector<std::string> misses;
    for (size_t i = 0; i < count; ++i) {
        const Measured &first = results[o.scales.front()][i];
        std::vector<std::string> r{first.name, first.key};
        std::string cells = "same", verdict;
        for (double s : o.scales) {
            for (size_t l = 0; l < links; ++l) {
                const Measured &m = results[s][l * count + i];
                r.push_back(fixed(m.program.wall) + (m.programRuns < o.runs ? " (" + std::to_string(m.programRuns) + ")" : ""));
                r.push_back(fixed(m.floor.wall, 2));
                r.push_back(std::to_string(m.roundTrips) + (m.connections ? "+" + std::to_string(m.connections) + "c" : ""));
                // An action that sends nothing (an export of the list shown) has no floor here.
                const bool sends = m.roundTrips > 0 || m.connections > 0;
                r.push_back(sends && m.floor.wall > 0 ? fixed(m.program.wall / m.floor.wall) : "-");
                if (m.cells != "same" && cells != "DIFF")
                    cells = m.cells;
                if (s < 1 || s > 4)
                    continue;
                // A single action: 100 ms on loopback, 150 ms through the relay; whole-list work
                // its file target and half as much again.
                const double base = m.limitMs * (m.limitGrowsWithScale ? std::max(1.0, s) : 1.0);
                const double limit = m.limitMs <= 100 ? (m.delayMs > 0 ? 150 : 100) : base * 1.5;
                const std::string where = "@" + scaleName(s) + "/" + linkName(m.delayMs);
                std::vector<std::pair<bool, std::string>> checks{{m.program.wall <= limit, "<=" + fixed(limit, 0) + "ms" + where}};
                if (sends)
                    checks.emplace_back(m.program.wall <= 1.5 * m.floor.wall, "<=1.5x" + where);
                for (const auto &[ok, what] : checks) {
                    verdict += (verdict.empty() ? "" : " ") + std::string(ok ? "ok:" : "MISSED:") + what;
                    ok ? ++met : ++missed;
                    if (!ok)
                        misses.push_back(first.name + " " + what);
                }
            }
        }
        if (cells == "DIFF")
            ++diffs;
        r.push_back(cells);
        r.push_back(verdict);
        rows.push_back(r);
    }
    std::printf("\n");
    printTable(header, rows, right);
    std::printf("ms: the program's median (elapsed) from the click until the event loop has done the action's work, on the\n"
                "server through the benchmark's relay on the loopback address: lo passes every packet at once, Nms holds\n"
                "each packet N ms each way. floor: the statements the program sent in its last run, sent again through\n"
                "the client library on one kept connection through the same relay (set-up statements of a new session\n"
                "left out, each statement prepared once, a commit turned into a rollback). trips: the round trips of the\n"
                "program's last run as the relay counted them (+Nc: connections opened). cells: the page's cells against\n"
                "the same action's on the file.\n");
    std::printf("Result: %d met, %d missed%s\n", met, missed, diffs ? (", " + std::to_string(diffs) + " actions whose cells differ from the file's").c_str() : "");
    for (const std::string &m : misses)
        std::printf("  missed: %s\n", m.c_str());
    return o.strict && diffs > 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietOffscreen);
    QApplication app(argc, argv);
    applyAppearance(app);
    app.setQuitOnLastWindowClosed(false);
    const Options o = parse(app.arguments());
    if (o.server && o.pg.host.empty()) {
        std::fprintf(stderr, "sorvane-bench: --server needs a server (--pghost, or SORVANE_TEST_PGHOST); skipped\n");
        return 77;
    }
    Bench::recordMessages();
    // A printout's or workbook's heading as proposed, as a clerk takes it with Enter.
    HeadingDialog::setResponder([](const QString &, const ListHeading &proposed, qsizetype) { return proposed; });
    const bool counting = instructions().available();
    auto clockOf = [&o](const Sample &s) { return o.cpuClock ? s.cpu : s.wall; };

    fs::create_directories(o.work);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("Sorvane benchmark: offscreen platform, median of up to %d runs after one warm-up "
                "(fewer when an action's runs pass %.0f s), floor = SQLite C API on the same file (UTF-16 reads)\n"
                "table clock: %s; instruction counts: %s; load average at start: %s\n\n",
                o.runs, o.budgetSeconds, o.cpuClock ? "processor time of the process" : "elapsed time",
                counting ? "yes (user space, this thread)" : "not available on this machine", loadAverage().c_str());

    // Each scale is measured in a process of its own when there are several: a scale then starts
    // from a fresh process, as the program does, and not from what the earlier scales left in
    // this one (its heap, its caches), which made the later scale look slower than it is.
    std::map<double, std::vector<Measured>> results;
    if (!o.measureTo.empty()) {
        if (o.scales.size() != 1) {
            std::fprintf(stderr, "sorvane-bench: --measure-to takes one scale\n");
            return 2;
        }
        return writeMeasured(o.measureTo, measureScale(o.scales.front(), o)) ? 0 : 3;
    }
    for (double scale : o.scales) {
        if (o.scales.size() == 1) {
            results[scale] = measureScale(scale, o);
            continue;
        }
        std::optional<std::vector<Measured>> measured = measureInProcessOfItsOwn(scale, o, app.arguments());
        if (!measured) {
            std::fprintf(stderr, "sorvane-bench: the process measuring scale %s failed\n", scaleName(scale).c_str());
            return 3;
        }
        results[scale] = std::move(*measured);
    }
    if (o.server)
        return printServerTable(results, o);
    const std::string startupDatabase = scaleDatabase(o, o.scales.front());

    // Start-up and memory: the bare window, the bare window showing one line of text, the window
    // made from the main window's layout file with Qt alone, and the program (last), in turn.
    struct Start {
        Start(const char *what, const char *column, const char *against, std::string program, std::vector<std::string> environment = {})
            : what(what), column(column), against(against), program(std::move(program)), environment(std::move(environment))
        {
        }
        const char *what;    // in a message
        const char *column;  // in the table
        const char *against; // in the table's heading of the program's ratio to it
        std::string program;
        std::vector<std::string> environment;
        std::vector<double> shown, cpu, rss;
    };
    const fs::path startupDir = fs::path(o.work) / "startup";
    std::vector<Start> starts{{"bare window", "bare window", "bare", SORVANE_BARE_WINDOW},
                              {"bare window with text", "bare + text", "bare + text", SORVANE_BARE_WINDOW, {"SORVANE_BENCH_BARE_LABEL=1"}},
                              {"bare window with the first page", "bare + first page", "bare + first page", SORVANE_BARE_FORM_WINDOW},
                              {"sorvane", "sorvane", "", (startupDir / "sorvane").string()}};
    std::string startupError;
    if (o.startupRuns > 0) {
        fs::create_directories(startupDir);
        fs::copy_file(SORVANE_PROGRAM, starts.back().program, fs::copy_options::overwrite_existing);
        fs::copy_file(startupDatabase, startupDir / "Sorvane.mdb", fs::copy_options::overwrite_existing);
        for (int i = 0; i <= o.startupRuns && startupError.empty(); ++i) {
            for (Start &start : starts) {
                const Startup::Sample sample = Startup::measure(start.program, SORVANE_PROBE_DIR, o.idleMs, start.environment);
                if (!sample.ok && startupError.empty())
                    startupError = std::string(start.what) + ": " + sample.error;
                if (i == 0)
                    continue; // warm-up: the files come into the page cache
                start.shown.push_back(sample.shownMs);
                start.cpu.push_back(sample.shownCpuMs);
                start.rss.push_back(sample.rssMiB);
            }
        }
    }

    // ---- the table
    const double first = o.scales.front();
    const double last = o.scales.back();
    const bool growth = o.scales.size() > 1;
    const double growthLimit = 1.125 * (last / first); // 4.5x from scale 1 to scale 4
    const char *clockName = o.cpuClock ? "cpu" : "ms";
    std::vector<std::string> header{"action", "key"};
    std::vector<bool> right{false, false};
    for (double s : o.scales) {
        const std::string n = "@" + scaleName(s);
        std::vector<std::string> heads{"rows", std::string("program ") + clockName, o.cpuClock ? "elapsed ms" : "cpu ms"};
        if (counting)
            heads.push_back("program Minstr");
        for (const std::string &h : {std::string("in click"), std::string("floor ") + clockName, std::string("best ") + clockName})
            heads.push_back(h);
        if (counting)
            heads.push_back("best Minstr");
        heads.push_back("x best");
        for (const std::string &h : heads) {
            header.push_back(h + n);
            right.push_back(true);
        }
    }
    if (growth) {
        header.push_back("growth " + scaleName(last) + "/" + scaleName(first));
        right.push_back(true);
    }
    header.push_back("cells");
    right.push_back(false);
    header.push_back("targets");
    right.push_back(false);

    std::vector<std::vector<std::string>> rows;
    int missed = 0, met = 0, diffs = 0, unbuilt = 0;
    std::vector<std::string> misses;
    const std::vector<Measured> &base = results[first];
    for (size_t i = 0; i < base.size(); ++i) {
        std::vector<std::string> r{base[i].name, base[i].key};
        std::string cells = "same";
        for (double s : o.scales) {
            const Measured &m = results[s][i];
            r.push_back(std::to_string(m.rows));
            r.push_back(fixed(clockOf(m.program)) + (m.programRuns < o.runs ? " (" + std::to_string(m.programRuns) + ")" : ""));
            r.push_back(fixed(o.cpuClock ? m.program.wall : m.program.cpu));
            if (counting)
                r.push_back(fixed(m.program.instructions / 1e6));
            r.push_back(fixed(clockOf(m.handler)));
            r.push_back(fixed(clockOf(m.floor), 2));
            r.push_back(fixed(clockOf(m.best), 2));
            if (counting)
                r.push_back(fixed(m.best.instructions / 1e6));
            r.push_back(clockOf(m.best) > 0 ? fixed(clockOf(m.program) / clockOf(m.best)) : "-");
            if (m.cells == "DIFF" || (m.cells == "not built" && cells == "same"))
                cells = m.cells;
        }
        const double g = clockOf(base[i].program) > 0 ? clockOf(results[last][i].program) / clockOf(base[i].program) : 0;
        if (growth)
            r.push_back(fixed(g, 2));
        r.push_back(cells);
        std::string verdict;
        if (cells == "not built") {
            verdict = "-";
            ++unbuilt;
        } else {
            auto check = [&](bool ok, const std::string &what) {
                verdict += (verdict.empty() ? "" : " ") + std::string(ok ? "ok:" : "MISSED:") + what;
                ok ? ++met : ++missed;
                if (!ok)
                    misses.push_back(base[i].name + " " + what);
            };
            for (double s : o.scales) {
                const Measured &m = results[s][i];
                const double limit = m.limitMs * (m.limitGrowsWithScale ? std::max(1.0, s) : 1.0);
                if (s <= 4)
                    check(clockOf(m.program) <= limit, "<=" + fixed(limit, 0) + "ms@" + scaleName(s));
                if (s >= 1)
                    check(clockOf(m.program) <= 1.5 * clockOf(m.best), "<=1.5x@" + scaleName(s));
            }
            if (growth)
                check(g <= growthLimit, "growth");
            if (cells == "DIFF")
                ++diffs;
        }
        r.push_back(verdict);
        rows.push_back(r);
    }
    std::printf("\n");
    printTable(header, rows, right);
    std::printf("program: median from the click (or drop-down) until the event loop has done the work the action posted\n"
                "(the list's layout and repaint), on the table clock (%s), with the other clock beside it; (n): only n runs\n"
                "fitted in the time budget. in click: the part spent inside the click, the handler. floor: the data work\n"
                "through SQLite's C API. best: timed as one run like the program, the same click with the program's\n"
                "reaction held back (the pressed button repainted, the clicked entry selected, a window the action must\n"
                "show), then the floor's data work, then, for an action that shows rows, filling a plain QTreeView of the\n"
                "list's size over a packed model with the cells read and letting it lay out and paint. x best: program /\n"
                "best. growth: program at the last scale / at the first.%s\n",
                o.cpuClock ? "processor time" : "elapsed time",
                counting ? " Minstr: millions of instructions, the\nsteadiest figure on a busy machine." : "");
    printYardsticks(results, o, clockOf);

    std::printf("\n");
    if (!startupError.empty()) {
        std::printf("start-up and memory: not measured (%s)\n", startupError.c_str());
    } else if (!starts.front().shown.empty()) {
        // All are started in turn in every round, so a slow moment of the machine weighs on all
        // of a round: a ratio is the median of the rounds' ratios, not the ratio of medians taken
        // from different rounds. The program is set against each of the others.
        const Start &program = starts.back();
        const Start &withText = starts[1];
        const auto ratio = [&program](const Start &to, std::vector<double> Start::*measure) {
            const std::vector<double> &of = program.*measure, &by = to.*measure;
            std::vector<double> r;
            for (size_t i = 0; i < of.size() && i < by.size(); ++i)
                r.push_back(by[i] > 0 ? of[i] / by[i] : 0);
            return median(r);
        };
        // With the processor clock the start-up target is judged by processor time too.
        const bool startOk = ratio(withText, o.cpuClock ? &Start::cpu : &Start::shown) <= 1.3;
        const bool memOk = ratio(withText, &Start::rss) <= 1.2;
        const std::string startTarget = std::string(startOk ? "ok" : "MISSED") + ": <=1.3x bare + text";
        startOk ? ++met : ++missed;
        memOk ? ++met : ++missed;
        if (!startOk)
            misses.push_back("start-up <=1.3x bare + text");
        if (!memOk)
            misses.push_back("idle memory <=1.2x bare + text");

        std::vector<std::string> header{"measure"};
        for (const Start &start : starts)
            header.push_back(start.column);
        for (size_t k = 0; k + 1 < starts.size(); ++k)
            header.push_back(std::string("sorvane / ") + starts[k].against);
        header.push_back("target");
        const auto row = [&](const char *label, std::vector<double> Start::*measure, const std::string &target) {
            std::vector<std::string> r{label};
            for (const Start &start : starts)
                r.push_back(fixed(median(start.*measure)));
            for (size_t k = 0; k + 1 < starts.size(); ++k)
                r.push_back(fixed(ratio(starts[k], measure), 2));
            r.push_back(target);
            return r;
        };
        std::vector<bool> right(header.size(), true);
        right.front() = right.back() = false;
        printTable(header,
                   {row("start-up to window shown (elapsed), ms", &Start::shown, o.cpuClock ? "" : startTarget),
                    row("processor time until shown, ms", &Start::cpu, o.cpuClock ? startTarget : ""),
                    row("idle resident memory, MiB", &Start::rss, std::string(memOk ? "ok" : "MISSED") + ": <=1.2x bare + text")},
                   right);
        std::printf("(median of %zu starts each, offscreen platform, memory read %d ms after the window was shown;\n"
                    " bare + text: the bare window showing one Chinese label in the program's font; bare + first page:\n"
                    " the window made from the main window's layout file with Qt alone (Fusion, the program's font,\n"
                    " no data, no handlers), for telling the program's own share from the page's; the four are\n"
                    " started in turn in every round, and a ratio is the median of the rounds' ratios)\n",
                    program.shown.size(), o.idleMs);
    }

    std::printf("\nTargets: every action <= 100 ms (an export of the whole list <= 2 s at scale 1, in proportion above; an import of 5,000 students <= 5 s) at every scale up to 4 and <= 1.5x its best achievable at scales 1 and up; "
                "start-up <= 1.3x and idle memory <= 1.2x the bare window showing Chinese text%s.\n",
                growth ? ("; no action more than " + fixed(growthLimit, 2) + "x slower at scale " + scaleName(last) +
                          " than at scale " + scaleName(first)).c_str()
                       : "");
    std::printf("Load average at the end: %s (%ld processors)\n", loadAverage().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("Result: %d met, %d missed", met, missed);
    if (unbuilt)
        std::printf(", %d actions not built yet (the page shows nothing new)", unbuilt);
    if (diffs)
        std::printf(", %d actions whose cells differ from the floor's", diffs);
    std::printf("\n");
    for (const std::string &m : misses)
        std::printf("  missed: %s\n", m.c_str());
    return o.strict && (diffs > 0 || unbuilt > 0) ? 1 : 0;
}
