#pragma once

#include "desktop/form_helpers.h"

#include <QRect>
#include <QWidget>

#include <cmath>

namespace qv {

// Twips to pixels and back for the task editor's own geometry (1440 twips per inch).
inline int TwipsToPixelsX(const QWidget *w, int twips)
{
    return int(std::lround(twips / twipsPerPixelX(w)));
}
inline int TwipsToPixelsY(const QWidget *w, int twips)
{
    return int(std::lround(twips / twipsPerPixelY(w)));
}
inline int PixelsToTwipsX(const QWidget *w, int pixels)
{
    return int(std::lround(pixels * twipsPerPixelX(w)));
}
inline int PixelsToTwipsY(const QWidget *w, int pixels)
{
    return int(std::lround(pixels * twipsPerPixelY(w)));
}
inline QRect TwipsToPixels(const QWidget *w, const QRect &twips)
{
    return QRect(TwipsToPixelsX(w, twips.left()), TwipsToPixelsY(w, twips.top()), TwipsToPixelsX(w, twips.width()),
                 TwipsToPixelsY(w, twips.height()));
}
// Moves a child by a rectangle in twips.
inline void PlaceTwips(QWidget *child, const QRect &twips)
{
    child->setGeometry(TwipsToPixels(child, QRect(twips.topLeft(), QSize(std::max(0, twips.width()),
                                                                         std::max(0, twips.height())))));
}

} // namespace qv
