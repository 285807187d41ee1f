#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace qv {

// Starts `program` (a path) with `arguments` as they stand (no shell reads them) and
// does not wait for it: it runs in a session of its own, with the standard channels of
// this process and default signal handling. Unlike QProcess::startDetached, which forks
// this process twice to leave the child to the system, the child is made without copying
// this process (posix_spawn), and a thread of its own collects it when it ends and then
// calls `ended` (tests), on that thread, with its wait status. Returns whether it started.
bool StartDetachedProcess(const QString &program, const QStringList &arguments,
                          std::function<void(int status)> ended = {});

} // namespace qv
