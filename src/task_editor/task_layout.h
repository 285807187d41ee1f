#pragma once

#include <QRect>
#include <QSize>

namespace qv {

// The task editor's layout rules, in twips, apart from any widget so that they can be
// checked by themselves. Positions are relative to each control's container: the
// window's client area for the bars and the page containers, the page for what lies
// in a page, Frame12 for the server-path combo and its button.
namespace TaskLayout {
inline constexpr int MinOuterWidth = 8500;
inline constexpr int MinClientHeight = 5595;
inline constexpr int LvcWidth = 500;
// The separator lines are drawn this high, whatever height the rules give them.
inline constexpr int LineThickness = 30;
// Room left between the server-path frame and the task-file list below it.
inline constexpr int Frame12Gap = 15;
} // namespace TaskLayout

// What the controls need at the least with the window's font (twips), as they report it.
// The design sizes were drawn for a narrower font: a control never gets less than this,
// and the window's minimum grows until every page holds its controls so.
struct TaskControlMinimums
{
    int toolbar2Width = 0;       // the page bar with all four buttons shown
    QSize generalPage;           // page 1 as a whole
    int text2Width = 0;          // the server-path combo
    int stepControlHeight = 0;   // one step control
    int filesHeight = 0;         // the task-file list with its tool bar
    QSize fieldEditors;          // page 3: the editors' frame, to the far edges of its controls
    int fieldListHeight = 0;     // page 3: the field list
    int entryFormWidth = 0;      // page 4: the widest row of the entry form with its margins
};

struct TaskLayoutInput
{
    int outerWidth = 0;
    int outerHeight = 0;
    int nonClientHeight = 0;
    int scaleWidth = 0; // inner width

    int toolbar2Height = 0;
    int vsc1Width = 0;
    int p1Left = 0;

    // page 3, design values kept
    int efLeft = 120;
    int efTop = 270;
    int frame4Height = 0;
    int vorLine2Top = 0;
    int combo1Left = 0;
    int combo1Width = 0;
    int et1Top = 0; // first field editor, inside Frame4

    // page 2, design values kept
    int buttonWidth = 1425;
    int buttonHeight = 345;
    int tabStripTop = 240;
    int tabRowHeight = 375; // the tabs themselves, above the step controls
    int ucLNH1Height = 60;
    int label5Left = 0;
    int label5Width = 0;
    int toolbar1Width = 0;
    int text2Top = 0;

    // page 2, the least sizes with the window's font
    QSize stepButtonLeast; // the widest and highest of the three step buttons
    int tabRowLeast = 0;
    int frame12Least = 0;  // height of the server-path frame's contents with its border

    // The least client size (ScaleWidth, client height) the pages need, beyond the
    // design minimum; see TaskClientMinimum().
    QSize leastClient;
};

struct TaskLayoutResult
{
    // The window's outer size after the minimum size rule; when it differs from the
    // input the window is resized and the layout runs again.
    QSize outerSize;

    QRect toolbar2;
    QRect vorLine1; // left, top, width
    QRect page;     // Frame2, and Frame3, Frame5 and Frame1 with it

    // page 4
    QRect vsc1;
    int p1Width = 0;

    // page 3
    QRect ef;
    QRect frame4;
    QRect vorLine2;
    int command4Left = 0;
    int command5Left = 0;
    QPoint command3;

    // page 2
    QRect tabStrip1;
    QRect stepControl; // every element of VorStep1
    QRect ucLNH1;
    QRect addBefore;   // Command1(2)
    QRect addAfter;    // Command1(0)
    QRect removeStep;  // Command1(1)
    QRect frame12;
    int text2Width = 0;
    QPoint toolbar1;   // inside Frame12
    int listView1ColumnWidth = 0;
    QRect listView1;
    QRect lvc;
};

// The whole layout of one resize.
TaskLayoutResult LayoutTaskWindow(const TaskLayoutInput &in);

// The least client size (ScaleWidth, client height) at which LayoutTaskWindow gives every
// control of every page at least its minimum and lays none over another; with the
// design minimum of the window it is the window's minimum size.
QSize TaskClientMinimum(const TaskLayoutInput &in, const TaskControlMinimums &least);

} // namespace qv
