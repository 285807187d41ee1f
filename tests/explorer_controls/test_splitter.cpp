// The splitter's geometry: where the panes and the bar go for a percentage, a position or
// a drag, and what a control without width keeps.

#include "explorer_controls/cv_splitter_wnd.h"

#include <QFrame>
#include <QTest>
#include <QTreeView>

using namespace qv::shelvix;

namespace {

// Checks how a splitter places a left pane, a bar and a right pane inside a parent widget. Form
// supplies real widgets, which a test hands to a CVSplitterWnd through SetControls before it sets
// a percentage or a pixel position or plays a drag. The results are then read back both from the
// widgets' geometry and from the splitter's own values, since the two can differ during a drag. A
// drag runs in a fixed order: BeginSplit, MoveSplitter, then EndSplit or CancelSplit.
struct Form
{
    Form(int w, int h)
    {
        parent.resize(w, h);
        left = new QFrame(&parent);
        // Without a frame the edge overlap is 0, so the expected rectangles meet the bar exactly;
        // a framed pane would shift them by a pixel.
        left->setFrameShape(QFrame::NoFrame);
        right = new QWidget(&parent);
        bar = new QFrame(&parent);
        // The splitter does not lay out from the size of a parent that was never shown, so the
        // geometry tests need a visible one.
        parent.show();
    }
    // Owns the three widgets below as their Qt parent, which is why they are plain pointers that
    // nobody deletes.
    QWidget parent;
    QFrame *left;
    QWidget *right;
    QFrame *bar;
};

} // namespace

