#include "desktop/separator_line.h"

#include "desktop/form_helpers.h"

#include <QMouseEvent>
#include <QPainter>

namespace qv {

namespace {

constexpr double LineTwips = 30.0;
constexpr int DesignX1 = 0; // the dark line starts at the left edge

} // namespace

VorLine::VorLine(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(thickness());
    // Moves are reported whether a button is held or not: the host decides what a move means.
    setMouseTracking(true);
}

int VorLine::thickness() const
{
    return qMax(1, qRound(LineTwips / twipsPerPixelY(this)));
}

bool VorLine::MouseOverPointer() const
{
    return testAttribute(Qt::WA_SetCursor) && cursor().shape() != Qt::ArrowCursor;
}

void VorLine::setMouseOverPointer(bool vNewB)
{
    if (vNewB)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

QSize VorLine::sizeHint() const
{
    return QSize(100, thickness());
}

QSize VorLine::minimumSizeHint() const
{
    return QSize(0, thickness());
}

QLine VorLine::Line3() const
{
    // The line spans the control with equal margins.
    return QLine(DesignX1, 0, width() - DesignX1, 0);
}

QLine VorLine::Line4() const
{
    // One screen pixel below the dark line.
    return Line3().translated(0, 1);
}

void VorLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The height is not the host's to choose; a screen of another density can change it.
    if (height() != thickness())
        setFixedHeight(thickness());
}

void VorLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(Line3());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(Line4());
}

QPointF VorLine::toTwips(const QPointF &pixels) const
{
    return QPointF(pixels.x() * twipsPerPixelX(this), pixels.y() * twipsPerPixelY(this));
}

void VorLine::mousePressEvent(QMouseEvent *event)
{
    const QPointF t = toTwips(event->position());
    Q_EMIT MouseDown(event->button(), event->modifiers(), t.x(), t.y());
}

void VorLine::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF t = toTwips(event->position());
    Q_EMIT MouseMove(event->buttons(), event->modifiers(), t.x(), t.y());
}

void VorLine::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF t = toTwips(event->position());
    Q_EMIT MouseUp(event->button(), event->modifiers(), t.x(), t.y());
}

VorLine *namedLine(QWidget *parent, const QString &objectName)
{
    auto *line = new VorLine(parent);
    line->setObjectName(objectName);
    return line;
}

} // namespace qv
