/*
 * Turns a task, held as records, into a plain-text listing of dotted label lines. GetInText is the
 * outer call: it shows the wait cursor, runs BuildTaskReport and turns a thrown error into a
 * message box and an empty result. BuildTaskReport joins two parts, generalPart for an editable
 * task and environmentPart in either case, and both pass their values through FormatReportLine.
 * The small helpers above them translate stored codes, such as priority digits, day-type keys and
 * time stamps, into readable words. Apart from scheduledTime, which throws, the code lookups here
 * answer an unknown code with an empty text, so the line stays in the report without a value.
 */
#include "task_editor/task_report.h"

#include "core/common_helpers.h"
#include "core/ports/ui_prompts.h"
#include "core/qv_error.h"
#include "platform/locale_formats.h"
#include "platform/ole_date.h"
#include "platform/vb_format.h"
#include "platform/vb_number.h"
#include "server_link/wait_cursor.h"
#include "task_editor/task_codec.h"

#include <QDateTime>

#include <exception>

namespace qv {

namespace {

const QString CRLF = QStringLiteral("\r\n");
// The longest label used here, the one for the environment field count, has 28 characters, so each
// label keeps at least one dot. A longer one would be cut by FormatReportLine.
constexpr int LabelWidth = 29;

// The words are fixed English and do not follow the locale. Callers compare a stored flag with "1"
// or look at its first character, so an empty flag reads as False.
QString truth(bool flag)
{
    return flag ? QStringLiteral("True") : QStringLiteral("False");
}

// The digit is an index into the names: "3" gives Normal. The conversion result and the range are
// tested before the array is read, so an empty text, a letter or "6" gives an empty string.
QString queuePriorityText(const QString &digit)
{
    static const char *const names[] = {"None", "Idle", "Low", "Normal", "High", "Immediate Execution"};
    bool ok = false;
    const int i = digit.toInt(&ok);
    return ok && i >= 0 && i < 6 ? QString::fromLatin1(names[i]) : QString();
}

// The record holds bare digits while the priority list is keyed with a leading "P", so the prefix
// is added before the search.
QString cpuPriorityText(const QString &digits)
{
    const QString key = QStringLiteral("P") + digits;
    for (const PriorityItem &item : PriorityList(true)) {
        if (item.key == key)
            return item.text;
    }
    return QString();
}

// Keys must match exactly and in full, which keeps "WD" apart from "WDH" and "SS" from "SSH".
QString dayTypeText(const QString &key)
{
    static const QList<std::pair<QString, QString>> types = {
        {QStringLiteral("ED"), QStringLiteral("Every Day")},
        {QStringLiteral("WD"), QStringLiteral("Working Day")},
        {QStringLiteral("WDH"), QStringLiteral("Working Day Exept Holidays")},
        {QStringLiteral("SS"), QStringLiteral("Saturday And Sunday")},
        {QStringLiteral("SSH"), QStringLiteral("Saturday, Sunday And Holidays")},
    };
    for (const auto &[k, text] : types) {
        if (k == key)
            return text;
    }
    return QString();
}

// A number box's text in a digit format ("0000", "00"); a text that is no number stays.
QString digits(const QString &text, const QString &format)
{
    // This test has to come before CDbl, since the text is whatever the box holds. With the format
    // "0000" a "7" becomes "0007".
    if (!vb::isNumeric(text))
        return text;
    return VbFormat::formatNumber(vb::CDbl(text), format);
}

// The seconds are shown as a time of day counted from midnight, so whole days drop out: 3725
// prints as 1:02:05, and 90000 leaves 3600 and prints as 1:00:00.
QString maxRunningTime(const QString &seconds)
{
    const qint32 s = StrToLong(seconds);
    const QTime t = QTime(0, 0).addSecs(s % 86400);
    return VbFormat::formatDate(OleDate::fromTime(t), QStringLiteral("H:mm:ss"));
}

// A stamp that cannot be parsed ends the whole report: the exception passes through generalPart
// and BuildTaskReport up to GetInText.
QString scheduledTime(const QString &stamp)
{
    const std::optional<ScheduledStart> when = ParseScheduledTime(stamp);
    if (!when)
        throw QvError(QStringLiteral("Invalid scheduled time"));
    // "ddddd" and "ttttt" are the Visual Basic formats for the system's short date and long time,
    // so this line follows the regional settings.
    return VbFormat::formatDate(OleDate::fromDate(when->date), QStringLiteral("ddddd")) + QLatin1Char(' ')
        + VbFormat::formatDate(OleDate::fromTime(when->time), QStringLiteral("ttttt"));
}

QStringList localeDayNames()
{
    const QLocale &locale = LocaleFormats::current().locale;
    // Qt numbers the days from Monday as 1 to Sunday as 7, so Sunday is put in front by hand. The
    // order must match the week-day flags, where index 0 takes the first name.
    QStringList names{locale.dayName(Qt::Sunday)};
    for (int d = Qt::Monday; d <= Qt::Saturday; ++d)
        names << locale.dayName(d);
    return names;
}

// The schedule block: the ticked month and week days, the repeat count, the interval
// and the day type.
QString scheduleBlock(const ScheduleValues &schedule, const QStringList &weekDays)
{
    // The leading line break puts the block below its own label, because the caller passes all of
    // it as the value of one report line.
    QString block = CRLF + QStringLiteral("In Month On: ");
    // Index 0 is the first of the month, hence d + 1. Each ticked day brings its own comma, the
    // last one too: the 1st and 15th give "01, 15, ".
    for (int d = 0; d < 31; ++d) {
        if (schedule.monthDays.at(d))
            block += QStringLiteral("%1, ").arg(d + 1, 2, 10, QLatin1Char('0'));
    }
    block += CRLF + QStringLiteral("In Week On: ");
    for (int d = 0; d < 7; ++d) {
        // value() gives an empty name when the caller's list has fewer than seven entries, where
        // at() would be out of range.
        if (schedule.weekDays.at(d))
            block += weekDays.value(d) + QStringLiteral(", ");
    }
    block += CRLF + QStringLiteral("Repeat: ") + digits(schedule.repeatCount, QStringLiteral("0000"))
        + QStringLiteral(" Times") + CRLF;
    block += QStringLiteral("Every: ") + digits(schedule.hours, QStringLiteral("00")) + QStringLiteral(" Hours And ")
        + digits(schedule.minutes, QStringLiteral("00")) + QStringLiteral(" Minutes") + CRLF;
    block += QStringLiteral("Execute On: ") + dayTypeText(schedule.dayType) + CRLF;
    return block;
}

// The schedule as the general record's schedule string holds it, by position.
ScheduleValues storedSchedule(const QString &repeat)
{
    // Positions count from 0: 0 to 3 hold the repeat count, 4 to 34 the month days, 35 to 41 the
    // week days, 42 and 43 the hours, 44 and 45 the minutes, and the rest the day type. An "X" at
    // position 18 therefore ticks the 15th. In a string that is too short, mid() gives empty
    // texts, so the days past its end stay unticked.
    ScheduleValues s;
    s.repeatCount = repeat.left(4);
    for (int d = 0; d < 31; ++d)
        s.monthDays[d] = repeat.mid(4 + d, 1) == QLatin1String("X");
    for (int d = 0; d < 7; ++d)
        s.weekDays[d] = repeat.mid(35 + d, 1) == QLatin1String("X");
    s.hours = repeat.mid(42, 2);
    s.minutes = repeat.mid(44, 2);
    // The day type comes last because its key has two or three letters; it takes everything that
    // is left.
    s.dayType = repeat.mid(46);
    return s;
}

// Writes the task's properties, then the schedule, the three counts, the steps and the task files,
// in that order. It throws when the scheduled time is invalid.
QString generalPart(const TaskReportInput &in)
{
    const GeneralRecord &g = in.general;
    const QStringList weekDays = in.weekDayNames.isEmpty() ? localeDayNames() : in.weekDayNames;
    QString t;
    t += FormatReportLine(QStringLiteral("Task Name"), g.TaskName) + CRLF + CRLF;
    t += FormatReportLine(QStringLiteral("Username"), g.User) + CRLF;
    t += FormatReportLine(QStringLiteral("Domain"), g.Domain) + CRLF;
    t += FormatReportLine(QStringLiteral("Host Server"), g.Server) + CRLF + CRLF;
    t += FormatReportLine(QStringLiteral("Task Report File Name"), g.TaskReportFile) + CRLF;
    t += FormatReportLine(QStringLiteral("Dependend Task Name"), g.Dependent) + CRLF + CRLF;
    t += FormatReportLine(QStringLiteral("Task Queue Priority"), queuePriorityText(g.QueuePriority)) + CRLF;
    t += FormatReportLine(QStringLiteral("Task CPU Priority"), cpuPriorityText(g.CpuPriority)) + CRLF;
    t += FormatReportLine(QStringLiteral("Max Return Code"), g.MaxRC) + CRLF;
    t += FormatReportLine(QStringLiteral("Repeat Task Despite Errors"), truth(g.RepeatCancel == QLatin1String("1")))
        + CRLF;
    t += FormatReportLine(QStringLiteral("Task Class"), g.TaskClass) + CRLF;
    t += FormatReportLine(QStringLiteral("Max Running Time"), maxRunningTime(g.MaxTime)) + CRLF + CRLF;
    t += FormatReportLine(QStringLiteral("Scheduled Time"), scheduledTime(g.ScheduledTime)) + CRLF;
    // The values from the window win over the stored string, so schedule edits not yet saved show
    // up in the report.
    const ScheduleValues schedule = in.schedule ? *in.schedule : storedSchedule(g.TaskRepeat);
    t += FormatReportLine(QStringLiteral("Repeat Task "), scheduleBlock(schedule, weekDays)) + CRLF;
    t += FormatReportLine(QStringLiteral("Nubmer Of Steps"), QString::number(in.steps.size())) + CRLF;
    t += FormatReportLine(QStringLiteral("Nubmer Of Task Files"), QString::number(in.files.size())) + CRLF;
    t += FormatReportLine(QStringLiteral("Nubmer Of Environment Fields"), QString::number(in.environ.size())) + CRLF
        + CRLF;

    for (int i = 0; i < in.steps.size(); ++i) {
        const StepRecord &s = in.steps.at(i);
        t += QStringLiteral("Step %1: ").arg(i + 1) + s.StepName + CRLF + CRLF;
        t += FormatReportLine(QStringLiteral("Execute"), s.Execute) + CRLF;
        // The command starts on a line of its own, below the label. The file return codes that
        // follow get the same look by printing the label with an empty value first.
        t += FormatReportLine(QStringLiteral("Command"), CRLF + s.Command) + CRLF + CRLF;
        t += FormatReportLine(QStringLiteral("File Return Code(s)"), QString()) + CRLF + s.FileRC + CRLF + CRLF;
        t += FormatReportLine(QStringLiteral("Min File Return Code"), s.MinRC) + CRLF;
        t += FormatReportLine(QStringLiteral("Max File Return Code"), s.MaxRC) + CRLF;
        t += FormatReportLine(QStringLiteral("Working Directory"), s.WorkingDirectory) + CRLF;
        t += FormatReportLine(QStringLiteral("Screen Buffer Height"), s.BuffHeight) + CRLF;
        t += FormatReportLine(QStringLiteral("Screen Buffer Width"), s.BuffWidth) + CRLF + CRLF + CRLF;
    }

    t += CRLF + QStringLiteral("Task Files") + CRLF + CRLF;
    for (const TaskFileRecord &f : in.files)
        t += f.LocalPath + QStringLiteral(" (Copy = ") + truth(f.Copy == QLatin1String("1")) + QLatin1Char(')') + CRLF;
    return t;
}

QString environmentPart(const TaskReportInput &in)
{
    QString t = CRLF + QStringLiteral("Environment Settings") + CRLF + CRLF;
    // Only the first character of the reserved field counts here; whatever follows it is ignored.
    t += FormatReportLine(QStringLiteral("Show Scheduled Time"), truth(in.general.Reserved1.startsWith(QLatin1Char('1'))))
        + CRLF + CRLF;
    for (int i = 0; i < in.environ.size(); ++i) {
        const EnvironRecord &r = in.environ.at(i);
        // The type is told by its first character. For a combo field Min holds the selected index
        // and Max the item list, so these two get other labels below.
        const bool combo = r.Type.startsWith(QLatin1Char('6'));
        // A password is never written out, not even in its scrambled form.
        const QString value = r.Type.startsWith(QLatin1Char('0')) && !r.Format.isEmpty()
            ? QString(15, r.Format.at(0))
            : r.Value;
        t += QStringLiteral("Environment Field %1").arg(i + 1) + CRLF + CRLF;
        t += FormatReportLine(QStringLiteral("Step Number"), r.Step) + CRLF;
        t += FormatReportLine(QStringLiteral("Field Caption"), r.Caption) + CRLF;
        t += FormatReportLine(QStringLiteral("Variable Name"), r.Variable) + CRLF;
        t += FormatReportLine(QStringLiteral("Field Type"), r.Type) + CRLF;
        t += FormatReportLine(QStringLiteral("Value"), value) + CRLF;
        if (combo) {
            t += FormatReportLine(QStringLiteral("Index"), r.Min) + CRLF;
            t += FormatReportLine(QStringLiteral("Combo Items"), CRLF + r.Max) + CRLF;
        } else {
            t += FormatReportLine(QStringLiteral("Min"), r.Min) + CRLF;
            t += FormatReportLine(QStringLiteral("Max"), r.Max) + CRLF;
        }
        t += FormatReportLine(QStringLiteral("Help"), r.Help) + CRLF;
        t += FormatReportLine(QStringLiteral("Additional Data"), r.Format) + CRLF;
        t += FormatReportLine(QStringLiteral("Split Percent"), r.Percent) + CRLF + CRLF;
    }
    return t;
}

} // namespace

// The third argument makes leftJustified cut a label that is too long, so the colon is in the same
// column on each line. "Task Name" has 9 characters and gets 20 dots.
QString FormatReportLine(const QString &label, const QString &value)
{
    return label.leftJustified(LabelWidth, QLatin1Char('.'), true) + QStringLiteral(": ") + value;
}

QString BuildTaskReport(const TaskReportInput &input)
{
    QString text;
    // A task opened for entering values skips this part, so an invalid scheduled time cannot stop
    // its report.
    if (input.editable)
        text += generalPart(input);
    text += environmentPart(input);
    return text;
}

QString GetInText(const TaskReportInput &input)
{
    // Declared outside the try block so that the handlers can still reach it. They restore the
    // pointer before the message box opens; otherwise the hourglass would stay while the user has
    // to answer.
    WaitCursor hourglass;
    try {
        return BuildTaskReport(input);
    } catch (const QvError &e) {
        hourglass.restore();
        showMessage(QStringLiteral("Error: Can't Export Task As Text!\n\n") + e.description(), MsgIcon::Exclamation);
    } catch (const std::exception &e) {
        hourglass.restore();
        showMessage(QStringLiteral("Error: Can't Export Task As Text!\n\n") + QString::fromUtf8(e.what()),
                    MsgIcon::Exclamation);
    }
    return QString();
}

} // namespace qv
