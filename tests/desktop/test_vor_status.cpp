/*
 * Drives the percent bar VorStatus and measures the result on the image that surface() returns, by
 * counting pixels that differ from the palette's Window colour. The direction set by setStyle
 * takes effect on the image only with the next setPercent, so the order of these two calls matters
 * in the tests.
 */
#include "desktop/vor_status.h"

#include <QSignalSpy>
#include <QTest>

using namespace qv;

namespace {

// The share of the surface that differs from the background, counted on a column
// (horizontal bar) or a row (vertical bar).
int filledAlongX(const VorStatus &bar, QRgb background)
{
    // Walks the middle row, so each filled column counts once; the comparison adds 0 or 1.
    const QImage s = bar.surface();
    int n = 0;
    for (int x = 0; x < s.width(); ++x)
        n += s.pixel(x, s.height() / 2) != background;
    return n;
}

int filledAlongY(const VorStatus &bar, QRgb background)
{
    const QImage s = bar.surface();
    int n = 0;
    for (int y = 0; y < s.height(); ++y)
        n += s.pixel(s.width() / 2, y) != background;
    return n;
}

} // namespace

class TestVorStatus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The values above 100 still fit the quint8 that setPercent takes, so they reach the cap
    // without wrapping.
    void percentIsCapped_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("stored");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("42") << 42 << 42;
        QTest::newRow("100") << 100 << 100;
        QTest::newRow("101") << 101 << 100;
        QTest::newRow("250") << 250 << 100;
    }

    void percentIsCapped()
    {
        QFETCH(int, set);
        QFETCH(int, stored);
        VorStatus bar;
        bar.resize(200, 20);
        QSignalSpy changed(&bar, &VorStatus::PercentChanged);
        bar.setPercent(quint8(set));
        QCOMPARE(int(bar.Percent()), stored);
        // A new bar already stands at 0, so setting 0 is no change and emits nothing.
        QCOMPARE(changed.size(), stored == 0 ? 0 : 1);
        const QRgb bg = bar.palette().color(QPalette::Window).rgb();
        // The bar is 200 pixels wide, two for each percent: 42 fills 84 columns, and 250 is capped
        // to 100 and fills 200.
        QCOMPARE(filledAlongX(bar, bg), stored * 2);
    }

    // Sets both values by property name, which must go through the same setters: each change emits
    // its signal once.
    void propertiesRoundTrip()
    {
        VorStatus bar;
        QSignalSpy percent(&bar, &VorStatus::PercentChanged);
        QSignalSpy style(&bar, &VorStatus::StyleChanged);
        QVERIFY(bar.setProperty("Percent", QVariant::fromValue<quint8>(30)));
        QCOMPARE(bar.property("Percent").toInt(), 30);
        QVERIFY(bar.setProperty("Style", true));
        QCOMPARE(bar.property("Style").toBool(), true);
        QCOMPARE(percent.size(), 1);
        QCOMPARE(style.size(), 1);
    }

    void verticalFillsFromTheBottom()
    {
        VorStatus bar;
        bar.resize(40, 200);
        const QRgb bg = bar.palette().color(QPalette::Window).rgb();
        bar.setStyle(true);
        bar.setPercent(25);
        // 25 percent of 200 rows is 50, the rows 150 to 199. Row 149 is therefore the first one
        // still in the background colour.
        QCOMPARE(filledAlongY(bar, bg), 50);
        const QImage s = bar.surface();
        QVERIFY(s.pixel(20, 199) != bg);
        QVERIFY(s.pixel(20, 149) == bg);
        QVERIFY(s.pixel(0, 180) != bg && s.pixel(39, 180) != bg); // full width
    }

    void styleAloneDoesNotRepaint()
    {
        VorStatus bar;
        bar.resize(200, 20);
        const QRgb bg = bar.palette().color(QPalette::Window).rgb();
        bar.setPercent(50);
        const QImage before = bar.surface();
        bar.setStyle(true);
        QCOMPARE(bar.surface(), before);
        // The same value is set again on purpose: setPercent has to redraw even when the percent
        // does not change, since this is what applies the new style. Half of the height of 20
        // gives 10 rows.
        bar.setPercent(50);
        QVERIFY(bar.surface() != before);
        QCOMPARE(filledAlongY(bar, bg), 10);
    }

    void mouseDown()
    {
        VorStatus bar;
        QSignalSpy down(&bar, &VorStatus::MouseDown);
        QTest::mousePress(&bar, Qt::LeftButton);
        QCOMPARE(down.size(), 1);
    }
};

QTEST_MAIN(TestVorStatus)
#include "test_vor_status.moc"
