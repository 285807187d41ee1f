/*
 * Checks the text that GetInText builds from a TaskReportInput, as a whole against a stored golden
 * file and in parts for special cases. fixtureTask puts one filled task together from the helpers
 * schedule, step and env, and several tests change a little of it before they ask for the text.
 * Dates in the report follow the current LocaleFormats, which initTestCase fixes before the first
 * test. Where messages matter, a RecordingPrompts object is created before the call, so that a
 * test can also tell that none appeared.
 */
#include "task_editor/task_report.h"

#include "platform/locale_formats.h"
#include "platform/ole_date.h"
#include "platform/vb_format.h"
#include "recording_prompts.h"
#include "time_zone_scope.h"

#include <QFile>
#include <QTest>

using namespace qv;
using qv::test::RecordingPrompts;

namespace {

// Reads from the folder named by the environment variable QV_TEST_DATA. If the file can't be
// opened, the returned text names it, so a comparison with a report fails instead of matching an
// empty string.
QString golden(const QString &name)
{
    QFile f(qEnvironmentVariable("QV_TEST_DATA") + QLatin1Char('/') + name);
    // Opened without the Text flag, so the \r\n line ends stay as stored; the report uses the same
    // ones.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing %1>").arg(name);
    return QString::fromUtf8(f.readAll());
}

// Builds the fixed-position text of TaskRepeat: count, 31 characters for the month days, 7 for the
// week days, then hours, minutes and day type. Days count from 1; a chosen one is X, the others
// are spaces. With a count of four characters the month days fill positions 4 to 34, the week days
// 35 to 41, and the hours start at 42.
QString schedule(const QString &count, const QList<int> &monthDays, const QList<int> &weekDays, const QString &hours,
                 const QString &minutes, const QString &dayType)
{
    QString s = count;
    for (int d = 1; d <= 31; ++d)
        s += monthDays.contains(d) ? QLatin1Char('X') : QLatin1Char(' ');
    for (int d = 1; d <= 7; ++d)
        s += weekDays.contains(d) ? QLatin1Char('X') : QLatin1Char(' ');
    return s + hours + minutes + dayType;
}

// All ten parameters are strings, so swapped arguments still compile and would only show as a
// wrong report. Help follows value here, unlike in the assignments below.
EnvironRecord env(const QString &step, const QString &caption, const QString &variable, const QString &type,
                  const QString &value, const QString &help, const QString &min, const QString &max,
                  const QString &percent, const QString &format)
{
    EnvironRecord r;
    r.Step = step;
    r.Caption = caption;
    r.Variable = variable;
    r.Help = help;
    r.Type = type;
    r.Value = value;
    r.Min = min;
    r.Max = max;
    r.Percent = percent;
    r.Format = format;
    return r;
}

// Height comes before width: the first fixture step has a height of 300 and a width of 80.
StepRecord step(const QString &name, const QString &command, const QString &fileRc, const QString &dir,
                const QString &minRc, const QString &maxRc, const QString &height, const QString &width,
                const QString &execute)
{
    StepRecord s;
    s.StepName = name;
    s.Command = command;
    s.FileRC = fileRc;
    s.WorkingDirectory = dir;
    s.MinRC = minRc;
    s.MaxRC = maxRc;
    s.BuffHeight = height;
    s.BuffWidth = width;
    s.Execute = execute;
    return s;
}

// Sunday comes first, so index 1 is Monday, the name expected when weekDays[1] is set.
const QStringList WeekDays = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The fixture task of the golden report.
TaskReportInput fixtureTask()
{
    TaskReportInput in;
    GeneralRecord &g = in.general;
    g.TaskName = QStringLiteral("Nightly");
    g.User = QStringLiteral("ANNA");
    g.Domain = QStringLiteral("CORP");
    g.Server = QStringLiteral("SRV1");
    g.TaskReportFile = QStringLiteral("Report");
    g.QueuePriority = QStringLiteral("3");
    g.CpuPriority = QStringLiteral("22");
    g.MaxRC = QStringLiteral("8");
    g.RepeatCancel = QStringLiteral("1");
    g.TaskClass = QStringLiteral("B");
    g.MaxTime = QStringLiteral("5400");
    g.ScheduledTime = QStringLiteral("2024-03-05 21:15:00");
    // Gives "0005", an X at month days 1 and 15, an X at the second week day, then "01", "30" and
    // "WD": 48 characters in all.
    g.TaskRepeat = schedule(QStringLiteral("0005"), {1, 15}, {2}, QStringLiteral("01"), QStringLiteral("30"),
                            QStringLiteral("WD"));
    g.Reserved1 = QStringLiteral("1");
    // The first step has a line break inside FileRC; the second has no name, FileRC or directory,
    // so the golden text covers empty fields too.
    in.steps = {step("Copy", "copy a b", "LINE ONE\r\nLINE TWO", "/work", "0", "4", "300", "80", "1"),
                step("", "run.sh", "", "", "0", "0", "25", "80", "3")};
    in.files = {{QStringLiteral("/data/in.txt"), QStringLiteral("\\\\SRV1\\$JQ\\in.txt"), QStringLiteral("1")},
                {QStringLiteral("/data/cfg.ini"), QStringLiteral("\\\\SRV1\\$JQ\\cfg.ini"), QStringLiteral("0")}};
    // One field each of a text, combo and number type. The combo's Max holds two lines of choices,
    // while the number's Min and Max are plain numbers.
    in.environ = {env("01", "Password", "PW", "0 - vText", "A1B2C3D4E5F6", "secret", "", "", "", "*"),
                  env("01", "Mode", "MODE", "6 - vCombo", "D", "", "1", "Weekly|W\r\nDaily|D", "40", "|"),
                  env("00", "Count", "CNT", "1 - vNumber", "5", "How many", "1", "9", "", "0")};
    in.weekDayNames = WeekDays;
    return in;
}

} // namespace

