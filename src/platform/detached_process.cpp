/*
 * Starts child processes through posix_spawn and collects those that nobody waits for.
 * SpawnProcess turns the Qt strings into a C argument array, describes the child's descriptors,
 * session and signals, and returns its id. StartDetachedProcess builds on it, asking for a new
 * session, then leaves the id to a detached thread that blocks in waitpid so the ended child does
 * not stay a zombie.
 */
#include "platform/detached_process.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace qv {

pid_t SpawnProcess(const QString &program, const QStringList &arguments, const SpawnOptions &options, int *error)
{
    std::vector<std::string> strings;
    strings.reserve(std::size_t(arguments.size()) + 1);
    strings.push_back(QFile::encodeName(program).toStdString());
    for (const QString &argument : arguments)
        strings.push_back(QFile::encodeName(argument).toStdString());
    // These pointers lead into `strings`, so they are taken only once it is complete: a later
    // push_back could move the texts. The program itself comes first, then the arguments, then the
    // null that ends the array.
    std::vector<char *> argv;
    argv.reserve(strings.size() + 1);
    for (std::string &s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in this order in the child. The copy to 3 must come before the closing from
    // 4 up, which also closes the original descriptor.
    if (options.passDescriptor >= 0) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, options.passDescriptor, 3);
        posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE); // this process may ignore it; the child must not
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, short(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF
                                                | (options.ownSession ? POSIX_SPAWN_SETSID : 0)));
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno.
    if (spawned != 0) {
        *error = spawned;
        return -1;
    }
    return pid;
}

bool StartDetachedProcess(const QString &program, const QStringList &arguments, std::function<void(int status)> ended)
{
    int error = 0;
    const pid_t pid = SpawnProcess(program, arguments, {.ownSession = true}, &error);
    if (pid < 0)
        return false;

    const auto collect = [pid, ended = std::move(ended)] {
        int status = 0;
        // A signal handler can interrupt the wait, so it is taken up again.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (ended)
            ended(status);
    };
    try {
        std::thread(collect).detach();
    } catch (const std::system_error &) {
        // No thread to spare: the child is collected here when it has ended already,
        // else it stays a zombie until this process ends.
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid && ended)
            ended(status);
    }
    // The child is already running, so a missing thread does not count as a failed start.
    return true;
}

} // namespace qv
