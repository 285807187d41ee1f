/*
 * Supplies the application's icon and desktop name, with a picture painted in code behind the
 * theme's own. install() sets both, icon() asks ThemeIcons with drawn() as the fallback, and
 * drawn() runs draw() once for each size.
 */
#include "desktop/program_icon.h"

#include "desktop/theme_icons.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qv::ProgramIcon {

namespace {

// The picture the registration installs in the icon theme, drawn on a square of side 48
// (the painter is scaled).
void draw(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1b, 0x3f, 0x7a), 2));
    p.setBrush(QColor(0x2a, 0x5d, 0xb0));
    p.drawRoundedRect(QRectF(3, 3, 42, 42), 8, 8);
    p.setPen(Qt::NoPen);
    const qreal opacities[] = {1.0, 0.85, 0.7};
    for (int i = 0; i < 3; ++i) {
        p.setOpacity(opacities[i]);
        p.setBrush(Qt::white);
        // The bars start at y 12, 21.5 and 31; each is 5 high, which leaves gaps of 4.5.
        p.drawRoundedRect(QRectF(10, 12 + 9.5 * i, 20, 5), 2, 2);
    }
    // The painter keeps the last bar's 0.7, which would make the arrow translucent too.
    p.setOpacity(1.0);
    QPainterPath arrow;
    arrow.moveTo(33, 16);
    arrow.lineTo(41, 24);
    arrow.lineTo(33, 32);
    arrow.closeSubpath();
    p.setBrush(QColor(0x8f, 0xd1, 0x6a));
    p.drawPath(arrow);
}

} // namespace

QString themeName()
{
    return QStringLiteral("quorvane-workstation");
}

QString desktopFileName()
{
    return QStringLiteral("quorvane-workstation");
}

QIcon drawn()
{
    // Painted on the first call and kept. Pixmaps need the application object, so that call must
    // come after it exists.
    static const QIcon made = [] {
        QIcon icon;
        for (const int side : {16, 24, 32, 48, 64}) {
            QPixmap pixmap(side, side);
            // A new pixmap's contents are undefined, and the tile's rounded corners leave parts
            // unpainted.
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.scale(side / 48.0, side / 48.0);
            draw(p);
            p.end();
            icon.addPixmap(pixmap);
        }
        return icon;
    }();
    return made;
}

QIcon icon()
{
    return ThemeIcons::icon(themeName(), drawn());
}

void install()
{
    QGuiApplication::setDesktopFileName(desktopFileName());
    QApplication::setWindowIcon(icon());
}

} // namespace qv::ProgramIcon
