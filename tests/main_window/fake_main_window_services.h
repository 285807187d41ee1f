#pragma once

#include "main_window/frame/main_window_services.h"
#include "server_link/job_monitor_view.h"
#include "server_link/job_tree_model.h"

#include <QHash>
#include <QWidget>
#include <QStringList>

#include <functional>

namespace qv::test {

// The main window's services in memory: settings in a hash, every call recorded in
// order, the stored connections listed under the job tree's root as ExpJobs would.
class FakeMainWindowServices final : public MainWindowServices
{
public:
    QHash<QString, QString> settings; // "Section/Name" -> value
    QStringList calls;
    QStringList fonts{QStringLiteral("Verdana"), QStringLiteral("arial"), QStringLiteral("Courier New"),
                      QStringLiteral("Arial"), QStringLiteral("Tahoma")};
    QStringList availableFonts{QStringLiteral("Courier New")};
    // Stored connections as (server node key, server text, user node key, user text).
    struct Connection
    {
        QString serverKey, serverText, userKey, userText;
    };
    QList<Connection> connections;
    bool logonResult = false;
    // Runs while the logon dialog would be up (a test shows a modal stand-in here).
    std::function<void(QWidget *owner)> duringLogon;
    std::function<bool(const QString &)> relay;

    QString regSetting(const QString &section, const QString &name, const QString &defaultValue) const override
    {
        return settings.value(section + QLatin1Char('/') + name, defaultValue);
    }
    void saveRegSetting(const QString &section, const QString &name, const QString &value) override
    {
        settings.insert(section + QLatin1Char('/') + name, value);
    }
    void registerTaskFileType() override { calls << QStringLiteral("registerTaskFileType"); }
    void applyFormFont(QWidget *) override { calls << QStringLiteral("applyFormFont"); }
    QStringList screenFonts() const override
    {
        const_cast<FakeMainWindowServices *>(this)->calls << QStringLiteral("screenFonts");
        return fonts;
    }
    bool fontAvailable(const QString &family) const override { return availableFonts.contains(family); }
    bool expJobs(JobMonitorView &view) override
    {
        calls << QStringLiteral("expJobs");
        JobTreeModel &tree = view.jobTree();
        for (const Connection &c : std::as_const(connections)) {
            if (!tree.exists(c.serverKey))
                tree.addNode(JobTreeModel::RootKey, c.serverKey, c.serverText, QStringLiteral("Server"));
            if (!tree.exists(c.userKey))
                tree.addNode(c.serverKey, c.userKey, c.userText, QStringLiteral("User"));
        }
        return true;
    }
    bool showLogonDialog(QWidget *owner) override
    {
        calls << QStringLiteral("logon");
        if (duringLogon)
            duringLogon(owner);
        return logonResult;
    }
    QString specialFolderPath(int specialFolder) const override
    {
        return QStringLiteral("/special/%1").arg(specialFolder);
    }
    void installRelay(std::function<bool(const QString &)> execute) override
    {
        calls << QStringLiteral("installRelay");
        relay = std::move(execute);
    }
    void removeRelay() override
    {
        calls << QStringLiteral("removeRelay");
        relay = nullptr;
    }
    // Documents handed to the desktop's opener, never really opened.
    QStringList desktopOpened;
    bool openWithDesktop(const QString &path) override
    {
        desktopOpened << path;
        return true;
    }
};

} // namespace qv::test
