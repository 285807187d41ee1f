#include "main_window/job_monitor/task_commands.h"

#include "core/ports/ui_prompts.h"
#include "platform/qv_error.h"
#include "core/settings_store.h"
#include "platform/local_server_task.h"
#include "server_link/job_list_model.h"
#include "server_link/job_loaders.h"
#include "server_link/job_monitor_view.h"
#include "server_link/job_tree_model.h"
#include "server_link/logon_session.h"
#include "server_link/request_files.h"
#include "server_link/server_paths.h"

#include <QAction>

#include <memory>

namespace qv {

namespace {

const QString Hold = QStringLiteral("Hold");
const QString Resume = QStringLiteral("Resume");
const QString Cancel = QStringLiteral("Cancel");

} // namespace

TaskCommands::TaskCommands(JobMonitorView &jobs, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_jobs(jobs)
    , m_hooks(std::move(hooks))
{
}

TaskCommands::~TaskCommands() = default;

QString TaskCommands::errorText(const std::exception &e)
{
    if (const auto *q = dynamic_cast<const QvError *>(&e))
        return q->description();
    return QString::fromLocal8Bit(e.what());
}

QWidget *TaskCommands::owner() const
{
    return m_hooks.dialogOwner ? m_hooks.dialogOwner() : nullptr;
}

QString TaskCommands::selectedNodeKey() const
{
    return m_hooks.selectedNodeKey ? m_hooks.selectedNodeKey() : m_jobs.selectedNodeKey();
}

// ---- Hold, Resume, Cancel -----------------------------------------------------------------

void TaskCommands::TCom(const QString &Com)
{
    const JobListModel &list = m_jobs.jobList();
    const int row = m_hooks.selectedJobRow ? m_hooks.selectedJobRow() : -1;
    if (list.rowCount() == 0 || row < 0 || row >= list.rowCount() || selectedNodeKey().isEmpty())
        return;

    const QString server = m_hooks.jobServer ? m_hooks.jobServer() : QString();
    const QString key = list.key(row);

    if (Com == Cancel) {
        const QString question = QStringLiteral("Are you sure that you want to cancel ") + u'"' + key + u'"' +
                                 QStringLiteral(" task?");
        if (UiPrompts::instance().message(question, MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
            return;
    }

    try {
        sendJobCommand(Com, server, key);
    } catch (const std::exception &e) {
        showMessage(QStringLiteral("Error: Unable To Exectue The Command.") + QStringLiteral("\n\n") + errorText(e),
                    MsgIcon::Exclamation);
    }
}

void TaskCommands::sendJobCommand(const QString &Com, const QString &server, const QString &key)
{
    std::unique_ptr<LocalServerTask> local;
    if (CreateLocalServer(local, server)) {
        // The server on this computer takes the command through its object; a
        // failing call throws with the server's own description.
        if (Com == Resume)
            local->ResumeTask(key);
        else if (Com == Hold)
            local->HoldTask(key);
        else if (Com == Cancel)
            local->CancelTask(key);
        return;
    }
    // A remote server, or this computer's server whose object cannot be made (which
    // has been reported): a request file in its input queue. The key becomes part of
    // the file name and a field of the record, so it is checked before anything is
    // written, and the file appears whole or not at all.
    WriteTaskCommand(server, Com, key);
}

// ---- Delete All Selected Connections --------------------------------------------------------

void TaskCommands::mnuJobClear_Click()
{
    try {
        JobTreeModel &tree = m_jobs.jobTree();
        const QString selected = selectedNodeKey();
        if (selected.isEmpty() || !tree.exists(selected))
            throw QvError(QStringLiteral("No node is selected."));
        const QString tag = tree.tag(selected);
        const QString selectedText = tree.text(selected);

        const RegSettingsTable entries = GetAllRegSettings(RegSection::Profiles);
        for (const RegValue &entry : entries) {
            QString server, domain, user;
            SplitProfile(entry.name, server, domain, user);
            const QString userKey = JobUserKey(server, domain, user);

            if (tag.isEmpty()) {
                DeleteRegSetting(RegSection::Profiles, entry.name);
            } else if (tag == JobNode::ServerTag) {
                if (selectedText == server + u'(' + domain + u')' && tree.exists(userKey) &&
                    tree.tag(userKey) == JobNode::UserTag) {
                    DeleteRegSetting(RegSection::Profiles, entry.name);
                    tree.removeNode(userKey);
                }
            } else if (tag == JobNode::UserTag) {
                if (userKey == selected) {
                    DeleteRegSetting(RegSection::Profiles, entry.name);
                    // The removed node's server becomes the selected node, so that
                    // removing the last user of a server removes the server below. It
                    // is selected first: the tree never moves its selection on its own.
                    if (m_hooks.selectNode)
                        m_hooks.selectNode(tree.parentKey(selected));
                    tree.removeNode(selected);
                    break;
                }
            }
            // A task-folder node deletes nothing.
        }

        if (selected == JobTreeModel::RootKey) {
            for (const QString &key : tree.childKeys(JobTreeModel::RootKey))
                tree.removeNode(key);
        } else {
            const QString now = selectedNodeKey();
            if (!now.isEmpty() && tree.exists(now) && tree.tag(now) == JobNode::ServerTag &&
                tree.childCount(now) == 0) {
                if (m_hooks.selectNode)
                    m_hooks.selectNode(tree.parentKey(now));
                tree.removeNode(now);
            }
        }

        ExpJobs(m_jobs);
        const QString now = selectedNodeKey();
        if (!now.isEmpty() && tree.exists(now) && m_hooks.nodeClick)
            m_hooks.nodeClick(now);
    } catch (const std::exception &) {
        // Entries deleted before the failure stay deleted.
        showMessage(QStringLiteral("Error occurred while deleting connections!"), MsgIcon::Critical);
    }
}

// ---- wiring -----------------------------------------------------------------------------------

void TaskCommands::connectCommands(const CommandLookup &commands)
{
    auto on = [this, &commands](const QString &name, auto slot) {
        if (QAction *a = commands(name))
            connect(a, &QAction::triggered, this, slot);
    };
    on(QStringLiteral("mnuJobSubmit"), [this] { mnuJobSubmit_Click(); });
    on(QStringLiteral("mnuJobChangeLogon"), [this] { mnuJobChangeLogon_Click(); });
    on(QStringLiteral("mnuJobChangeEditPassword"), [this] { mnuJobChangeEditPassword_Click(); });
    on(QStringLiteral("mnuJobReady"), [this] { mnuJobReady_Click(); });
    on(QStringLiteral("mnuJobHold"), [this] { mnuJobHold_Click(); });
    on(QStringLiteral("mnuJobCancel"), [this] { mnuJobCancel_Click(); });
    on(QStringLiteral("mnuJobClear"), [this] { mnuJobClear_Click(); });
    // The job monitor bar sends its button's key; the task editor bar runs the menu's handlers.
    for (const QString &key : {Resume, Hold, Cancel})
        on(QStringLiteral("Toolbar4:") + key, [this, key] { TCom(key); });
    on(QStringLiteral("Toolbar3:Submit"), [this] { mnuJobSubmit_Click(); });
    on(QStringLiteral("Toolbar3:logon"), [this] { mnuJobChangeLogon_Click(); });
}

} // namespace qv
