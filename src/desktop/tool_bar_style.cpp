/*
 * Puts a proxy over the application's style that remembers tool bar extension icons. Requests for
 * other icons go straight to the base style; an extension icon is fetched on first request and
 * then served from the hash.
 */
#include "desktop/tool_bar_style.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOption>

namespace qv {

ToolBarStyle::ToolBarStyle(QStyle *baseStyle)
    : QProxyStyle(baseStyle)
{
}

QIcon ToolBarStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const
{
    if (standardIcon != SP_ToolBarHorizontalExtensionButton && standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // What the picture depends on: the direction (as the common style reads it) and the
    // icon theme, which can supply it.
    const bool rightToLeft = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
    // A changed theme or direction gives a new key, so its icon is fetched then, while older
    // entries stay.
    const QString key = QStringLiteral("%1/%2/%3").arg(int(standardIcon)).arg(rightToLeft).arg(QIcon::themeName());
    auto it = m_extensionIcons.constFind(key);
    if (it == m_extensionIcons.constEnd())
        it = m_extensionIcons.insert(key, QProxyStyle::standardIcon(standardIcon, option, widget));
    return *it;
}

void UseToolBarStyle()
{
    const QString name = QApplication::style() ? QApplication::style()->name() : QString();
    // setStyle deletes the style it replaces, so the proxy needs its own instance.
    if (QStyle *base = name.isEmpty() ? nullptr : QStyleFactory::create(name))
        QApplication::setStyle(new ToolBarStyle(base));
}

} // namespace qv
