/*
 * Maps tree image keys, a row's failed flag and the tab to icon names, and turns a name into an
 * icon. Given a name, themed returns a deferred icon at once; when its picture is made, the theme
 * lookup receives the name together with a built-in drawing. That drawing comes from drawn, which
 * has draw paint one 16-unit picture at four sizes. Both icon functions keep their results in
 * static tables without a lock, so they belong on the GUI thread, as QPixmap does.
 */
#include "main_window/job_monitor/tool_images.h"

#include "desktop/deferred_icon.h"
#include "desktop/theme_icons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qv::ToolImages {

namespace {

const QString ServerName = QStringLiteral("network-server");
const QString UserName = QStringLiteral("user-identity");
const QString FolderName = QStringLiteral("folder");
const QString ErrorName = QStringLiteral("dialog-error");
const QString InformationName = QStringLiteral("dialog-information");
const QString DocumentName = QStringLiteral("text-x-generic");

// Draws the image of `name` on a square of side 16 (the painter is scaled).
void draw(QPainter &p, const QString &name)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is not cosmetic, so its width scales with the picture: 1 pixel at size 16, 3 pixels
    // at 48.
    const QPen outline(QColor(60, 60, 60), 1);
    if (name == ServerName) {
        // A tower with two drive slots and a light.
        p.setPen(outline);
        p.setBrush(QColor(200, 205, 215));
        p.drawRoundedRect(QRectF(3.5, 1.5, 9, 13), 1, 1);
        p.drawLine(QPointF(5.5, 4.5), QPointF(10.5, 4.5));
        p.drawLine(QPointF(5.5, 6.5), QPointF(10.5, 6.5));
        p.setBrush(QColor(60, 170, 60));
        p.drawEllipse(QPointF(8, 11.5), 1.2, 1.2);
    } else if (name == UserName) {
        // Head and shoulders.
        p.setPen(outline);
        p.setBrush(QColor(90, 130, 200));
        QPainterPath shoulders;
        shoulders.moveTo(2.5, 15);
        // The curve peaks near y = 10.9 (a quarter of 15 plus three quarters of 9.5), which leaves
        // a gap below the head, whose lower edge is at 8.5.
        shoulders.cubicTo(2.5, 9.5, 13.5, 9.5, 13.5, 15);
        shoulders.closeSubpath();
        p.drawPath(shoulders);
        p.setBrush(QColor(240, 200, 160));
        p.drawEllipse(QPointF(8, 5.5), 3, 3);
    } else if (name == FolderName) {
        p.setPen(outline);
        p.setBrush(QColor(230, 190, 80));
        QPainterPath folder;
        folder.moveTo(1.5, 4);
        folder.lineTo(6, 4);
        folder.lineTo(7.5, 5.5);
        folder.lineTo(14.5, 5.5);
        folder.lineTo(14.5, 13.5);
        folder.lineTo(1.5, 13.5);
        folder.closeSubpath();
        p.drawPath(folder);
    } else if (name == ErrorName || name == InformationName) {
        const bool error = name == ErrorName;
        p.setPen(Qt::NoPen);
        p.setBrush(error ? QColor(200, 40, 40) : QColor(50, 110, 200));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        if (error) {
            p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
            p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
        } else {
            // With a round cap and a pen width of 2, a single point comes out as a dot, the top of
            // the "i".
            p.drawPoint(QPointF(8, 4.5));
            p.drawLine(QPointF(8, 7.5), QPointF(8, 11.5));
        }
    } else {
        // A page with lines of text.
        p.setPen(outline);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        p.setPen(QPen(QColor(140, 140, 140), 1));
        // Gives five lines, at y = 4.5, 6.5, 8.5, 10.5 and 12.5, all above the page's lower edge
        // at 14.5.
        for (double y = 4.5; y < 13; y += 2)
            p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
    }
}

// Renders each name once and then serves it from the cache. A name that draw does not know is not
// an error: it gets the page picture.
QIcon drawn(const QString &name)
{
    static QHash<QString, QIcon> cache;
    if (const auto it = cache.constFind(name); it != cache.constEnd())
        return *it;
    QIcon icon;
    for (const int side : {16, 24, 32, 48}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        // Maps the 16-unit square onto the pixmap, for example by a factor of 1.5 for side 24, so
        // draw needs no knowledge of the size.
        p.scale(side / 16.0, side / 16.0);
        draw(p, name);
        // Painting must end before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    cache.insert(name, icon);
    return icon;
}

} // namespace

QIcon themed(const QString &name)
{
    // One picture per name, which searches the theme when first drawn: the hidden job
    // tree and list lay their items out while the window is built. The drawn images come
    // in the sizes up to 48; the theme's scale down.
    static QHash<QString, QIcon> made;
    if (const auto it = made.constFind(name); it != made.constEnd())
        return *it;
    // The lambda captures the name by value because it can run long after this call has returned.
    const QIcon icon = DeferredIcon([name] { return ThemeIcons::icon(name, drawn(name)); }, 48,
                                    DeferredIconEngine::Keep::NotKept);
    made.insert(name, icon);
    return icon;
}

// The comparison is case-sensitive, and an unknown key yields a null string, so a caller can tell
// that there is no icon for it.
QString treeIconName(const QString &imageKey)
{
    if (imageKey == QLatin1String("Server"))
        return ServerName;
    if (imageKey == QLatin1String("User"))
        return UserName;
    if (imageKey == QLatin1String("task"))
        return FolderName;
    return {};
}

QString rowIconName(bool failed)
{
    return failed ? ErrorName : InformationName;
}

QString tabIconName()
{
    return DocumentName;
}

} // namespace qv::ToolImages
