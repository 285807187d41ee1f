// Forward and backward FileRC search over a 1 GiB log, next to reading the file with
// pread (the floor), ripgrep and GNU grep -F -c on the same file. The log is generated
// once into $TMPDIR (or /tmp) and read once before the runs so that every contender
// reads from the page cache.
#include "filerc/file_search.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 LogSize = 1LL << 30;
const char *const NearEnd = "FATAL quota exceeded on volume data7";   // 4 KiB before the end
const char *const NearStart = "FATAL mount failed on volume data3";   // 4 KiB after the start

std::string logPath()
{
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/qv_bench_filerc_1g.log";
}

qint64 fileSize(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? qint64(st.st_size) : -1;
}

void generateLog(const std::string &path)
{
    const std::string temp = path + ".part";
    FILE *out = std::fopen(temp.c_str(), "wb");
    if (!out)
        std::abort();
    static const char *const levels[] = {"INFO ", "DEBUG", "WARN ", "INFO ", "TRACE"};
    static const char *const words[] = {"processed job", "copied file", "queued step", "released lock",
                                        "checked share", "wrote report"};
    qint64 written = 0;
    unsigned seed = 12345;
    char line[256];
    bool startMarker = false;
    bool endMarker = false;
    while (written < LogSize) {
        seed = seed * 1103515245u + 12345u;
        int n;
        if (!startMarker && written >= 4096) {
            n = std::snprintf(line, sizeof line, "2026-12-17 03:00:00.000 ERROR %s\n", NearStart);
            startMarker = true;
        } else if (!endMarker && written >= LogSize - 4096) {
            n = std::snprintf(line, sizeof line, "2026-12-17 23:59:59.000 ERROR %s\n", NearEnd);
            endMarker = true;
        } else {
            const unsigned s = seed >> 8;
            n = std::snprintf(line, sizeof line, "2026-12-17 %02u:%02u:%02u.%03u %s worker-%02u %s %u in %u ms\n",
                              s % 24, (s / 24) % 60, (s / 1440) % 60, s % 1000, levels[s % 5], s % 32,
                              words[(s / 7) % 6], s % 1000000, (s / 3) % 5000);
        }
        std::fwrite(line, 1, size_t(n), out);
        written += n;
    }
    std::fclose(out);
    std::rename(temp.c_str(), path.c_str());
}

// Reads the whole file once so that it sits in the page cache.
void warmUp(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    static char buffer[1 << 20];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
}

const std::string &preparedLog()
{
    static const std::string path = [] {
        const std::string p = logPath();
        if (fileSize(p) < LogSize)
            generateLog(p);
        warmUp(p);
        return p;
    }();
    return path;
}

void reportMemory(benchmark::State &state, int who)
{
    struct rusage usage {};
    ::getrusage(who, &usage);
    state.counters["maxRSS_MiB"] = double(usage.ru_maxrss) / 1024.0;
}

// The texts searched for, one of each kind: a rare first byte, a first byte that is the
// commonest of a log (a blank), and a text that is not in the file. Forward searches
// look for the marker near the end, backward searches for the one near the start.
struct Kind
{
    const char *name;
    const char *forward;
    const char *backward;
};
const Kind Kinds[] = {
    {"rare first byte", "FATAL quota exceeded", "FATAL mount failed"},
    {"common first byte", " quota exceeded on", " mount failed on"},
    {"absent", "zzqq", "zzqq"},
};

QString searchText(const char *text, bool upper)
{
    // The checker hands over the search text upper-cased when the comparison ignores case.
    return upper ? QString::fromLatin1(text).toUpper() : QString::fromLatin1(text);
}

void searchForward(benchmark::State &state, bool upper)
{
    const std::string &path = preparedLog();
    const Kind &kind = Kinds[state.range(0)];
    state.SetLabel(kind.name);
    const qint32 file = qv::OpenSearchFile(QStringLiteral("R"), 0, QString::fromStdString(path));
    const QString text = searchText(kind.forward, upper);
    const bool present = state.range(0) != 2;
    for (auto _ : state) {
        const qint64 position = qv::SearchFileForward(file, text, upper, 1, 0);
        if ((position > 0) != present)
            state.SkipWithError("unexpected result");
        benchmark::DoNotOptimize(position);
    }
    qv::OpenSearchFile(QStringLiteral("C"), file, QString());
    state.SetBytesProcessed(qint64(state.iterations()) * fileSize(path));
    reportMemory(state, RUSAGE_SELF);
}

