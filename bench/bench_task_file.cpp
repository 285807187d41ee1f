// Task-file reading and writing on a generated task of about 5 MB, beside a plain
// memchr line split of the same bytes as the yardstick.

#include "core/task_file.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

using namespace qv;

namespace {

// Groups the four record sets in the order SaveTask, LoadTask and ParseTaskFileBytes take them, so
// one object can be saved, filled by a read and freed as a whole.
struct Task
{
    GeneralRecord general;
    StepRecords steps;
    TaskFileRecords files;
    EnvironRecords environs;
};

// A large but ordinary task: many steps with multi-line FileRC conditions, task files
// and environment fields, a few non-ASCII letters.
Task makeTask(bool enciphered)
{
    Task t;
    t.general.TaskName = QStringLiteral("Bench Task");
    t.general.User = QStringLiteral("batch");
    t.general.Password = QStringLiteral("3A7F0C21");
    t.general.Domain = QStringLiteral("$LOCALS$");
    t.general.Server = QStringLiteral("ORION");
    t.general.ServerPath = QStringLiteral("D:\\Quorvane\\Queue\\");
    t.general.CpuPriority = QStringLiteral("22");
    t.general.QueuePriority = QStringLiteral("3");
    t.general.MaxRC = QStringLiteral("8");
    // 4 + 38 + 6 gives a field of 48 characters, mostly blanks.
    t.general.TaskRepeat = QStringLiteral("0000") + QString(38, u' ') + QStringLiteral("0000ED");
    // The two variants differ in this one field; every other record is identical, so their timings
    // can be compared directly.
    if (enciphered)
        t.general.EditPPP = QStringLiteral("5F2A9C0D11E4");
    for (int i = 0; i < 3000; ++i) {
        StepRecord s;
        s.StepName = QStringLiteral("Step %1 r\u00E9sum\u00E9").arg(i);
        // One arg call replaces both %1 markers, so step 7 reads part7.dat and writes part7.out.
        // %SRC% and %DST% stay as they are because no digit follows their percent signs.
        s.Command = QStringLiteral("\"C:\\Program Files\\Tools\\convert.exe\" /in:\"%SRC%\\part%1.dat\" /out:\"%DST%\\part%1.out\" /log /verbose")
                        .arg(i);
        // Twelve conditions of nearly 70 characters, joined by eleven line breaks with none at the
        // end, come to about 850 characters a step. Over 3000 steps this field alone supplies some
        // 2.5 million characters.
        QStringList rc;
        for (int l = 0; l < 12; ++l)
            rc << QStringLiteral("FILE=C:\\Data\\incoming\\batch_%1\\file_%2.csv;SIZE>0;AGE<86400;MODE=ALL").arg(i).arg(l);
        s.FileRC = rc.join(QStringLiteral("\r\n"));
        s.WorkingDirectory = QStringLiteral("%QVS%\\work\\%1").arg(i);
        s.Environment = QStringLiteral("SET SRC=C:\\Data; SET DST=D:\\Out; ");
        s.BuffHeight = QStringLiteral("300");
        s.BuffWidth = QStringLiteral("80");
        s.MinRC = QStringLiteral("0");
        s.MaxRC = QStringLiteral("4");
        s.Execute = QStringLiteral("3");
        t.steps.append(s);
    }
    for (int i = 0; i < 2000; ++i)
        t.files.append({QStringLiteral("C:\\Data\\shared\\input_%1.csv").arg(i), QStringLiteral("input_%1.csv").arg(i),
                        QStringLiteral("1")});
    for (int i = 0; i < 3000; ++i) {
        EnvironRecord e;
        // Two digits padded with zero: field 205 gets "05". The 3000 fields thus spread over 100
        // step values, 30 fields to each.
        e.Step = QStringLiteral("%1").arg(i % 100, 2, 10, QLatin1Char('0'));
        e.Caption = QStringLiteral("Field number %1").arg(i);
        e.Variable = QStringLiteral("VAR%1").arg(i);
        e.Help = QStringLiteral("Help for field %1\r\nsecond line of help").arg(i);
        e.Type = QStringLiteral("0 - vText");
        e.Value = QStringLiteral("value %1").arg(i);
        e.Percent = QStringLiteral("40");
        t.environs.append(e);
    }
    // The counts are taken from the finished lists, so they must stay below the loops that fill
    // them.
    t.general.NumberSteps = qint32(t.steps.size());
    t.general.NumberTaskFiles = qint32(t.files.size());
    t.general.NumberEnviron = qint32(t.environs.size());
    return t;
}

// The input shared by the benchmarks: the records, the file saved from them and that file's bytes
// in memory. dir must stay declared before path, since members are initialised in declaration
// order and path is built from dir.
struct Fixture
{
    QTemporaryDir dir;
    Task task;
    QString path;
    QByteArray bytes;

