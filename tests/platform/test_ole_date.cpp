/*
 * Checks dates held as a double that counts days from 30 December 1899, with the time of day as
 * the fraction, against Qt's date and time types in both directions.
 */
#include "platform/ole_date.h"

#include <QTest>

using namespace qv;

class TestOleDate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knownValues_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QDateTime>("dateTime");
        QTest::newRow("day 0") << 0.0 << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
        QTest::newRow("day 2") << 2.0 << QDateTime(QDate(1900, 1, 1), QTime(0, 0));
        QTest::newRow("noon") << 0.5 << QDateTime(QDate(1899, 12, 30), QTime(12, 0));
        QTest::newRow("2020-02-01") << 43862.0 << QDateTime(QDate(2020, 2, 1), QTime(0, 0));
        QTest::newRow("with time") << 43862.75 << QDateTime(QDate(2020, 2, 1), QTime(18, 0));
        // The fraction counts forward within the day even for negative values: -1.25 is day -1, 29
        // December, plus a quarter day, 06:00.
        QTest::newRow("before day 0") << -1.25 << QDateTime(QDate(1899, 12, 29), QTime(6, 0));
    }
    void knownValues()
    {
        QFETCH(double, value);
        QFETCH(QDateTime, dateTime);
        QCOMPARE(OleDate(value).toDateTime(), dateTime);
        QCOMPARE(OleDate::fromDateTime(dateTime).value(), value);
    }

    void timeAloneIsOnDayZero()
    {
        const OleDate t = OleDate::fromTime(QTime(12, 30, 45));
        QCOMPARE(t.date(), OleDate::epoch());
        QCOMPARE(t.time(), QTime(12, 30, 45));
        // 12:30:45 is 45045 seconds, and 45045 / 86400 is about 0.5214.
        QVERIFY(t.value() > 0.52 && t.value() < 0.53);
    }

    void roundingNearMidnightMovesToNextDay()
    {
        // 1e-10 of a day is under 9 microseconds, so the time rounds to midnight. The date has to
        // move along, or the result would be almost a day early.
        const OleDate almost(1.0 - 1e-10);
        QCOMPARE(almost.date(), QDate(1899, 12, 31));
        QCOMPARE(almost.time(), QTime(0, 0));
    }

    void zeroIsDefault()
    {
        QVERIFY(OleDate().isZero());
        QCOMPARE(OleDate::fromDate(QDate()), OleDate());
    }
};

QTEST_GUILESS_MAIN(TestOleDate)
#include "test_ole_date.moc"
