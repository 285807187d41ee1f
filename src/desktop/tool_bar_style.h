#pragma once

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

namespace qv {

// The application's style, unchanged but for one thing: the pictures of a tool bar's
// extension button are made once. Every tool bar makes its extension button as it is
// made, and the button asks the style for its picture, which the style reads and decodes
// from its picture files anew each time.
class ToolBarStyle final : public QProxyStyle
{
public:
    // Over `baseStyle`, which it owns.
    explicit ToolBarStyle(QStyle *baseStyle);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

private:
    // By picture, direction and icon theme.
    mutable QHash<QString, QIcon> m_extensionIcons;
};

// Makes the application's style a ToolBarStyle over a new instance of the style it has;
// does nothing when the style factory cannot make that style. Call before any widget is
// made.
void UseToolBarStyle();

} // namespace qv