class TestSplitter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void metrics()
    {
        Form f(600, 400);
        CVSplitterWnd s;
        s.SetControls(&f.parent, f.left, f.right, f.bar);
        QCOMPARE(int(s.Width()), 3);
        // Integer division: (136 - 11) / 2 = 62, the same limit at which the drag test expects the
        // bar to stop.
        QCOMPARE(s.MinPaneWidth(), (136 - (2 * 4 + 3)) / 2);
        // The local tree is declared after the form, so it is destroyed first and the parent does
        // not delete it again.
        QCOMPARE(s.EdgeOverlap(), 0);
        // A framed left pane overlaps its frame edge with the bar.
        QTreeView tree(&f.parent);
        CVSplitterWnd framed;
        framed.SetControls(&f.parent, &tree, f.right, f.bar);
        QCOMPARE(framed.EdgeOverlap(), 1);
    }

    void geometry_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("heightOffset");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QRect>("left");
        QTest::addColumn<QRect>("bar");
        QTest::addColumn<QRect>("right");
        QTest::addColumn<int>("percentBack");
        // 35% of 600 is 210; the bar takes 3 pixels, the right pane gets 600 - 213 = 387, and the
        // height is 400 - 20 = 380.
        QTest::newRow("35% of 600") << 600 << 400 << 20 << 35 << QRect(0, 0, 210, 380) << QRect(210, 0, 3, 380)
                                    << QRect(213, 0, 387, 380) << 35;
        // The exact half 100.5 rounds to the even 100. Read back, 100 of 201 is 49.75%, which
        // rounds to 50 again.
        QTest::newRow("halves to even: 50% of 201") << 201 << 100 << 0 << 50 << QRect(0, 0, 100, 100)
                                                     << QRect(100, 0, 3, 100) << QRect(103, 0, 98, 100) << 50;
        QTest::newRow("0% keeps the bar where it is") << 500 << 300 << 0 << 0 << QRect(0, 0, 0, 300)
                                                      << QRect(0, 0, 3, 300) << QRect(3, 0, 497, 300) << 0;
        // The bar lands just outside the parent, and the right pane's width stops at 0 instead of
        // becoming 400 - 403 = -3.
        QTest::newRow("100%") << 400 << 300 << 25 << 100 << QRect(0, 0, 400, 275) << QRect(400, 0, 3, 275)
                              << QRect(403, 0, 0, 275) << 100;
        // 109.89 rounds up to 110, and 110 of 333 reads back as 33.
        QTest::newRow("33% of 333") << 333 << 200 << 0 << 33 << QRect(0, 0, 110, 200) << QRect(110, 0, 3, 200)
                                    << QRect(113, 0, 220, 200) << 33;
    }
    void geometry()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, heightOffset);
        QFETCH(int, percent);
        Form f(width, height);
        CVSplitterWnd s;
        s.SetControls(&f.parent, f.left, f.right, f.bar);
        s.setHeightOffset(heightOffset);
        s.setPercent(quint8(percent));
        QTEST(f.left->geometry(), "left");
        QTEST(f.bar->geometry(), "bar");
        QTEST(f.right->geometry(), "right");
        QTEST(int(s.Percent()), "percentBack");
    }

    void theBarKeepsItsPixelsWhenTheParentGrows()
    {
        Form f(600, 400);
        CVSplitterWnd s;
        s.SetControls(&f.parent, f.left, f.right, f.bar);
        s.setPercent(35);
        f.parent.resize(1200, 400);
        s.AdjustSplitterPosition(true);
        QCOMPARE(s.Left(), 210);
        QCOMPARE(f.right->geometry(), QRect(213, 0, 987, 400));
        // The percentage is worked out anew from the kept pixels: 210 of 1200 is 17.5%, rounded to
        // 18.
        QCOMPARE(int(s.Percent()), 18);
    }

    void settersIgnoreImpossibleValues()
    {
        Form f(600, 400);
        CVSplitterWnd s;
        s.SetControls(&f.parent, f.left, f.right, f.bar);
        // A valid position other than 0 comes first, so that a rejected -1 can be told from a
        // reset to 0.
        s.setLeft(120);
        s.setLeft(-1);
        s.setTop(-1);
        s.setHeightOffset(-1);
        s.setWidth(0);
        QCOMPARE(s.Left(), 120);
        QCOMPARE(s.Top(), 0);
        QCOMPARE(s.HeightOffset(), 0);
        QCOMPARE(int(s.Width()), 3);
    }

    void percentWithoutParent()
    {
        CVSplitterWnd s;
        s.setPercent(40);
        // With no parent to measure against, the percentage is dropped, not remembered.
        QCOMPARE(int(s.Percent()), 0);
    }

    // A control laid out before it has a width neither divides by zero nor turns the
    // split into 0; the split is applied once the width is known.
    void zeroWidthKeepsTheSplit()
    {
        // Also a parent not shown yet, whose size is nobody's choice.
        {
            QWidget hidden;
            hidden.resize(100, 30);
            CVSplitterWnd s;
            QFrame bar(&hidden);
            s.SetControls(&hidden, nullptr, nullptr, &bar);
            s.setPercent(35);
            QCOMPARE(int(s.Percent()), 35);
            hidden.resize(1000, 300);
            hidden.show();
            s.AdjustSplitterPosition(true);
            // 35% of the new width 1000. Had the size before showing counted, the bar would have
            // been fixed at 35 pixels.
            QCOMPARE(s.Left(), 350);
        }
        Form f(0, 0);
        CVSplitterWnd s;
        s.SetControls(&f.parent, f.left, f.right, f.bar);
        s.setPercent(35);
        QCOMPARE(int(s.Percent()), 35);
        f.parent.resize(400, 300);
        s.AdjustSplitterPosition(true);
        QCOMPARE(s.Left(), 140);
        QCOMPARE(int(s.Percent()), 35);
        QCOMPARE(f.bar->geometry(), QRect(140, 0, 3, 300));
    }

    void dragStopsAtTheMinimumPaneWidths_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("left");
        QTest::newRow("inside") << 40.0 << 250;
        // The drag asks for 210 - 500 = -290 and is held at the minimum pane width.
        QTest::newRow("beyond the left edge") << -500.0 << 62;
        // The drag asks for 1110; the bar stops at 535, which leaves 62 pixels to its right.
        QTest::newRow("beyond the right edge") << 900.0 << 600 - 3 - 62;
    }
    void dragStopsAtTheMinimumPaneWidths()
    {
        QFETCH(double, x);
        Form f(600, 400);
        CVSplitterWnd s;
        s.SetControls(&f.parent, f.left, f.right, f.bar);
        s.setLeft(210);
        s.setTrackSplit(true);
        s.BeginSplit(0, 0);
        QVERIFY(s.Splitting());
        s.MoveSplitter(x, 0);
        // The mouse is over the moved bar now: its position is relative to it.
        s.EndSplit(0, 0, true);
        QVERIFY(!s.Splitting());
        QTEST(s.Left(), "left");
        QCOMPARE(f.bar->x(), s.Left());
        QCOMPARE(f.right->x(), s.Left() + 3);
    }

    void cancelInLiveModePutsThePanesBack()
    {
        Form f(600, 400);
        CVSplitterWnd s;
        s.SetControls(&f.parent, f.left, f.right, f.bar);
        s.setLeft(210);
        s.setTrackSplit(true);
        s.BeginSplit(0, 0);
        s.MoveSplitter(100, 0);
        QCOMPARE(f.bar->x(), 310);
        s.CancelSplit();
        QVERIFY(!s.Splitting());
        QCOMPARE(s.Left(), 210);
        QCOMPARE(f.bar->x(), 210);
        QCOMPARE(f.left->width(), 210);
    }

    void cancelInInvertedModeLeavesThePanes()
    {
        Form f(600, 400);
        CVSplitterWnd s;
        s.SetControls(&f.parent, f.left, f.right, f.bar);
        s.setLeft(210);
        s.setTrackSplit(false);
        s.BeginSplit(0, 0);
        s.MoveSplitter(100, 0);
        QCOMPARE(f.bar->x(), 210); // only the inverted bar follows the mouse
        s.CancelSplit();
        QCOMPARE(f.bar->x(), 210);
        // In this mode the splitter's own position keeps the dragged value, 210 + 100, while the
        // widgets stay at 210.
        QCOMPARE(s.Left(), 310);
    }

    void aParentTooLowMovesNothing()
    {
        Form f(600, 10);
        CVSplitterWnd s;
        s.SetControls(&f.parent, f.left, f.right, f.bar);
        const QRect before = f.right->geometry();
        // A top of 20 in a parent 10 pixels high would leave the panes a negative height, so the
        // layout is skipped.
        s.setTop(20);
        QCOMPARE(f.right->geometry(), before);
    }
};

QTEST_MAIN(TestSplitter)
#include "test_splitter.moc"
