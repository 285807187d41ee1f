#include "task_editor/task_layout.h"

#include <algorithm>

namespace qv {

namespace {

// Page 2's sizes: the design's, or the controls' least where that is more.
struct StepRow
{
    int buttonWidth;
    int buttonHeight;
    int tabRow;
    int height;       // the row of buttons as the tab strip's height leaves room for it
    int frame12Above; // how far the server-path frame starts above the buttons
};

StepRow stepRow(const TaskLayoutInput &in)
{
    StepRow row;
    row.buttonWidth = std::max(in.buttonWidth, in.stepButtonLeast.width());
    row.buttonHeight = std::max(in.buttonHeight, in.stepButtonLeast.height());
    row.tabRow = std::max(in.tabRowHeight, in.tabRowLeast);
    // The frame starts 150 above the buttons, but never on the separator line.
    row.frame12Above = std::min(150, in.ucLNH1Height + 100 - TaskLayout::LineThickness);
    // From the frame's top to the task-file list there are the row, 100 and the frame's
    // part above the buttons; the frame's contents must fit in there.
    const int frameRoom = 100 - TaskLayout::Frame12Gap + row.frame12Above;
    row.height = std::max(row.buttonHeight, in.frame12Least - frameRoom);
    return row;
}

} // namespace

TaskLayoutResult LayoutTaskWindow(const TaskLayoutInput &in)
{
    TaskLayoutResult r;

    // Window and common parts.
    const int nonClientWidth = in.outerWidth - in.scaleWidth;
    r.outerSize = QSize(std::max({in.outerWidth, TaskLayout::MinOuterWidth, in.leastClient.width() + nonClientWidth}),
                        std::max({in.outerHeight, in.nonClientHeight + TaskLayout::MinClientHeight,
                                  in.nonClientHeight + in.leastClient.height()}));
    const int clientHeight = r.outerSize.height() - in.nonClientHeight;
    const int scaleWidth = in.scaleWidth + (r.outerSize.width() - in.outerWidth);

    r.toolbar2 = QRect(100, 50, r.outerSize.width() - 300, in.toolbar2Height);
    r.vorLine1 = QRect(60, r.toolbar2.top() + in.toolbar2Height + 50, scaleWidth - 120, 0);
    r.page = QRect(50, r.vorLine1.top() + 100, scaleWidth - 100, clientHeight - r.vorLine1.top() - 100);
    const int pageWidth = r.page.width();
    const int pageHeight = r.page.height();

    // Page 4: the scroll bar along the right edge, the panel beside it.
    r.vsc1 = QRect(pageWidth - in.vsc1Width, 0, in.vsc1Width, pageHeight);
    r.p1Width = pageWidth - in.p1Left - in.vsc1Width - 100;

    // Page 3: the list fills the page above the editor frame.
    const int efHeight = pageHeight - in.efTop - in.frame4Height - 150;
    const int efWidth = pageWidth - in.efLeft - 150;
    r.ef = QRect(in.efLeft, in.efTop, efWidth, efHeight);
    r.frame4 = QRect(in.efLeft, in.efTop + efHeight + 25, efWidth, in.frame4Height);
    r.vorLine2 = QRect(60, in.vorLine2Top, efWidth - 120, 0);
    r.command4Left = in.combo1Left + in.combo1Width + 150;
    r.command5Left = r.command4Left;
    r.command3 = QPoint(r.command4Left, in.et1Top);

    // Page 2: tab strip over the step controls, the buttons and the server path, then
    // the task files in the lower quarter.
    const StepRow row = stepRow(in);
    const int bw = row.buttonWidth;
    const int listHeight = pageHeight / 4;
    r.tabStrip1 = QRect(100, in.tabStripTop, pageWidth - 200, pageHeight - 700 - listHeight - row.height);
    // The step controls keep their bottom edge when the tabs need more than the design.
    r.stepControl = QRect(180, r.tabStrip1.top() + row.tabRow, pageWidth - 400,
                          r.tabStrip1.height() - 55 - row.tabRow);
    r.ucLNH1 = QRect(120, r.tabStrip1.top() + r.tabStrip1.height() + 100, pageWidth - 240, in.ucLNH1Height);
    const int buttonTop = r.ucLNH1.top() + in.ucLNH1Height + 100;
    r.addBefore = QRect(180, buttonTop, bw, row.buttonHeight);
    r.addAfter = QRect(r.addBefore.left() + bw + 50, buttonTop, bw, row.buttonHeight);
    r.removeStep = QRect(r.addAfter.left() + bw + 50, buttonTop, bw, row.buttonHeight);
    const int listTop = pageHeight - listHeight - 100;
    const int frame12Top = buttonTop - row.frame12Above;
    r.frame12 = QRect(r.removeStep.left() + bw + 100, frame12Top, pageWidth - (3 * (bw + 50) + r.addBefore.left() + 200),
                      listTop - TaskLayout::Frame12Gap - frame12Top);
    r.text2Width = r.frame12.width() - in.toolbar1Width - 200 - in.label5Width;
    r.toolbar1 = QPoint(in.label5Left + in.label5Width + 100 + r.text2Width, in.text2Top);
    const int listWidth = r.tabStrip1.width() - TaskLayout::LvcWidth - 100;
    r.listView1 = QRect(100, listTop, listWidth, listHeight);
    r.listView1ColumnWidth = listWidth - 1000;
    r.lvc = QRect(r.listView1.left() + listWidth + 100, r.listView1.top() + 100, TaskLayout::LvcWidth, 0);
    return r;
}

QSize TaskClientMinimum(const TaskLayoutInput &in, const TaskControlMinimums &least)
{
    const StepRow row = stepRow(in);
    const int nonClientWidth = in.outerWidth - in.scaleWidth;

    // Widths of the page containers.
    const int frame12Width = in.label5Width + least.text2Width + in.toolbar1Width + 200;
    const int pageWidth = std::max({least.generalPage.width(),
                                    3 * (row.buttonWidth + 50) + 180 + 200 + frame12Width,
                                    in.efLeft + least.fieldEditors.width() + 150,
                                    least.entryFormWidth + in.vsc1Width});
    // The page bar is as wide as the narrower of its two rules allows.
    const int scaleWidth = std::max({pageWidth + 100, least.toolbar2Width + 150,
                                     least.toolbar2Width + 300 - nonClientWidth});

    // Heights: page 2 gives the step controls what is left above the buttons and the
    // task files a quarter of the page.
    const int aboveSteps = 700 + row.height + row.tabRow + 55;
    int stepsPage = std::max(0, (4 * (aboveSteps + least.stepControlHeight)) / 3 - 4);
    while (stepsPage - stepsPage / 4 - aboveSteps < std::max(0, least.stepControlHeight)
           || stepsPage / 4 < least.filesHeight)
        ++stepsPage;
    const int pageHeight = std::max({least.generalPage.height(), stepsPage,
                                     in.efTop + least.fieldListHeight + 150 + in.frame4Height});
    return QSize(scaleWidth, pageHeight + in.toolbar2Height + 200);
}

} // namespace qv
