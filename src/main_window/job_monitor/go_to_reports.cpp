#include "main_window/job_monitor/go_to_reports.h"

#include "core/common_helpers.h"
#include "core/ports/child_windows.h"
#include "main_window/job_monitor/job_monitor.h"
#include "server_link/job_loaders.h"
#include "server_link/job_monitor_view.h"
#include "server_link/job_tree_model.h"
#include "server_link/queue_request.h"
#include "server_link/server_paths.h"

namespace qv {

QString TaskFolderKey(const QString &userKey, const QString &taskName)
{
    // A name that is no single folder name has no folder on the server.
    if (!isValidPathComponent(taskName))
        return QString();
    return (ResolveLocalServerPath(userKey, true) + taskName).toUpper();
}

QString GoToReports(JobMonitor &monitor, JobMonitorState &state, const TaskWindow &task,
                    const std::function<bool()> &expJobs, const std::function<void()> &showJobMonitor)
{
    // The user node's key is built as the tree builds it, for this computer too.
    const QString userKey = JobUserKey(task.server(), task.domain(), task.userName());
    if (expJobs)
        expJobs();
    JobTreeModel &tree = state.jobTree();
    if (!tree.exists(userKey))
        return QString();
    monitor.expandNode(userKey);
    const QString taskKey = TaskFolderKey(userKey, task.taskName());
    if (showJobMonitor)
        showJobMonitor();
    const QString target = !taskKey.isEmpty() && tree.exists(taskKey) ? taskKey : userKey;
    if (!tree.exists(target))
        return QString();
    monitor.clickNode(target);
    return target;
}

} // namespace qv
