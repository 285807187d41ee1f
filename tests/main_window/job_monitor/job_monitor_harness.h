/*
 * Wires up a job monitor by hand, so that a test can drive it and look into its parts. The
 * constructor makes the controls first, then the menu and actions, then the state with its tree
 * and list models, and last the reports and the monitor, which take references to the earlier
 * parts. The monitor reads and writes the shared fields through the JobMonitorHost members, which
 * keep them in plain variables. A test usually adds jobs with addJob(), calls connectAnna() and
 * then clicks nodes and rows. Process-wide values are cleared both at construction and at
 * destruction.
 */
#pragma once

#include "../../server_link/server_link_fixture.h"
#include "main_window/job_monitor/job_monitor.h"
#include "main_window/job_monitor/job_monitor_host.h"
#include "main_window/job_monitor/job_reports.h"
#include "main_window/job_monitor/report_view.h"
#include "recording_main_window.h"
#include "server_link/job_list_model.h"
#include "server_link/job_loaders.h"
#include "server_link/job_monitor_view.h"
#include "server_link/job_tree_model.h"
#include "server_link/logon_session.h"
#include "server_link/server_paths.h"

#include <QAction>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>

#include <memory>

namespace qv::test {

// The job monitor pane on a plain window, without the main window class: the pane's
// controls, a host that keeps the fields the window shares, the Task Controls menu,
// and the server-link fixture's server SRV with the account CORP\ANNA ("secret").
// The harness is also the installed MainWindowPort, whose job-monitor members go to
// the monitor as the main window's do.
class JobMonitorHarness : public ServerLinkFixture, public RecordingMainWindow, public JobMonitorHost
{
public:
    static inline const QString UserKey = QStringLiteral("\\\\SRV\\$JQ\\CORP\\ANNA\\");

    // Parent of the controls, state, timer, reports and menu, which Qt deletes along with it; the
    // pointers to them below own nothing.
    QWidget window;
    JobMonitorControls controls;
    JobMonitorState *state = nullptr;
    QTimer *timer = nullptr;
    JobReports *reports = nullptr;
    // A test may delete this and set it to null, which is why the port members below check it
    // before they forward a call.
    JobMonitor *monitor = nullptr;
    QMenu *taskMenu = nullptr;
    QHash<QString, QAction *> actions;
    QString curUser;
    bool lastTree = false;
    // Counts the reloads that the monitor asks for; buildTree() calls ExpJobs() directly and is
    // not counted.
    int expJobsCalls = 0;

    JobMonitorHarness()
    {
        server->addAccount({QStringLiteral("ANNA"), QStringLiteral("CORP"), QStringLiteral("secret"), true});
        // These two values outlive a harness, so they are emptied before the monitor can read
        // them.
        setLastJobListFolder(QString());
        setCachedServPath(QString());

        window.resize(900, 600);
        controls.Jobs = &window;
        controls.TreeView1 = new QTreeView(&window);
        controls.ListView2 = new QTreeView(&window);
        controls.ListV1Text = new QLineEdit(&window);
        controls.VorFolderView1 = new QWidget(&window);
        controls.VorFolderView1->hide();
        controls.Label7 = new QLabel(&window);
        controls.Label8 = new QLabel(&window);
        controls.Label9 = new QLabel(&window);
        controls.StatusPanel2 = new QLabel(&window);
        controls.JobTab = new QTabWidget(&window);
        controls.RichTXT = new ReportView(&window);
        controls.UpDown1 = new QWidget(&window);
        for (const char *name : {"Up", "Down"}) {
            auto *button = new QToolButton(controls.UpDown1);
            button->setObjectName(QLatin1String(name));
        }
        // There is no layout, so the places are set by hand: 300 + 600 fills the width of 900, and
        // 330 + 270 the height of 600. The list needs a real area, because tests compute mouse
        // clicks from the rectangles of its rows.
        controls.TreeView1->setGeometry(0, 0, 300, 300);
        controls.ListView2->setGeometry(300, 0, 600, 300);
        controls.JobTab->setGeometry(300, 300, 600, 30);
        controls.RichTXT->setGeometry(300, 330, 600, 270);

        taskMenu = new QMenu(&window);
        for (const char *name : {"mnuJobSubmit", "mnuJobChangeLogon", "mnuJobChangeEditPassword", "", "mnuJobReady",
                                 "mnuJobHold", "mnuJobCancel", "", "mnuJobClear", "mnuJobViewFolder"}) {
            // An empty name stands for a separator, so the ten entries give eight actions and two
            // separators.
            if (!*name) {
                taskMenu->addSeparator();
                continue;
            }
            QAction *a = taskMenu->addAction(QLatin1String(name));
            a->setObjectName(QLatin1String(name));
            actions.insert(QLatin1String(name), a);
        }
        for (const char *name :
             {"Toolbar4:ViewFolders", "Toolbar4:ViewTasks", "Toolbar4:GoUp", "Toolbar4:GoBack", "Toolbar4:GoForward"})
            actions.insert(QLatin1String(name), new QAction(QLatin1String(name), &window));

        state = new JobMonitorState(&window);
        // setModel() gives a view a new selection model, so whatever connects to the selection has
        // to be built after these two lines.
        controls.TreeView1->setModel(&state->jobTree());
        controls.ListView2->setModel(&state->jobList());
        JobMonitorView::setInstance(state);
        timer = new QTimer(&window);
        // The function reads curUser at the time of the call, so the reports see each later change
        // by the monitor.
        reports = new JobReports(controls, state->jobList(), [this] { return curUser; }, &window);
        monitor = new JobMonitor(*this, controls, *state, *reports, *timer, [this] {
            ++expJobsCalls;
            return ExpJobs(*state);
        });
        // Runners that do nothing keep a dialog or a popup menu from opening and holding up the
        // test; a test can set its own.
        monitor->setDialogRunner([](QDialog &) {});
        monitor->setPopupRunner([](QMenu &) {});
    }