class TestTaskReport : public QObject
{
    Q_OBJECT

    LocaleFormats m_formats;

private Q_SLOTS:
    // Qt Test calls this once before the first test. The golden text holds formatted dates, so the
    // formats must not come from the machine's own settings.
    void initTestCase()
    {
        m_formats.shortDate = QStringLiteral("dd.MM.yyyy");
        m_formats.longTime = QStringLiteral("HH:mm:ss");
        LocaleFormats::setCurrent(&m_formats);
    }
    // Takes the pointer to m_formats back before the test object, which owns it, is destroyed.
    void cleanupTestCase() { LocaleFormats::setCurrent(nullptr); }

    // Labels are filled with dots to 29 characters before the colon: "Task Name" has 9 and gets 20
    // dots, the 28-character label gets one.
    void formatReportLine()
    {
        QCOMPARE(FormatReportLine(QStringLiteral("Task Name"), QStringLiteral("T")),
                 QStringLiteral("Task Name....................: T"));
        QCOMPARE(FormatReportLine(QStringLiteral("Nubmer Of Environment Fields"), QStringLiteral("0")),
                 QStringLiteral("Nubmer Of Environment Fields.: 0"));
    }

    void fixtureAgainstGolden()
    {
        RecordingPrompts prompts;
        const QString text = GetInText(fixtureTask());
        const QString expected = golden(QStringLiteral("task_report.txt"));
        if (text != expected) {
            const QStringList a = text.split(QStringLiteral("\r\n"));
            const QStringList b = expected.split(QStringLiteral("\r\n"));
            // Comparing line by line first makes the failure name the first differing line rather
            // than two whole reports.
            for (int i = 0; i < std::min(a.size(), b.size()); ++i)
                QCOMPARE(a.at(i), b.at(i));
        }
        // Still needed after the loop: if one text merely has extra lines at its end, all the
        // shared lines match.
        QCOMPARE(text, expected);
        QVERIFY(prompts.prompts().isEmpty());
    }

    // With editable off, only the environment section remains. It must equal the tail of the
    // golden report, so a change to that section has to show in both modes.
    void valueEntryOnly()
    {
        TaskReportInput in = fixtureTask();
        in.editable = false;
        const QString text = GetInText(in);
        QVERIFY(text.startsWith(QStringLiteral("\r\nEnvironment Settings\r\n\r\n")));
        QVERIFY(!text.contains(QStringLiteral("Task Name")));
        QVERIFY(!text.contains(QStringLiteral("Step 1")));
        QVERIFY(!text.contains(QStringLiteral("Task Files")));
        QVERIFY(golden(QStringLiteral("task_report.txt")).endsWith(text));
    }

    // Lists are empty, but ScheduledTime and TaskRepeat are still filled in, because a time that
    // can't be read ends the report with an error. Section headings and zero counts must appear
    // even with nothing to list.
    void emptyTask()
    {
        TaskReportInput in;
        in.general.ScheduledTime = QStringLiteral("2024-01-02 03:04:05");
        in.general.TaskRepeat = schedule(QStringLiteral("0000"), {}, {}, QStringLiteral("00"), QStringLiteral("00"),
                                         QStringLiteral("ED"));
        in.weekDayNames = WeekDays;
        const QString text = GetInText(in);
        QVERIFY(text.contains(QStringLiteral("Nubmer Of Steps..............: 0\r\n")));
        QVERIFY(text.contains(QStringLiteral("Nubmer Of Task Files.........: 0\r\n")));
        QVERIFY(text.contains(QStringLiteral("Nubmer Of Environment Fields.: 0\r\n\r\n")));
        QVERIFY(text.contains(QStringLiteral("In Month On: \r\nIn Week On: \r\nRepeat: 0000 Times\r\n")));
        QVERIFY(text.contains(QStringLiteral("Execute On: Every Day\r\n")));
        QVERIFY(text.endsWith(QStringLiteral("\r\nTask Files\r\n\r\n\r\nEnvironment Settings\r\n\r\n"
                                             "Show Scheduled Time..........: False\r\n\r\n")));
    }

