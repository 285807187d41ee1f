/*
 * Describes the main menu bar in constant tables and turns those tables into Qt menus and actions.
 * buildMainMenus walks the top-level table in order, makes one drop-down per entry and lets
 * fillMenu add its lines, calling itself for a sub-menu. Both write into the same MainMenus
 * result, while fillMenu also registers the actions with the CommandSet. Item names are the lookup
 * keys, so a name changed in a table must be changed wherever it is asked for.
 */
#include "main_window/frame/main_menus.h"

#include "main_window/frame/command_state.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace qv {

namespace {

constexpr MenuItemSpec Sep{"", "", ""};

constexpr MenuItemSpec FileNewItems[] = {
    {"mnuFileNewJob", "&Task", "Ctrl+T"},
    {"mnuFileNew", "&Document", "Ctrl+N"},
};

// The entries are filled by position, so the New line has to spell out the defaults (true, false,
// -1) to reach its sub-menu list.
constexpr MenuItemSpec FileItems[] = {
    Sep,
    {"mnuFileNewM", "&New", "", true, false, -1, FileNewItems},
    {"mnuFileOpen", "&Open", "Ctrl+O"},
    {"mnuFileOpenRecent", "Open Recen&t", "F8"},
    {"mnuFileReopen", "&Revert", ""},
    Sep,
    {"mnuFileClose", "&Close", ""},
    Sep,
    {"mnuFileSave", "&Save", "Ctrl+S"},
    {"mnuFileSaveAs", "Save &As", ""},
    {"mnuFileSaveAsText", "&Export As Text", ""},
    {"mnuFileSaveAll", "Save &Changed Documents", ""},
    Sep,
    {"mnuFilePrint", "&Print", "Ctrl+P"},
    Sep,
    {"mnuFileExit", "&Exit", ""},
    Sep,
};

constexpr MenuItemSpec EditItems[] = {
    Sep,
    {"mnuEditUndo", "&Undo", "Ctrl+Z"},
    Sep,
    {"mnuEditCut", "Cu&t", "Ctrl+X"},
    {"mnuEditCopy", "&Copy", "Ctrl+C"},
    {"mnuEditPaste", "&Paste", "Ctrl+V"},
    Sep,
    {"mnuEditClear", "&Delete", "Del"},
    Sep,
    {"mnuEditSetFont", "&Set Current Font As Default", "Ctrl+J"},
    Sep,
    {"mnuEditSelAll", "Select &All", "Ctrl+A"},
    Sep,
    {"mnuEditFind", "&Find...", ""},
    {"mnuEditReplace", "&Replace...", ""},
    Sep,
};

// The four mnuViewL lines share one name and differ by index, listed from 0 to 3 so that a
// position in viewModes equals the index. Report alone starts checked.
constexpr MenuItemSpec ViewItems[] = {
    Sep,
    {"mnuViewRefresh", "&Refresh", "F5"},
    Sep,
    {"mnuViewL", "&Large Icons", "", true, false, 0},
    {"mnuViewL", "&Small Icons", "", true, false, 1},
    {"mnuViewL", "L&ist", "", true, false, 2},
    {"mnuViewL", "&Report", "", true, true, 3},
    Sep,
    {"mnuViewFolders", "&Folders", "F6"},
    {"mnuViewReports", "&Reports", "F7"},
    Sep,
};

constexpr MenuItemSpec JobItems[] = {
    Sep,
    {"mnuJobSubmit", "&Submit Task", "Ctrl+L"},
    Sep,
    {"mnuJobChangeLogon", "Change &Logon Information", "Ctrl+I"},
    {"mnuJobChangeEditPassword", "Change Task &Edit Password", "Ctrl+U"},
    Sep,
    {"mnuJobReady", "&Resume Task", ""},
    {"mnuJobHold", "&Hold Task", ""},
    {"mnuJobCancel", "&Cancel Task", ""},
    Sep,
    {"mnuJobViewFolder", "View Task &Folder On Server", "", false},
    {"mnuJobClear", "Delete &All Selected Connections", ""},
    Sep,
};

constexpr MenuItemSpec ToolsItems[] = {
    Sep,
    {"mnuToolsFind", "&Find Files or Folders...", ""},
    Sep,
    {"mnuFileMapNet", "Map &Network Drive...", "Ctrl+E"},
    {"mnuFileDiscNet", "Disconnect &Network Drive...", "Ctrl+D"},
    Sep,
    {"mnuFileNewFolder", "Create New &Folder", "Ctrl+F"},
    {"mnuFileRen", "&Rename Extension", "Ctrl+R"},
    {"mnuFileProp", "&Properties", ""},
    Sep,
    {"mnuToolsOptions", "&Options...", ""},
    Sep,
};

constexpr MenuItemSpec WindowItems[] = {
    Sep,
    {"mnuWindowTileHorizontal", "Tile &Horizontally", "Ctrl+H"},
    {"mnuWindowTileVertical", "Tile &Vertically", "Ctrl+G"},
    {"mnuWindowCascade", "&Cascade", ""},
    Sep,
    {"mnuWindowOpen", "&Open", ""},
    {"mnuWindowPaste", "&Paste Files From Cliboard", ""},
    {"mnuWindowClose", "&Close", ""},
    {"mnuWindowCloseAll", "Close &All Windows", ""},
    Sep,
};

constexpr MenuItemSpec HelpItems[] = {
    Sep,
    {"mnuHelpContents", "&Contents", "F1"},
    {"mnuHelpSupport", "Quorvane &Support", ""},
    Sep,
    {"mnuHelpAbout", "&About Quorvane Workstation", ""},
    Sep,
};

// The order here is the order on the bar. Hash lookups are case-sensitive, so the task menu is
// found only as mnuJOb, spelled exactly so.
constexpr MenuSpec Menus[] = {
    {"mnuFile", "&File", FileItems},
    {"mnuEdit", "&Edit", EditItems},
    {"mnuView", "&View", ViewItems},
    {"mnuJOb", "&Task Controls", JobItems},
    {"mnuTools", "&Tools", ToolsItems},
    {"mnuWindow", "&Window", WindowItems},
    {"mnuHelp", "&Help", HelpItems},
};

// viewGroup is a reference to the caller's pointer, so a group made in one menu or sub-menu is
// seen by all later calls. Every item with an index joins that one group, whatever its name.
void fillMenu(QMenu *menu, std::span<const MenuItemSpec> items, MainMenus &built, CommandSet &commands,
              QActionGroup *&viewGroup)
{
    for (const MenuItemSpec &entry : items) {
        const QString name = QLatin1String(entry.name);
        if (name.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction *action = nullptr;
        if (!entry.submenu.empty()) {
            QMenu *sub = menu->addMenu(QString::fromLatin1(entry.caption));
            sub->setSeparatorsCollapsible(false);
            sub->setObjectName(name);
            // A sub-menu is entered twice: the menu itself here, and its menuAction below under
            // the same name in built.items and commands. Disabling that action therefore closes
            // off the whole sub-menu.
            built.menus.insert(name, sub);
            action = sub->menuAction();
            fillMenu(sub, entry.submenu, built, commands, viewGroup);
        } else {
            action = menu->addAction(QString::fromLatin1(entry.caption));
            // The first character is read, so the text must not be null; an empty one means no
            // shortcut. Each key is used once in the tables, since Qt triggers neither of two
            // active actions that share a shortcut.
            if (*entry.shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
        }
        action->setObjectName(name);
        action->setEnabled(entry.enabledAtStart);
        QString key = name;
        if (entry.arrayIndex >= 0) {
            // A control array: one check mark among its items.
            if (!viewGroup) {
                viewGroup = new QActionGroup(menu);
                viewGroup->setExclusive(true);
            }
            action->setCheckable(true);
            action->setChecked(entry.checkedAtStart);
            action->setProperty("index", entry.arrayIndex);
            viewGroup->addAction(action);
            // Makes the key unique: the Report line becomes mnuViewL(3). With the bare name each
            // insert would replace the one before, and only the last view item would stay
            // reachable. The object name stays mnuViewL for all four.
            key = QStringLiteral("%1(%2)").arg(name).arg(entry.arrayIndex);
            built.viewModes.append(action);
        }
        built.items.insert(key, action);
        commands.add(key, action);
    }
}

} // namespace

std::span<const MenuSpec> mainMenuSpecs()
{
    return Menus;
}

MainMenus buildMainMenus(QMenuBar *bar, CommandSet &commands)
{
    MainMenus built;
    QActionGroup *viewGroup = nullptr;
    for (const MenuSpec &entry : Menus) {
        QMenu *menu = bar->addMenu(QString::fromLatin1(entry.caption));
        // Every drop-down is framed by a separator line at its top and bottom, which
        // QMenu would otherwise hide.
        menu->setSeparatorsCollapsible(false);
        const QString name = QLatin1String(entry.name);
        menu->setObjectName(name);
        menu->menuAction()->setObjectName(name);
        // Top-level menus go into built.menus only; fillMenu enters just the lines below them in
        // built.items and commands.
        built.menus.insert(name, menu);
        fillMenu(menu, entry.items, built, commands, viewGroup);
    }
    return built;
}

} // namespace qv
