#pragma once

#include "core/task_records.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace qv {

// The pure conversions between the task editor's controls and the task records:
// the schedule string, the maximum running time, the step environment strings and
// the checks of names and number boxes. Nothing here touches a widget.

// What the general page holds of the schedule's repetition.
struct ScheduleValues
{
    QString repeatCount = QStringLiteral("0"); // Text12
    std::array<bool, 31> monthDays{};          // ListView2, days 1 to 31
    std::array<bool, 7> weekDays{};            // ListView3, Sunday first
    QString hours = QStringLiteral("0");       // Text13
    QString minutes = QStringLiteral("0");     // Text14
    QString dayType = QStringLiteral("ED");    // key of ImageCombo3

    friend bool operator==(const ScheduleValues &, const ScheduleValues &) = default;
};

// The TaskRepeat text: count "0000", 31 month-day and 7 week-day flags ("X" or blank),
// hours "00", minutes "00", the day-type key.
QString BuildTaskRepeat(const ScheduleValues &values);
// The schedule read back by position. Positions that hold no "X" leave the day
// unchecked; the count loses its leading zeros, hours and minutes stay as they stand.
ScheduleValues ParseTaskRepeat(const QString &taskRepeat);

// The day types of ImageCombo3 (key, text), in list order.
struct KeyText
{
    QString key;
    QString text;
};
const QList<KeyText> &DayTypes();
const QList<KeyText> &QueuePriorities();

// A scheduled start as the pickers hold it: a date and a time of day, kept apart. A
// local QDateTime of the two would be invalid inside a daylight-saving gap (02:30 on
// the night the clocks go forward), yet the task may well be scheduled then.
struct ScheduledStart
{
    QDate date;
    QTime time;

    friend bool operator==(const ScheduledStart &, const ScheduledStart &) = default;
    friend bool operator<(const ScheduledStart &a, const ScheduledStart &b)
    {
        return a.date != b.date ? a.date < b.date : a.time < b.time;
    }
};

// "yyyy-mm-dd hh:mm:ss" of the date with the time of day, to the second.
QString BuildScheduledTime(const QDate &date, const QTime &time);
// The stored time stamp read by its date and time parts; nothing for a text that is no
// such time stamp.
std::optional<ScheduledStart> ParseScheduledTime(const QString &text);

// The maximum running time in whole seconds, and back. The picker holds hours 0 to 23,
// so a stored value of 24 hours or more (or a negative or non-numeric one) has no
// place: nothing.
QString BuildMaxTime(const QTime &time);
std::optional<QTime> ParseMaxTime(const QString &text);

// "00" format of a step number: at least two digits.
QString FormatStepNumInEF(int sNum);

// The EF row of one field: the step number text and the nine sub-items.
struct FieldCells
{
    QString step;
    QString caption;
    QString variable;
    QString type;
    QString value;
    QString help;
    QString min;
    QString max;
    QString percent;
    QString format;

    friend bool operator==(const FieldCells &, const FieldCells &) = default;
};

EnvironRecord ToEnvironRecord(const FieldCells &cells);
FieldCells FromEnvironRecord(const EnvironRecord &record);

// The first character of a field type text read as its number, -1 when it is none.
int FieldTypeDigit(const QString &typeText);

// Why a task name cannot be one component of a server path, or "" when it can:
// empty, "." or "..", or holding one of \ / : * ? " < > | or a control character.
QString TaskNameProblem(const QString &name);

// The characters of `text` that a digits-only box accepts, at most `maxLength` of them.
QString DigitsOnly(const QString &text, int maxLength);

} // namespace qv
