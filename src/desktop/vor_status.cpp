/*
 * Draws a percentage bar into an off-screen image and copies that image to the screen in
 * paintEvent. setPercent is the one path that redraws the bar, through paintBar, which stretches a
 * freshly made bar image over the filled share. A style change only sets a flag and a resize only
 * moves the old picture to a new surface, so both show fully after the next setPercent.
 */
#include "desktop/vor_status.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace qv {

VorStatus::VorStatus(QWidget *parent)
    : QWidget(parent)
{
    // paintEvent fills the whole rectangle itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(sizeHint());
    m_surface = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_surface.fill(palette().color(QPalette::Window));
}

void VorStatus::setPercent(quint8 value)
{
    // Clamping comes before the comparison: 150 after 100 is stored as 100 and emits nothing.
    const quint8 stored = value > 100 ? quint8(100) : value;
    const bool changed = stored != m_percent;
    m_percent = stored;
    // Runs even for an unchanged value, since the size or style may have changed since the last
    // drawing. The signal follows, so listeners already find the new surface.
    paintBar();
    if (changed)
        Q_EMIT PercentChanged(stored);
}

void VorStatus::setStyle(bool vertical)
{
    if (vertical == m_vertical)
        return;
    m_vertical = vertical;
    Q_EMIT StyleChanged(vertical);
}

void VorStatus::Refresh()
{
    repaint();
}

QSize VorStatus::sizeHint() const
{
    return QSize(200, 16);
}

void VorStatus::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.drawImage(0, 0, m_surface);
}

void VorStatus::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The surface follows the control's size but keeps its picture until the next Percent.
    QImage grown(size(), QImage::Format_ARGB32_Premultiplied);
    grown.fill(palette().color(QPalette::Window));
    QPainter p(&grown);
    // The copy is not scaled: a bar at 50 percent stays 100 wide when the control grows from 200
    // to 300, and a smaller size crops it.
    p.drawImage(0, 0, m_surface);
    p.end();
    m_surface = grown;
}

void VorStatus::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    Q_EMIT MouseDown();
}

void VorStatus::paintBar()
{
    m_surface = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_surface.fill(palette().color(QPalette::Window));
    // At 25 percent, a 200 by 16 control gets 50 pixels from the left, or, when vertical, 4 pixels
    // starting at y 12.
    const double share = m_percent / 100.0;
    const int w = width();
    const int h = height();
    QRect target;
    if (!m_vertical)
        target = QRect(0, 0, int(std::lround(share * w)), h);
    else
        target = QRect(0, h - int(std::lround(share * h)), w, int(std::lround(share * h)));
    if (!target.isEmpty()) {
        QPainter p(&m_surface);
        p.drawImage(target, barImage(m_vertical));
    }
    update();
}

QImage VorStatus::barImage(bool vertical)
{
    // A blue bar with a darker border, shaded across its thickness.
    const QSize size = vertical ? QSize(30, 600) : QSize(600, 30);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient shade(0, 0, vertical ? size.width() : 0, vertical ? 0 : size.height());
    shade.setColorAt(0.0, QColor(0x9c, 0xc4, 0xf4));
    shade.setColorAt(0.5, QColor(0x2a, 0x6c, 0xd0));
    shade.setColorAt(1.0, QColor(0x1a, 0x4a, 0x9c));
    p.fillRect(image.rect(), shade);
    p.setPen(QColor(0x10, 0x30, 0x70));
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle, so it is
    // shrunk to keep them inside the image.
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

} // namespace qv
