#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "core/ports/task_command_dialogs.h"
#include "main_window/job_monitor/job_monitor_host.h"

#include <exception>
#include <functional>
#include <optional>

class QWidget;

namespace qv {

class JobMonitorView;

// The commands of the Task Controls menu (and the job monitor and task editor bars)
// that act on the server's jobs, on the stored connections and on the active task
// window: Hold, Resume and Cancel of the selected job, Delete All Selected
// Connections, Change Logon Information, Change Task Edit Password and Submit Task.
//
// The main window owns one and hands it what it needs of its controls as hooks, so
// that the commands can be driven without the window in tests.
class TaskCommands : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        // The active child window (a document or task editor), or null.
        std::function<QWidget *()> activeForm;
        // The open child windows, the first opened first.
        std::function<QList<QWidget *>()> childWindows;
        // The row of the job list that is selected, -1 when none.
        std::function<int()> selectedJobRow;
        // The server the job list was filled from (the job list's Tag).
        std::function<QString()> jobServer;
        // The key of the job tree's selected node, "" when none (without this hook:
        // the job monitor state's).
        std::function<QString()> selectedNodeKey;
        // Selects a node of the job tree ("" selects none).
        std::function<void(const QString &key)> selectNode;
        // The job tree's node-click handler.
        std::function<void(const QString &key)> nodeClick;
        // The logon dialog, modal; answers the main window's LOGOK afterwards.
        std::function<bool()> logon;
        // Owner of the modal dialogs.
        std::function<QWidget *()> dialogOwner;
    };

    TaskCommands(JobMonitorView &jobs, Hooks hooks, QObject *parent = nullptr);
    ~TaskCommands() override;

    // Registers the task editor's dialogs (not owned; nullptr removes them).
    void setDialogs(TaskCommandDialogs *dialogs) { m_dialogs = dialogs; }
    TaskCommandDialogs *dialogs() const { return m_dialogs; }

    // Sends "Hold", "Resume" or "Cancel" for the selected job: through the server's
    // automation object when the server is this computer, else as a request file in
    // the server's input queue. The job list is not refreshed here; its next refresh
    // shows the job's new state.
    void TCom(const QString &Com);
    void mnuJobHold_Click() { TCom(QStringLiteral("Hold")); }
    void mnuJobReady_Click() { TCom(QStringLiteral("Resume")); }
    void mnuJobCancel_Click() { TCom(QStringLiteral("Cancel")); }

    // Delete All Selected Connections: the stored connections of the selected root,
    // server or user node (none for a task folder).
    void mnuJobClear_Click();

    // Change Logon Information for the active task window.
    void mnuJobChangeLogon_Click();
    // Change Task Edit Password for the active task window.
    void mnuJobChangeEditPassword_Click();
    // Submit Task: hands the active task over and shows the submission dialog.
    void mnuJobSubmit_Click();

    // Saves every open, changed, already saved window whose file is one of `paths`
    // (scanned from the last path to the first). Used by Save Changed Documents too.
    void SaveListedDocuments(const QStringList &paths);

    // Connects the menu items and bar buttons of these commands by name.
    void connectCommands(const CommandLookup &commands);

private:
    bool CheckTaskDocumentsSaved();
    QWidget *owner() const;
    // The description of a failure, for the text after a command's fixed message.
    static QString errorText(const std::exception &e);
    QString selectedNodeKey() const;
    // The open, changed, saved window whose key is `path`, scanning from the last
    // opened window to the first; null when there is none.
    QWidget *changedWindowFor(const QString &path) const;
    void sendJobCommand(const QString &Com, const QString &server, const QString &key);

    JobMonitorView &m_jobs;
    Hooks m_hooks;
    TaskCommandDialogs *m_dialogs = nullptr;
};

} // namespace qv
