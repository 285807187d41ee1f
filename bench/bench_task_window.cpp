// Opening a task of 99 steps and 500 environment fields into a task window (the task
// file read, every page filled, the entry form built, the window shown), beside the floor
// of creating the same plain Qt widgets: per step a tab and the kinds a step editor is
// made of (a combo box, six line edits, a text box, a list, six buttons, ten labels, two
// group boxes and a scroll bar), per field a label, a line edit, a button, a check box
// and a combo box, and the rows of the field list.

#include "core/ports/ui_prompts.h"
#include "core/task_file.h"
#include "task_editor/environment_settings_page.h"
#include "task_editor/tab_step.h"
#include "temp_settings.h"

#include "brief_run.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeView>

#include <memory>

namespace {

constexpr int StepCount = 99;
constexpr int FieldCount = 500;

// Builds one task in memory and saves it in `dir`; an empty result means the save failed. The
// records depend on the loop counters alone, so each run opens the same content. `dir` must
// outlive the use of the returned path, as QTemporaryDir removes its folder when it is destroyed.
QString writeTask(const QTemporaryDir &dir)
{
    qv::GeneralRecord g;
    g.TaskName = QStringLiteral("Bench");
    g.User = QStringLiteral("U");
    g.Domain = QStringLiteral("D");
    g.Server = QStringLiteral("SRV");
    g.ServerPath = QStringLiteral("E:\\Q\\");
    g.CpuPriority = QStringLiteral("22");
    g.QueuePriority = QStringLiteral("3");
    g.ScheduledTime = QStringLiteral("2026-12-17 02:30:00");
    g.MaxRC = QStringLiteral("8");
    g.TaskReportFile = QStringLiteral("Report");
    // The parts give 4 + 38 + 6 = 48 characters; the blanks hold the last part at index 42.
    g.TaskRepeat = QStringLiteral("0000") + QString(38, u' ') + QStringLiteral("0000ED");
    g.MaxTime = QStringLiteral("3600");
    g.TaskClass = QStringLiteral("A");
    qv::StepRecords steps;
    for (int s = 0; s < StepCount; ++s)
        steps.append({QStringLiteral("Step %1").arg(s + 1), QStringLiteral("run %1").arg(s), QString(), QStringLiteral("%QVS%"),
                      QString(), QStringLiteral("100"), QStringLiteral("80"), QStringLiteral("0"), QStringLiteral("8"),
                      QStringLiteral("1")});
    qv::EnvironRecords fields;
    static const char *const types[] = {"0 - vText", "1 - vNumber", "2 - vFile", "5 - vCheck", "6 - vCombo", "7 - vFolder"};
    for (int f = 0; f < FieldCount; ++f) {
        qv::EnvironRecord r;
        // Deals the fields out to the steps in turn: field 0 goes to 01, field 98 to 99 and field
        // 99 to 01 again. With 500 fields, steps 01 to 05 get six each and the others five.
        r.Step = QStringLiteral("%1").arg(f % StepCount + 1, 2, 10, QLatin1Char('0'));
        r.Caption = QStringLiteral("Field %1:").arg(f);
        r.Variable = QStringLiteral("V%1").arg(f);
        // Cycles through the six kinds, so field 3 is a vCheck and field 9 the next one. The
        // branches below go by the digit the text begins with, not by its place in the array.
        r.Type = QString::fromLatin1(types[f % 6]);
        r.Value = QStringLiteral("value %1").arg(f);
        if (r.Type.startsWith(u'5')) {
            r.Min = QStringLiteral("No");
            r.Max = QStringLiteral("Yes");
            r.Format = QStringLiteral("True");
            r.Value = QStringLiteral("Yes");
        } else if (r.Type.startsWith(u'6')) {
            r.Min = QStringLiteral("1");
            r.Max = QStringLiteral("Daily|D\r\nWeekly|W\r\nMonthly|M");
            r.Format = QStringLiteral("|");
            r.Value = QStringLiteral("W");
        } else if (r.Type.startsWith(u'1')) {
            r.Value = QString::number(f);
        } else if (r.Type.startsWith(u'2')) {
            r.Format = QStringLiteral("False");
        }
        fields.append(r);
    }
    g.NumberSteps = StepCount;
    g.NumberEnviron = FieldCount;
    const QString path = dir.filePath(QStringLiteral("bench.qvf"));
    if (!qv::SaveTask(path, g, steps, {}, fields, true))
        return {};
    return path;
}

// Creates the widgets without layouts, connections or task data, as a lower mark for
// BM_OpenTaskWindow. Each step has 28 direct children (1 + 6 + 1 + 1 + 6 + 10 + 2 + 1), and each
// field adds five widgets and a row of ten items.
void BM_PlainWidgetsFloor(benchmark::State &state)
{
    for (auto _ : state) {
        // The widgets and the model below all descend from this window, so they are freed with it
        // at the end of the pass, and that destruction is part of the measured time.
        auto window = std::make_unique<QWidget>();
        window->resize(900, 700);
        auto *tabs = new QTabBar(window.get());
        for (int s = 0; s < StepCount; ++s) {
            tabs->addTab(QStringLiteral("Step %1").arg(s + 1));
            auto *step = new QWidget(window.get());
            auto *combo = new QComboBox(step);
            combo->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                             QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")});
            for (int i = 0; i < 6; ++i)
                new QLineEdit(QStringLiteral("text"), step);
            new QPlainTextEdit(QStringLiteral("command"), step);
            new QListWidget(step);
            for (int i = 0; i < 6; ++i)
                new QPushButton(QStringLiteral("Button"), step);
            for (int i = 0; i < 10; ++i)
                new QLabel(QStringLiteral("Label"), step);
            new QGroupBox(QStringLiteral("Box"), step);
            new QGroupBox(QStringLiteral("Box"), step);
            new QScrollBar(Qt::Vertical, step);
            // Hides the steps after the first; a child hidden explicitly stays hidden when its
            // window is shown.
            step->setVisible(s == 0);
        }
        auto *model = new QStandardItemModel(0, 10, window.get());
        auto *view = new QTreeView(window.get());
        view->setModel(model);
        auto *form = new QWidget(window.get());
        for (int f = 0; f < FieldCount; ++f) {
            QList<QStandardItem *> row;
            for (int c = 0; c < 10; ++c)
                row << new QStandardItem(QStringLiteral("cell"));
            model->appendRow(row);
            new QLabel(QStringLiteral("Field:"), form);
            new QLineEdit(QStringLiteral("value"), form);
            new QPushButton(QStringLiteral("Browse"), form);
            new QCheckBox(QStringLiteral("Check"), form);
            auto *combo = new QComboBox(form);
            combo->addItems({QStringLiteral("Daily|D"), QStringLiteral("Weekly|W"), QStringLiteral("Monthly|M")});
        }
        window->show();
        // Handles the events that showing the window has queued while the pass is still being
        // timed.
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * FieldCount);
}

// The task file is written once before the loop and so is not timed, while each pass makes a new
// TabStep, reads the file again and destroys the window. A step that fails ends the benchmark with
// an error, so that no figure is given for a window that opened only in part.
void BM_OpenTaskWindow(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeTask(dir);
    if (path.isEmpty()) {
        // SkipWithError only marks the run as failed; the return is what leaves the function.
        state.SkipWithError("the task file could not be written");
        return;
    }
    for (auto _ : state) {
        auto window = std::make_unique<qv::TabStep>();
        window->resize(900, 700);
        if (!window->OpenJob(path)) {
            state.SkipWithError("the task did not open");
            return;
        }
        window->show();
        // The entry form of the fourth page, as the user opens it.
        if (!window->ShowPage(4) || window->Frame5->fields().size() != FieldCount) {
            state.SkipWithError("the entry form was not built");
            return;
        }
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * FieldCount);
}

BENCHMARK(BM_PlainWidgetsFloor)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::minTime(2.0));
BENCHMARK(BM_OpenTaskWindow)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::minTime(2.0));

} // namespace

int main(int argc, char **argv)
{
    // QApplication picks its platform plugin while it is constructed, so the variable must be set
    // before that. A value the caller has given is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Settings (Recent, Profiles) go to a temporary folder, not the user's.
    const qv::test::TempSettings settings;
    // QApplication has already taken Qt's own options out of argv, so what is left after this call
    // is known to neither, and the program ends with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
