#pragma once

#include <QString>

namespace qv {

class JobMonitorView;

// Tags and images of the job tree's nodes.
namespace JobNode {
inline const QString ServerTag = QStringLiteral("JobServ");
inline const QString UserTag = QStringLiteral("JobUser");
inline const QString TaskTag = QStringLiteral("TaskProject");
inline const QString ServerImage = QStringLiteral("Server");
inline const QString UserImage = QStringLiteral("User");
inline const QString TaskImage = QStringLiteral("task");
} // namespace JobNode

// The most bytes of an `Info.pmi` file that are read; the rest is ignored.
inline constexpr qint64 MaxJobInfoBytes = 1 << 20;

// The loaders of the job monitor. The forms without a view work on the installed
// job monitor (JobMonitorView::instance()) and do nothing without one.

// Server and user nodes for every remembered logon of the `Profiles` section.
// True; false after the message 'Error detected on "ExpJobs" function!'.
bool ExpJobs();
bool ExpJobs(JobMonitorView &view);

// Node keys of a remembered logon's server and user.
QString JobServerKey(const QString &server, const QString &domain);
QString JobUserKey(const QString &server, const QString &domain, const QString &user);

// Task-folder nodes of a user node, as the user's folder on the server holds them
// now: new folders are added, vanished ones removed. `flag` is 0 for every caller.
void ExpandJobUser(const QString &key, int flag = 0);
void ExpandJobUser(JobMonitorView &view, const QString &key, int flag = 0);

// Lists the job folders of a task folder into the job list; rows are updated in place
// when the same folder is listed again. False when the folder does not exist.
bool ListJobsOfProject(const QString &folder);
bool ListJobsOfProject(JobMonitorView &view, const QString &folder);

// Adds or updates the row of one job from its `Info.pmi` file (a server path).
void ReadJobInfoFile(const QString &path);
void ReadJobInfoFile(JobMonitorView &view, const QString &path);

// The folder that ListJobsOfProject last listed successfully.
QString LastJobListFolder();
void setLastJobListFolder(const QString &folder);

// Server, domain and user from the full path of a job-tree node: the path of
// " My Tasks", SRV(DOM), ANNA and TASK1 gives SRV, DOM and ANNA; "Err" when the
// path cannot be split.
QString ServerUserOfNode(const QString &fullPath, QString &server, QString &domain);
QString ServerUserOfNode(JobMonitorView &view, const QString &fullPath, QString &server, QString &domain);

bool TreeNodeExists(const QString &key);
bool JobListItemExists(const QString &key);
// Asks the main window's opened-files list.
bool OpenedFileItemExists(const QString &key);

} // namespace qv
