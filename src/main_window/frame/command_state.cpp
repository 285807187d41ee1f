/*
 * Switches the main window's commands on and off from two constant tables, one indexed by the
 * active view and one by where the focus sits in the explorer. Both routines write through
 * CommandSet, which turns a name into its action and throws when there is none; they catch that
 * error themselves, so a caller never sees it. In both, the table rows go first and the items that
 * copy another item's state come after, because the copies read back what has just been set.
 */
#include "main_window/frame/command_state.h"

#include "platform/qv_error.h"

#include <QAction>

namespace qv {

// Adding a name a second time replaces its action.
void CommandSet::add(const QString &name, QAction *action)
{
    m_actions.insert(name, action);
}

// Null for an unknown name and also for an action destroyed since it was added, because the hash
// holds guarded pointers.
QAction *CommandSet::action(const QString &name) const
{
    return m_actions.value(name);
}

void CommandSet::setEnabled(const QString &name, bool enabled) const
{
    QAction *a = action(name);
    if (!a)
        throw QvError(QStringLiteral("Object required: %1").arg(name), 424);
    a->setEnabled(enabled);
}

bool CommandSet::isEnabled(const QString &name) const
{
    QAction *a = action(name);
    if (!a)
        throw QvError(QStringLiteral("Object required: %1").arg(name), 424);
    return a->isEnabled();
}

namespace {

constexpr Cell O = Cell::On;
constexpr Cell X = Cell::Off;
// T cells are passed over by the table loop and decided in the task branch of UpdateMainCommands.
constexpr Cell T = Cell::TaskRule;

//                                          avDocument avExplorer avTask avJobs
constexpr ViewCommandRow ViewTable[] = {
    {"mnuFileClose", {O, X, O, X}},
    {"mnuFileSave", {O, X, O, X}},
    {"mnuFileSaveAs", {O, X, O, X}},
    {"mnuFileReopen", {O, X, O, X}},
    {"mnuFilePrint", {O, X, O, O}},
    {"mnuFileSaveAsText", {O, X, O, O}},
    {"mnuFileNewFolder", {X, O, X, X}},
    {"mnuFileProp", {X, O, X, X}},
    {"mnuFileRen", {X, O, X, X}},
    {"mnuFileMapNet", {O, O, O, O}},
    {"mnuFileDiscNet", {O, O, O, O}},
    {"mnuToolsFind", {O, O, O, O}},
    {"mnuEditCut", {O, O, X, X}},
    {"mnuEditCopy", {O, O, X, X}},
    {"mnuEditPaste", {O, O, X, X}},
    {"mnuEditClear", {O, O, X, X}},
    {"mnuEditSelAll", {O, O, X, X}},
    {"mnuEditUndo", {O, X, X, X}},
    {"mnuEditFind", {O, X, X, X}},
    {"mnuEditReplace", {O, X, X, X}},
    {"mnuEditSetFont", {O, X, X, X}},
    {"mnuJobSubmit", {X, X, O, X}},
    {"mnuJobChangeLogon", {X, X, T, X}},
    {"mnuJobChangeEditPassword", {X, X, T, X}},
    {"mnuJobReady", {X, X, X, O}},
    {"mnuJobHold", {X, X, X, O}},
    {"mnuJobCancel", {X, X, X, O}},
    {"mnuJobViewFolder", {X, X, X, O}},
    {"mnuJobClear", {X, X, X, O}},
    {"mnuViewRefresh", {X, O, X, O}},
    {"mnuViewL(0)", {X, O, X, X}},
    {"mnuViewL(1)", {X, O, X, X}},
    {"mnuViewL(2)", {X, O, X, X}},
    {"mnuViewL(3)", {X, O, X, X}},
};

//                                             tree   list   tree err list err
constexpr FocusCommandRow FocusTable[] = {
    {"mnuFileNewFolder", true, true, false, false},
    {"mnuFileProp", true, true, false, false},
    {"mnuFileRen", true, true, false, false},
    {"mnuFileMapNet", true, true, true, true},
    {"mnuFileDiscNet", true, true, true, true},
    {"mnuViewRefresh", true, true, true, true},
    {"mnuToolsFind", true, true, false, false},
    {"mnuEditSelAll", false, true, false, false},
    {"mnuEditPaste", true, true, false, true},
    {"mnuEditCut", true, true, false, false},
    {"mnuEditCopy", true, true, false, false},
    {"tbToolBar:OpenTXT", false, true, false, false},
};

// Each button reads its menu item, so the item must be up to date first. mnuEditClear has no row
// in the focus table: the Delete button copies the state that item already had, such as the On of
// the view table's explorer column.
constexpr ButtonFollowRow ButtonFollowTable[] = {
    {"tbToolBar:New", "mnuFileNewFolder"},
    {"tbToolBar:Delete", "mnuEditClear"},
    {"tbToolBar:Properties", "mnuFileProp"},
    {"tbToolBar:Paste", "mnuEditPaste"},
    {"tbToolBar:Cut", "mnuEditCut"},
    {"tbToolBar:Copy", "mnuEditCopy"},
};

} // namespace

// The tables are constants, so the spans given out here and below stay valid for the whole run.
std::span<const ViewCommandRow> viewCommandTable()
{
    return ViewTable;
}

std::span<const FocusCommandRow> explorerFocusTable()
{
    return FocusTable;
}

std::span<const ButtonFollowRow> explorerButtonFollowTable()
{
    return ButtonFollowTable;
}

void UpdateMainCommands(const CommandSet &commands, int view, std::optional<bool> activeEditPPPOK)
{
    // The view becomes an index into four cells, so the range is checked before the loop.
    if (view < avDocument || view > avJobs)
        return;
    try {
        for (const ViewCommandRow &row : ViewTable) {
            // With view 2, mnuJobSubmit reads its third cell, On, and mnuFileNewFolder reads Off.
            const Cell cell = row.state[std::size_t(view)];
            if (cell != Cell::TaskRule)
                commands.setEnabled(QLatin1String(row.item), cell == Cell::On);
        }
        // In the other views the table turns both task-rule items off, while Toolbar3:logon is set
        // here alone and otherwise keeps its last state.
        if (view == avTask) {
            // Edit password first, then the logon item and the bar's button copy it.
            commands.setEnabled(QStringLiteral("mnuJobChangeEditPassword"), false);
            // Without a value the item keeps the false set just above, and the two copies below
            // follow it.
            if (activeEditPPPOK)
                commands.setEnabled(QStringLiteral("mnuJobChangeEditPassword"), *activeEditPPPOK);
            const bool editable = commands.isEnabled(QStringLiteral("mnuJobChangeEditPassword"));
            commands.setEnabled(QStringLiteral("mnuJobChangeLogon"), editable);
            commands.setEnabled(QStringLiteral("Toolbar3:logon"),
                                commands.isEnabled(QStringLiteral("mnuJobChangeLogon")));
        }
    } catch (const QvError &) {
        // A failing step ends the routine; what was set stays set.
    }
}

void applyExplorerFocus(const CommandSet &commands, ExplorerFocus focus, bool failed)
{
    // The fallback flag picks the error columns. With the focus in the list, mnuEditPaste is on in
    // both columns, while mnuEditCopy goes from on to off.
    auto apply = [&](bool fallback) {
        for (const FocusCommandRow &row : FocusTable) {
            const bool on = focus == ExplorerFocus::Tree ? (fallback ? row.treeError : row.tree)
                                                         : (fallback ? row.listError : row.list);
            commands.setEnabled(QLatin1String(row.item), on);
        }
        for (const ButtonFollowRow &row : ButtonFollowTable)
            commands.setEnabled(QLatin1String(row.button), commands.isEnabled(QLatin1String(row.menuItem)));
    };
    // A pass that throws halfway has already set its first rows; the fallback pass starts again
    // from the first row and overwrites them.
    if (!failed) {
        try {
            apply(false);
            return;
        } catch (const QvError &) {
        }
    }
    // The fallback meets the same missing name and can stop at the same row. The rows before it
    // then hold their fallback state, and the later rows and the buttons stay as they were.
    try {
        apply(true);
    } catch (const QvError &) {
    }
}

} // namespace qv
