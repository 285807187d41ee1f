#pragma once

#include <QList>
#include <QRect>

class QMdiArea;
class QWidget;

namespace qv {

// The Window menu's tiles. Qt's MDI area offers one tiling of its own, which chooses
// the grid itself; the workstation offers both directions of the classic MDI frame.
enum class TileDirection {
    Horizontal, // the windows one above the other, each as wide as the area
    Vertical,   // the windows side by side, each as high as the area
};

// The places of `count` windows tiled in `area`. Up to three windows make strips; more
// make a grid of as many rows (Horizontal) or columns (Vertical) as the square root of
// the count rounded up, the later rows or columns taking the windows left over. Pixels
// that do not divide evenly go to the last strip of each line.
QList<QRect> TileRects(int count, const QRect &area, TileDirection direction);

// Tiles the area's windows that are not minimised, in their stacking order from the
// front (the active window first); a maximised window is restored first.
void TileSubWindows(QMdiArea *area, TileDirection direction);

// Closes a child window's frame (or the window itself outside a frame) and, when it
// closed, deletes it at once, so that its opened-files entry is gone now and not at
// the next turn of the event loop. False when the window stayed open.
bool CloseChildWindowNow(QWidget *form);

} // namespace qv
