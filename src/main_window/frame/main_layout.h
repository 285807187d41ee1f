#pragma once

#include <QRect>
#include <QSize>

namespace qv {

// The geometry rules of the main window, in twips, apart from any widget so that
// they can be checked by themselves. Positions are relative to each control's
// container (top bar, side bar, main pane or job monitor box).
namespace MainLayout {
inline constexpr int MinWidthTwips = 10750;
inline constexpr int MinHeightTwips = 8000;
inline constexpr int SplitMargin = 2000;  // least distance of the split from top and bottom
inline constexpr int SplitAtLoad = 10000;
inline constexpr int HiddenBarBorder = 90; // upper border of the bar frames, kept out of sight
} // namespace MainLayout

struct LayoutInput
{
    bool minimised = false;
    bool wholeWindow = true;
    int split = 0; // 0: take the splitter line's current top
    int splitterTop = MainLayout::SplitAtLoad;

    int windowWidth = 0;
    int windowHeight = 0;
    int nonClientHeight = 0;
    int picture1Width = 0;  // top bar (the client width)
    int picture1Height = 0; // top bar, before this layout
    int frame1Height = 0;   // document bar frame

    int picture5Width = 0;  // side bar
    int toolbar5ButtonWidth = 0;
    int toolbar5Height = 0;
    int ucLHN3Top = 0;

    int statusBar2Height = 0;
    int upDown1Width = 0;
    int addComboLeft = 0;
};

struct LayoutResult
{
    bool done = false; // false: minimised, nothing laid out
    bool wholeWindow = false;
    int paneHeight = 0;
    int split = 0;

    // side bar (whole window only)
    int picture5Width = 0;
    int foldersPicWidth = 0;
    QRect toolbar5;
    QRect ucLNH1;
    int ucLHN3Width = 0;
    QRect listView3;
    int listView3ColumnWidth = 0;
    QRect folders;

    // main pane and job monitor
    QRect jobs;
    QRect exV1;
    QRect ucLNH2;
    QRect treeView1;
    QRect listView2;
    QRect vorFolderView1;
    QRect jobTab;
    QRect richTxt;
    QRect upDown1;
    QRect statusBar2;

    // top bar (whole window only)
    int picture1Height = 0;
    QRect frame1; // Frame2 to Frame4 share it
    int barToolWidth = 0;   // WrtTools, Toolbar3, Toolbar4, tbToolBar
    int barLineLeft = 10;
    int barLineWidth = 0;   // VorLine1 to VorLine4
    int addComboWidth = 0;
};

// Limits a split to the job monitor: at most `jobsHeight` - 2000 and, when that leaves
// room, at least 2000.
int clampSplit(int split, int jobsHeight);

// LayoutPanes: the geometry of the panes and bars for one window size.
LayoutResult computeLayout(const LayoutInput &in);

// The least window size in whole pixels for the screen's twips per pixel.
QSize minimumWindowPixels(double twipsPerPixelX, double twipsPerPixelY);

} // namespace qv
