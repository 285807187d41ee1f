#pragma once

#include "core/ports/main_window_port.h"
#include "main_window/frame/active_view.h"
#include "main_window/frame/command_state.h"
#include "main_window/frame/main_menus.h"
#include "main_window/job_monitor/job_monitor_host.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class QMdiSubWindow;
class QTimer;
class QUrl;

namespace qv {

class ChildWindowFactory;
class ChildWindowManager;
class DialogCommands;
class EditCommands;
class FileCommands;
class HelpMenu;
class OpenedFilesList;
class ExplorerHost;
class ExplorerPane;
class JobMonitor;
class JobMonitorState;
class JobReports;
class MainPanes;
class MainWindowServices;
class TaskCommands;
namespace shelvix {
class DispatchControl;
}

// The main window: the frame of the child windows with the explorer pane, the job
// monitor, the menus and the command bars. It keeps the members other windows
// use and forwards the work to its collaborators: the panes and their layout, the
// child-window manager, the command state and the explorer control host.
class Explo : public QMainWindow, public MainWindowPort, public JobMonitorHost
{
    Q_OBJECT
public:
    // `services` is not owned; nullptr uses the program's own.
    explicit Explo(MainWindowServices *services = nullptr, QWidget *parent = nullptr);
    ~Explo() override;

    // ---- start-up and shutdown ------------------------------------------------------
    // The load handler: runs once, before the window is first shown. Without an
    // argument it takes the program's own command line.
    void MDIForm_Load();
    void MDIForm_Load(const QString &commandLine);
    // The unload handler; closing the window runs it.
    void MDIForm_Unload();

    // ---- MainWindowPort ---------------------------------------------------------------
    bool ExecuteIPC(const QString &IPC) override;
    void TOpen(const QString &FN) override;
    void LoadNewJob(const QString &path = QString()) override;
    void LoadNewDoc(const QString &path = QString()) override;
    bool SaveJobFile() override;
    bool OpenedFileItemExists(const QString &key) const override;
    void selectOpenedFileItem(const QString &key) override;
    QWidget *ActiveForm() const override;
    void SETTOOL(bool Task) override;
    void UpdateTaskD() override;
    void UpdateMainCommands() override;
    void MainPicVis() override;
    void setJobChangeLogonEnabled(bool enabled) override;
    void setJobChangeEditPasswordEnabled(bool enabled) override;
    void setFileReopenEnabled(bool enabled) override;
    void SetLText(const QString &LText) override;
    void LoadNoItems(const QString &nodeKey, bool ClearL) override;
    bool LOGOK() const override { return m_logOk; }
    void setLOGOK(bool ok) override { m_logOk = ok; }
    bool ServerShareConnected() const override { return m_serverShareConnected; }
    void setServerShareConnected(bool connected) override { m_serverShareConnected = connected; }
    QWidget *dialogOwner() const override;
    std::optional<QList<JobReportFile>> SelectedJobReportFiles() const override;
    std::optional<QString> ReadJobReport(const QString &path) const override;
    QString PrintRTText() const override;
    void setPrintRTText(const QString &text) override;

    // ---- views ------------------------------------------------------------------------
    // The side bar: "Folders", "Reports", "Tasks", "Docs", "Open".
    void Toolbar5_ButtonClick(const QString &key);
    quint8 ToolInt() const { return m_toolInt; }
    // Help context of the current pane (1001 explorer, 1002 job monitor).
    int helpContext() const { return m_helpContext; }

    // The explorer's tree or list got the focus.
    void ExpChk();
    void FolChk();

    // ---- explorer pane (the address bar, the tool bar and the file commands) ------------
    ExplorerPane &explorerPane() const { return *m_explorerPane; }
    void PMComm(const QString &Folder, const QString &Verb);
    void Cut_Click();
    void Copy_Click();
    void Paste_Click();
    void Del_Click();
    void Prop_Click();
    void SelectAll_Click();
    void NewFolder_Click();
    void Find_Click();
    void MapNet_Click();
    void DiscNet_Click();
    void Rename_Click();
    void OpenTXT();
    // The task bar's "Reports": the active task's folder in the job monitor.
    void GoToReports();

    // ---- layout -----------------------------------------------------------------------
    void LayoutPanes(int split, bool wholeWindow);
    void MDIForm_Resize();
    int PaneHeight() const { return m_paneHeight; }
    bool SplitterDragging() const { return m_splitterDragging; }

