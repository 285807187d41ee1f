/*
 * Lays two scroll bars along the right and bottom edges and turns their movements into VScroll and
 * HScroll signals. The area's size is converted between twips, which the host uses, and whole
 * pixels, which the widget has; the last size set in twips is remembered so that rounding does not
 * show.
 */
#include "task_controls/vor_scroll.h"

#include "desktop/form_helpers.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace qv {

VorScroll::VorScroll(QWidget *parent)
    : QWidget(parent)
{
    m_vscroll = new QScrollBar(Qt::Vertical, this);
    m_vscroll->setObjectName(QStringLiteral("VScroll1"));
    m_hscroll = new QScrollBar(Qt::Horizontal, this);
    m_hscroll->setObjectName(QStringLiteral("HScroll1"));
    for (QScrollBar *bar : {m_vscroll, m_hscroll}) {
        bar->setRange(0, 100);
        bar->setTracking(true);
    }
    // The range of 0 to 100 set above fits the quint8 that both signals carry.
    connect(m_vscroll, &QScrollBar::valueChanged, this, [this](int value) { Q_EMIT VScroll(quint8(value)); });
    connect(m_hscroll, &QScrollBar::valueChanged, this, [this](int value) { Q_EMIT HScroll(quint8(value)); });
    connect(m_vscroll, &QScrollBar::sliderReleased, this, [this] { Q_EMIT VScroll(quint8(m_vscroll->value())); });
    connect(m_hscroll, &QScrollBar::sliderReleased, this, [this] { Q_EMIT HScroll(quint8(m_hscroll->value())); });
    layoutBars();
}

double VorScroll::twipsPerPixel() const
{
    return twipsPerPixelX(this);
}

int VorScroll::toPixels(double twips) const
{
    return int(std::lround(twips / twipsPerPixel()));
}

// At 15 twips per pixel, a width set to 1000 is remembered as 1280 outer twips and becomes 85
// pixels; worked back from the pixels alone it would read 995.
float VorScroll::tWidth() const
{
    // A size set in twips reads back as set, not as the whole pixels it became.
    if (m_twipsWidth && toPixels(*m_twipsWidth) == width())
        return float(*m_twipsWidth - BarThickness);
    return float(std::lround(width() * twipsPerPixel()) - BarThickness);
}

void VorScroll::settWidth(float value)
{
    // Stored before the resize, so that a handler of areaResized already reads the new value.
    m_twipsWidth = double(value) + BarThickness;
    resize(toPixels(*m_twipsWidth), height());
}

float VorScroll::tHeight() const
{
    if (m_twipsHeight && toPixels(*m_twipsHeight) == height())
        return float(*m_twipsHeight - BarThickness);
    return float(std::lround(height() * twipsPerPixel()) - BarThickness);
}

void VorScroll::settHeight(float value)
{
    m_twipsHeight = double(value) + BarThickness;
    resize(width(), toPixels(*m_twipsHeight));
}

void VorScroll::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutBars();
    Q_EMIT areaResized();
}

void VorScroll::layoutBars()
{
    // Below one bar's thickness the lengths stop at 0 instead of going negative.
    const int bar = int(std::lround(BarThickness / twipsPerPixel()));
    const int w = width();
    const int h = height();
    m_vscroll->setGeometry(w - bar, 0, bar, std::max(0, h - bar));
    m_hscroll->setGeometry(0, h - bar, std::max(0, w - bar), bar);
}

} // namespace qv
