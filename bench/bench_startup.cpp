// Start-up: from the start of a fresh process to its first shown (exposed) main window,
// the workstation beside a bare Qt window with a menu bar and a status bar (the small
// program startup_bare_window), measured in turn in the same run. The workstation's two
// splash pauses of 200 ms are left out: its pause waiter lets pending events run and
// returns at once. The workstation starts as the small program startup_workstation,
// which links what the program links and nothing more, with its own settings and data
// folders and its own single-instance endpoint; both on the offscreen platform, or the
// display given.

#include <benchmark/benchmark.h>

#include <QtGlobal>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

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

// Every start gets fresh settings and data folders, as a first start on a new account.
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

void BM_StartBareWindow(benchmark::State &state)
{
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
void BM_StartWorkstation(benchmark::State &state)
{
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

BENCHMARK(BM_StartBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_StartWorkstation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
