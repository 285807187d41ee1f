/*
 * Tests a scroll frame that is sized by its usable area in twips and keeps a vertical and a
 * horizontal bar along its edges. Setting the area must resize the widget to area plus bars and
 * raise areaResized, while bar movements must come out as VScroll and HScroll with the value as a
 * quint8.
 */
#include "task_controls/vor_scroll.h"

#include "desktop/form_helpers.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace qv;

class TestVorScroll : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void areaSizeRoundTrips()
    {
        VorScroll frame;
        QSignalSpy resized(&frame, &VorScroll::areaResized);
        frame.show();
        frame.settWidth(5000);
        frame.settHeight(3000);
        // The frame adds 280 twips for the bar. At 15 twips per pixel the height of 3280 rounds to
        // 219 pixels, which is 3285 twips, yet tHeight must still read exactly 3000.
        QCOMPARE(frame.width(), int(std::lround(5280 / twipsPerPixelX(&frame))));
        QCOMPARE(frame.height(), int(std::lround(3280 / twipsPerPixelY(&frame))));
        QCOMPARE(frame.tWidth(), 5000.0f);
        QCOMPARE(frame.tHeight(), 3000.0f);
        QCOMPARE(frame.property("tWidth").toFloat(), 5000.0f);
        QVERIFY(resized.count() >= 2);
    }

    void barsDockedAtRightAndBottom()
    {
        VorScroll frame;
        frame.resize(300, 200);
        frame.show();
        const QRect v = frame.VScroll1()->geometry();
        const QRect h = frame.HScroll1()->geometry();
        // QRect::right() is left + width - 1, hence 299 for a width of 300.
        QCOMPARE(v.right(), 299);
        QCOMPARE(v.top(), 0);
        QCOMPARE(v.height(), 200 - h.height());
        QCOMPARE(h.bottom(), 199);
        QCOMPARE(h.left(), 0);
        QCOMPARE(h.width(), 300 - v.width());
        QCOMPARE(frame.VScroll1()->maximum(), 100);
        QCOMPARE(frame.HScroll1()->minimum(), 0);
    }

    void draggingRaisesEveryMoveAndTheFinalValue()
    {
        VorScroll frame;
        frame.resize(300, 200);
        frame.show();
        QSignalSpy vscroll(&frame, &VorScroll::VScroll);
        QScrollBar *bar = frame.VScroll1();
        bar->setSliderDown(true);
        bar->setSliderPosition(10);
        bar->setSliderPosition(40);
        bar->setSliderPosition(70);
        bar->setSliderDown(false);
        // Three moves and the release give four signals; the release repeats the last value, 70.
        QCOMPARE(vscroll.count(), 4);
        QCOMPARE(vscroll.at(0).at(0).value<quint8>(), quint8(10));
        QCOMPARE(vscroll.at(2).at(0).value<quint8>(), quint8(70));
        QCOMPARE(vscroll.at(3).at(0).value<quint8>(), quint8(70));

        QSignalSpy hscroll(&frame, &VorScroll::HScroll);
        frame.HScroll1()->setValue(25);
        QCOMPARE(hscroll.count(), 1);
        QCOMPARE(hscroll.at(0).at(0).value<quint8>(), quint8(25));
    }
};

QTEST_MAIN(TestVorScroll)
#include "test_vor_scroll.moc"
