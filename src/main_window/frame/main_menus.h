#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <span>

class QAction;
class QMenu;
class QMenuBar;

namespace qv {

class CommandSet;

// One line of a drop-down menu. An empty name is a separator; `submenu` lists the
// items of a sub-menu that this item opens.
struct MenuItemSpec
{
    const char *name;
    const char *caption;
    const char *shortcut; // QKeySequence text, "" for none
    bool enabledAtStart = true;
    bool checkedAtStart = false;
    int arrayIndex = -1; // index in a control array (mnuViewL), -1 otherwise
    std::span<const MenuItemSpec> submenu = {};
};

struct MenuSpec
{
    const char *name;
    const char *caption;
    std::span<const MenuItemSpec> items;
};

// The seven drop-down menus of the main window, in menu-bar order.
std::span<const MenuSpec> mainMenuSpecs();

// The built menu bar: every menu and item by its name (control-array items as
// "mnuViewL(i)"), so that handlers and the command state can reach them.
struct MainMenus
{
    QHash<QString, QMenu *> menus;
    QHash<QString, QAction *> items;
    QList<QAction *> viewModes; // mnuViewL, indexes 0..3

    QAction *item(const QString &name) const { return items.value(name); }
};

// Fills `bar` with the menus; their actions get the item names as object names and
// are registered in `commands`.
MainMenus buildMainMenus(QMenuBar *bar, CommandSet &commands);

} // namespace qv
