#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include <sys/types.h>

namespace qv {

// How SpawnProcess starts a child.
struct SpawnOptions
{
    bool ownSession = false;
    // When not negative (and above 3): this descriptor becomes the child's descriptor 3, its standard
    // input reads /dev/null, and every descriptor above 3 is closed in the child.
    int passDescriptor = -1;
};

// Starts `program` (a path) with `arguments` as they stand (no shell reads them), without
// copying this process (posix_spawn), with no signal blocked and SIGPIPE at its default
// whatever this process does with them. The child's id, or -1 with the reason in `error`.
// The caller collects the child.
pid_t SpawnProcess(const QString &program, const QStringList &arguments, const SpawnOptions &options, int *error);

// Starts `program` (a path) with `arguments` as they stand (no shell reads them) and
// does not wait for it: it runs in a session of its own, with the standard channels of
// this process and default signal handling. Unlike QProcess::startDetached, which forks
// this process twice to leave the child to the system, the child is made without copying
// this process (posix_spawn), and a thread of its own collects it when it ends and then
// calls `ended` (tests), on that thread, with its wait status. Returns whether it started.
bool StartDetachedProcess(const QString &program, const QStringList &arguments,
                          std::function<void(int status)> ended = {});

} // namespace qv
