#pragma once

#include <QString>

namespace qv {

// Request files that other windows drop into a server's `$InQ` folder. Each is
// written under a temporary name and renamed into place, so the server never reads
// half a request. Failures throw QvError (75 when the file cannot be written).

// The job-control request of the job monitor: CurrentInQueuePath(server) & command
// & "-" & JobRowKey & ".urf".
QString TaskCommandFile(const QString &server, const QString &command, const QString &jobRowKey);
// Writes (or replaces) it with the one record command, key, "", "", "". The command
// must be "Hold", "Resume" or "Cancel"; the key must be usable as part of a file name.
void WriteTaskCommand(const QString &server, const QString &command, const QString &jobRowKey);

// The task-folder request of a submission: `root` (with "\" appended when missing) &
// "$InQ\" & "Dir-" & task & "-" & user & "-" & domain & ".urf".
QString DirectoryRequestFile(const QString &root, const QString &taskName, const QString &user,
                             const QString &domain);
// Writes it with three DIRECTORY records, levels 1, 2 and 3 of the task folder as the
// server names it (`serverPath` & domain, & "\" & user, & "\" & task).
void WriteDirectoryRequest(const QString &root, const QString &serverPath, const QString &taskName,
                           const QString &user, const QString &domain);

} // namespace qv
