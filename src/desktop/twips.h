#pragma once

#include <QRect>

#include <cmath>

class QWidget;

namespace qv {

// Screen twips: the main window keeps all its geometry in them (1440 per inch).
class Twips
{
public:
    // The screen's twips per pixel for `widget` (its screen, else the primary one).
    explicit Twips(const QWidget *widget);
    Twips(double perPixelX, double perPixelY)
        : m_x(perPixelX)
        , m_y(perPixelY)
    {
    }

    double perPixelX() const { return m_x; }
    double perPixelY() const { return m_y; }

    int toPixelsX(int twips) const { return int(std::lround(twips / m_x)); }
    int toPixelsY(int twips) const { return int(std::lround(twips / m_y)); }
    int fromPixelsX(int pixels) const { return int(std::lround(pixels * m_x)); }
    int fromPixelsY(int pixels) const { return int(std::lround(pixels * m_y)); }

    QRect toPixels(const QRect &twips) const
    {
        return QRect(toPixelsX(twips.left()), toPixelsY(twips.top()), toPixelsX(twips.width()),
                     toPixelsY(twips.height()));
    }

private:
    double m_x = 15.0;
    double m_y = 15.0;
};

} // namespace qv
