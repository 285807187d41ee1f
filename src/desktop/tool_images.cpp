#include "desktop/tool_images.h"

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
// The pictures of the main window's bars that the style has none of.
const QString CutName = QStringLiteral("edit-cut");
const QString CopyName = QStringLiteral("edit-copy");
const QString PasteName = QStringLiteral("edit-paste");
const QString PrintName = QStringLiteral("document-print");

void drawPage(QPainter &p, const QRectF &page)
{
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    p.drawRect(page);
    p.setPen(QPen(QColor(140, 140, 140), 1));
    for (double y = page.top() + 3; y < page.bottom() - 1; y += 2)
        p.drawLine(QPointF(page.left() + 2, y), QPointF(page.right() - 2, y));
}

// Draws the image of `name` on a square of side 16 (the painter is scaled).
void draw(QPainter &p, const QString &name)
{
    p.setRenderHint(QPainter::Antialiasing);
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
            p.drawPoint(QPointF(8, 4.5));
            p.drawLine(QPointF(8, 7.5), QPointF(8, 11.5));
        }
    } else if (name == CutName) {
        // Open scissors: two blades crossing above two rings.
        p.setPen(QPen(QColor(60, 60, 60), 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.5, 10), QPointF(11, 1.5));
        p.drawLine(QPointF(10.5, 10), QPointF(5, 1.5));
        p.setPen(QPen(QColor(200, 40, 40), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(4.5, 12), 2.5, 2.5);
        p.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
    } else if (name == CopyName) {
        // Two pages, one over the other.
        drawPage(p, QRectF(1.5, 1.5, 8, 10));
        drawPage(p, QRectF(6.5, 4.5, 8, 10));
    } else if (name == PasteName) {
        // A clipboard with a page on it.
        p.setPen(outline);
        p.setBrush(QColor(190, 150, 90));
        p.drawRoundedRect(QRectF(2.5, 2.5, 11, 12.5), 1, 1);
        drawPage(p, QRectF(4.5, 5.5, 7, 8));
        p.setPen(outline);
        p.setBrush(QColor(170, 170, 175));
        p.drawRect(QRectF(5.5, 1.5, 5, 2.5));
    } else if (name == PrintName) {
        // A printer with a page in and a page out.
        drawPage(p, QRectF(4.5, 1.5, 7, 6));
        p.setPen(outline);
        p.setBrush(QColor(170, 170, 175));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
        drawPage(p, QRectF(4.5, 10.5, 7, 4.5));
    } else {
        // A page with lines of text.
        drawPage(p, QRectF(3.5, 1.5, 9, 13));
    }
}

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
        p.scale(side / 16.0, side / 16.0);
        draw(p, name);
        p.end();
        icon.addPixmap(pixmap);
    }
    cache.insert(name, icon);
    return icon;
}

} // namespace

QIcon themed(const QString &name)
{
    // One picture per name, which searches the theme when first drawn, and again when
    // the theme's answers may have changed: the hidden job tree and list lay their items
    // out while the window is built. The drawn images come in the sizes up to 48; the
    // theme's scale down.
    static QHash<QString, QIcon> made;
    if (const auto it = made.constFind(name); it != made.constEnd())
        return *it;
    const QIcon icon = DeferredIcon([name] { return ThemeIcons::icon(name, drawn(name)); }, 48,
                                    DeferredIconEngine::Keep::WhileThemeSame);
    made.insert(name, icon);
    return icon;
}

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
