// Listing a folder of 10,000 files in the folder view's details mode, beside the floor of
// a plain QDir::entryInfoList of the same folder; reloading it with none, all or every
// other item selected.

#include "explorer_controls/folder_list_view.h"

#include "brief_run.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTreeView>

namespace {

constexpr int FileCount = 10000;

struct Folder
{
    QTemporaryDir dir;
    Folder()
    {
        static const char *suffixes[] = {".txt", ".log", ".qvf", ".csv", ".pdf"};
        for (int i = 1; i <= FileCount; ++i) {
            QFile f(dir.filePath(QStringLiteral("Report %1%2").arg(i).arg(QLatin1String(suffixes[i % 5]))));
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(i % 977, 'x'));
        }
    }
};

Folder &folder()
{
    static Folder f;
    return f;
}

void BM_EntryInfoList(benchmark::State &state)
{
    const QString path = folder().dir.path();
    for (auto _ : state) {
        const QFileInfoList list = QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        benchmark::DoNotOptimize(list.size());
    }
}

// Everything the user waits for: the folder read and sorted, the details view laid out
// and its first screen painted.
void BM_FolderViewDetails(benchmark::State &state)
{
    const QString path = folder().dir.path();
    qv::shelvix::FolderListView view;
    view.setViewMode(1);
    view.resize(900, 700);
    view.show();
    for (auto _ : state) {
        view.setFolder(path);
        view.detailsView()->doItemsLayout();
        const QPixmap shown = view.grab();
        benchmark::DoNotOptimize(shown.cacheKey());
        if (view.itemCount() != FileCount)
            state.SkipWithError("not every file listed");
    }
}

// A reload (a change in the folder, Refresh) keeps the selection: with every item
// selected it should cost little more than with none (at most twice), whether the
// selection is one run or every other item.
enum class Selected { None, All, EveryOther };

void reloadWith(benchmark::State &state, Selected selected)
{
    const QString path = folder().dir.path();
    qv::shelvix::FolderListView view;
    view.setViewMode(1);
    view.resize(900, 700);
    view.setFolder(path);
    QItemSelectionModel *selection = view.detailsView()->selectionModel();
    auto *model = view.model();
    auto select = [&] {
        if (selected == Selected::All) {
            view.selectAll();
        } else if (selected == Selected::EveryOther) {
            QItemSelection rows;
            for (int row = 0; row < view.itemCount(); row += 2)
                rows.select(model->index(row, 0), model->index(row, qv::shelvix::FolderListModel::ColumnCount - 1));
            selection->select(rows, QItemSelectionModel::Select);
        }
    };
    select();
    const qsizetype expected = view.selectedItems().size();
    for (auto _ : state) {
        view.reload();
        state.PauseTiming();
        if (view.selectedItems().size() != expected)
            state.SkipWithError("the selection was not kept");
        state.ResumeTiming();
    }
    state.counters["selected"] = double(expected);
}

void BM_ReloadNoneSelected(benchmark::State &state)
{
    reloadWith(state, Selected::None);
}

void BM_ReloadAllSelected(benchmark::State &state)
{
    reloadWith(state, Selected::All);
}

void BM_ReloadEveryOtherSelected(benchmark::State &state)
{
    reloadWith(state, Selected::EveryOther);
}

} // namespace

BENCHMARK(BM_ReloadNoneSelected)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::minTime(2.0));
BENCHMARK(BM_ReloadAllSelected)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::minTime(2.0));
BENCHMARK(BM_ReloadEveryOtherSelected)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::minTime(2.0));
BENCHMARK(BM_EntryInfoList)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::minTime(2.0));
BENCHMARK(BM_FolderViewDetails)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::minTime(2.0));

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
