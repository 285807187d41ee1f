// The SMB helper with one fault in the client library's calls, named by its argument:
//   write        the first write fails (as on a lost connection) and writes nothing
//   close        the first close fails after closing the file (the first one a fresh
//                helper closes is its first upload's temporary file)
//   rename       every rename fails without renaming
//   rename-lies  every rename renames, then says it failed
//   rename-late  every rename is sent half a second late, as over a slow link, so that a
//                server stopped when the temporary file is complete is stopped before it
//   rename-dies  every rename renames, then the helper dies before it can answer
//   rename-lost [ENDING [MARK]]
//                the first rename onto a name not of the program's own making (a final
//                name; with ENDING, one that ends so) renames, then the connection is
//                lost: it and every later call fail with ECONNRESET until the helper has
//                sent its next frame (its reply); the file MARK is made when it fires
//   dies-after-aside, dies-after-into-place, dies-after-old-removed
//                the helper dies right after one step of a replace: the old file moved
//                aside, the temporary renamed into place, the old file deleted; the second
//                argument names a file that marks the fault as spent, so that the helper
//                started after it serves normally
//   size-check-late MS
//                the look at the complete temporary's size returns only once the time
//                limit MS, counted from the program's last request or the helper's last
//                progress frame, is 150 ms inside the helper's own safety margin before it
//   rewrite-source PATH
//                the first write rewrites the first bytes of the local file PATH in place
//                (its size stays): the source of a copy changes under it
// Everything else is the real library.

#include "platform/smb/smb_helper_service.h"

#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <thread>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace qv;

namespace {

const SmbClientLibrary *g_real = nullptr;
bool g_fired = false;

// The socket the helper serves (see RunSmbHelper).
constexpr int ProgramSocket = 3;
// rename-lost: the connection counts as lost until the next frame goes out.
std::atomic<bool> g_lost{false};
// When the program was last heard from or told of progress.
std::atomic<std::chrono::steady_clock::rep> g_lastTraffic{0};
QByteArray g_spentMarker; // dies-after-*: the file that says the fault fired
QByteArray g_sourcePath;  // rewrite-source
QByteArray g_lostEnding;  // rename-lost
int g_limitMs = 0;        // size-check-late

void noteTraffic()
{
    g_lastTraffic = std::chrono::steady_clock::now().time_since_epoch().count();
}

bool ownName(const char *url, const char *ending)
{
    static const QRegularExpression pattern(QStringLiteral("/~qv[0-9a-f]{16}\\.[a-z]+$"));
    const QString u = QString::fromUtf8(url);
    return pattern.match(u).hasMatch() && u.endsWith(QLatin1String(ending));
}

// True once, in the first helper that gets here; later helpers find the mark.
bool fireOnce()
{
    if (g_fired || QFile::exists(QFile::decodeName(g_spentMarker)))
        return false;
    g_fired = true;
    QFile mark(QFile::decodeName(g_spentMarker));
    (void)mark.open(QIODevice::WriteOnly);
    return true;
}

template<typename Result, typename Call>
Result unlessLost(Result failed, Call call)
{
    if (g_lost) {
        errno = ECONNRESET;
        return failed;
    }
    return call();
}

ssize_t failingWrite(SMBCCTX *c, SMBCFILE *f, const void *buffer, size_t count)
{
    if (!g_fired) {
        g_fired = true;
        errno = EIO;
        return -1;
    }
    return g_real->getFunctionWrite(c)(c, f, buffer, count);
}

int failingClose(SMBCCTX *c, SMBCFILE *f)
{
    const int closed = g_real->getFunctionClose(c)(c, f);
    if (closed == 0 && !g_fired) {
        g_fired = true;
        errno = EIO;
        return -1;
    }
    return closed;
}

int refusingRename(SMBCCTX *, const char *, SMBCCTX *, const char *)
{
    errno = EACCES;
    return -1;
}

int lyingRename(SMBCCTX *oc, const char *from, SMBCCTX *nc, const char *to)
{
    if (g_real->getFunctionRename(oc)(oc, from, nc, to) == 0)
        errno = EIO;
    return -1;
}

int lateRename(SMBCCTX *oc, const char *from, SMBCCTX *nc, const char *to)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return g_real->getFunctionRename(oc)(oc, from, nc, to);
}

