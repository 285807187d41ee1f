#pragma once

#include <QHash>
#include <QString>

#include <span>

class QAction;
class QToolBar;
class QWidget;

namespace qv {

class CommandSet;

enum class ButtonStyle { Button, Separator, DropDown, Check };

// One button of a tool bar; its action's object name is the key.
struct BarButtonSpec
{
    const char *key;
    const char *caption; // "" for a button without caption
    const char *toolTip;
    const char *image;   // key of the image the button shows
    ButtonStyle style = ButtonStyle::Button;
};

struct BarSpec
{
    const char *name; // tbToolBar, Toolbar1 ... Toolbar5
    std::span<const BarButtonSpec> buttons;
};

std::span<const BarSpec> mainBarSpecs();
// The drop-down items of the explorer bar's "Views" button: (caption, key).
std::span<const BarButtonSpec> viewsDropDownSpecs();

// Builds the named bar into `parent`; its buttons are registered in `commands` as
// "<bar>:<key>".
QToolBar *buildBar(const QString &name, QWidget *parent, CommandSet &commands);

// The button of a built bar by key, nullptr when it has none.
QAction *barButton(const QToolBar *bar, const QString &key);

} // namespace qv
