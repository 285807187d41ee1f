// Start-up: from the start of a fresh process to its first shown (exposed) main window,
// the workstation beside a bare Qt window with a menu bar and a status bar (the small
// program startup_bare_window), measured in turn in the same run. The workstation's two
// splash pauses of 200 ms are left out: its pause waiter lets pending events run and
// returns at once. The workstation starts as the small program startup_workstation,
// which links what the program links and nothing more, with its own settings and data
// folders and its own single-instance endpoint. Both are measured on Qt's offscreen
// platform and on an X display: the caller's (DISPLAY), or a virtual one started here
// (Xvfb), as the program shows where no display is given.

#include "brief_run.h"

#include <benchmark/benchmark.h>

#include <QtGlobal>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct StartTime
{
    double wall = 0; // seconds from the start to the window's report
    double cpu = 0;  // the child's user and system seconds, which a busy machine disturbs less
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Starts `program` (with `mode` as its argument when given) and returns the times until
// it reported its window.
StartTime timeStart(const char *program, const char *mode, benchmark::State &state)
{
    int out[2];
    if (::pipe(out) != 0) {
        state.SkipWithError("no pipe");
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string programArg = program;
    std::string modeArg = mode ? mode : "";
    char *args[] = {programArg.data(), mode ? modeArg.data() : nullptr, nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        state.SkipWithError("the child could not be started");
        return {};
    }
    std::string got;
    char buffer[64];
    ssize_t n = 0;
    while (got.find('\n') == std::string::npos && (n = ::read(out[0], buffer, sizeof buffer)) > 0)
        got.append(buffer, std::size_t(n));
    const auto shown = std::chrono::steady_clock::now();
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (got.rfind("shown", 0) != 0) {
        state.SkipWithError("the child ended without showing its window");
        return {};
    }
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {std::chrono::duration<double>(shown - start).count(), seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

// Where the windows show.
enum class Screen { Offscreen, X11 };

// An X server of the benchmark's own on a free display number, for as long as the
// program runs.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        // Xvfb writes the number of the display it took, once it accepts clients.
        std::string fd = std::to_string(ready[1]);
        std::string program = "Xvfb";
        std::string displayFd = "-displayfd", screen = "-screen", zero = "0", size = "1280x1024x24",
                    noTcp = "-nolisten", tcp = "tcp";
        char *args[] = {program.data(), displayFd.data(), fd.data(), screen.data(), zero.data(), size.data(),
                        noTcp.data(), tcp.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, args, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ready[1]);
        if (spawned != 0) {
            m_pid = 0;
            ::close(ready[0]);
            return;
        }
        std::string number;
        char c = 0;
        while (::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
        if (!number.empty())
            m_name = ":" + number;
    }
    ~VirtualDisplay()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // ":N", or "" when it could not start.
    const std::string &name() const { return m_name; }

private:
    pid_t m_pid = 0;
    std::string m_name;
};

// The display the caller gave, read before any benchmark changes the environment.
const std::string &callersDisplay()
{
    static const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
    return display;
}

// Points the programs started next at `screen`; false (and the benchmark skipped with
// the reason) when there is no X display to be had.
bool useScreen(Screen screen, benchmark::State &state)
{
    if (screen == Screen::Offscreen) {
        // Without a display: the offscreen platform would otherwise connect to it.
        qunsetenv("DISPLAY");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }
    std::string display = callersDisplay();
    if (display.empty()) {
        static VirtualDisplay virtualDisplay;
        display = virtualDisplay.name();
    }
    if (display.empty()) {
        state.SkipWithError("no X display: none was given (DISPLAY) and Xvfb could not be started");
        return false;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(display));
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}

// The benchmark's own settings and data folders, as a new account's.
struct IsolatedHome
{
    QTemporaryDir dir;
    IsolatedHome()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
    }
};

void BM_StartBareWindow(benchmark::State &state, Screen screen)
{
    if (!useScreen(screen, state))
        return;
    double cpu = 0;
    for (auto _ : state) {
        const StartTime t = timeStart(QV_BARE_WINDOW_PROGRAM, nullptr, state);
        state.SetIterationTime(t.wall);
        cpu += t.cpu;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000 / double(state.iterations()));
}

// The workstation, with a bare window started just before it in every iteration. The
// counters: the bare window's mean times, and the medians of the per-iteration ratios of
// workstation to bare window, in elapsed time (x_bare) and in processor time (x_bare_cpu).
void BM_StartWorkstation(benchmark::State &state, Screen screen)
{
    if (!useScreen(screen, state))
        return;
    IsolatedHome home;
    // One start registers the file type and writes the settings, as any start after
    // the first finds them.
    timeStart(QV_WORKSTATION_PROGRAM, nullptr, state);
    StartTime bareTotal;
    double cpu = 0;
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
    for (auto _ : state) {
        state.PauseTiming();
        const StartTime bare = timeStart(QV_BARE_WINDOW_PROGRAM, nullptr, state);
        state.ResumeTiming();
        const StartTime workstation = timeStart(QV_WORKSTATION_PROGRAM, nullptr, state);
        state.SetIterationTime(workstation.wall);
        bareTotal.wall += bare.wall;
        bareTotal.cpu += bare.cpu;
        cpu += workstation.cpu;
        if (bare.wall > 0)
            ratios.push_back(workstation.wall / bare.wall);
        if (bare.cpu > 0)
            cpuRatios.push_back(workstation.cpu / bare.cpu);
    }
    const double n = double(state.iterations());
    state.counters["bare_ms"] = benchmark::Counter(bareTotal.wall * 1000 / n);
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000 / n);
    state.counters["bare_cpu_ms"] = benchmark::Counter(bareTotal.cpu * 1000 / n);
    state.counters["x_bare"] = benchmark::Counter(median(ratios));
    state.counters["x_bare_cpu"] = benchmark::Counter(median(cpuRatios));
}

} // namespace

// Seven starts of each, the bare window and the workstation in turn.
#define QV_STARTS(bm, name, screen) \
    BENCHMARK_CAPTURE(bm, name, screen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(qv::bench::iterations(7))
QV_STARTS(BM_StartBareWindow, offscreen, Screen::Offscreen);
QV_STARTS(BM_StartWorkstation, offscreen, Screen::Offscreen);
QV_STARTS(BM_StartBareWindow, x11, Screen::X11);
QV_STARTS(BM_StartWorkstation, x11, Screen::X11);

int main(int argc, char **argv)
{
    callersDisplay();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
