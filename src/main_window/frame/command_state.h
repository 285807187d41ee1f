#pragma once

#include "main_window/frame/active_view.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <array>
#include <optional>
#include <span>

class QAction;

namespace qv {

// Every command whose enabled state the main window decides, by name: the menu
// items by their object names, a control-array item as "mnuViewL(i)", and tool
// buttons as "<bar>:<key>" ("tbToolBar:New", "Toolbar3:logon").
class CommandSet
{
public:
    void add(const QString &name, QAction *action);
    QAction *action(const QString &name) const;
    // Throws QvError for a name that is not registered, so that a misspelt table
    // row shows up as the routine's failure rather than a silent no-op.
    void setEnabled(const QString &name, bool enabled) const;
    bool isEnabled(const QString &name) const;
    QStringList names() const { return m_actions.keys(); }

private:
    QHash<QString, QPointer<QAction>> m_actions;
};

// One row of the view table: the state of the named items in the four views.
enum class Cell : quint8 { Off, On, TaskRule };

struct ViewCommandRow
{
    const char *item;
    std::array<Cell, 4> state; // indexed by ActiveView
};

// Which items the view table sets, and how, for avDocument, avExplorer, avTask, avJobs.
std::span<const ViewCommandRow> viewCommandTable();

// Sets the items of the view table for `view`; a view outside 0..3 changes nothing.
// In the task view `activeEditPPPOK` is the active child window's EditPPPOK, or
// nullopt when there is no active child (or it could not be read).
// Any failure ends the routine quietly; items not yet set keep their state.
void UpdateMainCommands(const CommandSet &commands, int view, std::optional<bool> activeEditPPPOK);

// Where the focus is inside the explorer control.
enum class ExplorerFocus { Tree, List };

struct FocusCommandRow
{
    const char *item;
    bool tree;      // ExpChk
    bool list;      // FolChk
    bool treeError; // after a failure in ExpChk
    bool listError; // after a failure in FolChk
};

// Explorer tool-bar buttons that copy a menu item's state.
struct ButtonFollowRow
{
    const char *button;
    const char *menuItem;
};

std::span<const FocusCommandRow> explorerFocusTable();
std::span<const ButtonFollowRow> explorerButtonFollowTable();

// ExpChk (tree) and FolChk (list): the menu items first, then the buttons that copy
// them. `failed` applies the fallback column (what the routine does after an error).
void applyExplorerFocus(const CommandSet &commands, ExplorerFocus focus, bool failed = false);

} // namespace qv
