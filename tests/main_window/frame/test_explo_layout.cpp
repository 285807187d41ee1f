// The pane layout: split limits, least window size, and what follows the splitter.

#include "fake_main_window_services.h"
#include "instant_poll_waiter.h"
#include "main_window/frame/explo.h"
#include "main_window/frame/main_layout.h"
#include "main_window/frame/main_panes.h"
#include "main_window/job_monitor/report_view.h"
#include "desktop/separator_line.h"
#include "desktop/twips.h"

#include <QMdiArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>

using namespace qv;

// Checks the pane layout on two levels: clampSplit, minimumWindowPixels and computeLayout are
// called with plain numbers, then a real Explo window is resized and its splitter dragged by
// emitted mouse signals. Layout numbers are twips, 15 to a pixel at 96 dpi, while window sizes are
// pixels. The first two tests take their rows from their _data slots. The other two build on their
// own earlier steps: layoutRules keeps changing one LayoutInput, and the window test carries the
// split from one drag to the next, so their order counts.
class TestExploLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows fix which limit is tried first: a split under 2000 becomes 2000 and stays so, and
    // only otherwise is one beyond jobsHeight - 2000 cut to that. From a height of 4000 up the
    // limits do not cross and the order makes no difference.
    void splitIsClamped_data()
    {
        QTest::addColumn<int>("split");
        QTest::addColumn<int>("jobsHeight");
        QTest::addColumn<int>("expected");
        QTest::newRow("dragged too high") << 500 << 10000 << 2000;
        QTest::newRow("dragged too low") << 9500 << 10000 << 8000;
        QTest::newRow("load value in a low monitor") << 10000 << 6000 << 4000;
        QTest::newRow("inside the limits") << 5000 << 10000 << 5000;
        QTest::newRow("on the upper limit") << 2000 << 10000 << 2000;
        QTest::newRow("on the lower limit") << 8000 << 10000 << 8000;
        // 2500 is not under 2000, so only the bottom limit applies: 3000 - 2000 = 1000, even
        // though that is less than 2000.
        QTest::newRow("monitor lower than 4000: upper rule wins") << 2500 << 3000 << 1000;
        // 100 is raised to 2000 and is not cut to 1000 afterwards; applying both limits in turn
        // would give 1000 and fail this row.
        QTest::newRow("monitor lower than 4000, split above both limits") << 100 << 3000 << 2000;
    }
    void splitIsClamped()
    {
        QFETCH(int, split);
        QFETCH(int, jobsHeight);
        QFETCH(int, expected);
        QCOMPARE(clampSplit(split, jobsHeight), expected);
    }

    // The rows fit 10750 by 8000 twips divided by the twips per pixel and rounded to the nearest
    // pixel: 10750 / 15 = 716.67 gives 717, and 8000 / 15 = 533.33 gives 533.
    void leastWindowSize_data()
    {
        QTest::addColumn<double>("perPixelX");
        QTest::addColumn<double>("perPixelY");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("96 dpi") << 15.0 << 15.0 << QSize(717, 533);
        QTest::newRow("120 dpi") << 12.0 << 12.0 << QSize(896, 667);
        QTest::newRow("144 dpi") << 10.0 << 10.0 << QSize(1075, 800);
        // Each axis uses its own scale: the height is 8000 / 7.5 = 1066.67, so 1067, while the
        // width stays 717.
        QTest::newRow("unequal axes") << 15.0 << 7.5 << QSize(717, 1067);
    }
    void leastWindowSize()
    {
        QFETCH(double, perPixelX);
        QFETCH(double, perPixelY);
        QFETCH(QSize, pixels);
        QCOMPARE(minimumWindowPixels(perPixelX, perPixelY), pixels);
    }

    void layoutRules()
    {
        LayoutInput in;
        in.windowWidth = 15000;
        in.windowHeight = 11000;
        in.nonClientHeight = 600;
        in.picture1Width = 14880;
        in.picture1Height = 900;
        in.frame1Height = 990;
        in.picture5Width = 1950;
        in.toolbar5ButtonWidth = 1500;
        in.toolbar5Height = 3600;
        in.ucLHN3Top = 400;
        in.statusBar2Height = 300;
        in.upDown1Width = 255;
        in.addComboLeft = 900;
        // The result must come from splitterTop: clamping this 0 would give 2000, but the split
        // expected below is 7500, which is 10000 cut to the bottom limit.
        in.split = 0;
        in.splitterTop = 10000;
        const LayoutResult r = computeLayout(in);
        QVERIFY(r.done);
        // With these inputs the pane is 9500 high and 12930 wide, which puts the split at 9500 -
        // 2000 = 7500.
        QCOMPARE(r.paneHeight, 11000 - 900 - 600);
        QCOMPARE(r.foldersPicWidth, 15000 - 1950 - 120);
        QCOMPARE(r.split, r.paneHeight - 2000);
        // Tree, list and folder view always share top and height.
        QCOMPARE(r.listView2.top(), r.treeView1.top());
        QCOMPARE(r.listView2.height(), r.treeView1.height());
        QCOMPARE(r.vorFolderView1, r.listView2);
        QCOMPARE(r.treeView1, QRect(0, 25, 2750, r.split - 100));
        QCOMPARE(r.listView2.left(), 2750 + 40);
        QCOMPARE(r.jobTab.top(), r.split + 75);
        QCOMPARE(r.jobTab.height(), r.jobs.height() - r.split - 400);
        QCOMPARE(r.richTxt.top(), r.split + 100);
        QCOMPARE(r.upDown1.left(), r.richTxt.left() + r.richTxt.width());
        QCOMPARE(r.statusBar2.top(), r.jobs.height() - 300);
        QCOMPARE(r.statusBar2.width(), r.jobs.width() - 55);
        QCOMPARE(r.exV1, QRect(30, 0, r.foldersPicWidth - 50, r.paneHeight));
        // The side bar: buttons centred 110 above the bottom, the list ends above them.
        QCOMPARE(r.toolbar5, QRect((1950 - 1500) / 2, r.paneHeight - 3600 - 110, 1500, 3600));
        QCOMPARE(r.ucLNH1.top(), r.toolbar5.top() - 100);
        // The list runs from 450 for 5250 twips, so it ends at 5700, above the buttons that start
        // at 5790.
        QCOMPARE(r.listView3, QRect(0, 450, 1950 - 80, r.paneHeight - 3600 - 250 - 400));
        QCOMPARE(r.listView3ColumnWidth, r.listView3.width() - 250);
        // The top bar is 90 lower than the frames, whose upper border is out of sight.
        QCOMPARE(r.picture1Height, 990 - 90);
        QCOMPARE(r.frame1, QRect(0, -90, 14880, 990));
        QCOMPARE(r.barToolWidth, 14880 - 300);
        QCOMPARE(r.addComboWidth, 14880 - 900 - 100);

        // A wider side-bar button widens the side bar.
        in.toolbar5ButtonWidth = 2500;
        // 2500 needs 200 more, hence 2700. The earlier button of 1500 would have needed only 1700,
        // so the side bar kept its 1950.
        QCOMPARE(computeLayout(in).picture5Width, 2700);
        // Only the job monitor part when the whole-window flag is off.
        in.wholeWindow = false;
        // The wide button from the step above is still set, yet the tree must equal the one in r:
        // its place does not depend on the width of the side bar.
        const LayoutResult part = computeLayout(in);
        QCOMPARE(part.picture1Height, 0);
        QCOMPARE(part.treeView1, r.treeView1);
        // A minimised window is not laid out.
        in.minimised = true;
        QVERIFY(!computeLayout(in).done);
    }

    void windowFollowsResizesAndTheSplitter()
    {
        test::InstantPollWaiter waiter;
        // Declared before the window, which is given its address, so that it is destroyed after
        // the window.
        test::FakeMainWindowServices services;
        Explo window(&services);
        window.MDIForm_Load(QString());
        window.resize(1000, 800);
        MainPanes &p = window.panes();
        const Twips t(&window);
        // Both lambdas read the widgets anew at each call, so the checks after a drag or a resize
        // see the current geometry.
        auto splitTwips = [&] { return p.splitterTop(t); };
        auto jobsHeight = [&] { return t.fromPixelsY(p.Jobs->height()); };

        // Drag the splitter far up: it stops 2000 below the top on release.
        Q_EMIT p.ucLNH2->MouseDown(Qt::LeftButton, Qt::NoModifier, 0, 0);
        QVERIFY(window.SplitterDragging());
        // The offset is relative to the line: taking away its own position and adding 500 aims at
        // 500 twips below the top, short of the limit.
        Q_EMIT p.ucLNH2->MouseMove(Qt::LeftButton, Qt::NoModifier, 0, -splitTwips() + 500);
        Q_EMIT p.ucLNH2->MouseUp(Qt::LeftButton, Qt::NoModifier, 0, 0);
        QVERIFY(!window.SplitterDragging());
        // Widgets sit on whole pixels, so a position read back in twips may be off by up to one
        // pixel, 15 twips at 96 dpi.
        QVERIFY(qAbs(splitTwips() - 2000) <= 15);
        // Two pixels of leeway here, because the tree's height and the line's position are each
        // rounded.
        QVERIFY(qAbs(t.fromPixelsY(p.TreeView1->height()) - (splitTwips() - 100)) <= 30);

        // Another button than the left one alone does not move the line.
        const int before = splitTwips();
        Q_EMIT p.ucLNH2->MouseDown(Qt::RightButton, Qt::NoModifier, 0, 0);
        Q_EMIT p.ucLNH2->MouseMove(Qt::RightButton, Qt::NoModifier, 0, 3000);
        Q_EMIT p.ucLNH2->MouseUp(Qt::RightButton, Qt::NoModifier, 0, 0);
        // No leeway this time: the line must not have moved at all.
        QCOMPARE(splitTwips(), before);

        // Drag it far down: it stops 2000 above the bottom.
        Q_EMIT p.ucLNH2->MouseDown(Qt::LeftButton, Qt::NoModifier, 0, 0);
        // 20000 twips is further than the whole 800 pixel window is high, 12000 twips at 96 dpi,
        // so the drag aims past the bottom.
        Q_EMIT p.ucLNH2->MouseMove(Qt::LeftButton, Qt::NoModifier, 0, 20000);
        Q_EMIT p.ucLNH2->MouseUp(Qt::LeftButton, Qt::NoModifier, 0, 0);
        QVERIFY(qAbs(splitTwips() - (jobsHeight() - 2000)) <= 15);

        // A lower window moves the split up with the bottom.
        window.resize(1000, 650);
        // The split was resting on its bottom limit, so a lower window must push it up. 650 pixels
        // is still above the least height of 533 at 96 dpi.
        QVERIFY(qAbs(splitTwips() - (jobsHeight() - 2000)) <= 15);
        // A larger one keeps it.
        const int kept = splitTwips();
        window.resize(1100, 900);
        // Growing moves the bottom limit away from the split, which then lies inside the limits
        // and is not stretched in proportion.
        QCOMPARE(splitTwips(), kept);

        // The panes fill the client area beside the side bar, down to its bottom.
        QCOMPARE(p.FoldersPic->geometry().bottom(), p.client->height() - 1);
        QCOMPARE(p.mdiArea->geometry(), QRect(p.Picture5->width(), p.Picture1->height(),
                                              p.client->width() - p.Picture5->width(),
                                              p.client->height() - p.Picture1->height()));
        QVERIFY(p.FoldersPic->geometry().right() <= p.client->width());
        // QRect::bottom() is top + height - 1, the last row inside, so being less than the height
        // means that the buttons end within the side bar.
        QVERIFY(p.Toolbar5->geometry().bottom() < p.Picture5->height());
        QVERIFY(p.ListView3->geometry().bottom() < p.ucLNH1->geometry().top());
        QVERIFY(p.JobTab->geometry().bottom() <= p.StatusBar2->geometry().top());
    }

private:
};

QTEST_MAIN(TestExploLayout)
#include "test_explo_layout.moc"
