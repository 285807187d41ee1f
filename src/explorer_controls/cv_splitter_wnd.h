#pragma once

#include <QPointer>
#include <QWidget>

class QRubberBand;

namespace qv::shelvix {

// Places two panes side by side in a parent widget with a bar between them that the
// user drags. All positions are pixels in the parent; the panes are moved directly,
// not through a layout. The bar keeps its pixel position when the parent is resized.
class CVSplitterWnd
{
public:
    // Window metrics of the classic desktop, which the bar's sizes are built from.
    static constexpr int CxFrame = 4;
    static constexpr int CxBorder = 1;
    static constexpr int CxMinTrack = 136;

    CVSplitterWnd();
    ~CVSplitterWnd();
    CVSplitterWnd(const CVSplitterWnd &) = delete;
    CVSplitterWnd &operator=(const CVSplitterWnd &) = delete;

    void SetControls(QWidget *hwndParent, QWidget *hwndCtrl1, QWidget *hwndCtrl2, QWidget *fra);

    quint8 Percent() const;
    void setPercent(quint8 percent);
    int Left() const { return m_left; }
    void setLeft(int left);
    quint8 Width() const { return quint8(m_width); }
    void setWidth(quint8 width);
    int Top() const { return m_top; }
    void setTop(int top);
    int HeightOffset() const { return m_heightOffset; }
    void setHeightOffset(int offset);
    int MinPaneWidth() const { return m_minPaneWidth; }
    int EdgeOverlap() const { return m_edgeOverlap; }

    void AdjustSplitterPosition(bool fUpdateCtrls);

    bool Splitting() const { return m_splitting; }
    bool TrackSplit() const { return m_trackSplit; }
    void setTrackSplit(bool fTrackSplit) { m_trackSplit = fTrackSplit; }

    // x is the mouse position on the bar, in pixels.
    void BeginSplit(double x, double y);
    void MoveSplitter(double x, double y);
    void EndSplit(double x, double y, bool fUpdateCtrls);
    void CancelSplit();

private:
    void InitSplitterMetrics();
    void newBarPosition(double x);
    void PositionPanes(bool fUpdateCtrls);
    void moveLeftPane(bool update);
    void moveRightPane(bool update);
    void showInvertedBar(bool on);
    int currentClientWidth() const;

    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_leftPane;
    QPointer<QWidget> m_rightPane;
    QPointer<QWidget> m_bar;
    QPointer<QRubberBand> m_inverted;
    int m_left = 0;
    int m_width = 0;
    int m_top = 0;
    int m_heightOffset = 0;
    int m_clientWidth = 0;
    int m_paneBottom = 0;
    int m_edgeOverlap = 0;
    int m_minPaneWidth = 0;
    bool m_trackSplit = false;
    bool m_splitting = false;
    int m_dragStart = 0;
    int m_lastLaidOutLeft = 0;
    // A percentage set while the parent had no width yet (or was not shown, so not laid
    // out): applied at the first layout with a width instead of turning into a split at
    // 0 or at a percentage of a make-believe width.
    int m_pendingPercent = -1;
};

} // namespace qv::shelvix
