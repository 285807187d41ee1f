#include "desktop/twips.h"

#include "desktop/form_helpers.h"

namespace qv {

Twips::Twips(const QWidget *widget)
    : m_x(twipsPerPixelX(widget))
    , m_y(twipsPerPixelY(widget))
{
    // A screen without a resolution would make every length zero; keep 96 dpi then.
    if (m_x <= 0)
        m_x = 15.0;
    if (m_y <= 0)
        m_y = 15.0;
}

} // namespace qv
