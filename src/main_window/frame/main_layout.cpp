/*
 * Works out where panes and bars go from plain numbers, without touching a widget. computeLayout
 * first settles the pane height and side bar width, then clamps the split to the job monitor and
 * derives the panes above and below it; the top bar comes last. Later steps use the results of
 * earlier ones, so their order matters.
 */
#include "main_window/frame/main_layout.h"

#include <cmath>

namespace qv {

// For a height of 9000 the split stays between 2000 and 7000: 10000 gives 7000, 500 gives 2000.
int clampSplit(int split, int jobsHeight)
{
    // In a job monitor lower than twice the margin the upper limit wins.
    if (split > jobsHeight - MainLayout::SplitMargin)
        return jobsHeight - MainLayout::SplitMargin;
    if (split < MainLayout::SplitMargin)
        return MainLayout::SplitMargin;
    return split;
}

LayoutResult computeLayout(const LayoutInput &in)
{
    LayoutResult r;
    if (in.minimised)
        return r;
    r.done = true;
    r.wholeWindow = in.wholeWindow;

    int split = in.split == 0 ? in.splitterTop : in.split;
    r.paneHeight = in.windowHeight - in.picture1Height - in.nonClientHeight;

    r.picture5Width = in.picture5Width;
    r.foldersPicWidth = in.windowWidth - in.picture5Width - 120;
    if (in.wholeWindow) {
        const int barWidth = in.toolbar5ButtonWidth;
        // A button width of 1500 in a side bar of 1000 widens the bar to 1700; the folder width is
        // then taken anew from the result.
        if (barWidth > r.picture5Width)
            r.picture5Width = barWidth + 200;
        r.foldersPicWidth = in.windowWidth - r.picture5Width - 120;
        r.toolbar5 = QRect((r.picture5Width - barWidth) / 2, r.paneHeight - in.toolbar5Height - 110, barWidth,
                           in.toolbar5Height);
        r.ucLNH1 = QRect(0, r.toolbar5.top() - 100, r.picture5Width - 150, 100);
        r.ucLHN3Width = r.picture5Width - 150;
        r.listView3 = QRect(0, in.ucLHN3Top + 50, r.picture5Width - 80,
                            r.paneHeight - in.toolbar5Height - 250 - in.ucLHN3Top);
        r.listView3ColumnWidth = r.listView3.width() - 250;
        r.folders = QRect(50, 0, r.foldersPicWidth, r.paneHeight);
    }

    r.jobs = QRect(50, 0, r.foldersPicWidth, r.paneHeight);
    // Needs the monitor height from the line before, and must precede the rectangles built on the
    // split.
    split = clampSplit(split, r.jobs.height());
    r.split = split;

    r.exV1 = QRect(30, 0, r.foldersPicWidth - 50, r.paneHeight);
    r.ucLNH2 = QRect(0, split, r.jobs.width(), 100);
    r.treeView1 = QRect(0, 25, 2750, split - 100);
    r.listView2 = QRect(r.treeView1.width() + 40, r.treeView1.top(), r.jobs.width() - r.treeView1.width() - 120,
                        r.treeView1.height());
    r.vorFolderView1 = r.listView2;
    r.jobTab = QRect(50, split + 75, r.jobs.width() - 200, r.jobs.height() - split - 400);
    r.richTxt = QRect(100, split + 100, r.jobs.width() - 300 - in.upDown1Width, r.jobTab.height() - 400);
    r.upDown1 = QRect(r.richTxt.left() + r.richTxt.width(), r.richTxt.top(), in.upDown1Width, r.richTxt.height());
    r.statusBar2 = QRect(0, r.jobs.height() - in.statusBar2Height, r.jobs.width() - 55, in.statusBar2Height);

    // A partial layout leaves the top bar fields at their defaults.
    if (!in.wholeWindow)
        return r;

    // A frame 500 high is moved up by 90 and shows 410.
    r.picture1Height = in.frame1Height - MainLayout::HiddenBarBorder;
    r.frame1 = QRect(0, -MainLayout::HiddenBarBorder, in.picture1Width, in.frame1Height);
    r.barToolWidth = r.frame1.width() - 300;
    r.barLineWidth = r.frame1.width() - 50;
    r.addComboWidth = r.frame1.width() - in.addComboLeft - 100;
    return r;
}

QSize minimumWindowPixels(double twipsPerPixelX, double twipsPerPixelY)
{
    // At 15 twips per pixel this gives 717 by 533. Both arguments must be above zero.
    return QSize(int(std::lround(MainLayout::MinWidthTwips / twipsPerPixelX)),
                 int(std::lround(MainLayout::MinHeightTwips / twipsPerPixelY)));
}

} // namespace qv
