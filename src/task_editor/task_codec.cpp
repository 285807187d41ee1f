/*
 * Converts between the task editor's control values and the texts its records store.
 * BuildTaskRepeat and ParseTaskRepeat share one layout of fixed positions, so they must change
 * together. The two time parsers return nothing for a text that gives no valid time, while the
 * schedule parser takes whatever stands at each position.
 */
#include "task_editor/task_codec.h"

#include "core/common_helpers.h"

#include <cstdlib>

namespace qv {

namespace {

QString padNumber(const QString &text, int width)
{
    // The boxes hold digits only; anything else counts as 0, as an empty box does.
    bool ok = false;
    // Overflow fails the conversion just as letters do, and a negative number parses but is turned
    // into 0 below. Typed leading zeros vanish before the padding: "007" at width 4 gives "0007".
    const qint64 n = text.trimmed().toLongLong(&ok);
    return QString::number(ok && n >= 0 ? n : 0).rightJustified(width, u'0');
}

} // namespace

QString BuildTaskRepeat(const ScheduleValues &values)
{
    // Padding never shortens, so the count must fit four digits, hours and minutes two each, or
    // everything behind them shifts. That makes 4 + 31 + 7 + 2 + 2 = 46 characters; the key comes
    // last because its length varies ("WD", "WDH").
    QString s = padNumber(values.repeatCount, 4);
    for (bool day : values.monthDays)
        s += day ? u'X' : u' ';
    for (bool day : values.weekDays)
        s += day ? u'X' : u' ';
    s += padNumber(values.hours, 2);
    s += padNumber(values.minutes, 2);
    s += values.dayType;
    return s;
}

ScheduleValues ParseTaskRepeat(const QString &taskRepeat)
{
    ScheduleValues v;
    const QString count = taskRepeat.left(4);
    bool ok = false;
    const qint64 n = count.toLongLong(&ok);
    v.repeatCount = ok ? QString::number(n) : count;
    // Positions count from 1 but at() from 0: position 5 is character 4 and fills day 1, position
    // 35 fills day 31. A short text leaves the remaining days unchecked.
    for (int pos = 5; pos <= 35 && pos <= taskRepeat.size(); ++pos)
        v.monthDays[pos - 5] = taskRepeat.at(pos - 1) == u'X';
    for (int pos = 36; pos <= 42 && pos <= taskRepeat.size(); ++pos)
        v.weekDays[pos - 36] = taskRepeat.at(pos - 1) == u'X';
    // Beyond the end of a short text mid() yields an empty string, which replaces the defaults "0"
    // and "ED".
    v.hours = taskRepeat.mid(42, 2);
    v.minutes = taskRepeat.mid(44, 2);
    v.dayType = taskRepeat.mid(46);
    return v;
}

const QList<KeyText> &DayTypes()
{
    static const QList<KeyText> types{
        {QStringLiteral("ED"), QStringLiteral("Every Day")},
        {QStringLiteral("WD"), QStringLiteral("Working Day")},
        {QStringLiteral("WDH"), QStringLiteral("Working Day Exept Holidays")},
        {QStringLiteral("SS"), QStringLiteral("Saturday And Sunday")},
        {QStringLiteral("SSH"), QStringLiteral("Saturday, Sunday And Holidays")},
    };
    return types;
}

const QList<KeyText> &QueuePriorities()
{
    static const QList<KeyText> priorities{
        {QStringLiteral("Q0"), QStringLiteral("None")},   {QStringLiteral("Q1"), QStringLiteral("Idle")},
        {QStringLiteral("Q2"), QStringLiteral("Low")},    {QStringLiteral("Q3"), QStringLiteral("Normal")},
        {QStringLiteral("Q4"), QStringLiteral("High")},   {QStringLiteral("Q5"), QStringLiteral("Immediate Execution")},
    };
    return priorities;
}

QString BuildScheduledTime(const QDate &date, const QTime &time)
{
    if (!time.isValid())
        return FormatTimestamp(date, time);
    return FormatTimestamp(date, QTime(time.hour(), time.minute(), time.second()));
}

std::optional<ScheduledStart> ParseScheduledTime(const QString &text)
{
    const QString stamp = text.trimmed();
    const qsizetype blank = stamp.indexOf(u' ');
    if (blank < 0)
        return std::nullopt;
    const ScheduledStart when{QDate::fromString(stamp.left(blank), QStringLiteral("yyyy-MM-dd")),
                              QTime::fromString(stamp.mid(blank + 1), QStringLiteral("HH:mm:ss"))};
    if (!when.date.isValid() || !when.time.isValid())
        return std::nullopt;
    return when;
}

QString BuildMaxTime(const QTime &time)
{
    // 01:30:05 gives 5405. The time must be valid: an invalid QTime answers -1 for each part,
    // which adds up to -3661, a value ParseMaxTime refuses.
    return QString::number(time.hour() * 3600 + time.minute() * 60 + time.second());
}

std::optional<QTime> ParseMaxTime(const QString &text)
{
    qint64 seconds = 0;
    // A blank text stands for 0 seconds and comes back as midnight, not as nothing.
    if (!text.trimmed().isEmpty()) {
        bool ok = false;
        seconds = text.trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (seconds < 0 || seconds >= 24 * 3600)
        return std::nullopt;
    return QTime(int(seconds / 3600), int(seconds % 3600 / 60), int(seconds % 60));
}

// The number is widened before abs() because the lowest int has no positive counterpart. -5 gives
// "-05".
QString FormatStepNumInEF(int sNum)
{
    // At least two digits; a sign goes before them.
    const QString digits = QString::number(std::abs(qint64(sNum))).rightJustified(2, u'0');
    return sNum < 0 ? QStringLiteral("-") + digits : digits;
}

EnvironRecord ToEnvironRecord(const FieldCells &c)
{
    EnvironRecord r;
    r.Step = c.step;
    r.Caption = c.caption;
    r.Variable = c.variable;
    r.Help = c.help;
    r.Type = c.type;
    r.Value = c.value;
    r.Min = c.min;
    r.Max = c.max;
    r.Percent = c.percent;
    r.Format = c.format;
    return r;
}

FieldCells FromEnvironRecord(const EnvironRecord &r)
{
    // The values are matched by position, so their order must follow the members of FieldCells,
    // where help comes after value.
    return FieldCells{r.Step, r.Caption, r.Variable, r.Type, r.Value, r.Help, r.Min, r.Max, r.Percent, r.Format};
}

int FieldTypeDigit(const QString &typeText)
{
    if (typeText.isEmpty() || !typeText.at(0).isDigit())
        return -1;
    return typeText.at(0).digitValue();
}

QString TaskNameProblem(const QString &name)
{
    static const QString text = QStringLiteral(
        "The task name names the task's folder on the server, so it must be one folder name: "
        "not empty, not \".\" or \"..\", and without \\ / : * ? \" < > | or control characters.");
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return text;
    for (QChar c : name) {
        if (c.unicode() < 32 || c.unicode() == 127 || QStringView(u"\\/:*?\"<>|").contains(c))
            return text;
    }
    return {};
}

QString DigitsOnly(const QString &text, int maxLength)
{
    QString digits;
    for (QChar c : text) {
        // Compared with '0' to '9' because isDigit() would also accept the digits of other
        // scripts. The cut comes after the filter: "a12b34" with a limit of 3 gives "123".
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits.left(maxLength);
}

} // namespace qv
