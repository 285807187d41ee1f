/*
 * Checks the parsers that read a date or a time by a mask such as DD.MM.YYYY or HH:MM:SS. The
 * returned text is either a message about a bad mask or a digit: "2" when all three parts were
 * read, "1" when some had to be filled in, and "0" when no value came out. The first tests pass an
 * empty value to examine the mask alone; the later ones use readable masks with good and bad
 * values. The output starts out non-zero in the table tests, so a parser that failed without
 * clearing it would be noticed.
 */
#include "core/date_time_masks.h"

#include <QTest>

using namespace qv;

class TestDateTimeMasks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dateMaskAlone_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("status");
        QTest::newRow("lower case accepted") << "dd.mm.yyyy" << "0";
        // A part is a run of one letter or a single delimiter. DD.MM. has four parts (DD, dot, MM,
        // dot), and a sixth part makes the mask too long.
        QTest::newRow("empty") << "" << "Invalid Number of Parameters";
        QTest::newRow("four parts") << "DD.MM." << "Invalid Number of Parameters";
        QTest::newRow("six parts") << "DD.MM.YY.DD" << "Mask Too Long";
        QTest::newRow("hyphen") << "DD-MM-YYYY" << "Wrong Mask Letter";
        QTest::newRow("three-letter year") << "DD.MM.YYY" << "Invalid Mask";
        QTest::newRow("one-letter year") << "D.M.Y" << "Invalid Mask";
        QTest::newRow("two delimiter kinds") << "DD.MM/YYYY" << "Repeat Delimiter";
        // Day and month must be equally long in a date mask, while a time mask may mix lengths, as
        // in H:MM:SS.
        QTest::newRow("day and month lengths") << "D.MM.YYYY" << "Invalid Length Day <> Month";
        QTest::newRow("two parts") << "DD." << "1st Delimiter is on Wrong Place";
        QTest::newRow("delimiter first") << ".DD" << "1st Delimiter is on Wrong Place";
        // A one-letter part may match one or two digits, so without delimiters the value could not
        // be cut up. DDMMYY works because each part has a fixed width.
        QTest::newRow("one letters without delimiter") << "DMYY" << "No Delimiter";
        QTest::newRow("packed") << "DDMMYY" << "0";
        QTest::newRow("day twice") << "DD.MM.DD" << "Repeated Day, Month or Year";
        QTest::newRow("three dot parts") << "DD.MM.YY." << "Mask Too Long";
        QTest::newRow("month and year") << "MM/YYYY" << "0";
        QTest::newRow("second delimiter at the end") << "DD.MMYY." << "2nd Delimiter is on Wrong Place";
        QTest::newRow("year alone") << "YYYY" << "0";
        QTest::newRow("time letter") << "HH.MM" << "Wrong Mask Letter";
        QTest::newRow("lone dot") << "." << "1st Delimiter is on Wrong Place";
        QTest::newRow("lone slash") << "/" << "1st Delimiter is on Wrong Place";
    }
    void dateMaskAlone()
    {
        QFETCH(QString, mask);
        QFETCH(QString, status);
        // An empty value must clear the date even when the mask is refused, hence the start at 42.
        OleDate date(42.0);
        QCOMPARE(ParseDateByMask(QString(), mask, date), status);
        QVERIFY(date.isZero());
    }

    void timeMaskAlone_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("status");
        QTest::newRow("full") << "hh:mm:ss" << "0";
        QTest::newRow("one letters") << "H:M:S" << "0";
        QTest::newRow("mixed lengths") << "H:MM:SS" << "0";
        QTest::newRow("packed one letters") << "HMS" << "No Delimiter";
        QTest::newRow("packed") << "HHMMSS" << "0";
        QTest::newRow("hour twice") << "HH:MM:HH" << "Repeated Hour, Month or Second";
        QTest::newRow("date letter") << "DD:MM" << "Wrong Mask Letter";
        QTest::newRow("dot") << "HH.MM" << "Wrong Mask Letter";
        QTest::newRow("six parts") << "HH:MM:SS:" << "Mask Too Long";
        QTest::newRow("three letters") << "HHH:MM" << "Invalid Mask";
        QTest::newRow("second delimiter misplaced") << "HH:MMSS:" << "2nd Delimiter is on Wrong Place";
        QTest::newRow("empty") << "" << "Invalid Number of Parameters";
        QTest::newRow("lone colon") << ":" << "1st Delimiter is on Wrong Place";
        // Upper-casing turns ß into SS and the long s into S. A parser that upper-cased the mask
        // before checking its letters could take them for seconds.
        QTest::newRow("sharp s is no second") << QString::fromUtf8("HH:MM:\u00df") << "Wrong Mask Letter";
        QTest::newRow("long s is no second") << QString::fromUtf8("HH:MM:\u017f\u017f") << "Wrong Mask Letter";
    }
    void timeMaskAlone()
    {
        QFETCH(QString, mask);
        QFETCH(QString, status);
        OleDate time(0.5);
        QCOMPARE(ParseTimeByMask(QString(), mask, time), status);
        QVERIFY(time.isZero());
    }

    void dateValues_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QDate>("date"); // invalid = the zero date value
        QTest::newRow("full") << "DD.MM.YYYY" << "01.02.2020" << "2" << QDate(2020, 2, 1);
        // A two-letter part wants exactly two digits, a one-letter part takes one or two:
        // "1.2.2020" fails here and is read by D.M.YYYY in the next row.
        QTest::newRow("DD needs two digits") << "DD.MM.YYYY" << "1.2.2020" << "0" << QDate();
        QTest::newRow("one-letter parts") << "D.M.YYYY" << "1.2.2020" << "2" << QDate(2020, 2, 1);
        QTest::newRow("month and year") << "MM/YYYY" << "02/2020" << "1" << QDate(2020, 2, 1);
        // Parts that the mask lacks are filled with day 1, month 1 and year 2000, so "05.03"
        // becomes 5 March 2000 with status 1.
        QTest::newRow("day and month") << "DD.MM" << "05.03" << "1" << QDate(2000, 3, 5);
        QTest::newRow("zero day") << "DD.MM.YYYY" << "00.02.2020" << "0" << QDate();
        // In a packed mask a zero day counts as missing and becomes 1, which lowers the status to
        // 1. With delimiters, as in the row above, the same zero refuses the whole value.
        QTest::newRow("packed zero day is filled") << "DDMMYYYY" << "00022020" << "1" << QDate(2020, 2, 1);
        // 2000 is also the year filled in when the mask has none, and on its own it gives no date,
        // unlike 2021 in the next row.
        QTest::newRow("year 2000 alone") << "YYYY" << "2000" << "0" << QDate();
        QTest::newRow("year alone") << "YYYY" << "2021" << "1" << QDate(2021, 1, 1);
        QTest::newRow("eleven characters") << "DD.MM.YYYY" << "01.02.20201" << "0" << QDate();
        // The length is checked before the mask: a value of more than ten characters answers "0"
        // even where the mask XX would bring a message.
        QTest::newRow("eleven characters, bad mask") << "XX" << "01.02.20201" << "0" << QDate();
        QTest::newRow("ends after second delimiter") << "DD.MM.YYYY" << "01.02." << "0" << QDate();
        QTest::newRow("rest does not fit") << "D.M.YYYY" << "1.2.20.20" << "0" << QDate();
        // Two-digit years have 2000 added, with no pivot year: 99 is 2099, not 1999.
        QTest::newRow("two-digit year is 20xx") << "DD/MM/YY" << "31/12/99" << "2" << QDate(2099, 12, 31);
        QTest::newRow("packed two-digit year") << "DDMMYY" << "290224" << "2" << QDate(2024, 2, 29);
        // Strict reading: a real calendar, and parts only in the mask's order.
        QTest::newRow("no 30 February") << "DD.MM.YYYY" << "30.02.2020" << "0" << QDate();
        QTest::newRow("no 29 February 2021") << "DD.MM.YYYY" << "29.02.2021" << "0" << QDate();
        QTest::newRow("no day-month swap") << "DD.MM.YYYY" << "02.13.2020" << "0" << QDate();
        QTest::newRow("month first") << "MM.DD.YYYY" << "02.13.2020" << "2" << QDate(2020, 2, 13);
        QTest::newRow("wrong delimiter in value") << "DD.MM.YYYY" << "01/02/2020" << "0" << QDate();
        QTest::newRow("letters") << "DD.MM.YYYY" << "0a.02.2020" << "0" << QDate();
        QTest::newRow("blank inside") << "D.M.YYYY" << "1 .2.2020" << "0" << QDate();
        QTest::newRow("packed wrong length") << "DDMMYY" << "1224" << "0" << QDate();
        QTest::newRow("no delimiter in value") << "DD.MM.YYYY" << "01022020" << "0" << QDate();
        QTest::newRow("nothing after first delimiter") << "DD.MM" << "05." << "0" << QDate();
        QTest::newRow("missing year part") << "DD.MM.YYYY" << "05.03" << "0" << QDate();
        QTest::newRow("zero month") << "MM/YYYY" << "00/2020" << "0" << QDate();
        QTest::newRow("leap day two-digit year") << "D/M/YY" << "29/2/24" << "2" << QDate(2024, 2, 29);
        QTest::newRow("year below 100") << "YYYY" << "0099" << "0" << QDate();
    }
    void dateValues()
    {
        QFETCH(QString, mask);
        QFETCH(QString, value);
        QFETCH(QString, status);
        QFETCH(QDate, date);
        OleDate out(12.0);
        QCOMPARE(ParseDateByMask(value, mask, out), status);
        if (date.isValid())
            QCOMPARE(out.date(), date);
        else
            QVERIFY(out.isZero());
        // A date result carries no time of day, whether the value was read or refused.
        QCOMPARE(out.time(), QTime(0, 0));
    }

    void timeValues_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QTime>("time"); // invalid = the zero date value
        QTest::newRow("full") << "HH:MM:SS" << "12:30:45" << "2" << QTime(12, 30, 45);
        QTest::newRow("hour 25") << "HH:MM:SS" << "25:00:00" << "0" << QTime();
        QTest::newRow("hours and minutes") << "HH:MM" << "12:30" << "1" << QTime(12, 30);
        QTest::newRow("packed") << "HHMMSS" << "123045" << "2" << QTime(12, 30, 45);
        // The limit for a time is eight characters, the length of HH:MM:SS.
        QTest::newRow("nine characters") << "HH:MM:SS" << "12:30:450" << "0" << QTime();
        QTest::newRow("one-digit parts") << "H:M:S" << "5:3:9" << "2" << QTime(5, 3, 9);
        QTest::newRow("one letter, two digits") << "H:MM" << "17:05" << "1" << QTime(17, 5);
        QTest::newRow("minute 60") << "HH:MM" << "12:60" << "0" << QTime();
        QTest::newRow("second 60") << "HH:MM:SS" << "12:00:60" << "0" << QTime();
        // Midnight is the day fraction zero, so the result alone looks like a refused value; the
        // status "2" tells them apart.
        QTest::newRow("midnight") << "HH:MM:SS" << "00:00:00" << "2" << QTime(0, 0);
        QTest::newRow("HH needs two digits") << "HH:MM" << "5:30" << "0" << QTime();
        QTest::newRow("ends after delimiter") << "HH:MM:SS" << "12:30:" << "0" << QTime();
        QTest::newRow("missing second part") << "HH:MM:SS" << "12:30" << "0" << QTime();
        QTest::newRow("letters") << "HH:MM" << "1a:30" << "0" << QTime();
        // A missing hour is filled with 0, giving 00:59:59 and status 1.
        QTest::newRow("minutes and seconds") << "MM:SS" << "59:59" << "1" << QTime(0, 59, 59);
        QTest::newRow("packed wrong length") << "HHMM" << "123" << "0" << QTime();
    }
    void timeValues()
    {
        QFETCH(QString, mask);
        QFETCH(QString, value);
        QFETCH(QString, status);
        QFETCH(QTime, time);
        OleDate out(3.0);
        QCOMPARE(ParseTimeByMask(value, mask, out), status);
        // QTime(0, 0) is valid and QTime() is not, so the midnight row is checked here and not as
        // a refusal. The day part has to stay at the epoch, since only a time was read.
        if (time.isValid()) {
            QCOMPARE(out.date(), OleDate::epoch());
            QCOMPARE(out.time(), time);
        } else {
            QVERIFY(out.isZero());
        }
    }

    // Case is ignored within a run as well: yYyY is one year part of four letters, not four parts.
    void maskIsReadCaseInsensitively()
    {
        OleDate a, b;
        QCOMPARE(ParseDateByMask(QStringLiteral("01.02.2020"), QStringLiteral("dd.MM.yYyY"), a), QStringLiteral("2"));
        QCOMPARE(ParseDateByMask(QStringLiteral("01.02.2020"), QStringLiteral("DD.MM.YYYY"), b), QStringLiteral("2"));
        QCOMPARE(a, b);
    }
};

QTEST_GUILESS_MAIN(TestDateTimeMasks)
#include "test_date_time_masks.moc"