int dyingRename(SMBCCTX *oc, const char *from, SMBCCTX *nc, const char *to)
{
    g_real->getFunctionRename(oc)(oc, from, nc, to);
    ::raise(SIGKILL);
    return -1;
}

int lostRename(SMBCCTX *oc, const char *from, SMBCCTX *nc, const char *to)
{
    if (g_lost) {
        errno = ECONNRESET;
        return -1;
    }
    const int renamed = g_real->getFunctionRename(oc)(oc, from, nc, to);
    if (renamed != 0 || g_fired || ownName(to, "") || !QByteArray(to).endsWith(g_lostEnding))
        return renamed;
    g_fired = true;
    g_lost = true;
    if (!g_spentMarker.isEmpty()) {
        QFile mark(QFile::decodeName(g_spentMarker));
        (void)mark.open(QIODevice::WriteOnly);
    }
    errno = ECONNRESET;
    return -1;
}

int lostStat(SMBCCTX *c, const char *url, struct stat *st)
{
    return unlessLost(-1, [&] { return g_real->getFunctionStat(c)(c, url, st); });
}

SMBCFILE *lostOpen(SMBCCTX *c, const char *url, int flags, mode_t mode)
{
    return unlessLost<SMBCFILE *>(nullptr, [&] { return g_real->getFunctionOpen(c)(c, url, flags, mode); });
}

int lostUnlink(SMBCCTX *c, const char *url)
{
    return unlessLost(-1, [&] { return g_real->getFunctionUnlink(c)(c, url); });
}

SMBCFILE *lostOpendir(SMBCCTX *c, const char *url)
{
    return unlessLost<SMBCFILE *>(nullptr, [&] { return g_real->getFunctionOpendir(c)(c, url); });
}

int dyingAfterAside(SMBCCTX *oc, const char *from, SMBCCTX *nc, const char *to)
{
    const int renamed = g_real->getFunctionRename(oc)(oc, from, nc, to);
    if (renamed == 0 && ownName(to, ".old") && fireOnce())
        ::raise(SIGKILL);
    return renamed;
}

int dyingAfterIntoPlace(SMBCCTX *oc, const char *from, SMBCCTX *nc, const char *to)
{
    const int renamed = g_real->getFunctionRename(oc)(oc, from, nc, to);
    if (renamed == 0 && ownName(from, ".tmp") && !ownName(to, "") && fireOnce())
        ::raise(SIGKILL);
    return renamed;
}

int dyingAfterOldRemoved(SMBCCTX *c, const char *url)
{
    const int removed = g_real->getFunctionUnlink(c)(c, url);
    if (removed == 0 && ownName(url, ".old") && fireOnce())
        ::raise(SIGKILL);
    return removed;
}

int lateSizeCheck(SMBCCTX *c, const char *url, struct stat *st)
{
    if (!g_fired && ownName(url, ".tmp")) {
        g_fired = true;
        // The helper refuses to rename once it is this close to the program's limit.
        const auto margin = std::chrono::milliseconds(std::max(100, g_limitMs / 10));
        const auto last = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(g_lastTraffic.load()));
        std::this_thread::sleep_until(last + std::chrono::milliseconds(g_limitMs) - margin + std::chrono::milliseconds(150));
    }
    return g_real->getFunctionStat(c)(c, url, st);
}

ssize_t rewritingWrite(SMBCCTX *c, SMBCFILE *f, const void *buffer, size_t count)
{
    if (!g_fired) {
        g_fired = true;
        const int fd = ::open(g_sourcePath.constData(), O_WRONLY | O_CLOEXEC);
        const QByteArray other(4096, 'X');
        if (fd < 0 || ::pwrite(fd, other.constData(), size_t(other.size()), 0) != other.size())
            std::abort(); // the test's own set-up is wrong
        ::close(fd);
    }
    return g_real->getFunctionWrite(c)(c, f, buffer, count);
}

} // namespace

