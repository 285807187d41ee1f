#pragma once

// What the step controls and their dialogs ask of the task editor window that is
// active in the main window: the FileRC editor hands its finished line over, the
// Copy To command of a step's FileRC list walks the window's steps, and the
// combo-items editor writes its result into the window's field designer. The task
// editor implements this on its window class and lists it with Q_INTERFACES, so that
// activeTaskEditor() finds it through qobject_cast; nothing here needs the window.

#include "core/ports/main_window_port.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtPlugin>

class QWidget;

namespace qv {

class ActiveTaskEditor
{
public:
    virtual ~ActiveTaskEditor() = default;

    // Adds the finished FileRC line to the step whose tab is selected, through that
    // step control's AddRC (insert after the selected line or replace it). No check of
    // the line.
    virtual void AddActiveFRC(const QString &FTRC) = 0;

    // The keys of the step tabs in tab order ("Step " and the step number from 1).
    virtual QStringList stepTabKeys() const = 0;
    // The key of the selected step tab ("" when none is selected).
    virtual QString selectedStepTabKey() const = 0;
    // The step control of element `index` (the number in a tab key minus 1); null
    // when the window holds no such element. Callers qobject_cast it to the step
    // control class.
    virtual QWidget *VorStep1(int index) const = 0;

    // Writes the items of a combo field into the field designer's items box (the
    // list form, items joined by CR LF, or "ComboFromFile/:" and a path).
    virtual void setComboItemsText(const QString &items) = 0;
};

} // namespace qv

Q_DECLARE_INTERFACE(qv::ActiveTaskEditor, "com.brennix.Quorvane.ActiveTaskEditor/1.0")

namespace qv {

// The task editor active in the installed main window, or null when there is no main
// window, no active child, or the active child is not a task editor. A template so that
// only the widget code that calls it needs the widget class; core stays free of it.
template <typename Window = QWidget>
inline ActiveTaskEditor *activeTaskEditor()
{
    MainWindowPort *main = MainWindowPort::instance();
    if (!main)
        return nullptr;
    Window *form = main->ActiveForm();
    return qobject_cast<ActiveTaskEditor *>(form);
}

// The number that follows the five characters "Step " of a step tab key, minus 1;
// -1 when the key holds no such number.
inline int stepIndexFromTabKey(const QString &key)
{
    bool ok = false;
    const int number = key.mid(5).trimmed().toInt(&ok);
    return ok ? number - 1 : -1;
}

} // namespace qv
