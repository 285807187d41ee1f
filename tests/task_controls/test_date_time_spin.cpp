/*
 * Drives the PMDT date and time control the way a user or a form would and checks its text, caret,
 * value and signals. Most tests install regional formats first, then create the control, put a
 * text and caret into its box, and step it by PMIncCh, a key or the spin bar. The order matters,
 * because the control reads the formats when it is constructed and again on each setPMDate call. A
 * ChangeLog attached after the starting text is set shows whether a step was announced.
 */
#include "task_controls/date_time_spin.h"

#include "platform/locale_formats.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace qv;

namespace {

// Regional formats installed for one test and removed afterwards.
class InstalledFormats
{
public:
    // Must come before the control in a test. The address of a member is handed over, so the
    // object has to stay in scope as long as the control works with these formats.
    InstalledFormats(const QString &shortDate, const QString &time)
    {
        m_formats.shortDate = shortDate;
        m_formats.longTime = time;
        LocaleFormats::setCurrent(&m_formats);
    }
    // Leaves no formats installed instead of restoring earlier ones, so where several of these
    // objects overlap, the first to end clears the setting for all.
    ~InstalledFormats() { LocaleFormats::setCurrent(nullptr); }

private:
    LocaleFormats m_formats;
};

// Every DateChanged value, by its date and time.
struct ChangeLog
{
    // The lambda holds a pointer to this log and stays connected as long as the control lives. A
    // log must therefore not be copied, and the control must not change after the log has ended.
    explicit ChangeLog(PMDT &control)
    {
        QObject::connect(&control, &PMDT::DateChanged, [this](OleDate d) { values.append(d.toDateTime()); });
    }
    QList<QDateTime> values;
};

// The caret is set after the text because setText moves it to the end. With a selection, Qt places
// the caret behind the last selected character.
void showText(PMDT &control, const QString &text, int caret, int selection = 0)
{
    control.textBox()->setText(text);
    if (selection > 0)
        control.textBox()->setSelection(caret, selection);
    else
        control.textBox()->setCursorPosition(caret);
}

} // namespace