    explicit Fixture(bool enciphered)
        : task(makeTask(enciphered))
        , path(dir.filePath(QStringLiteral("bench.qvf")))
    {
        // The input comes from SaveTask itself. Without it there is nothing to measure, so a
        // failure ends the whole program instead of skipping one benchmark.
        if (!SaveTask(path, task.general, task.steps, task.files, task.environs, true))
            std::abort();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            std::abort();
        bytes = f.readAll();
    }
};

// The first call builds both variants, whichever is asked for. Callers therefore fetch their
// fixture before the timed loop. Each variant has its own temporary folder, so the equal file
// names don't collide, and it is kept until the program ends.
Fixture &fixture(bool enciphered)
{
    static Fixture plain(false);
    static Fixture locked(true);
    return enciphered ? locked : plain;
}

void BM_MemchrLineSplit(benchmark::State &state)
{
    const QByteArray &bytes = fixture(false).bytes;
    for (auto _ : state) {
        const char *p = bytes.constData();
        const char *end = p + bytes.size();
        size_t lines = 0;
        // The search resumes just after each newline and ends when none is left. Text after the
        // last newline isn't counted: "a\nb" gives 1.
        while (const void *nl = std::memchr(p, '\n', size_t(end - p))) {
            p = static_cast<const char *>(nl) + 1;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
}

void BM_LoadTask(benchmark::State &state)
{
    Fixture &f = fixture(state.range(0) != 0);
    for (auto _ : state) {
        // Each round fills new, empty records. Holding them by pointer lets them be freed at a
        // chosen point, while the clock is stopped.
        auto t = std::make_unique<Task>();
        if (!LoadTask(f.path, t->general, t->steps, t->files, t->environs, true))
            state.SkipWithError("LoadTask failed");
        benchmark::DoNotOptimize(t->steps.size());
        // Freeing the records is the caller's work, not the reader's.
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
    state.counters["file_MB"] = double(f.bytes.size()) / 1e6;
}

void BM_ParseTaskBytes(benchmark::State &state)
{
    // Starts from the bytes already in memory, where BM_LoadTask starts from the path.
    Fixture &f = fixture(state.range(0) != 0);
    for (auto _ : state) {
        auto t = std::make_unique<Task>();
        if (!ParseTaskFileBytes(f.bytes, t->general, t->steps, t->files, t->environs).ok)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(t->steps.size());
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

void BM_SaveTask(benchmark::State &state)
{
    Fixture &f = fixture(state.range(0) != 0);
    // A separate name keeps bench.qvf, the input of BM_LoadTask, untouched. Rounds after the first
    // save to a path that already exists.
    const QString out = f.dir.filePath(QStringLiteral("out.qvf"));
    for (auto _ : state) {
        if (!SaveTask(out, f.task.general, f.task.steps, f.task.files, f.task.environs, true))
            state.SkipWithError("SaveTask failed");
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

} // namespace

BENCHMARK(BM_MemchrLineSplit)->Unit(benchmark::kMillisecond);
// The argument picks the fixture: 0 the plain one, 1 the one with EditPPP set.
BENCHMARK(BM_LoadTask)->ArgName("enciphered")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseTaskBytes)->ArgName("enciphered")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTask)->ArgName("enciphered")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