    ~JobMonitorHarness() override
    {
        // Only the own state is taken out; a view that a test has installed since then stays.
        if (JobMonitorView::instance() == state)
            JobMonitorView::setInstance(nullptr);
        LogonSession::setCurrent(LogonSession());
        setCurrentProfileKey(QString());
        setLastJobListFolder(QString());
        setCachedServPath(QString());
    }

    // The tree as the window's load builds it: the root with the stored connections.
    void buildTree()
    {
        JobTreeModel &tree = state->jobTree();
        // Emptied first, so that a second call does not add to the nodes of the first.
        tree.clear();
        tree.addRoot();
        tree.sortChildren(JobTreeModel::RootKey);
        ExpJobs(*state);
        controls.TreeView1->expand(tree.indexOfKey(JobTreeModel::RootKey));
    }

    // ANNA's connection stored and her share connected, the tree built.
    void connectAnna()
    {
        // The profile has to be stored before buildTree(), which fills the tree from the stored
        // connections.
        RememberProfile(QStringLiteral("SRV/\\CORP/\\ANNA"));
        backend.connect(QStringLiteral("SRV"), QStringLiteral("secret"), QStringLiteral("CORP\\ANNA"));
        buildTree();
    }

    QString taskKey(const QString &task) const { return (UserKey + task).toUpper(); }
    QString addJob(const QString &task, const QString &status, int steps = 1, int runningStep = 0)
    {
        peer::JobSpec job;
        job.domain = QStringLiteral("CORP");
        job.user = QStringLiteral("ANNA");
        job.taskName = task;
        job.status = status;
        job.steps = steps;
        job.runningStep = runningStep;
        return server->addJob(job);
    }

    // ---- JobMonitorHost --------------------------------------------------------------
    QString CurUser() const override { return curUser; }
    void setCurUser(const QString &folder) override { curUser = folder; }
    bool ServerShareConnected() const override { return m_shareConnected; }
    void setServerShareConnected(bool connected) override { m_shareConnected = connected; }
    bool LastTree() const override { return lastTree; }
    // An unknown name gives null, since QHash::value() then returns a default pointer.
    QAction *command(const QString &name) const override { return actions.value(name); }
    QMenu *menu(const QString &name) const override
    {
        return name == QLatin1String("mnuJOb") ? taskMenu : nullptr;
    }
    shelvix::DispatchControl *VorFolderView1() const override { return nullptr; }
    // The host interface is const but hands out a widget that can be changed, hence the cast.
    QWidget *hostWindow() const override { return const_cast<QWidget *>(&window); }

    // ---- MainWindowPort: the job monitor's members -------------------------------------
    // A test may close the monitor while the share is listed.
    void SetLText(const QString &LText) override
    {
        if (monitor)
            monitor->SetLText(LText);
    }
    void LoadNoItems(const QString &nodeKey, bool ClearL) override
    {
        if (monitor)
            monitor->LoadNoItems(nodeKey, ClearL);
    }

private:
    bool m_shareConnected = false;
};

} // namespace qv::test
