/*
 * Draws a two-pixel etched line and passes mouse presses, moves and releases on as signals. Each
 * handler converts the position from widget pixels to twips before it emits, so receivers work in
 * units that do not depend on the screen's resolution. The widget does not move itself; that is
 * left to whoever receives the signals.
 */
#include "main_window/separator_line.h"

#include "main_window/twips.h"

#include <QMouseEvent>
#include <QPainter>

namespace qv {

SeparatorLine::SeparatorLine(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
    , m_orientation(orientation)
{
}

// The flag changes only the pointer's shape; the mouse signals are emitted whether it is set or
// not. A horizontal line gets the vertical sizing pointer, because it would be dragged up or down.
void SeparatorLine::setMouseOverPointer(bool on)
{
    m_mouseOverPointer = on;
    if (on)
        setCursor(m_orientation == Qt::Horizontal ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    else
        unsetCursor();
}

QSize SeparatorLine::sizeHint() const
{
    return m_orientation == Qt::Horizontal ? QSize(20, 2) : QSize(2, 20);
}

void SeparatorLine::paintEvent(QPaintEvent *)
{
    // An etched line: a dark stroke with a light one beside it.
    QPainter p(this);
    const QPalette &pal = palette();
    if (m_orientation == Qt::Horizontal) {
        // Centres the pair of strokes: a height of 10 gives y = 4, so rows 4 and 5 are painted.
        const int y = (height() - 2) / 2;
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(0, y, width() - 1, y);
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(0, y + 1, width() - 1, y + 1);
    } else {
        const int x = (width() - 2) / 2;
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(x, 0, x, height() - 1);
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(x + 1, 0, x + 1, height() - 1);
    }
}

// The position is cut to whole pixels first, then scaled with the factors of the screen this
// widget is on.
QPoint SeparatorLine::toTwips(const QPointF &pos) const
{
    const Twips t(this);
    return QPoint(t.fromPixelsX(int(pos.x())), t.fromPixelsY(int(pos.y())));
}

void SeparatorLine::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = toTwips(event->position());
    Q_EMIT MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void SeparatorLine::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = toTwips(event->position());
    // A move has no single button that caused it, so the set of held buttons is passed on, unlike
    // for press and release.
    Q_EMIT MouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

void SeparatorLine::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = toTwips(event->position());
    Q_EMIT MouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

} // namespace qv
