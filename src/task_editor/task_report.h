#pragma once

#include "core/task_records.h"
#include "task_editor/task_codec.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

// What the task report is built from: the task as the window holds it (its controls
// turned into records the way a save does, so unsaved edits are in it) and the few
// things of the window that the records do not carry.
struct TaskReportInput
{
    GeneralRecord general;   // User, Domain and Server: the window's logon values
    StepRecords steps;       // in tab order
    TaskFileRecords files;   // in list order
    EnvironRecords environ;  // in list order
    // False when the task was opened for entering values only: the report then holds
    // only its environment part.
    bool editable = true;
    // The week-day list's item texts, first to seventh as the schedule string orders them;
    // empty: the locale's day names from Sunday on.
    QStringList weekDayNames;
    // The schedule boxes as the window shows them. The report writes the repeat count
    // and interval boxes as they stand, formatted when they hold a number: an empty box
    // stays empty, where the schedule string would hold zeros. Unset: read from the
    // general record's schedule string.
    std::optional<ScheduleValues> schedule;
};

// The label padded with "." to 29 characters, ": " and the value.
QString FormatReportLine(const QString &label, const QString &value);

// The task report as text with CR LF line ends: general properties, schedule, steps and
// task files (only for an editable task), then the environment settings. Throws QvError
// on a fault; GetInText is the boundary that reports it.
QString BuildTaskReport(const TaskReportInput &input);

// The report, or "" after showing "Error: Can't Export Task As Text!" with the fault's
// description. Shows the hourglass while it builds.
QString GetInText(const TaskReportInput &input);

} // namespace qv
