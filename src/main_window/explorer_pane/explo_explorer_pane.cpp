// The main window's explorer pane: what the pane reads of the window, the menu items
// and buttons that run its commands, and the task bar's Go To Reports.

#include "main_window/frame/explo.h"

#include "core/ports/child_windows.h"
#include "explorer_controls/explorer_contract.h"
#include "main_window/auxiliary/dialog_commands.h"
#include "main_window/explorer_pane/explorer_pane.h"
#include "main_window/explorer_pane/explorer_pane_host.h"
#include "main_window/frame/explorer_host.h"
#include "main_window/frame/main_panes.h"
#include "main_window/frame/main_window_services.h"
#include "main_window/job_monitor/go_to_reports.h"
#include "main_window/job_monitor/job_monitor.h"
#include "main_window/network_drives/disconnect_drive_dialog.h"
#include "main_window/network_drives/map_drive_dialog.h"
#include "server_link/job_monitor_view.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace qv {

namespace {

// The window as the explorer pane sees it.
class ExploPaneHost final : public QObject, public ExplorerPaneHost
{
public:
    // The window becomes the QObject parent, so the host is deleted with it and needs no owner of
    // its own.
    ExploPaneHost(Explo &window, MainWindowServices &services)
        : QObject(&window)
        , m_window(window)
        , m_services(services)
    {
    }

    // The calls go to the window when they are made; the host stores no control or path, so the
    // pane sees the window's present state.
    shelvix::DispatchControl *ExV1() const override { return m_window.ExV1(); }
    QString DesktopPath() const override { return m_window.DesktopPath(); }
    void LoadNewJob(const QString &path) override { m_window.LoadNewJob(path); }
    void LoadNewDoc(const QString &path) override { m_window.LoadNewDoc(path); }
    void RefreshAll() override { m_window.RefreshAll(); }
    void Toolbar5_ButtonClick(const QString &key) override { m_window.Toolbar5_ButtonClick(key); }
    // The rename tool and the options dialog are auxiliary dialogs of the window.
    void showRenameTool(const QString &folder) override { m_window.dialogs().showRename(folder); }
    void showOptions() override { m_window.dialogs().showOptions(); }
    void showMapNetworkDrive() override
    {
        // The dialog lives on the stack and goes through the static run, so a replaced runner
        // stands in for it just as it does for the auxiliary dialogs. With the normal runner this
        // call returns once the dialog is closed.
        MapDriveDialog dialog(&m_window);
        DialogCommands::run(dialog);
    }
    void showDisconnectNetworkDrive() override
    {
        DisconnectDriveDialog dialog(&m_window);
        DialogCommands::run(dialog);
    }
    // Settings come from the window's services, with the default passed through for the services
    // to apply.
    QString regSetting(const QString &section, const QString &name, const QString &defaultValue) const override
    {
        return m_services.regSetting(section, name, defaultValue);
    }
    QWidget *hostWindow() const override { return &m_window; }

private:
    // Plain references: the window and its services must outlive each call made through the host.
    Explo &m_window;
    MainWindowServices &m_services;
};

} // namespace

// Builds the pane from controls that already exist, so the panes, menus, commands and services
// must be set up before it runs. The forwarding methods below use the pane without a check and can
// be called only after it.
void Explo::createExplorerPane()
{
    auto *host = new ExploPaneHost(*this, *m_services);
    ExplorerPaneControls controls;
    controls.AddCombo = m_panes->AddCombo;
    controls.tbToolBar = m_panes->tbToolBar;
    // Without this action the views menu keeps its default and the pane is built without it.
    if (QAction *views = m_commands.action(QStringLiteral("tbToolBar:Views")))
        controls.viewsMenu = views->menu();
    // The position in this list is the view mode's index in the pane, so the order of the menu
    // items decides which view each one sets.
    controls.mnuViewL = m_menus.viewModes;
    m_explorerPane = new ExplorerPane(*host, controls, this);

    // Connects a command by name and passes over names that have no action.
    auto on = [this](const QString &name, auto slot) {
        if (QAction *a = m_commands.action(name))
            connect(a, &QAction::triggered, this, slot);
    };
    // The Edit menu reaches the explorer through the main window's Edit commands.
    on(QStringLiteral("mnuToolsFind"), [this] { Find_Click(); });
    // The items call this window's own methods rather than the pane, so the menu and other callers
    // of those methods take the same way.
    on(QStringLiteral("mnuFileMapNet"), [this] { MapNet_Click(); });
    on(QStringLiteral("mnuFileDiscNet"), [this] { DiscNet_Click(); });
    on(QStringLiteral("mnuFileNewFolder"), [this] { NewFolder_Click(); });
    on(QStringLiteral("mnuFileProp"), [this] { Prop_Click(); });
    on(QStringLiteral("mnuFileRen"), [this] { Rename_Click(); });
    on(QStringLiteral("Toolbar3:JobView"), [this] { GoToReports(); });
}

// The forwarding methods from here to OpenTXT add nothing of their own: the choice between the
// address box's text and the explorer's files is made in the pane.
void Explo::PMComm(const QString &Folder, const QString &Verb)
{
    m_explorerPane->PMComm(Folder, Verb);
}

void Explo::Cut_Click()
{
    m_explorerPane->Cut_Click();
}

void Explo::Copy_Click()
{
    m_explorerPane->Copy_Click();
}

void Explo::Paste_Click()
{
    m_explorerPane->Paste_Click();
}

void Explo::Del_Click()
{
    m_explorerPane->Del_Click();
}

void Explo::Prop_Click()
{
    m_explorerPane->Prop_Click();
}

void Explo::SelectAll_Click()
{
    m_explorerPane->SelectAll_Click();
}

void Explo::NewFolder_Click()
{
    m_explorerPane->NewFolder_Click();
}

void Explo::Find_Click()
{
    m_explorerPane->Find_Click();
}

void Explo::MapNet_Click()
{
    m_explorerPane->MapNet_Click();
}

void Explo::DiscNet_Click()
{
    m_explorerPane->DiscNet_Click();
}

void Explo::Rename_Click()
{
    m_explorerPane->Rename_Click();
}

void Explo::OpenTXT()
{
    m_explorerPane->OpenTXT();
}

// Works only while a task window is active. The cast gives null both for another kind of window
// and for no active window, and nothing happens then.
void Explo::GoToReports()
{
    auto *task = dynamic_cast<TaskWindow *>(ActiveForm());
    if (!task)
        return;
    // The qv:: prefix is needed because inside this class the plain name means the method itself.
    // The two callbacks lend the function the job export and the switch to the reports view, so it
    // gets both without knowing the main window.
    qv::GoToReports(*m_monitor, *m_jobs, *task, [this] { return m_services->expJobs(*m_jobs); },
                    [this] { Toolbar5_ButtonClick(QStringLiteral("Reports")); });
}

} // namespace qv
