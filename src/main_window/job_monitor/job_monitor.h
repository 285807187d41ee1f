#pragma once

#include "main_window/job_monitor/job_monitor_controls.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QMenu;
class QModelIndex;
class QPoint;
class QTimer;

namespace qv {

class JobMonitorHost;
class JobMonitorState;
class JobReports;

// The job monitor pane of the main window: the job tree of servers, users and task
// folders, the job list of the selected task folder, the caption over an empty list,
// the connection check of a server's queue share and the refresh timer. The loaders
// of the server link fill the tree and the list; this class decides when.
//
// Long steps (a node click, the share check) show the hourglass and let pending
// events run, so a timer tick or another click can arrive in the middle: a tick that
// arrives while a node click is busy is skipped, and the click re-checks its node
// after every such point.
class JobMonitor : public QObject
{
    Q_OBJECT

public:
    // Shows a modal dialog (by default its exec()); tests install one that drives
    // the dialog without blocking.
    using DialogRunner = std::function<void(QDialog &dialog)>;
    // Shows the Task Controls menu as a pop-up (by default at the mouse).
    using PopupRunner = std::function<void(QMenu &menu)>;

    // `host` is the window that holds the pane (its parent here), `controls` the
    // pane's controls; `expJobs` lists the stored connections in the tree (the
    // window's ExpJobs).
    JobMonitor(JobMonitorHost &host, const JobMonitorControls &controls, JobMonitorState &state,
               JobReports &reports, QTimer &timer, std::function<bool()> expJobs);
    ~JobMonitor() override;

    // An empty runner restores the default.
    void setDialogRunner(DialogRunner runner) { m_dialogRunner = std::move(runner); }
    void setPopupRunner(PopupRunner runner) { m_popupRunner = std::move(runner); }

    // ---- tree ---------------------------------------------------------------------
    // Selects the node (as a click does) and runs the node click for it.
    void clickNode(const QString &key);
    void TreeView1_NodeClick(const QString &key);
    void TreeView1_Expand(const QString &key);
    // The right button on the tree at a point of its viewport.
    void TreeView1_MouseDown(Qt::MouseButton button, const QPoint &pos);
    // Expands a node as a click on its expander does (its task folders are read).
    void expandNode(const QString &key);
    // Selects a node without running the click; false when there is none with the key.
    bool selectNode(const QString &key);
    QString selectedNodeKey() const;

    // ---- list ---------------------------------------------------------------------
    void ListView2_MouseDown(Qt::MouseButton button);
    // A click on the header of the column with index `column` (0 = Task Name).
    void ListView2_ColumnClick(int column);
    // Selects a row and shows its reports, as a click on it does.
    void clickRow(int row);
    int selectedRow() const;
    // The server of the selected folder node (the list's Tag): job commands go there.
    QString listServer() const { return m_listServer; }

    // ---- caption and reset --------------------------------------------------------
    void LoadNoItems(const QString &nodeKey, bool ClearL);
    void SetLText(const QString &LText);
    void PlaceListCaption();

    // ---- refresh --------------------------------------------------------------------
    // The refresh timer's tick: lists CurUser again. Skipped while a node click is
    // busy or another tick is still at work.
    void Timer2_Timer();
    // The job monitor's part of View > Refresh.
    void RefreshAll();
    // The timer is switched on for a task-folder node; it ticks only with an interval.
    bool isTimerEnabled() const { return m_timerEnabled; }
    void setTimerEnabled(bool enabled);
    // Applies a new interval (seconds) to the running or stopped timer.
    void applyInterval(quint8 seconds);

    bool isBusy() const { return m_busy > 0; }
    // Ticks skipped because the monitor was busy (for the log and tests).
    int skippedTicks() const { return m_skippedTicks; }

    // ---- server folder view -------------------------------------------------------
    void ResetFolderView();
    bool folderViewVisible() const;
    // Shows the folder view (true) or the job list (false) in the list's place.
    void ToggleReportView(bool EnableFolders);
    // Task Controls > View Task Folder On Server.
    void mnuJobViewFolder_Click();
    // Every completed navigation of the folder view shows its folder in details.
    void VorFolderView1_NavigateComplete(const QString &DisplayName, const QString &Path);
    void SetFolderViewDetails();
    // Where the folder view is sent for a server folder: the folder's local path; the
    // share path itself for a share with no local folder (the host lists it for the
    // view); nullopt when it cannot be reached.
    static std::optional<QString> folderViewLocation(const QString &serverFolder);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ConnectNodeServer(const QString &key);
    void connectPasswordRequired(const QString &server, const QString &name);
    void listCurrentFolder();
    void ShowTaskPopupMenu();
    void rowClicked(int row);
    void onCurrentNodeChanged(const QModelIndex &current);
    void onNodeClicked(const QModelIndex &index);
    void setWebFilter(const QString &panelText);
    bool nodeExists(const QString &key) const;

    JobMonitorHost &m_window;
    JobMonitorControls m_panes;
    DialogRunner m_dialogRunner;
    PopupRunner m_popupRunner;
    JobMonitorState &m_state;
    JobReports &m_reports;
    QTimer &m_timer;
    std::function<bool()> m_expJobs;
    QString m_listServer;
    bool m_timerEnabled = false;
    bool m_ticking = false;
    bool m_selecting = false;
    int m_busy = 0;
    int m_skippedTicks = 0;
    int m_rowShownByChange = -1; // the row whose reports the current click's change of row showed
    QPointer<QWidget> m_listViewport; // the job list's viewport, whose presses start a click
};

} // namespace qv
