// Listing a task folder of 10,000 job folders into the job list, beside the floor of
// simply opening and reading the same Info.pmi files. The share is found as the program
// finds it: the default share access, with the server mapped to the folder in the
// (temporary) settings.

#include "job_info_text.h"
#include "temp_settings.h"
#include "platform/registry_settings.h"
#include "platform/share_backend.h"
#include "server_link/job_list_model.h"
#include "server_link/job_loaders.h"
#include "server_link/job_monitor_view.h"

#include "brief_run.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const int JobCount = qv::bench::items(10000);
const QString TaskKey = QStringLiteral("\\\\BENCH\\$JQ\\CORP\\ANNA\\NIGHTLY BACKUP");

struct Share
{
    QTemporaryDir dir;
    QString taskFolder;
    QStringList infoFiles;

    Share()
    {
        qv::ShareBackend::setInstance(nullptr);
        qv::RegistryStore(qv::RegistryScope::User, qv::RegistryStore::WorkstationProduct)
            .setText(QStringLiteral("ShareMap"), QStringLiteral("BENCH"), dir.path());
        taskFolder = dir.path() + QStringLiteral("/Corp/Anna/Nightly Backup");
        for (int i = 1; i <= JobCount; ++i) {
            const QString id = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
            const QString folder = taskFolder + u'/' + id;
            QDir().mkpath(folder);
            const QByteArray text = qv::bench::jobInfoText(id, i);
            QFile f(folder + QStringLiteral("/Info.pmi"));
            if (f.open(QIODevice::WriteOnly))
                f.write(text);
            infoFiles << folder + QStringLiteral("/Info.pmi");
        }
    }
};

Share &share()
{
    static Share s;
    return s;
}

// The floor: open and read every Info.pmi once.
void BM_ReadInfoFilesPlainLoop(benchmark::State &state)
{
    const QStringList &files = share().infoFiles;
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const QString &path : files) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                bytes += f.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * files.size());
}

// A first listing into an empty job list.
void BM_ListJobsFirstListing(benchmark::State &state)
{
    share();
    for (auto _ : state) {
        state.PauseTiming();
        auto monitor = std::make_unique<qv::JobMonitorState>();
        qv::setLastJobListFolder(QString());
        state.ResumeTiming();
        const bool ok = qv::ListJobsOfProject(*monitor, TaskKey);
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        if (monitor->jobList().rowCount() != JobCount)
            state.SkipWithError("not every job was listed");
        monitor.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * JobCount);
}

// A refresh tick on the same folder where nothing changed.
void BM_ListJobsRefreshUnchanged(benchmark::State &state)
{
    share();
    qv::JobMonitorState monitor;
    qv::setLastJobListFolder(QString());
    qv::ListJobsOfProject(monitor, TaskKey);
    for (auto _ : state) {
        const bool ok = qv::ListJobsOfProject(monitor, TaskKey);
        benchmark::DoNotOptimize(ok);
    }
    if (monitor.jobList().rowCount() != JobCount)
        state.SkipWithError("not every job was listed");
    state.SetItemsProcessed(state.iterations() * JobCount);
}

BENCHMARK(BM_ReadInfoFilesPlainLoop)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::minTime(2.0));
BENCHMARK(BM_ListJobsFirstListing)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::minTime(2.0));
BENCHMARK(BM_ListJobsRefreshUnchanged)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::minTime(2.0));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qv::test::TempSettings settings;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
