/*
 * Works out how many twips one pixel covers on a widget's screen, or on the primary screen when
 * the widget gives none.
 */
#include "main_window/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qv {

Twips::Twips(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        // With 1440 twips to the inch, 96 dots per inch give 15 twips per pixel. A resolution that
        // is not positive leaves the factor at its initial value.
        const double dpiX = screen->logicalDotsPerInchX();
        const double dpiY = screen->logicalDotsPerInchY();
        if (dpiX > 0)
            m_x = 1440.0 / dpiX;
        if (dpiY > 0)
            m_y = 1440.0 / dpiY;
    }
}

} // namespace qv