class TestDateTimeSpin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test row, including a failed one, so that no row inherits the formats of
    // another.
    void cleanup() { LocaleFormats::setCurrent(nullptr); }

    // The control edits digits only, so month names shrink to MM, two-digit years grow to yyyy,
    // and hours become 24-hour without an AM/PM mark. Single letters stay single, which later
    // decides whether a number is padded.
    void formatsAreNormalised_data()
    {
        QTest::addColumn<QString>("shortDate");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("dateMode");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("separator");

        QTest::newRow("dd.MM.yyyy") << "dd.MM.yyyy" << "HH:mm:ss" << true << "dd.MM.yyyy" << ".";
        QTest::newRow("M/d/yyyy") << "M/d/yyyy" << "HH:mm:ss" << true << "M/d/yyyy" << "/";
        QTest::newRow("dd-MMM-yy") << "dd-MMM-yy" << "HH:mm:ss" << true << "dd-MM-yyyy" << "-";
        QTest::newRow("M/d/yy") << "M/d/yy" << "HH:mm:ss" << true << "M/d/yyyy" << "/";
        QTest::newRow("lower-case month") << "dd/mm/yy" << "HH:mm:ss" << true << "dd/MM/yyyy" << "/";
        // The quoted part stays in the format, but the search for the separator passes over it and
        // finds the point.
        QTest::newRow("quoted text skipped") << "'x'dd.MM.yyyy" << "HH:mm:ss" << true << "'x'dd.MM.yyyy" << ".";
        QTest::newRow("h:mm:ss tt") << "dd.MM.yyyy" << "h:mm:ss tt" << false << "H:mm:ss" << ":";
        QTest::newRow("h:mm:ss AP") << "dd.MM.yyyy" << "h:mm:ss AP" << false << "H:mm:ss" << ":";
        QTest::newRow("HH.mm.ss") << "dd.MM.yyyy" << "HH.mm.ss" << false << "HH.mm.ss" << ".";
        // Three minute letters are cut to two, and the lower-case hours become HH.
        QTest::newRow("long minutes cut") << "dd.MM.yyyy" << "hh:mmm:ss" << false << "HH:mm:ss" << ":";
    }

    void formatsAreNormalised()
    {
        QFETCH(QString, shortDate);
        QFETCH(QString, time);
        QFETCH(bool, dateMode);
        InstalledFormats formats(shortDate, time);
        PMDT control;
        // Switching the mode makes the control read the matching regional format again, so this
        // call comes before the format is examined.
        control.setPMDate(dateMode);
        QCOMPARE(control.PMDate(), dateMode);
        QTEST(control.PMFormat(), "format");
        QTEST(control.PMSep(), "separator");
        QCOMPARE(control.lastError().number, 0);
    }

    // The stepping table: text and caret before, the step, text and caret after.
    void stepping_data()
    {
        QTest::addColumn<QString>("shortDate");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("dateMode");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("caretAfter");

        const QString dmy = QStringLiteral("dd.MM.yyyy");
        const QString hms = QStringLiteral("HH:mm:ss");
        // The caret picks the part to step. A day past the end of its month wraps to 1 without
        // touching the month: 28.02.2023 becomes 01.02.2023. Afterwards the caret stands at the
        // start of the stepped part.
        QTest::newRow("day up, end of February") << dmy << hms << true << "28.02.2023" << 0 << 1 << "01.02.2023" << 0;
        QTest::newRow("day up, leap day") << dmy << hms << true << "28.02.2024" << 1 << 1 << "29.02.2024" << 0;
        // Caret 2 stands between the day and the point and still belongs to the day.
        QTest::newRow("day up, after leap day") << dmy << hms << true << "29.02.2024" << 2 << 1 << "01.02.2024" << 0;
        QTest::newRow("day down to 30") << dmy << hms << true << "01.04.2024" << 0 << -1 << "30.04.2024" << 0;
        QTest::newRow("day down to 31") << dmy << hms << true << "01.12.2024" << 0 << -1 << "31.12.2024" << 0;
        // Stepping down from day 1 gives the last day of the same month. 2100 is not a leap year,
        // so February ends at 28, whereas the next row expects 29 for 2000.
        QTest::newRow("day down to 28") << dmy << hms << true << "01.02.2100" << 0 << -1 << "28.02.2100" << 0;
        QTest::newRow("day down to 29 (2000)") << dmy << hms << true << "01.02.2000" << 0 << -1 << "29.02.2000" << 0;
        // The step would give 31 February, which does not exist. It is refused rather than
        // adjusted, so text and caret stay as they were.
        QTest::newRow("month up, 31 January refused") << dmy << hms << true << "31.01.2024" << 4 << 1 << "31.01.2024" << 4;
        QTest::newRow("month up wraps") << dmy << hms << true << "15.12.2024" << 3 << 1 << "15.01.2024" << 3;
        QTest::newRow("month down wraps") << dmy << hms << true << "15.01.2024" << 5 << -1 << "15.12.2024" << 3;
        // Years form a ring from 1900 to 3000 with both ends included: one step past either end
        // lands on the other.
        QTest::newRow("year 3000 up") << dmy << hms << true << "01.01.3000" << 6 << 1 << "01.01.1900" << 6;
        QTest::newRow("year 1900 down") << dmy << hms << true << "01.01.1900" << 10 << -1 << "01.01.3000" << 6;
        // 29 February 2025 does not exist, so the year cannot be stepped from a leap day, and the
        // caret stays at 8 instead of moving to 6.
        QTest::newRow("year of a leap day refused") << dmy << hms << true << "29.02.2024" << 8 << 1 << "29.02.2024" << 8;
        QTest::newRow("M/d/yyyy day up") << "M/d/yyyy" << hms << true << "2/28/2023" << 2 << 1 << "2/1/2023" << 2;
        // Without padding the month grows from one digit to two, which moves everything behind it
        // by one place.
        QTest::newRow("M/d/yyyy month grows") << "M/d/yyyy" << hms << true << "9/5/2023" << 0 << 1 << "10/5/2023" << 0;
        // The day field starts at 2. The caret was at 3, inside "10", and returns to the start
        // once the day has shrunk to "9".
        QTest::newRow("M/d/yyyy day one digit") << "M/d/yyyy" << hms << true << "1/10/2023" << 3 << -1 << "1/9/2023" << 2;
        QTest::newRow("yyyy-MM-dd day") << "yyyy-MM-dd" << hms << true << "2023-02-28" << 9 << 1 << "2023-02-01" << 8;
        // The format has been normalised to H:mm:ss, so hour 23 is followed by 0, written with one
        // digit.
        QTest::newRow("hour 23 up") << dmy << "h:mm:ss tt" << false << "23:15:00" << 0 << 1 << "0:15:00" << 0;
        QTest::newRow("hour 0 down") << dmy << "h:mm:ss tt" << false << "0:15:00" << 1 << -1 << "23:15:00" << 0;
        // Minutes wrap on their own: 10:59 becomes 10:00, and nothing is carried into the hour.
        QTest::newRow("minute 59 up") << dmy << hms << false << "10:59:00" << 3 << 1 << "10:00:00" << 3;
        QTest::newRow("minute 0 down") << dmy << hms << false << "10:00:00" << 4 << -1 << "10:59:00" << 3;
        QTest::newRow("second 59 up") << dmy << hms << false << "10:00:59" << 8 << 1 << "10:00:00" << 6;
        QTest::newRow("two-digit hour padded") << dmy << hms << false << "09:00:00" << 0 << 1 << "10:00:00" << 0;
        // HH asks for two digits, so 9 is written as "09".
        QTest::newRow("hour padded") << dmy << hms << false << "10:00:00" << 0 << -1 << "09:00:00" << 0;
    }

    void stepping()
    {
        QFETCH(QString, shortDate);
        QFETCH(QString, time);
        QFETCH(bool, dateMode);
        QFETCH(QString, before);
        QFETCH(int, caret);
        QFETCH(int, step);
        QFETCH(QString, after);
        QFETCH(int, caretAfter);
        InstalledFormats formats(shortDate, time);
        PMDT control;
        control.setPMDate(dateMode);
        showText(control, before, caret);
        // Attached after the text is set, so that only the step itself can be recorded.
        ChangeLog log(control);

        control.PMIncCh(step);

        QCOMPARE(control.textBox()->text(), after);
        QCOMPARE(control.textBox()->cursorPosition(), caretAfter);
        // A refused step must be silent. A successful one is announced exactly once, with the
        // value that can then be read from the control.
        if (after == before) {
            QVERIFY(log.values.isEmpty());
        } else {
            QCOMPARE(log.values.size(), 1);
            QCOMPARE(log.values.constFirst(), control.Value().toDateTime());
        }
    }

    void dateChangedCarriesTheSteppedValue()
    {
        InstalledFormats formats(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"));
        PMDT control;
        showText(control, QStringLiteral("28.02.2024"), 0);
        ChangeLog log(control);
        control.PMIncCh(1);
        // The signal carries the date after the step, and its time is midnight because the control
        // is in date mode.
        QCOMPARE(log.values, QList<QDateTime>{QDateTime(QDate(2024, 2, 29), QTime(0, 0))});
    }

    void selectionKeepsItsLength()
    {
        InstalledFormats formats(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"));
        PMDT control;
        // Positions 7 and 8 are the middle digits of 2024. After the step the selection begins at
        // the year's start, 6, and still covers two characters.
        showText(control, QStringLiteral("15.06.2024"), 7, 2); // "02" of the year selected
        control.PMIncCh(-1);
        QCOMPARE(control.textBox()->text(), QStringLiteral("15.06.2023"));
        QCOMPARE(control.textBox()->selectionStart(), 6);
        QCOMPARE(control.textBox()->selectedText().size(), 2);
    }

    // The errors differ by what is missing: 50 for no format at all, 51 for no separator, 52 for a
    // separator that occurs only once. The unusable format is still reported as it was read.
    void unusableFormatIsKeptInside_data()
    {
        QTest::addColumn<QString>("shortDate");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("format");

        QTest::newRow("separator once only") << "dd.MMyyyy" << 52 << "Unknown format." << "dd.MMyyyy";
        QTest::newRow("no separator") << "ddMMyyyy" << 51 << "Cannot get short date separator." << "ddMMyyyy";
        QTest::newRow("no format") << "" << 50 << "Cannot get short date format." << "";
    }

    void unusableFormatIsKeptInside()
    {
        QFETCH(QString, shortDate);
        InstalledFormats formats(shortDate, QStringLiteral("HH:mm:ss"));
        PMDT control;
        // Nothing has been called on the control yet, so the error must come from its constructor,
        // which starts in date mode.
        QTEST(control.lastError().number, "error");
        QTEST(control.lastError().description, "description");
        QTEST(control.PMFormat(), "format");

        // Even a text that matches "dd.MMyyyy" must not be stepped, nor read as a date, while the
        // format is unusable.
        showText(control, QStringLiteral("15.062024"), 0);
        ChangeLog log(control);
        control.PMIncCh(1);
        QCOMPARE(control.textBox()->text(), QStringLiteral("15.062024"));
        QVERIFY(log.values.isEmpty());
        QVERIFY(control.Value().isZero());
    }

    void timeFormatErrors()
    {
        InstalledFormats formats(QStringLiteral("dd.MM.yyyy"), QString());
        PMDT control;
        // The date format is fine, so the error appears only when the control turns to the empty
        // time format.
        control.setPMDate(false);
        QCOMPARE(control.lastError().number, 50);
        QCOMPARE(control.lastError().description, QStringLiteral("Cannot get time format."));

        InstalledFormats noSeparator(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HHmmss"));
        // The control is already in time mode, but the call still reads the formats again and
        // meets the newly installed ones.
        control.setPMDate(false);
        QCOMPARE(control.lastError().number, 51);
        QCOMPARE(control.lastError().description, QStringLiteral("Cannot get time separator."));

        // A usable format clears the error.
        InstalledFormats usable(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"));
        control.setPMDate(false);
        QCOMPARE(control.lastError().number, 0);
    }

    // The control shows only half of a date and time. In date mode the time reads back as
    // midnight, and in time mode the date reads back as OleDate::epoch().
    void valueRoundTrip_data()
    {
        QTest::addColumn<QString>("shortDate");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("dateMode");
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QDateTime>("readBack");

        const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9));
        QTest::newRow("dd.MM.yyyy") << "dd.MM.yyyy" << "HH:mm:ss" << true << when << "05.03.2024"
                                    << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
        QTest::newRow("M/d/yyyy") << "M/d/yyyy" << "HH:mm:ss" << true << when << "3/5/2024"
                                  << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
        QTest::newRow("yyyy-MM-dd") << "yyyy-MM-dd" << "HH:mm:ss" << true << when << "2024-03-05"
                                    << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
        QTest::newRow("HH:mm:ss") << "dd.MM.yyyy" << "HH:mm:ss" << false << when << "07:08:09"
                                  << QDateTime(OleDate::epoch(), QTime(7, 8, 9));
        QTest::newRow("h:mm:ss tt") << "dd.MM.yyyy" << "h:mm:ss tt" << false << when << "7:08:09"
                                    << QDateTime(OleDate::epoch(), QTime(7, 8, 9));
    }

    void valueRoundTrip()
    {
        QFETCH(QString, shortDate);
        QFETCH(QString, time);
        QFETCH(bool, dateMode);
        QFETCH(QDateTime, value);
        InstalledFormats formats(shortDate, time);
        PMDT control;
        control.setPMDate(dateMode);
        ChangeLog log(control);

        control.setValue(OleDate::fromDateTime(value));

        QTEST(control.textBox()->text(), "shown");
        QTEST(control.Value().toDateTime(), "readBack");
        // The signal passes on the full value that was set, including the half that the text does
        // not show and Value() can no longer return.
        QCOMPARE(log.values, QList<QDateTime>{value});
    }

    // None of these texts raises an error in the caller; each reads as the zero date. "31.02.2024"
    // has the right shape but names no real day.
    void unreadableTextGivesZeroDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("not a date") << "31.02.2024";
        QTest::newRow("letters") << "aa.bb.cccc";
        QTest::newRow("one separator") << "15.032024";
    }

    void unreadableTextGivesZeroDate()
    {
        QFETCH(QString, text);
        InstalledFormats formats(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"));
        PMDT control;
        control.textBox()->setText(text);
        QVERIFY(control.Value().isZero());
    }

    void plusAndMinusStepAndNeverReachTheText()
    {
        InstalledFormats formats(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"));
        PMDT control;
        // Unlocked on purpose: in a locked control a plus sign would be kept out anyway, and its
        // absence would prove nothing.
        control.PMLocked(false);
        showText(control, QStringLiteral("15.06.2024"), 0);
        QTest::keyClick(control.textBox(), Qt::Key_Plus, Qt::NoModifier);
        QCOMPARE(control.textBox()->text(), QStringLiteral("16.06.2024"));
        QTest::keyClick(control.textBox(), Qt::Key_Minus, Qt::NoModifier);
        QTest::keyClick(control.textBox(), Qt::Key_Minus, Qt::NoModifier);
        QCOMPARE(control.textBox()->text(), QStringLiteral("14.06.2024"));
    }

    // A new control is locked. Once unlocked it takes the digit as typed, even though
    // "15.06.20247" no longer fits the format.
    void typingIsRefusedUntilUnlocked()
    {
        InstalledFormats formats(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"));
        PMDT control;
        QVERIFY(control.isLocked());
        showText(control, QStringLiteral("15.06.2024"), 10);
        QTest::keyClicks(control.textBox(), QStringLiteral("7"));
        QCOMPARE(control.textBox()->text(), QStringLiteral("15.06.2024"));

        control.PMLocked(false);
        QTest::keyClicks(control.textBox(), QStringLiteral("7"));
        QCOMPARE(control.textBox()->text(), QStringLiteral("15.06.20247"));
    }

    // The bar works like a vertical scroll bar, where the upper arrow lowers the value: one below
    // the rest position steps the date up, one above steps it down.
    void spinBarStepsOncePerChange_data()
    {
        QTest::addColumn<int>("spinValue");
        QTest::addColumn<QString>("after");
        QTest::newRow("upper arrow") << PMDT::SpinRest - 1 << "16.06.2024";
        QTest::newRow("lower arrow") << PMDT::SpinRest + 1 << "14.06.2024";
        QTest::newRow("at rest") << PMDT::SpinRest << "15.06.2024";
    }

    void spinBarStepsOncePerChange()
    {
        QFETCH(int, spinValue);
        InstalledFormats formats(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"));
        PMDT control;
        showText(control, QStringLiteral("15.06.2024"), 0);
        control.spinBar()->setValue(spinValue);
        QTEST(control.textBox()->text(), "after");
        // The bar has to return to its rest position so that the next click is a change again.
        // That return must not count as a step of its own, or the text would have moved back.
        QCOMPARE(control.spinBar()->value(), PMDT::SpinRest);
    }

    void spinBarArrowClick()
    {
        InstalledFormats formats(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"));
        PMDT control;
        control.resize(150, 24);
        showText(control, QStringLiteral("15.06.2024"), 0);
        // Performs the action behind an arrow click. Two steps down in a row, from 16 to 14, work
        // only if the bar went back to rest in between.
        control.spinBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(control.textBox()->text(), QStringLiteral("16.06.2024"));
        control.spinBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        control.spinBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(control.textBox()->text(), QStringLiteral("14.06.2024"));
    }

    // An empty box has no part to step, so the text stays empty and nothing is announced.
    void emptyTextIsNotStepped()
    {
        InstalledFormats formats(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"));
        PMDT control;
        ChangeLog log(control);
        control.PMIncCh(1);
        QVERIFY(control.textBox()->text().isEmpty());
        QVERIFY(log.values.isEmpty());
    }

    void layoutPutsTheSpinBarAtTheRightEdge()
    {
        InstalledFormats formats(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"));
        PMDT control;
        control.resize(200, 30);
        control.show(); // a hidden window gets its resize when shown
        QCOMPARE(control.textBox()->geometry(), QRect(0, 0, 200, 30));
        const QRect spin = control.spinBar()->geometry();
        // The bar lies over the text box with a small margin: its right edge falls in columns 195
        // to 199, and at least one row stays free above and below it.
        QVERIFY(spin.right() < 200);
        QVERIFY(spin.right() >= 195);
        QVERIFY(spin.top() > 0);
        QVERIFY(spin.bottom() < 29);
        // Focus given to the control goes to the text box, where the keys are handled.
        QCOMPARE(control.focusProxy(), control.textBox());
    }

    // Only the two formats are installed, yet the separators expected are the ones used in them.
    // An unknown item number gives an empty string.
    void localeItems()
    {
        InstalledFormats formats(QStringLiteral("dd/MM/yyyy"), QStringLiteral("HH.mm.ss"));
        PMDT control;
        QCOMPARE(control.PMGetLocale(PMDT::LocaleShortDate), QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(control.PMGetLocale(PMDT::LocaleDateSeparator), QStringLiteral("/"));
        QCOMPARE(control.PMGetLocale(PMDT::LocaleTimeFormat), QStringLiteral("HH.mm.ss"));
        QCOMPARE(control.PMGetLocale(PMDT::LocaleTimeSeparator), QStringLiteral("."));
        QCOMPARE(control.PMGetLocale(12345), QString());
    }

    // Covers the century rule: 1900 and 2100 are divisible by 100 but not by 400 and so are no
    // leap years, while 2000 is one.
    void leapYear_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("leap");
        QTest::newRow("1900") << 1900 << false;
        QTest::newRow("2000") << 2000 << true;
        QTest::newRow("2023") << 2023 << false;
        QTest::newRow("2024") << 2024 << true;
        QTest::newRow("2100") << 2100 << false;
    }

    void leapYear()
    {
        QFETCH(int, year);
        QTEST(PMDT::LeapYear(year), "leap");
    }

    void fontIsTheTextBoxFont()
    {
        PMDT control;
        QFont f = control.Font();
        // The size is moved away from the current one, so the test cannot pass with a font that
        // was left unchanged.
        f.setPointSize(f.pointSize() + 3);
        control.SetFont(f);
        QCOMPARE(control.textBox()->font().pointSize(), f.pointSize());
        QCOMPARE(control.Font(), control.textBox()->font());
    }
};

// The control is a widget, so the main function made here has to create the application object
// before the tests run.
QTEST_MAIN(TestDateTimeSpin)
#include "test_date_time_spin.moc"
