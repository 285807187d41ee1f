// Building the task editor's entry form for a task of 99 steps and 500 environment
// fields, beside the floor of creating the same plain Qt widgets (per field a label, a
// text box, a button, a check box and a combo box; per step header two labels and a
// check box) and deleting them again.

#include "core/ports/entry_form_source.h"
#include "task_editor/environment_settings_page.h"

#include "brief_run.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

// Times two ways of putting about the same widgets on a shown panel: bare Qt constructors, and an
// EnvironmentSettingsPage that builds its form from a Source held in memory. The page gets the
// steps and the field list through the Source's interface, so no task file is involved. Both loops
// handle pending events inside the timed part and count 500 items per iteration, which makes their
// items-per-second figures comparable.
constexpr int StepCount = 99;
constexpr int FieldCount = 500;

// Serves the field records from a plain list, the row number being the list index. The setters do
// nothing, so a form that writes back while it is built cannot change the data between iterations.
class Rows final : public qv::EnvironFieldList
{
public:
    QList<std::pair<QString, qv::EnvironRecord>> rows;
    int rowCount() const override { return int(rows.size()); }
    QString rowKey(int row) const override { return rows.at(row).first; }
    qv::EnvironRecord row(int row) const override { return rows.at(row).second; }
    void setRowValue(const QString &, const QString &) override {}
    void setRowMin(const QString &, const QString &) override {}
    void selectRow(int) override {}
    QString refusedValue(int) const override { return {}; }
    void focusEntry(int) override {}
};

class Source final : public qv::EntryFormSource
{
public:
    Source()
    {
        static const char *const types[] = {"0 - vText", "1 - vNumber", "2 - vFile", "5 - vCheck", "6 - vCombo",
                                            "7 - vFolder"};
        for (int s = 0; s < StepCount; ++s)
            steps.append({s, QStringLiteral("Step %1").arg(s + 1), 1});
        for (int f = 0; f < FieldCount; ++f) {
            qv::EnvironRecord r;
            // Spreads the fields over the steps in turn, as two digits: field 98 gets "99" and
            // field 99 starts again at "01". With 500 fields, steps 01 to 05 have six each and the
            // others five.
            r.Step = QStringLiteral("%1").arg(f % StepCount + 1, 2, 10, QLatin1Char('0'));
            r.Caption = QStringLiteral("Field %1:").arg(f);
            r.Variable = QStringLiteral("V%1").arg(f);
            r.Type = QString::fromLatin1(types[f % 6]);
            r.Value = QStringLiteral("value %1").arg(f);
            // Tests the leading digit of the type text: field 3 takes this branch and field 4 the
            // next one, then every sixth field after each.
            if (r.Type.startsWith(QLatin1Char('5'))) {
                r.Min = QStringLiteral("No");
                r.Max = QStringLiteral("Yes");
            } else if (r.Type.startsWith(QLatin1Char('6'))) {
                r.Min = QStringLiteral("1");
                r.Max = QStringLiteral("Daily|D\r\nWeekly|W\r\nMonthly|M");
                r.Format = QStringLiteral("|");
            }
            fields.rows.append({QStringLiteral("Field%1").arg(f), r});
        }
    }
    QList<qv::EntryFormStep> entryFormSteps() const override { return steps; }
    void setStepExecuteMode(int, int) override {}
    qv::EnvironFieldList &environFields() override { return fields; }
    bool scheduleOnForm() const override { return false; }
    QString taskName() const override { return {}; }
    qv::OleDate scheduledDateTime() const override { return {}; }

    QList<qv::EntryFormStep> steps;
    Rows fields;
};

void BM_PlainWidgetsFloor(benchmark::State &state)
{
    QWidget panel;
    panel.resize(800, 600);
    panel.show();
    for (auto _ : state) {
        // Made anew in each iteration and deleted at its end with all its children, so the
        // deletion is timed too, as the removal of the old form is below.
        auto holder = std::make_unique<QWidget>(&panel);
        for (int s = 0; s < StepCount; ++s) {
            new QLabel(QStringLiteral("icon"), holder.get());
            new QLabel(QStringLiteral("Step"), holder.get());
            new QCheckBox(QStringLiteral("Execute"), holder.get());
        }
        for (int f = 0; f < FieldCount; ++f) {
            new QLabel(QStringLiteral("Field:"), holder.get());
            new QLineEdit(QStringLiteral("value"), holder.get());
            new QPushButton(QStringLiteral("Browse"), holder.get());
            new QCheckBox(QStringLiteral("Check"), holder.get());
            auto *combo = new QComboBox(holder.get());
            combo->addItems({QStringLiteral("Daily|D"), QStringLiteral("Weekly|W"), QStringLiteral("Monthly|M")});
        }
        // Children added to a hidden parent appear along with it, so one call shows the whole set.
        holder->show();
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * FieldCount);
}

void BM_BuildEntryForm(benchmark::State &state)
{
    // Declared before the page, which is given its address, so that it is destroyed after the
    // page.
    Source source;
    qv::EnvironmentSettingsPage page(&source);
    page.resize(800, 600);
    page.show();
    for (auto _ : state) {
        page.UpdateFields(true); // removes the previous form first
        QCoreApplication::processEvents();
    }
    // Checked once after the loop, outside the timing; it sees the form of the last iteration.
    if (page.fields().size() != FieldCount)
        state.SkipWithError("not every field was built");
    state.SetItemsProcessed(state.iterations() * FieldCount);
}

BENCHMARK(BM_PlainWidgetsFloor)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::minTime(2.0));
BENCHMARK(BM_BuildEntryForm)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::minTime(2.0));

} // namespace

int main(int argc, char **argv)
{
    // A platform set by the user is kept; the default must be in place before QApplication is
    // constructed, which reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