// The helper's frames go through these: a frame sent ends a lost connection's spell
// (rename-lost), and the time of each is what size-check-late counts from.
extern "C" ssize_t sendmsg(int fd, const struct msghdr *message, int flags)
{
    static const auto real = reinterpret_cast<ssize_t (*)(int, const msghdr *, int)>(::dlsym(RTLD_NEXT, "sendmsg"));
    if (fd == ProgramSocket) {
        g_lost = false;
        noteTraffic();
    }
    return real(fd, message, flags);
}

extern "C" ssize_t send(int fd, const void *buffer, size_t size, int flags)
{
    static const auto real = reinterpret_cast<ssize_t (*)(int, const void *, size_t, int)>(::dlsym(RTLD_NEXT, "send"));
    if (fd == ProgramSocket) {
        g_lost = false;
        noteTraffic();
    }
    return real(fd, buffer, size, flags);
}

extern "C" ssize_t recvmsg(int fd, struct msghdr *message, int flags)
{
    static const auto real = reinterpret_cast<ssize_t (*)(int, msghdr *, int)>(::dlsym(RTLD_NEXT, "recvmsg"));
    const ssize_t n = real(fd, message, flags);
    if (fd == ProgramSocket && n > 0)
        noteTraffic();
    return n;
}

int main(int argc, char **argv)
{
    QString error;
    g_real = SmbClientLibrary::load(&error);
    if (!g_real)
        return RunSmbHelper(nullptr);
    static SmbClientLibrary faulty = *g_real;
    const QByteArray fault = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (fault == "write") {
        faulty.getFunctionWrite = [](SMBCCTX *) -> smbc_write_fn { return &failingWrite; };
    } else if (fault == "close") {
        faulty.getFunctionClose = [](SMBCCTX *) -> smbc_close_fn { return &failingClose; };
    } else if (fault == "rename") {
        faulty.getFunctionRename = [](SMBCCTX *) -> smbc_rename_fn { return &refusingRename; };
    } else if (fault == "rename-late") {
        faulty.getFunctionRename = [](SMBCCTX *) -> smbc_rename_fn { return &lateRename; };
    } else if (fault == "rename-dies") {
        faulty.getFunctionRename = [](SMBCCTX *) -> smbc_rename_fn { return &dyingRename; };
    } else if (fault == "rename-lies") {
        faulty.getFunctionRename = [](SMBCCTX *) -> smbc_rename_fn { return &lyingRename; };
    } else if (fault == "rename-lost") {
        g_lostEnding = argc > 2 ? QByteArray(argv[2]) : QByteArray();
        g_spentMarker = argc > 3 ? QByteArray(argv[3]) : QByteArray();
        faulty.getFunctionRename = [](SMBCCTX *) -> smbc_rename_fn { return &lostRename; };
        faulty.getFunctionStat = [](SMBCCTX *) -> smbc_stat_fn { return &lostStat; };
        faulty.getFunctionOpen = [](SMBCCTX *) -> smbc_open_fn { return &lostOpen; };
        faulty.getFunctionUnlink = [](SMBCCTX *) -> smbc_unlink_fn { return &lostUnlink; };
        faulty.getFunctionOpendir = [](SMBCCTX *) -> smbc_opendir_fn { return &lostOpendir; };
    } else if (fault.startsWith("dies-after-") && argc > 2) {
        g_spentMarker = argv[2];
        if (fault == "dies-after-aside")
            faulty.getFunctionRename = [](SMBCCTX *) -> smbc_rename_fn { return &dyingAfterAside; };
        else if (fault == "dies-after-into-place")
            faulty.getFunctionRename = [](SMBCCTX *) -> smbc_rename_fn { return &dyingAfterIntoPlace; };
        else if (fault == "dies-after-old-removed")
            faulty.getFunctionUnlink = [](SMBCCTX *) -> smbc_unlink_fn { return &dyingAfterOldRemoved; };
    } else if (fault == "size-check-late" && argc > 2) {
        g_limitMs = QByteArray(argv[2]).toInt();
        faulty.getFunctionStat = [](SMBCCTX *) -> smbc_stat_fn { return &lateSizeCheck; };
    } else if (fault == "rewrite-source" && argc > 2) {
        g_sourcePath = argv[2];
        faulty.getFunctionWrite = [](SMBCCTX *) -> smbc_write_fn { return &rewritingWrite; };
    }
    return RunSmbHelper(&faulty);
}
