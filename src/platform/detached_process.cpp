#include "platform/detached_process.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace qv {

bool StartDetachedProcess(const QString &program, const QStringList &arguments, std::function<void(int status)> ended)
{
    std::vector<std::string> strings;
    strings.reserve(std::size_t(arguments.size()) + 1);
    strings.push_back(QFile::encodeName(program).toStdString());
    for (const QString &argument : arguments)
        strings.push_back(QFile::encodeName(argument).toStdString());
    std::vector<char *> argv;
    argv.reserve(strings.size() + 1);
    for (std::string &s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE); // this process may ignore it; the child must not
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv.front(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return false;

    const auto collect = [pid, ended = std::move(ended)] {
        int status = 0;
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
    return true;
}

} // namespace qv
