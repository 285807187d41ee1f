#pragma once

#include "core/ports/active_task_editor.h"
#include "recording_main_window.h"

#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace qv::test {

// A task editor window that notes what the step controls and their dialogs ask of it.
// Its steps are whatever widgets the test puts into `steps` (element number -> control)
// with tab keys in `tabKeys`; AddActiveFRC records the line and, when `onAddActiveFRC`
// is set, passes it on (a test forwards it to the current step's AddRC).
class RecordingTaskEditor : public QWidget, public ActiveTaskEditor
{
    Q_OBJECT
    Q_INTERFACES(qv::ActiveTaskEditor)

public:
    RecordingTaskEditor() = default;

    QStringList frcLines;   // every line handed to AddActiveFRC
    QStringList comboItems; // every text handed to setComboItemsText
    QStringList tabKeys;    // "Step 1", "Step 2", ...
    QString selectedTab;
    QMap<int, QPointer<QWidget>> steps;
    std::function<void(const QString &)> onAddActiveFRC;

    void AddActiveFRC(const QString &FTRC) override;
    QStringList stepTabKeys() const override { return tabKeys; }
    QString selectedStepTabKey() const override { return selectedTab; }
    QWidget *VorStep1(int index) const override { return steps.value(index); }
    void setComboItemsText(const QString &items) override { comboItems << items; }
};

// A recording main window whose active child is whatever the test sets.
class MainWindowWithActiveForm : public RecordingMainWindow
{
public:
    QWidget *activeForm = nullptr;
    QStringList opened; // every name handed to TOpen
    QWidget *ActiveForm() const override { return activeForm; }
    void TOpen(const QString &FN) override { opened << FN; }
};

} // namespace qv::test
