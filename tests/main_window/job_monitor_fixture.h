#pragma once

#include "../server_link/server_link_fixture.h"
#include "core/settings_store.h"
#include "main_window/frame/explo.h"
#include "main_window/job_monitor/job_monitor.h"
#include "main_window/frame/main_panes.h"
#include "main_window/frame/main_window_services.h"
#include "server_link/job_list_model.h"
#include "server_link/job_loaders.h"
#include "server_link/job_monitor_view.h"
#include "server_link/logon_session.h"
#include "server_link/job_tree_model.h"
#include "server_link/server_paths.h"
#include "sim_server.h"

#include <QObject>

#include <functional>
#include <memory>

namespace qv::test {

// The main window's services with the real settings store (in a temporary folder) and
// the real ExpJobs; the logon dialog is whatever the test makes of it; nothing is
// registered with the desktop.
class JobMonitorServices final : public MainWindowServices
{
public:
    int expJobsCalls = 0;
    std::function<bool(QWidget *)> onLogon;

    QString regSetting(const QString &section, const QString &name, const QString &defaultValue) const override
    {
        return GetRegSetting(section, name, defaultValue).toString();
    }
    void saveRegSetting(const QString &section, const QString &name, const QString &value) override
    {
        SaveRegSetting(section, name, value);
    }
    void registerTaskFileType() override {}
    void applyFormFont(QWidget *) override {}
    QStringList screenFonts() const override { return {QStringLiteral("Courier New")}; }
    bool fontAvailable(const QString &) const override { return false; }
    bool expJobs(JobMonitorView &view) override
    {
        ++expJobsCalls;
        return ExpJobs(view);
    }
    bool showLogonDialog(QWidget *owner) override { return onLogon ? onLogon(owner) : false; }
    QString specialFolderPath(int) const override { return {}; }
    void installRelay(std::function<bool(const QString &)>) override {}
    void removeRelay() override {}
};

// A loaded main window showing its job monitor, in front of the server-link fixture's
// server SRV with the account CORP\ANNA (password "secret").
struct JobMonitorFixture : ServerLinkFixture
{
    JobMonitorServices services;
    std::unique_ptr<Explo> window;

    static inline const QString ServerKey = QStringLiteral("\\\\SRV\\$JQ\\CORP\\");
    static inline const QString UserKey = QStringLiteral("\\\\SRV\\$JQ\\CORP\\ANNA\\");

    JobMonitorFixture()
    {
        server->addAccount({QStringLiteral("ANNA"), QStringLiteral("CORP"), QStringLiteral("secret"), true});
        setLastJobListFolder(QString());
        setCachedServPath(QString());
    }

    ~JobMonitorFixture()
    {
        window.reset();
        LogonSession::setCurrent(LogonSession());
        setCurrentProfileKey(QString());
        setLastJobListFolder(QString());
        setCachedServPath(QString());
    }

    // Loads the main window and switches to the job monitor.
    void load()
    {
        window = std::make_unique<Explo>(&services);
        window->resize(1000, 700);
        window->MDIForm_Load(QString());
        window->Toolbar5_ButtonClick(QStringLiteral("Reports"));
    }

    QString taskKey(const QString &task) const { return (UserKey + task).toUpper(); }
    QString taskFolder(const QString &task) const
    {
        return server->taskFolder(QStringLiteral("CORP"), QStringLiteral("ANNA"), task);
    }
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
};

// Base of the tests that drive the job monitor of a JobMonitorFixture's window: a
// test's init() makes `f`, its cleanup() drops it.
class JobMonitorTest : public QObject
{
protected:
    std::unique_ptr<JobMonitorFixture> f;

    Explo &w() { return *f->window; }
    JobMonitor &monitor() { return f->window->monitor(); }
    MainPanes &p() { return f->window->panes(); }
    JobListModel &list() { return f->window->jobMonitor().jobList(); }
    JobTreeModel &tree() { return f->window->jobMonitor().jobTree(); }

    // The texts of one column of the job list, top to bottom.
    QStringList column(int c)
    {
        QStringList texts;
        for (int r = 0; r < list().rowCount(); ++r)
            texts << list().text(r, c);
        return texts;
    }
};

} // namespace qv::test
