// The SMB helper with one fault in the client library's calls, named by its argument:
//   write        the first write fails (as on a lost connection) and writes nothing
//   close        the first close fails after closing the file (the first one a fresh
//                helper closes is its first upload's temporary file)
//   rename       every rename fails without renaming
//   rename-lies  every rename renames, then says it failed
//   rename-dies  every rename renames, then the helper dies before it can answer
//   slow [MS]    every read and write takes MS milliseconds more (100 unless given) and
//                every folder entry a tenth of that, as over a slow link (bytes keep moving)
//   rename-held DIR  every rename first makes DIR/renaming, then waits until DIR/go
//                exists (a test decides when the server goes on)
//   write-held DIR  the first write first makes DIR/hold-writing, then waits until
//                DIR/hold-go exists (a test acts while an upload has begun and cannot end)
//   dies-queued  a look at a name holding "die-here" waits until the next request has
//                come, then the helper dies (the request waiting behind was never begun)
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
//   rewrite-source PATH
//                the first write rewrites the first bytes of the local file PATH in place
//                (its size stays): the source of a copy changes under it
// And faults of the helper's own end, not the library's:
//   version      says another protocol version at its start
//   garbled      answers logons well and every other request with a reply cut short
//   empty-reply  answers logons well and every other request with an empty reply
//   half-reply   answers logons well and every other request with the start of a reply,
//                then nothing more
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
#include <poll.h>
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
QByteArray g_spentMarker; // dies-after-*: the file that says the fault fired
QByteArray g_sourcePath;  // rewrite-source
QByteArray g_lostEnding;  // rename-lost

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

int dyingRename(SMBCCTX *oc, const char *from, SMBCCTX *nc, const char *to)
{
    g_real->getFunctionRename(oc)(oc, from, nc, to);
    ::raise(SIGKILL);
    return -1;
}

std::chrono::milliseconds g_slowness(100);

ssize_t slowRead(SMBCCTX *c, SMBCFILE *f, void *buffer, size_t count)
{
    std::this_thread::sleep_for(g_slowness);
    return g_real->getFunctionRead(c)(c, f, buffer, count);
}

ssize_t slowWrite(SMBCCTX *c, SMBCFILE *f, const void *buffer, size_t count)
{
    std::this_thread::sleep_for(g_slowness);
    return g_real->getFunctionWrite(c)(c, f, buffer, count);
}

const libsmb_file_info *slowReaddir(SMBCCTX *c, SMBCFILE *dir, struct stat *st)
{
    std::this_thread::sleep_for(g_slowness / 10);
    return g_real->getFunctionReaddirPlus2(c)(c, dir, st);
}

QByteArray g_holdFolder;

