/*
 * Runs VbFormat over tables of value, format string and expected text, one table for dates and one
 * for numbers. The rows hold only while the formats set up in initTestCase are current, so these
 * are installed before the first row and withdrawn in cleanupTestCase. A last slot formats with
 * comma and point exchanged, on a copy that leaves the shared member unchanged.
 */
#include "platform/locale_formats.h"
#include "platform/vb_format.h"

#include <QTest>

using namespace qv;

class TestVbFormat : public QObject
{
    Q_OBJECT

    LocaleFormats m_formats;

private Q_SLOTS:
    void initTestCase()
    {
        // Fixed regional formats so results do not depend on the machine.
        m_formats.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        // Day first, although the locale is American: 1 February must come out as 01/02/2020, so a
        // result in the locale's own month-first order would fail.
        m_formats.shortDate = QStringLiteral("dd/MM/yyyy");
        m_formats.longDate = QStringLiteral("dddd, d MMMM yyyy");
        m_formats.longTime = QStringLiteral("HH:mm:ss");
        m_formats.decimalPoint = QLatin1Char('.');
        m_formats.groupSeparator = QLatin1Char(',');
        // The formats are a member and not a local, so the address passed here stays valid through
        // every slot.
        LocaleFormats::setCurrent(&m_formats);
    }
    void cleanupTestCase() { LocaleFormats::setCurrent(nullptr); }

    void dates_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // Day, month, hour, minute and second are all different single digits, so a swapped field
        // or a missing leading zero shows in the result.
        const QDateTime t(QDate(2020, 2, 1), QTime(7, 5, 9));
        // The same letters have two meanings: mm after yyyy is the month, 02, and mm after hh is
        // the minute, 05.
        QTest::newRow("timestamp") << t << "yyyy-mm-dd hh:mm:ss" << "2020-02-01 07:05:09";
        QTest::newRow("short date") << t << "ddddd" << "01/02/2020";
        QTest::newRow("time") << t << "ttttt" << "07:05:09";
        QTest::newRow("short date and time") << t << "ddddd ttttt" << "01/02/2020 07:05:09";
        QTest::newRow("duration style") << t << "H:mm:ss" << "7:05:09";
        QTest::newRow("weekday") << t << "dddd" << "Saturday";
        QTest::newRow("short weekday") << t << "ddd" << "Sat";
        QTest::newRow("month name") << t << "mmmm yyyy" << "February 2020";
        // With no hour in front, the ss that follows is what makes m the minute 5 and not the
        // month 2.
        QTest::newRow("minute before second") << t << "m:ss" << "5:09";
        QTest::newRow("n is minute") << t << "nn" << "05";
        QTest::newRow("12-hour") << QDateTime(QDate(2020, 2, 1), QTime(15, 0)) << "h:nn AM/PM" << "3:00 PM";
        // Hour 0 is written as 12, and the marker takes its case from the format: am here, PM in
        // the row above.
        QTest::newRow("12-hour midnight") << QDateTime(QDate(2020, 2, 1), QTime(0, 30)) << "hh:nn am/pm" << "12:30 am";
        // Quotes and backslash both make literals; unquoted, the n of "on" would be a minute.
        QTest::newRow("quoted text") << t << "\"on\" d\\.m" << "on 1.2";
        QTest::newRow("two-digit year") << t << "yy" << "20";
        QTest::newRow("long date") << t << "dddddd" << "Saturday, 1 February 2020";
        QTest::newRow("general with time") << t << "c" << "01/02/2020 07:05:09";
    }
    void dates()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        // The value passes through OleDate first, so a second lost in that conversion would fail
        // these rows too.
        QCOMPARE(VbFormat::formatDate(OleDate::fromDateTime(value), format), expected);
    }

    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two digits") << 5.0 << "00" << "05";
        QTest::newRow("four digits") << 42.0 << "0000" << "0042";
        // The zeros set a minimum width and never cut digits off.
        QTest::newRow("more digits than places") << 12345.0 << "00" << "12345";
        QTest::newRow("plain 0") << 7.0 << "0" << "7";
        // A tie goes away from zero here, so 2.5 gives 3 and -2.5 gives -3; rounding half to even
        // would give 2 and -2.
        QTest::newRow("rounds half away from zero") << 2.5 << "0" << "3";
        QTest::newRow("negative rounds away") << -2.5 << "0" << "-3";
        QTest::newRow("two places") << 1.0 << "0.00" << "1.00";
        QTest::newRow("two places rounded") << 1.236 << "0.00" << "1.24";
        QTest::newRow("hash places") << 1.5 << "#.##" << "1.5";
        // A # prints no zero of its own: 0.5 loses its leading zero, and 0 under a lone # becomes
        // empty text.
        QTest::newRow("hash zero") << 0.5 << "#.##" << ".5";
        QTest::newRow("hash integer") << 0.0 << "#" << "";
        QTest::newRow("grouping") << 1234567.891 << "#,##0.00" << "1,234,567.89";
        QTest::newRow("small grouping") << 999.0 << "#,##0" << "999";
        // The value is scaled before it is rounded: 0.256 becomes 25.6, then 26%.
        QTest::newRow("percent") << 0.256 << "0%" << "26%";
        // The second section gets the magnitude without a minus sign, so the brackets alone mark
        // the negative.
        QTest::newRow("negative section") << -5.0 << "0;(0)" << "(5)";
        QTest::newRow("zero section") << 0.0 << "0;-0;\"none\"" << "none";
        QTest::newRow("negative without section") << -1.5 << "0.0" << "-1.5";
        // The sign is decided after rounding: -0.001 becomes 0.00, not -0.00.
        QTest::newRow("negative rounding to zero") << -0.001 << "0.00" << "0.00";
        QTest::newRow("literal around") << 3.0 << "\"x\"0\"y\"" << "x3y";
        QTest::newRow("general") << 1.25 << "" << "1.25";
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(VbFormat::formatNumber(value, format), expected);
    }

    void localeSeparatorsAreUsed()
    {
        LocaleFormats de = m_formats;
        de.decimalPoint = QLatin1Char(',');
        de.groupSeparator = QLatin1Char('.');
        LocaleFormats::setCurrent(&de);
        // Comma and point in the format string keep their meaning in every locale; only the output
        // changes, so 1234.5 gives 1.234,50.
        QCOMPARE(VbFormat::formatNumber(1234.5, QStringLiteral("#,##0.00")), QStringLiteral("1.234,50"));
        // A min of "1" does not come back from "0.00": the field check relies on that.
        QVERIFY(VbFormat::formatNumber(1.0, QStringLiteral("0.00")) != QStringLiteral("1"));
        LocaleFormats::setCurrent(&m_formats);
    }
};

QTEST_GUILESS_MAIN(TestVbFormat)
#include "test_vb_format.moc"