    void repeatCountIsPadded()
    {
        TaskReportInput in = fixtureTask();
        // The one-character count is cut off again below and replaced by "   5", which brings the
        // later fields back to their usual positions.
        in.general.TaskRepeat = schedule(QStringLiteral("5"), {}, {}, QStringLiteral("2"), QStringLiteral("7"),
                                         QStringLiteral("SSH"));
        // A short count shifts the fixed positions; what matters is the padding.
        in.general.TaskRepeat = QStringLiteral("   5") + in.general.TaskRepeat.mid(1);
        const QString text = GetInText(in);
        QVERIFY2(text.contains(QStringLiteral("Repeat: 0005 Times\r\n")), qPrintable(text));
    }

    // The repeat count and interval boxes are written as they stand, formatted only when
    // they hold a number: an empty box is not reported as zeros.
    void emptyScheduleBoxIsNotReportedAsZeros_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("numbers") << "5" << "1" << "7" << "Repeat: 0005 Times\r\nEvery: 01 Hours And 07 Minutes\r\n";
        QTest::newRow("empty boxes") << "" << "" << "" << "Repeat:  Times\r\nEvery:  Hours And  Minutes\r\n";
        QTest::newRow("stored text, no number")
            << "0003" << "ab" << "30" << "Repeat: 0003 Times\r\nEvery: ab Hours And 30 Minutes\r\n";
    }
    void emptyScheduleBoxIsNotReportedAsZeros()
    {
        QFETCH(QString, count);
        QFETCH(QString, hours);
        QFETCH(QString, minutes);
        QFETCH(QString, expected);
        TaskReportInput in = fixtureTask();
        // These values win over the TaskRepeat text: the fixture still has 0005, 01 and 30 there,
        // yet the empty row expects blanks. The arrays count from 0, so monthDays[14] is day 15.
        ScheduleValues shown;
        shown.repeatCount = count;
        shown.hours = hours;
        shown.minutes = minutes;
        shown.monthDays[0] = true;
        shown.monthDays[14] = true;
        shown.weekDays[1] = true;
        shown.dayType = QStringLiteral("WD");
        in.schedule = shown;
        const QString text = GetInText(in);
        QVERIFY2(text.contains(QStringLiteral("Repeat Task .................: \r\nIn Month On: 01, 15, \r\n"
                                              "In Week On: Monday, \r\n") + expected
                               + QStringLiteral("Execute On: Working Day\r\n\r\n")),
                 qPrintable(text));
    }

    // In Berlin the clocks jump from 02:00 to 03:00 on that day, so 02:30 doesn't exist as local
    // time. The report must still show it as stored, without a message.
    void scheduledTimeInADaylightSavingGapIsReported()
    {
        const test::TimeZoneScope berlin("Europe/Berlin");
        QVERIFY2(berlin.ok(), qPrintable(berlin.error()));
        RecordingPrompts prompts;
        TaskReportInput in = fixtureTask();
        in.general.ScheduledTime = QStringLiteral("2027-03-28 02:30:00");
        const QString text = GetInText(in);
        QVERIFY2(prompts.messages().isEmpty(), qPrintable(prompts.messageTexts().join(u'|')));
        // Date and time are formatted apart, so the expected text never passes through a local
        // date-time that could shift it by an hour.
        const QString shown = VbFormat::formatDate(OleDate::fromDate(QDate(2027, 3, 28)), QStringLiteral("ddddd")) +
            QLatin1Char(' ') + VbFormat::formatDate(OleDate::fromTime(QTime(2, 30)), QStringLiteral("ttttt"));
        QVERIFY2(text.contains(FormatReportLine(QStringLiteral("Scheduled Time"), shown)), qPrintable(text));
    }

    // A scheduled time that can't be parsed yields an empty text and exactly one message. Only the
    // start of the message is compared; what follows the two line breaks is left open.
    void brokenTaskShowsTheExportError()
    {
        RecordingPrompts prompts;
        TaskReportInput in = fixtureTask();
        in.general.ScheduledTime = QStringLiteral("not a time");
        QCOMPARE(GetInText(in), QString());
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY(prompts.messageTexts().first().startsWith(QStringLiteral("Error: Can't Export Task As Text!\n\n")));
        QCOMPARE(prompts.messages().first().icon, MsgIcon::Exclamation);
    }
};

QTEST_MAIN(TestTaskReport)
#include "test_task_report.moc"
