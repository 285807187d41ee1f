/*
 * Chooses the help keyword that fits what the user is looking at and opens the help there. The
 * work is split in two: viewState reads the widgets into a plain structure, and ContextHelpKeyword
 * decides from that structure alone, so the choice can be made without a window. The other two
 * commands pass straight to the shared dialog commands.
 */
#include "main_window/auxiliary/help_menu.h"

#include "core/ports/child_windows.h"
#include "core/ports/main_window_port.h"
#include "core/ports/ui_prompts.h"
#include "main_window/auxiliary/dialog_commands.h"
#include "desktop/help_provider.h"

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

namespace qv {

namespace {

const QString WorkstationKeyword = QStringLiteral("Quorvane Workstation");

// Shown as part of its window, whether or not that window is on the screen yet.
bool shown(const QWidget *widget)
{
    // A null widget counts as not shown, so panes that were not supplied are harmless.
    return widget && widget->isVisibleTo(widget->window());
}

} // namespace

// The panes are judged before the child window. With the main pane and the job list shown and a
// document active, the answer is "Task Report", not "Document Editor"; if the explorer is shown as
// well, it wins over both.
QString ContextHelpKeyword(const HelpViewState &state)
{
    if (state.mainPaneVisible && state.explorerVisible)
        return WorkstationKeyword;
    if (state.jobsVisible && state.mainPaneVisible)
        return QStringLiteral("Task Report");
    switch (state.activeChild) {
    case HelpViewState::Child::Document:
        return QStringLiteral("Document Editor");
    case HelpViewState::Child::Task: {
        static const char *const pages[] = {"General Parameters Picture", "Step Parameters Picture",
                                            "Environment Variables - Declarations", "Environment Variables Settings"};
        // The first visible page decides: flags {false, false, true, false} give "Environment
        // Variables - Declarations". With no page visible the first page's keyword is used.
        for (int i = 0; i < 4; ++i)
            if (state.taskPagesVisible[size_t(i)])
                return QString::fromLatin1(pages[i]);
        return QString::fromLatin1(pages[0]);
    }
    default:
        return WorkstationKeyword;
    }
}

HelpMenu::HelpMenu(MainWindowPort &window, QWidget *owner, Panes panes, DialogCommands &dialogs, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_owner(owner)
    , m_panes(panes)
    , m_dialogs(dialogs)
{
}

HelpViewState HelpMenu::viewState() const
{
    HelpViewState state;
    state.mainPaneVisible = shown(m_panes.FoldersPic);
    state.explorerVisible = shown(m_panes.ExV1);
    state.jobsVisible = shown(m_panes.Jobs);
    QWidget *active = m_window.ActiveForm();
    // The child stays None here, which leads to the general keyword unless the panes decide
    // otherwise.
    if (!active)
        return state;
    auto *child = dynamic_cast<ChildWindow *>(active);
    if (!child) {
        state.activeChild = HelpViewState::Child::Other;
    } else if (child->kind() == ChildKind::Document) {
        state.activeChild = HelpViewState::Child::Document;
    } else {
        state.activeChild = HelpViewState::Child::Task;
        // The position in this list is all that ties a frame to its keyword, so the order must
        // match the keyword list in ContextHelpKeyword.
        static const char *const frames[] = {"Frame1", "Frame2", "Frame3", "Frame5"};
        for (int i = 0; i < 4; ++i) {
            const QWidget *page = active->findChild<QWidget *>(QString::fromLatin1(frames[i]));
            // Visibility is taken relative to the child window, so the current page counts even
            // while that window is itself hidden. A frame that is not found counts as hidden.
            state.taskPagesVisible[size_t(i)] = page && page->isVisibleTo(active);
        }
    }
    return state;
}

void HelpMenu::mnuHelpContents_Click()
{
    // Read at each call, so a help location set after the menu was built still takes effect.
    const QString helpFolder = qApp ? qApp->property("qvHelpFile").toString() : QString();
    if (helpFolder.isEmpty()) {
        // The owner is a guarded pointer that turns null when the widget is destroyed; the title
        // is then empty.
        UiPrompts::instance().message(
            QStringLiteral("Unable to display Help Contents. There is no Help associated with this project."),
            MsgIcon::Information, MsgButtons::Ok, m_owner ? m_owner->windowTitle() : QString());
        return;
    }
    HelpProvider::instance().showKeyword(helpFolder, ContextHelpKeyword(viewState()), m_owner);
}

void HelpMenu::mnuHelpSupport_Click()
{
    m_dialogs.showSupport();
}

void HelpMenu::mnuHelpAbout_Click()
{
    m_dialogs.showAbout();
}

} // namespace qv
