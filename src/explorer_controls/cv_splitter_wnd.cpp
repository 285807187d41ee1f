/*
 * Keeps the split as one number, m_left, the bar's left edge, and derives the geometry of both
 * panes and the bar from it. The setters store a value and call AdjustSplitterPosition(), which
 * measures the parent and hands over to PositionPanes(). A drag runs from BeginSplit() through
 * MoveSplitter() to EndSplit() or CancelSplit(). With tracking on, the panes follow each move;
 * otherwise only a rubber band does, and the panes move at the end. The drag limits use the client
 * width from the last adjustment, so one has to come before the first drag.
 */
#include "explorer_controls/cv_splitter_wnd.h"

#include <QFrame>
#include <QRubberBand>

#include <algorithm>
#include <cmath>

namespace qv::shelvix {

namespace {

// Whole numbers as the classic runtime rounds them: halves to the even neighbour.
int roundHalfEven(double value)
{
    // nearbyint() follows the current rounding mode, by default to nearest with ties to even: 2.5
    // gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value));
}

} // namespace

CVSplitterWnd::CVSplitterWnd() = default;

CVSplitterWnd::~CVSplitterWnd()
{
    // The rubber band is a child of the parent widget. If the parent was destroyed first, it took
    // the band along and the QPointer is null, so nothing is deleted twice.
    delete m_inverted;
}

// Stores the widgets without owning them and sets up the bar's look and the metrics. Nothing is
// positioned here; that takes a call to AdjustSplitterPosition() or one of the setters.
void CVSplitterWnd::SetControls(QWidget *hwndParent, QWidget *hwndCtrl1, QWidget *hwndCtrl2, QWidget *fra)
{
    m_parent = hwndParent;
    m_leftPane = hwndCtrl1;
    m_rightPane = hwndCtrl2;
    m_bar = fra;
    if (m_bar) {
        m_bar->setBackgroundRole(QPalette::Mid);
        m_bar->setAutoFillBackground(true);
        m_bar->setCursor(Qt::SplitHCursor);
        m_bar->raise();
    }
    if (m_parent)
        InitSplitterMetrics();
}

void CVSplitterWnd::InitSplitterMetrics()
{
    // A width chosen earlier through setWidth() is kept; otherwise the bar is 4 - 1 = 3 pixels
    // wide.
    if (m_width == 0)
        m_width = CxFrame - CxBorder;
    const auto *frame = qobject_cast<const QFrame *>(m_leftPane.data());
    m_edgeOverlap = frame && frame->frameShape() != QFrame::NoFrame ? CxBorder : 0;
    // With a bar of 3 pixels this is (136 - (8 + 3)) / 2, which is 62 in whole numbers.
    m_minPaneWidth = (CxMinTrack - (2 * CxFrame + m_width)) / 2;
}

int CVSplitterWnd::currentClientWidth() const
{
    // A parent not shown yet has not been laid out: its width is no width to measure by.
    return m_parent && m_parent->isVisible() ? m_parent->width() : 0;
}

quint8 CVSplitterWnd::Percent() const
{
    if (!m_parent)
        return 0;
    // The width is 0 while the parent is hidden. The pending percentage is answered then, and its
    // "none" value of -1 is clamped to 0.
    const int width = currentClientWidth();
    // A control without width has no position to measure: it answers what it was told.
    if (width <= 0)
        return quint8(std::clamp(m_pendingPercent, 0, 255));
    return quint8(std::clamp(roundHalfEven(double(m_left) / width * 100.0), 0, 255));
}

void CVSplitterWnd::setPercent(quint8 percent)
{
    if (!m_parent)
        return;
    const int width = currentClientWidth();
    if (width <= 0) {
        m_pendingPercent = percent;
        return;
    }
    // The position is set directly now, so an older pending percentage must not override it at the
    // next adjustment. 25 percent of a width of 400 puts the bar at 100.
    m_pendingPercent = -1;
    m_left = roundHalfEven(percent * 0.01 * width);
    AdjustSplitterPosition(true);
}

void CVSplitterWnd::setLeft(int left)
{
    if (left < 0)
        return;
    m_left = left;
    AdjustSplitterPosition(true);
}

void CVSplitterWnd::setWidth(quint8 width)
{
    if (width == 0)
        return;
    m_width = width;
    AdjustSplitterPosition(true);
}

void CVSplitterWnd::setTop(int top)
{
    if (top < 0)
        return;
    m_top = top;
    AdjustSplitterPosition(true);
}

void CVSplitterWnd::setHeightOffset(int offset)
{
    if (offset < 0)
        return;
    m_heightOffset = offset;
    AdjustSplitterPosition(true);
}

// Measures the parent again and lays everything out. It has to be called after the parent changes
// size, since nothing here listens for that.
void CVSplitterWnd::AdjustSplitterPosition(bool fUpdateCtrls)
{
    if (!m_parent)
        return;
    const QRect client = m_parent->rect();
    if (m_pendingPercent >= 0 && currentClientWidth() > 0) {
        m_left = roundHalfEven(m_pendingPercent * 0.01 * client.width());
        m_pendingPercent = -1;
    }
    // A position of 0 counts as not set, and the bar's present place is taken over.
    if (m_left == 0 && m_bar)
        m_left = m_bar->x();
    m_clientWidth = client.width();
    m_paneBottom = client.height() - m_heightOffset;
    // When the parent is too low for the top and the height offset, the panes keep their last
    // geometry.
    if (m_paneBottom >= m_top)
        PositionPanes(fUpdateCtrls);
}

// Turns a mouse position on the bar into a new left edge, cutting x to whole pixels towards zero.
// With a client width of 400, a bar of 3 and a minimum of 62, the result stays within 62 and 335.
// The upper limit is applied last, so in a parent too narrow for both minimums the right pane
// keeps its minimum and the left one gives way.
void CVSplitterWnd::newBarPosition(double x)
{
    const int barLeft = m_bar ? m_bar->x() : m_left;
    const int candidate = roundHalfEven(barLeft + std::trunc(x));
    m_left = std::min(std::max(m_minPaneWidth, candidate), m_clientWidth - (m_width + m_minPaneWidth));
}

void CVSplitterWnd::BeginSplit(double x, double y)
{
    if (!m_parent)
        return;
    m_splitting = true;
    newBarPosition(x);
    if (m_trackSplit)
        m_dragStart = m_left;
    else
        showInvertedBar(true);
}

void CVSplitterWnd::MoveSplitter(double x, double y)
{
    if (!m_splitting)
        return;
    // x is relative to the bar's actual place: it moves along when tracking and stands still under
    // the rubber band, and newBarPosition() works for both because it starts from the bar's x().
    newBarPosition(x);
    if (m_trackSplit)
        PositionPanes(true);
    else
        showInvertedBar(true);
}

void CVSplitterWnd::EndSplit(double x, double y, bool fUpdateCtrls)
{
    if (!m_splitting)
        return;
    if (!m_trackSplit)
        showInvertedBar(false);
    m_splitting = false;
    // The position is taken from the release point itself, so the result does not depend on a last
    // move having arrived.
    newBarPosition(x);
    PositionPanes(fUpdateCtrls);
}

void CVSplitterWnd::CancelSplit()
{
    if (!m_splitting)
        return;
    // Ends a mouse grab the bar may still hold, as no button release has ended the drag.
    if (m_bar)
        m_bar->releaseMouse();
    if (m_trackSplit) {
        m_left = m_dragStart;
        PositionPanes(true);
    } else {
        showInvertedBar(false);
    }
    m_splitting = false;
}

void CVSplitterWnd::showInvertedBar(bool on)
{
    if (!m_parent)
        return;
    if (!on) {
        if (m_inverted)
            m_inverted->hide();
        return;
    }
    // Created at the first use and then only hidden and shown again.
    if (!m_inverted)
        m_inverted = new QRubberBand(QRubberBand::Line, m_parent);
    m_inverted->setGeometry(m_left, m_top, m_width, m_paneBottom - m_top);
    m_inverted->show();
    m_inverted->raise();
}

void CVSplitterWnd::moveLeftPane(bool update)
{
    if (!m_leftPane)
        return;
    // A framed left pane reaches one pixel under the bar: with the bar at 100 it is 101 wide.
    m_leftPane->setGeometry(0, m_top, std::max(0, m_left + m_edgeOverlap), std::max(0, m_paneBottom - m_top));
    if (update)
        m_leftPane->update();
}

void CVSplitterWnd::moveRightPane(bool update)
{
    if (!m_rightPane)
        return;
    // The right pane starts under the bar by the same overlap and still ends at the client edge:
    // bar at 100, width 3, overlap 1 and client width 400 give x 102 and width 298.
    m_rightPane->setGeometry(m_left + m_width - m_edgeOverlap, m_top,
                             std::max(0, m_clientWidth - (m_left + m_width) + m_edgeOverlap),
                             std::max(0, m_paneBottom - m_top));
    if (update)
        m_rightPane->update();
}

void CVSplitterWnd::PositionPanes(bool fUpdateCtrls)
{
    // The shrinking pane moves first, so the panes never overlap during a drag.
    const bool movedLeft = m_left < m_lastLaidOutLeft;
    if (movedLeft)
        moveLeftPane(fUpdateCtrls);
    else
        moveRightPane(fUpdateCtrls);
    if (m_bar) {
        m_bar->setGeometry(m_left, m_top, m_width, std::max(0, m_paneBottom - m_top));
        // The panes may overlap the bar by a pixel on either side, so it has to stay on top of
        // them.
        m_bar->raise();
        if (fUpdateCtrls)
            m_bar->update();
    }
    if (movedLeft)
        moveRightPane(fUpdateCtrls);
    else
        moveLeftPane(fUpdateCtrls);
    // Remembered for the next call, which tells from it the direction of the move.
    m_lastLaidOutLeft = m_left;
}

} // namespace qv::shelvix
