#include "desktop/separator_line_vertical.h"

#include "desktop/form_helpers.h"

#include <QPainter>

namespace qv {

namespace {

constexpr double LineTwips = 30.0;
constexpr int DesignY1 = 0; // the dark line starts at the top edge

} // namespace

ucLNV::ucLNV(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Only at creation: a host that widens the line later keeps its width.
    resize(thickness(), height());
}

int ucLNV::thickness() const
{
    return qMax(1, qRound(LineTwips / twipsPerPixelX(this)));
}

QSize ucLNV::sizeHint() const
{
    return QSize(thickness(), 100);
}

QSize ucLNV::minimumSizeHint() const
{
    return QSize(thickness(), 0);
}

QLine ucLNV::Line3() const
{
    return QLine(0, DesignY1, 0, height() - DesignY1);
}

QLine ucLNV::Line4() const
{
    // One screen pixel to the right of the dark line.
    return Line3().translated(1, 0);
}

void ucLNV::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(Line3());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(Line4());
}

} // namespace qv
