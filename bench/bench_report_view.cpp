// Showing a job report of 1 MB and of 100 MB in the report viewer: the time until the
// first screen is painted, the time until the whole report is in, and the peak memory
// of the process while it loads, beside the floor of reading the same file with
// QFile::readAll and decoding it. The last benchmark is the viewer the report tab had
// before (a text box given the whole text at once), for the smaller reports only.

#include "main_window/job_monitor/report_view.h"
#include "platform/ansi_codec.h"

#include "brief_run.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTextCursor>

#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr qint64 MB = 1024 * 1024;

// One report file per size, written once: lines of a step's output as a server logs them.
QString reportFile(qint64 size)
{
    static QTemporaryDir dir;
    static std::map<qint64, QString> files;
    if (auto it = files.find(size); it != files.end())
        return it->second;
    const QString path = dir.filePath(QStringLiteral("report-%1.txt").arg(size));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray chunk;
    qint64 written = 0;
    for (int line = 0; written < size; ++line) {
        chunk += "2026-12-17 02:14:" + QByteArray::number(10 + line % 50) + "  Copied \\\\FILESRV\\Data\\Customers\\" +
                 QByteArray::number(line) + "\\invoice.pdf (" + QByteArray::number(line * 37 % 100000) + " bytes)\r\n";
        if (chunk.size() >= 1 << 20 || written + chunk.size() >= size) {
            chunk.truncate(std::min<qint64>(chunk.size(), size - written));
            f.write(chunk);
            written += chunk.size();
            chunk.clear();
        }
    }
    files[size] = path;
    return path;
}

std::unique_ptr<QFile> openReport(qint64 size)
{
    auto file = std::make_unique<QFile>(reportFile(size));
    file->open(QIODevice::ReadOnly);
    return file;
}

// The process's resident-set high-water mark (kB), and resetting it to the current size.
long peakKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmHWM:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void paint(QWidget &w)
{
    QPixmap target(w.size());
    w.render(&target);
}

// From handing the file to the viewer to its first screen painted.
void BM_FirstScreen(benchmark::State &state)
{
    const qint64 size = state.range(0) * MB;
    reportFile(size);
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<qv::ReportView>();
        view->resize(900, 600);
        paint(*view); // the empty view was on screen before
        std::unique_ptr<QFile> file = openReport(size);
        state.ResumeTiming();
        view->showFile(std::move(file), qint64(512) * MB, QStringLiteral("failed"));
        paint(*view);
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(state.range(0)) + " MB");
}

// From handing the file to the viewer until the whole report is in; and the peak
// memory of that, above what the process held before.
void BM_FullyLoaded(benchmark::State &state)
{
    const qint64 size = state.range(0) * MB;
    reportFile(size);
    long peakAbove = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<qv::ReportView>();
        view->resize(900, 600);
        paint(*view);
        std::unique_ptr<QFile> file = openReport(size);
        resetPeak();
        const long before = residentKb();
        state.ResumeTiming();
        view->showFile(std::move(file), qint64(512) * MB, QStringLiteral("failed"));
        while (view->isLoading())
            view->loadNextSlice();
        benchmark::DoNotOptimize(view->lineCount());
        state.PauseTiming();
        peakAbove = std::max(peakAbove, peakKb() - before);
        paint(*view);
        view.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = double(peakAbove) / 1024.0;
    state.counters["peak_per_size"] = double(peakAbove) * 1024.0 / double(size);
    state.SetLabel(std::to_string(state.range(0)) + " MB");
}

void BM_ReadAllAndDecode(benchmark::State &state)
{
    const qint64 size = state.range(0) * MB;
    reportFile(size);
    long peakAbove = 0;
    for (auto _ : state) {
        resetPeak();
        const long before = residentKb();
        {
            QFile f(reportFile(size));
            f.open(QIODevice::ReadOnly);
            const QString text = qv::AnsiCodec::instance().decode(f.readAll());
            benchmark::DoNotOptimize(text.size());
        }
        peakAbove = std::max(peakAbove, peakKb() - before);
    }
    state.counters["peak_MB"] = double(peakAbove) / 1024.0;
    state.counters["peak_per_size"] = double(peakAbove) * 1024.0 / double(size);
    state.SetLabel(std::to_string(state.range(0)) + " MB");
}

// The text box of before: the whole decoded report given to it at once.
void BM_WholeTextBox(benchmark::State &state)
{
    const qint64 size = state.range(0) * MB;
    reportFile(size);
    long peakAbove = 0;
    for (auto _ : state) {
        resetPeak();
        const long before = residentKb();
        {
            QTextEdit box;
            box.setReadOnly(true);
            box.setLineWrapMode(QTextEdit::NoWrap);
            box.resize(900, 600);
            QFile f(reportFile(size));
            f.open(QIODevice::ReadOnly);
            box.setPlainText(qv::AnsiCodec::instance().decode(f.readAll()));
            QTextCursor cursor = box.textCursor();
            cursor.movePosition(QTextCursor::End);
            box.setTextCursor(cursor);
            box.ensureCursorVisible();
            paint(box);
        }
        peakAbove = std::max(peakAbove, peakKb() - before);
    }
    state.counters["peak_MB"] = double(peakAbove) / 1024.0;
    state.counters["peak_per_size"] = double(peakAbove) * 1024.0 / double(size);
    state.SetLabel(std::to_string(state.range(0)) + " MB");
}

BENCHMARK(BM_FirstScreen)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullyLoaded)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAllAndDecode)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeTextBox)->Arg(1)->Arg(10)->Iterations(qv::bench::iterations(3))->Unit(benchmark::kMillisecond);

} // namespace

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
