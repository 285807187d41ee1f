#include "main_window/window_list/window_arrangement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <cmath>

namespace qv {

namespace {

// Splits `length` starting at `start` into `parts` pieces; the last one takes the rest.
QList<QPair<int, int>> split(int start, int length, int parts)
{
    QList<QPair<int, int>> pieces;
    const int each = length / parts;
    for (int i = 0; i < parts; ++i) {
        const int from = start + i * each;
        pieces.append({from, i == parts - 1 ? start + length - from : each});
    }
    return pieces;
}

} // namespace

QList<QRect> TileRects(int count, const QRect &area, TileDirection direction)
{
    QList<QRect> rects;
    if (count <= 0 || area.isEmpty())
        return rects;
    const int lines = count <= 3 ? count : int(std::ceil(std::sqrt(double(count))));
    const bool horizontal = direction == TileDirection::Horizontal;
    // Rows for a horizontal tile, columns for a vertical one.
    const auto linePieces = horizontal ? split(area.top(), area.height(), lines) : split(area.left(), area.width(), lines);
    int placed = 0;
    for (int line = 0; line < lines; ++line) {
        // The first lines take the smaller share, so the windows left over go last.
        const int inLine = count / lines + (line >= lines - count % lines ? 1 : 0);
        const auto cells = horizontal ? split(area.left(), area.width(), inLine) : split(area.top(), area.height(), inLine);
        for (const auto &cell : cells) {
            if (horizontal)
                rects.append(QRect(cell.first, linePieces.at(line).first, cell.second, linePieces.at(line).second));
            else
                rects.append(QRect(linePieces.at(line).first, cell.first, linePieces.at(line).second, cell.second));
            ++placed;
        }
    }
    Q_ASSERT(placed == count);
    return rects;
}

void TileSubWindows(QMdiArea *area, TileDirection direction)
{
    if (!area)
        return;
    QList<QMdiSubWindow *> windows;
    // Front to back: the active window gets the first place.
    const QList<QMdiSubWindow *> stack = area->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stack.crbegin(); it != stack.crend(); ++it)
        if (!(*it)->isMinimized() && !(*it)->isHidden())
            windows.append(*it);
    const QList<QRect> rects = TileRects(int(windows.size()), area->viewport()->rect(), direction);
    for (int i = 0; i < windows.size(); ++i) {
        if (windows.at(i)->isMaximized())
            windows.at(i)->showNormal();
        windows.at(i)->setGeometry(rects.at(i));
    }
}

bool CloseChildWindowNow(QWidget *form)
{
    if (!form)
        return true;
    QWidget *frame = qobject_cast<QMdiSubWindow *>(form->parentWidget());
    if (!frame)
        frame = form;
    QPointer<QWidget> window = frame;
    if (!frame->close())
        return false;
    delete window.data(); // null when closing deleted it already
    return true;
}

} // namespace qv
