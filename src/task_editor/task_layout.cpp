#include "task_editor/task_layout.h"

#include <algorithm>

namespace qv {

TaskLayoutResult LayoutTaskWindow(const TaskLayoutInput &in)
{
    TaskLayoutResult r;

    // Window and common parts.
    r.outerSize = QSize(std::max(in.outerWidth, TaskLayout::MinOuterWidth),
                        std::max(in.outerHeight, in.nonClientHeight + TaskLayout::MinClientHeight));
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
    const int listHeight = pageHeight / 4;
    r.tabStrip1 = QRect(100, in.tabStripTop, pageWidth - 200, pageHeight - 700 - listHeight - in.buttonHeight);
    r.stepControl = QRect(180, r.tabStrip1.top() + 375, pageWidth - 400, r.tabStrip1.height() - 430);
    r.ucLNH1 = QRect(120, r.tabStrip1.top() + r.tabStrip1.height() + 100, pageWidth - 240, in.ucLNH1Height);
    const int buttonTop = r.ucLNH1.top() + in.ucLNH1Height + 100;
    r.addBefore = QRect(180, buttonTop, in.buttonWidth, in.buttonHeight);
    r.addAfter = QRect(r.addBefore.left() + in.buttonWidth + 50, buttonTop, in.buttonWidth, in.buttonHeight);
    r.removeStep = QRect(r.addAfter.left() + in.buttonWidth + 50, buttonTop, in.buttonWidth, in.buttonHeight);
    r.frame12 = QRect(r.removeStep.left() + in.buttonWidth + 100, buttonTop - 150,
                      pageWidth - (3 * (in.buttonWidth + 50) + r.addBefore.left() + 200), 0);
    r.text2Width = r.frame12.width() - in.toolbar1Width - 200 - in.label5Width;
    r.toolbar1 = QPoint(in.label5Left + in.label5Width + 100 + r.text2Width, in.text2Top);
    const int listWidth = r.tabStrip1.width() - TaskLayout::LvcWidth - 100;
    r.listView1 = QRect(100, pageHeight - listHeight - 100, listWidth, listHeight);
    r.listView1ColumnWidth = listWidth - 1000;
    r.lvc = QRect(r.listView1.left() + listWidth + 100, r.listView1.top() + 100, TaskLayout::LvcWidth, 0);
    return r;
}

} // namespace qv