    // ---- job monitor ------------------------------------------------------------------
    // The refresh interval in seconds; setting it also stores it.
    quint8 RFTimer() const override;
    void setRFTimer(quint8 seconds) override;
    // The stored refresh interval (setting RefTimer, default 10).
    quint8 RegTimer() const;
    void setRegTimer(quint8 seconds);
    QTimer *Timer2() const { return m_timer2; }
    QString Nod() const; // key of the job tree's root
    QString CurUser() const override { return m_curUser; }
    void setCurUser(const QString &folder) override { m_curUser = folder; }
    bool LastTree() const override { return m_lastTree; }
    void setLastTree(bool tree) { m_lastTree = tree; }
    JobMonitorState &jobMonitor() const { return *m_jobs; }
    // The job monitor pane (tree, list, timer) and its report tabs.
    JobMonitor &monitor() const { return *m_monitor; }
    JobReports &reports() const { return *m_reports; }
    // The Task Controls commands (hold, resume, cancel, connections, logon, submit).
    TaskCommands &taskCommands() const { return *m_taskCommands; }
    // The File and Edit menus, the editor bars and font combos.
    FileCommands &fileCommands() const { return *m_fileCommands; }
    EditCommands &editCommands() const { return *m_editCommands; }
    void TreeView1_NodeClick(const QString &key);
    // View > Refresh: the explorer or the job monitor, by the active view.
    void RefreshAll();

    // ---- shared fields ----------------------------------------------------------------
    QWidget *frmD() const;
    QWidget *frmJ() const;
    QString LastFind() const;
    void setLastFind(const QString &text);
    QString LastRep() const;
    void setLastRep(const QString &text);
    QString DesktopPath() const { return m_desktopPath; }

    // ---- collaborators ----------------------------------------------------------------
    void setChildWindowFactory(ChildWindowFactory *factory);
    ChildWindowManager &children() const { return *m_children; }
    MainPanes &panes() const { return *m_panes; }
    const CommandSet &commands() const { return m_commands; }
    const MainMenus &menus() const { return m_menus; }
    ExplorerHost &explorerHost() const { return *m_explorer; }
    // The opened-files list with the Window menu, the auxiliary dialogs and the Help menu.
    OpenedFilesList &openedFiles() const { return *m_openedFiles; }
    DialogCommands &dialogs() const { return *m_dialogs; }
    HelpMenu &help() const { return *m_help; }
    shelvix::DispatchControl *ExV1() const;
    shelvix::DispatchControl *VorFolderView1() const override;

    // ---- JobMonitorHost (the rest) -------------------------------------------------------
    QAction *command(const QString &name) const override { return m_commands.action(name); }
    QMenu *menu(const QString &name) const override { return m_menus.menus.value(name); }
    QWidget *hostWindow() const override { return const_cast<Explo *>(this); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class ExplorerEvents;

    void connectCommands();
    void connectSplitter();
    void connectAuxiliaryCommands();
    void createExplorerControls();
    bool openExplorerDocument(const QUrl &url);
    void createExplorerPane();
    void fillFontCombos();
    void setReportViewerFont();
    void buildJobTree();
    void restorePlacement();
    void storePlacement();
    void setMinimumWindowSize();
    void InitListCaption();
    void finishViewChange();
    void onExplorerEvent(int source, int event, const QVariantList &args);

    MainWindowServices *m_services;
    std::unique_ptr<MainWindowServices> m_ownServices;
    CommandSet m_commands;
    MainMenus m_menus;
    MainPanes *m_panes = nullptr;
    ChildWindowManager *m_children = nullptr;
    ExplorerHost *m_explorer = nullptr;
    JobMonitorState *m_jobs = nullptr;
    JobReports *m_reports = nullptr;
    JobMonitor *m_monitor = nullptr;
    TaskCommands *m_taskCommands = nullptr;
    OpenedFilesList *m_openedFiles = nullptr;
    DialogCommands *m_dialogs = nullptr;
    HelpMenu *m_help = nullptr;
    ExplorerPane *m_explorerPane = nullptr;
    FileCommands *m_fileCommands = nullptr;
    EditCommands *m_editCommands = nullptr;
    std::unique_ptr<ExplorerEvents> m_exV1Events;
    std::unique_ptr<ExplorerEvents> m_folderViewEvents;
    QTimer *m_timer2 = nullptr;
    // The child whose activation ran last: the area reports its child again when the
    // program itself comes back, which is no change of the active child.
    QPointer<QMdiSubWindow> m_activatedChild;

    quint8 m_toolInt = avExplorer;
    int m_helpContext = 0;
    bool m_logOk = false;
    bool m_serverShareConnected = false;
    bool m_lastTree = false;
    bool m_splitterDragging = false;
    bool m_loaded = false;
    bool m_unloaded = false;
    int m_paneHeight = 0;
    QString m_curUser;
    QString m_desktopPath;
};

} // namespace qv