void searchBackward(benchmark::State &state, bool upper)
{
    const std::string &path = preparedLog();
    const Kind &kind = Kinds[state.range(0)];
    state.SetLabel(kind.name);
    const qint32 file = qv::OpenSearchFile(QStringLiteral("R"), 0, QString::fromStdString(path));
    const QString text = searchText(kind.backward, upper);
    const bool present = state.range(0) != 2;
    for (auto _ : state) {
        qint64 start = -1;
        const qint64 position = qv::SearchFileBackward(file, text, upper, start, 0);
        if ((position > 0) != present)
            state.SkipWithError("unexpected result");
        benchmark::DoNotOptimize(position);
    }
    qv::OpenSearchFile(QStringLiteral("C"), file, QString());
    state.SetBytesProcessed(qint64(state.iterations()) * fileSize(path));
    reportMemory(state, RUSAGE_SELF);
}

// Every match of a frequent text in the first 16 MiB, one search per match, as a line
// with N= or a column test steps from match to match.
void BM_FileRcEveryMatch(benchmark::State &state)
{
    const std::string &path = preparedLog();
    qv::setSearchBlockSize(qsizetype(state.range(0)));
    const qint32 file = qv::OpenSearchFile(QStringLiteral("R"), 0, QString::fromStdString(path));
    const QString text = QStringLiteral("WARN ");
    constexpr qint64 Span = 16 << 20;
    qint64 matches = 0;
    for (auto _ : state) {
        matches = 0;
        qint64 position = 0;
        while ((position = qv::SearchFileForward(file, text, false, position + 1, Span)) > 0)
            ++matches;
        benchmark::DoNotOptimize(matches);
    }
    qv::OpenSearchFile(QStringLiteral("C"), file, QString());
    qv::setSearchBlockSize(0);
    state.counters["matches"] = double(matches);
    state.SetBytesProcessed(qint64(state.iterations()) * Span);
}

void BM_FileRcForward(benchmark::State &state)
{
    searchForward(state, false);
}
void BM_FileRcForwardUpperCase(benchmark::State &state)
{
    searchForward(state, true);
}
void BM_FileRcBackward(benchmark::State &state)
{
    searchBackward(state, false);
}
void BM_FileRcBackwardUpperCase(benchmark::State &state)
{
    searchBackward(state, true);
}

// The floor: reading the file with pread into one buffer of the search's block size.
void BM_PreadFloor(benchmark::State &state)
{
    const std::string &path = preparedLog();
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<char> buffer(size_t(qv::searchBlockSize()));
    qint64 total = 0;
    for (auto _ : state) {
        total = 0;
        ssize_t got;
        while ((got = ::pread(fd, buffer.data(), buffer.size(), off_t(total))) > 0)
            total += got;
        benchmark::DoNotOptimize(total);
    }
    ::close(fd);
    state.SetBytesProcessed(qint64(state.iterations()) * total);
}

void runCommand(benchmark::State &state, const std::string &command)
{
    for (auto _ : state) {
        const int status = std::system(command.c_str());
        // grep and rg answer 1 when nothing matched, which is a result here, not a failure.
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
            state.SkipWithError("command failed");
    }
    // (The child's own memory is not measured here: a forked child starts with this process's pages.)
    state.SetBytesProcessed(qint64(state.iterations()) * fileSize(preparedLog()));
}

std::string quoted(const std::string &text)
{
    return "'" + text + "'";
}

void BM_GrepFixedCount(benchmark::State &state)
{
    const Kind &kind = Kinds[state.range(0)];
    state.SetLabel(kind.name);
    runCommand(state, "grep -F -c " + quoted(kind.forward) + " " + quoted(preparedLog()) + " > /dev/null");
}

// ripgrep reads the whole file whatever it finds, as our forward search for the marker
// near the end does; one comparison per kind, with and without case.
void BM_RipgrepFixedCount(benchmark::State &state)
{
    const Kind &kind = Kinds[state.range(0)];
    const bool ignoreCase = state.range(1) != 0;
    state.SetLabel(std::string(kind.name) + (ignoreCase ? ", ignoring case" : ""));
    if (std::system("command -v rg > /dev/null 2>&1") != 0) {
        state.SkipWithError("ripgrep is not installed");
        return;
    }
    runCommand(state, std::string("rg -F -c --no-mmap ") + (ignoreCase ? "-i " : "") + quoted(kind.forward) + " "
                          + quoted(preparedLog()) + " > /dev/null");
}

} // namespace

BENCHMARK(BM_PreadFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileRcForward)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileRcForwardUpperCase)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileRcBackward)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileRcBackwardUpperCase)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RipgrepFixedCount)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrepFixedCount)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileRcEveryMatch)->Arg(256 << 10)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
