/*
 * Checks how an area is divided into tiles and how those tiles are given to real child windows. A
 * data table fixes the exact rectangles for a 600 by 400 area, including uneven counts and the
 * empty case. The window test then takes its expected positions from the same TileRects function,
 * so it covers only which windows are placed and in what order, while the table vouches for the
 * numbers.
 */
#include "main_window/window_list/window_arrangement.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

using namespace qv;

class TestWindowArrangement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tiles_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QList<QRect>>("rects");
        // The direction travels through the table as an int and is cast back in tiles().
        const int h = int(TileDirection::Horizontal), v = int(TileDirection::Vertical);
        QTest::newRow("one fills the area") << 1 << h << QList<QRect>{QRect(0, 0, 600, 400)};
        QTest::newRow("two one above the other") << 2 << h << QList<QRect>{QRect(0, 0, 600, 200), QRect(0, 200, 600, 200)};
        QTest::newRow("two side by side") << 2 << v << QList<QRect>{QRect(0, 0, 300, 400), QRect(300, 0, 300, 400)};
        // 400 / 3 is 133 with 1 left over: the rows start at 0, 133 and 266, and the last is 400 -
        // 266 = 134 high, so no gap remains at the bottom.
        QTest::newRow("three rows, the last takes the odd pixel")
            << 3 << h << QList<QRect>{QRect(0, 0, 600, 133), QRect(0, 133, 600, 133), QRect(0, 266, 600, 134)};
        QTest::newRow("three columns") << 3 << v
                                       << QList<QRect>{QRect(0, 0, 200, 400), QRect(200, 0, 200, 400), QRect(400, 0, 200, 400)};
        QTest::newRow("four in a grid") << 4 << h
                                        << QList<QRect>{QRect(0, 0, 300, 200), QRect(300, 0, 300, 200), QRect(0, 200, 300, 200),
                                                        QRect(300, 200, 300, 200)};
        // The first row holds the single window at full width; later rows hold two of 300 each.
        QTest::newRow("five horizontally: 1, 2, 2 per row")
            << 5 << h
            << QList<QRect>{QRect(0, 0, 600, 133), QRect(0, 133, 300, 133), QRect(300, 133, 300, 133), QRect(0, 266, 300, 134),
                            QRect(300, 266, 300, 134)};
        // The same split turned by a quarter: 600 / 3 gives 200 per column without a remainder.
        QTest::newRow("five vertically: 1, 2, 2 per column")
            << 5 << v
            << QList<QRect>{QRect(0, 0, 200, 400), QRect(200, 0, 200, 200), QRect(200, 200, 200, 200), QRect(400, 0, 200, 200),
                            QRect(400, 200, 200, 200)};
        // No windows give an empty list, not an empty rectangle.
        QTest::newRow("none") << 0 << h << QList<QRect>{};
    }
    void tiles()
    {
        QFETCH(int, count);
        QFETCH(int, direction);
        QFETCH(QList<QRect>, rects);
        QCOMPARE(TileRects(count, QRect(0, 0, 600, 400), TileDirection(direction)), rects);
    }

    void tilingPlacesTheWindowsFrontFirstAndSkipsMinimisedOnes()
    {
        QMdiArea area;
        area.resize(600, 400);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QList<QMdiSubWindow *> subs;
        for (int i = 0; i < 3; ++i) {
            subs << area.addSubWindow(new QLabel(QString::number(i)));
            subs.last()->show();
        }
        // One window of each state: 0 maximised and in front, 1 minimised, 2 normal.
        subs.at(1)->showMinimized();
        subs.at(0)->showMaximized();
        area.setActiveSubWindow(subs.at(0));
        // The expected tiles come from the viewport, not from 600 by 400, as a frame can make it
        // smaller than the area.
        const QRect viewport = area.viewport()->rect();

        TileSubWindows(&area, TileDirection::Vertical);

        QVERIFY(!subs.at(0)->isMaximized());
        QVERIFY(subs.at(1)->isMinimized());
        // Two tiles, not three: the minimised window gets no share. Window 0 is in front and takes
        // the left half, window 2 the right.
        const QList<QRect> expected = TileRects(2, viewport, TileDirection::Vertical);
        QCOMPARE(subs.at(0)->geometry(), expected.at(0));
        QCOMPARE(subs.at(2)->geometry(), expected.at(1));
    }
};

QTEST_MAIN(TestWindowArrangement)
#include "test_window_arrangement.moc"
