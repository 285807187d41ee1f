/*
 * Checks the number, date and time formats taken from a locale, the removal of the time zone from
 * a time pattern, and the replacement of the current formats. Formats installed with setCurrent
 * are what current() returns until a null pointer takes them away again.
 */
#include "platform/locale_formats.h"

#include <QTest>

using namespace qv;

class TestLocaleFormats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void timeZoneLettersRemoved_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        // The blank beside the zone letter goes with it, at either end of the pattern.
        QTest::newRow("zone last") << "h:mm:ss AP t" << "h:mm:ss AP";
        QTest::newRow("zone first") << "t HH:mm:ss" << "HH:mm:ss";
        QTest::newRow("long zone") << "HH:mm:ss tttt" << "HH:mm:ss";
        // Text in single quotes is literal in a Qt pattern, so this t is no time zone.
        QTest::newRow("quoted t stays") << "HH 'it' mm" << "HH 'it' mm";
        QTest::newRow("no zone") << "HH:mm:ss" << "HH:mm:ss";
    }
    void timeZoneLettersRemoved()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(LocaleFormats::withoutTimeZone(pattern), expected);
    }

    void fromLocaleTakesSeparatorsAndPatterns()
    {
        const LocaleFormats de = LocaleFormats::fromLocale(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(de.decimalPoint, QLatin1Char(','));
        QCOMPARE(de.groupSeparator, QLatin1Char('.'));
        QVERIFY(!de.shortDate.isEmpty());
        QVERIFY(!de.longTime.contains(QLatin1Char('t')));
        const LocaleFormats us = LocaleFormats::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(us.decimalPoint, QLatin1Char('.'));
        QVERIFY(!us.longTime.contains(QLatin1Char('t')));
    }

    void installedFormatsWin()
    {
        LocaleFormats fixed;
        fixed.shortDate = QStringLiteral("yyyy|MM|dd");
        // The installed formats reach beyond this test, so they are taken away again before
        // `fixed` goes out of scope.
        LocaleFormats::setCurrent(&fixed);
        QCOMPARE(LocaleFormats::current().shortDate, QStringLiteral("yyyy|MM|dd"));
        LocaleFormats::setCurrent(nullptr);
        QVERIFY(LocaleFormats::current().shortDate != QStringLiteral("yyyy|MM|dd"));
    }
};

QTEST_GUILESS_MAIN(TestLocaleFormats)
#include "test_locale_formats.moc"
