#pragma once

#include "core/ports/environ_field_list.h"
#include "platform/ole_date.h"

#include <QList>
#include <QString>

namespace qv {

// One step tab of the task editor as the entry form sees it.
struct EntryFormStep
{
    int index = 0;        // the step control's number (the tab key's number minus 1)
    QString name;         // StepName
    int executeMode = 1;  // StepExecuteMode 1-7
};

// What the entry form of the task editor's fourth page reads from its window, and the
// two changes it makes there. The window implements it; the form never includes the
// window.
class EntryFormSource
{
public:
    virtual ~EntryFormSource() = default;

    // The steps in tab order (position 1 first).
    virtual QList<EntryFormStep> entryFormSteps() const = 0;
    // A header's Execute box switched the step `index` to `mode`.
    virtual void setStepExecuteMode(int index, int mode) = 0;

    virtual EnvironFieldList &environFields() = 0;

    // "Scheduled Time" ticked on the field page: the schedule heads the form.
    virtual bool scheduleOnForm() const = 0;
    virtual QString taskName() const = 0;
    // The scheduled date and time of the general page, as one value.
    virtual OleDate scheduledDateTime() const = 0;
};

} // namespace qv