int heldRename(SMBCCTX *oc, const char *from, SMBCCTX *nc, const char *to)
{
    const QByteArray renaming = g_holdFolder + "/renaming";
    const QByteArray go = g_holdFolder + "/go";
    ::close(::open(renaming.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    for (int i = 0; i < 6000 && ::access(go.constData(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return g_real->getFunctionRename(oc)(oc, from, nc, to);
}

ssize_t heldWrite(SMBCCTX *c, SMBCFILE *f, const void *buffer, size_t count)
{
    if (!g_fired) {
        g_fired = true;
        const QByteArray writing = g_holdFolder + "/hold-writing";
        const QByteArray go = g_holdFolder + "/hold-go";
        ::close(::open(writing.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        for (int i = 0; i < 6000 && ::access(go.constData(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return g_real->getFunctionWrite(c)(c, f, buffer, count);
}

int dyingStat(SMBCCTX *c, const char *url, struct stat *st)
{
    if (std::strstr(url, "die-here")) {
        pollfd p = {3, POLLIN, 0};
        ::poll(&p, 1, -1);
        ::raise(SIGKILL);
    }
    return g_real->getFunctionStat(c)(c, url, st);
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

// Serves with broken replies: logons are answered as they should be (so that the
// program connects), every other request with `reply`'s bytes; with `stall`, the reply
// stops after its start and the helper waits for its end.
int serveBroken(const QByteArray &reply, bool stall)
{
    using namespace smbhelper;
    if (sendFrame(3, 0, FrameKind::Hello, encode([](QDataStream &out) { out << ProtocolVersion; })) != Transfer::Done)
        return 1;
    Frame f;
    while (readFrame(3, &f) == Transfer::Done) {
        if (f.fd >= 0)
            ::close(f.fd);
        quint8 op = 0;
        decode(f.body, [&](QDataStream &in) { in >> op; });
        if (Op(op) == Op::Logon) {
            sendFrame(3, f.id, FrameKind::Reply, encode([](QDataStream &out) {
                          out << qint32(0) << qint32(0) << QString() << QList<QByteArray>()
                              << encode([](QDataStream &data) { data << quint8(0); });
                      }));
        } else if (stall) {
            // A header that promises more than ever comes.
            const quint32 header[3] = {100, f.id, quint32(FrameKind::Reply)};
            ::send(3, header, sizeof header, MSG_NOSIGNAL);
            ::send(3, "0123456789", 10, MSG_NOSIGNAL);
            pollfd p = {3, POLLRDHUP, 0};
            ::poll(&p, 1, -1);
            return 0;
        } else {
            sendFrame(3, f.id, FrameKind::Reply, reply);
        }
    }
    return 0;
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
// (rename-lost).
extern "C" ssize_t sendmsg(int fd, const struct msghdr *message, int flags)
{
    static const auto real = reinterpret_cast<ssize_t (*)(int, const msghdr *, int)>(::dlsym(RTLD_NEXT, "sendmsg"));
    if (fd == ProgramSocket)
        g_lost = false;
    return real(fd, message, flags);
}

extern "C" ssize_t send(int fd, const void *buffer, size_t size, int flags)
{
    static const auto real = reinterpret_cast<ssize_t (*)(int, const void *, size_t, int)>(::dlsym(RTLD_NEXT, "send"));
    if (fd == ProgramSocket)
        g_lost = false;
    return real(fd, buffer, size, flags);
}

int main(int argc, char **argv)
{
    const QByteArray own = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (own == "version") {
        smbhelper::sendFrame(3, 0, smbhelper::FrameKind::Hello,
                             smbhelper::encode([](QDataStream &out) { out << smbhelper::ProtocolVersion + 1; }));
        pollfd p = {3, POLLRDHUP, 0};
        ::poll(&p, 1, -1);
        return 0;
    }
    if (own == "garbled")
        return serveBroken(smbhelper::encode([](QDataStream &out) { out << qint32(0); }), false);
    if (own == "empty-reply")
        return serveBroken(QByteArray(), false);
    if (own == "half-reply")
        return serveBroken(QByteArray(), true);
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
    } else if (fault == "rename-dies") {
        faulty.getFunctionRename = [](SMBCCTX *) -> smbc_rename_fn { return &dyingRename; };
    } else if (fault == "slow") {
        if (argc > 2)
            g_slowness = std::chrono::milliseconds(QByteArray(argv[2]).toInt());
        faulty.getFunctionRead = [](SMBCCTX *) -> smbc_read_fn { return &slowRead; };
        faulty.getFunctionWrite = [](SMBCCTX *) -> smbc_write_fn { return &slowWrite; };
        faulty.getFunctionReaddirPlus2 = [](SMBCCTX *) -> smbc_readdirplus2_fn { return &slowReaddir; };
    } else if (fault == "rename-held" && argc > 2) {
        g_holdFolder = argv[2];
        faulty.getFunctionRename = [](SMBCCTX *) -> smbc_rename_fn { return &heldRename; };
    } else if (fault == "write-held" && argc > 2) {
        g_holdFolder = argv[2];
        faulty.getFunctionWrite = [](SMBCCTX *) -> smbc_write_fn { return &heldWrite; };
    } else if (fault == "dies-queued") {
        faulty.getFunctionStat = [](SMBCCTX *) -> smbc_stat_fn { return &dyingStat; };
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
    } else if (fault == "rewrite-source" && argc > 2) {
        g_sourcePath = argv[2];
        faulty.getFunctionWrite = [](SMBCCTX *) -> smbc_write_fn { return &rewritingWrite; };
    }
    return RunSmbHelper(&faulty);
}
