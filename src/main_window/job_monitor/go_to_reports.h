#pragma once

#include <QString>

#include <functional>

namespace qv {

class JobMonitor;
class JobMonitorState;
class TaskWindow;

// The task bar's "Reports" (Go To Reports): shows the folder of the active task in
// the job monitor. The task's logon names its user node; when that connection is
// stored, the node is expanded as a click on its expander does, the monitor pane is
// brought up (`showJobMonitor`), and the task-folder node of the task's name is
// selected and clicked, or the user node when the task has no folder yet. A task
// whose logon is not among the stored connections changes nothing.
//
// `expJobs` is the window's ExpJobs (the stored connections into the tree).
// Returns the key of the node that was clicked, "" when none.
QString GoToReports(JobMonitor &monitor, JobMonitorState &state, const TaskWindow &task,
                    const std::function<bool()> &expJobs, const std::function<void()> &showJobMonitor);

// The key of the task-folder node of `taskName` under the user node `userKey`;
// "" when the name cannot be a folder's name.
QString TaskFolderKey(const QString &userKey, const QString &taskName);

} // namespace qv
