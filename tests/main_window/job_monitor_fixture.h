#pragma once

#include "core/settings_store.h"
#include "instant_poll_waiter.h"
#include "main_window/explo.h"
#include "main_window/job_monitor.h"
#include "server_link/job_monitor_view.h"
#include "main_window/main_window_services.h"
#include "platform/share_backend.h"
#include "platform/system_identity.h"
#include "recording_prompts.h"
#include "server_link/job_loaders.h"
#include "server_link/logon_session.h"
#include "server_link/server_paths.h"
#include "sim_server.h"
#include "temp_settings.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace qv::test {

// The workstation WS1, used by anna of the domain CORP: its IdentityKey is CORP-WS1-ANNA.
class JobMonitorIdentity final : public SystemIdentitySource
{
public:
    JobMonitorIdentity() { SystemIdentitySource::setInstance(this); }
    ~JobMonitorIdentity() override { SystemIdentitySource::setInstance(nullptr); }
    std::optional<QString> loginName() const override { return QStringLiteral("anna"); }
    QString environment(const char *name) const override
    {
        return qstrcmp(name, "USERDOMAIN") == 0 ? QStringLiteral("CORP") : QString();
    }
    QString hostName() const override { return QStringLiteral("ws1.example.org"); }
    std::optional<QList<NetworkAdapter>> adapters() const override { return QList<NetworkAdapter>(); }
};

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

// A loaded main window showing its job monitor, in front of the server SRV played by
// a SimServer on a temporary folder mapped as its share, with the account CORP\ANNA
// (password "secret"). Polls give the server one tick each.
struct JobMonitorFixture
{
    TempSettings settings;
    JobMonitorIdentity identity;
    RecordingPrompts prompts;
    InstantPollWaiter waiter;
    QTemporaryDir dir;
    QHash<QString, QString> shareMap; // upper-case server name -> folder
    MappedFolderShareBackend backend{[this](const QString &server) { return shareMap.value(server.toUpper()); }};
    std::unique_ptr<peer::SimServer> server;
    JobMonitorServices services;
    std::unique_ptr<Explo> window;

    static inline const QString ServerKey = QStringLiteral("\\\\SRV\\$JQ\\CORP\\");
    static inline const QString UserKey = QStringLiteral("\\\\SRV\\$JQ\\CORP\\ANNA\\");

    JobMonitorFixture()
    {
        const QString folder = dir.path() + QStringLiteral("/srv");
        QDir().mkpath(folder);
        shareMap.insert(QStringLiteral("SRV"), folder);
        server = std::make_unique<peer::SimServer>(folder);
        server->setUp();
        server->addAccount({QStringLiteral("ANNA"), QStringLiteral("CORP"), QStringLiteral("secret"), true});
        backend.setLogonGuard(server.get());
        ShareBackend::setInstance(&backend);
        waiter.onWait = [this](int, int) { server->tick(); };
        setLastJobListFolder(QString());
        setCachedServPath(QString());
    }

    ~JobMonitorFixture()
    {
        window.reset();
        JobMonitor::setDialogRunner({});
        JobMonitor::setPopupRunner({});
        ShareBackend::setInstance(nullptr);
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

} // namespace qv::test
