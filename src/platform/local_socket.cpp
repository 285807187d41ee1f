#include "platform/local_socket.h"

#include "platform/no_replace_rename.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qv {

namespace {

// Enough for a frame or two per wake-up, and a flooding peer cannot keep the event
// loop in one read.
constexpr qsizetype ReadChunk = 16 * 1024;
constexpr qsizetype MaxReadPerWakeUp = 4 * ReadChunk;

bool fillAddress(const QByteArray &path, sockaddr_un &address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

// Waits until `fd` is ready for `events` (or has failed: the next call reports how).
bool waitFor(int fd, short events, QDeadlineTimer deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        const qint64 remaining = deadline.remainingTime();
        const int result = ::poll(&entry, 1, remaining < 0 ? -1 : int(qMin<qint64>(remaining, INT_MAX)));
        if (result > 0)
            return true;
        if (result == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

bool setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace

void FileDescriptor::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

std::optional<FileIdentity> fileIdentity(const QString &path)
{
    struct stat info{};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

bool peerIsThisUser(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && size == sizeof credentials
           && credentials.uid == ::getuid();
}

FileDescriptor connectLocal(const QString &path, QDeadlineTimer deadline, int *error)
{
    const auto fail = [error](int code) {
        if (error)
            *error = code;
        return FileDescriptor();
    };
    sockaddr_un address;
    if (!fillAddress(QFile::encodeName(path), address))
        return fail(ENAMETOOLONG);
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.isValid())
        return fail(errno);
    // A local connect does not go "in progress": it succeeds, is refused, or waits for
    // room in the listener's backlog, and a non-blocking socket cannot wait for that.
    // So it blocks, for no longer than the send timeout set to what is left.
    for (;;) {
        if (!deadline.isForever()) {
            const qint64 left = deadline.remainingTimeNSecs();
            if (left <= 0) {
                if (!setNonBlocking(fd.get()))
                    return fail(errno);
            } else {
                timeval limit{time_t(left / 1000000000), suseconds_t(left % 1000000000 / 1000)};
                if (limit.tv_sec == 0 && limit.tv_usec == 0)
                    limit.tv_usec = 1;
                if (::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0)
                    return fail(errno);
            }
        }
        if (::connect(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            break;
        const int reason = errno;
        if (reason != EINTR || deadline.hasExpired())
            return fail(reason == EINPROGRESS ? EAGAIN : reason);
    }
    const timeval none{0, 0};
    if (::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none) != 0 || !setNonBlocking(fd.get()))
        return fail(errno);
    return fd;
}

namespace {

// Moves `size` bytes through `fd` with `step` (one send or receive of what is left after
// `done` bytes), waiting for `events` while the socket is full or empty; false when the
// peer closed, the socket failed or the deadline passed first.
template<typename Step>
bool transferAll(int fd, qsizetype size, short events, QDeadlineTimer deadline, Step step)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = step(done);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, events, deadline))
            continue;
        return false;
    }
    return true;
}

} // namespace

bool writeAll(int fd, const QByteArray &data, QDeadlineTimer deadline)
{
    return transferAll(fd, data.size(), POLLOUT, deadline, [&](qsizetype done) {
        return ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
    });
}

std::optional<QByteArray> readExactly(int fd, qsizetype size, QDeadlineTimer deadline)
{
    QByteArray data(size, Qt::Uninitialized);
    if (!transferAll(fd, size, POLLIN, deadline,
                     [&](qsizetype done) { return ::recv(fd, data.data() + done, size_t(size - done), 0); }))
        return std::nullopt; // closed, failed or too late
    return data;
}

std::optional<LocalListener> listenLocal(const QString &path)
{
    const QFileInfo target(path);
    QByteArray folder = QFile::encodeName(target.absolutePath()) + "/.qv-XXXXXX";
    if (!::mkdtemp(folder.data())) // 0700: nobody else reaches what is made inside
        return std::nullopt;
    const QByteArray inside = folder + "/s";
    const auto cleanUp = qScopeGuard([&] {
        ::unlink(inside.constData());
        ::rmdir(folder.constData());
    });

    sockaddr_un address;
    if (!fillAddress(inside, address))
        return std::nullopt;
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.isValid() || ::bind(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(fd.get(), SOMAXCONN) != 0)
        return std::nullopt;
    // Connecting needs write access to the socket file; the umask may have left more.
    if (::chmod(inside.constData(), S_IRUSR | S_IWUSR) != 0)
        return std::nullopt;
    const std::optional<FileIdentity> identity = fileIdentity(QFile::decodeName(inside));
    if (!identity)
        return std::nullopt;
    if (renameNoReplace(QFile::decodeName(inside), path).status != NoReplaceRenameResult::Status::Renamed)
        return std::nullopt;
    return LocalListener{std::move(fd), *identity};
}

FileDescriptor acceptLocal(int listenFd, int *error)
{
    if (error)
        *error = 0;
    for (;;) {
        FileDescriptor fd(::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (fd.isValid()) {
            // The socket file is ours alone, but a name in a shared folder can be
            // reached in other ways (a descriptor passed on, a hard link made earlier):
            // take command lines from this user only.
            if (peerIsThisUser(fd.get()))
                return fd;
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (error && errno != EAGAIN && errno != EWOULDBLOCK)
            *error = errno;
        return {};
    }
}

FileDescriptor lockExclusive(const QString &path, QDeadlineTimer deadline)
{
    // No symbolic link is followed: in a shared folder the name could lead anywhere.
    FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                             S_IRUSR | S_IWUSR));
    if (!fd.isValid())
        return {};
    struct stat info{};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid())
        return {};
    for (;;) {
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            return fd;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || deadline.hasExpired())
            return {};
        // flock cannot wait with a time limit; the holders keep it for moments only.
        const qint64 remaining = deadline.remainingTime();
        ::poll(nullptr, 0, remaining < 0 ? 5 : int(qBound<qint64>(qint64(1), remaining, qint64(5))));
    }
}

// ---- LocalConnection -------------------------------------------------------------

LocalConnection::LocalConnection(FileDescriptor fd, QObject *parent) : QObject(parent), m_fd(std::move(fd))
{
    m_readNotifier = new QSocketNotifier(m_fd.get(), QSocketNotifier::Read, this);
    m_writeNotifier = new QSocketNotifier(m_fd.get(), QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &LocalConnection::readAvailable);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &LocalConnection::writePending);
}

LocalConnection::~LocalConnection()
{
    // Notifiers must not watch a closed descriptor, not even briefly.
    m_readNotifier->setEnabled(false);
    m_writeNotifier->setEnabled(false);
}

void LocalConnection::take(qsizetype size)
{
    m_received.remove(0, size);
    resumeReadingIfRoom();
}

void LocalConnection::setReadLimit(qsizetype bytes)
{
    m_readLimit = bytes;
    resumeReadingIfRoom();
}

void LocalConnection::resumeReadingIfRoom()
{
    if (m_readPaused && m_fd.isValid() && (m_readLimit < 0 || m_received.size() < m_readLimit)) {
        m_readPaused = false;
        m_readNotifier->setEnabled(true);
    }
}

void LocalConnection::readAvailable()
{
    bool arrived = false;
    bool closed = false;
    qsizetype total = 0;
    while (m_fd.isValid() && total < MaxReadPerWakeUp) {
        const qsizetype before = m_received.size();
        const qsizetype room = m_readLimit < 0 ? ReadChunk : qMin(ReadChunk, m_readLimit - before);
        if (room <= 0) {
            // Full: what is left stays in the socket until the owner took some.
            m_readPaused = true;
            m_readNotifier->setEnabled(false);
            break;
        }
        m_received.resize(before + room);
        const ssize_t n = ::recv(m_fd.get(), m_received.data() + before, size_t(room), 0);
        m_received.resize(before + qMax<qsizetype>(n, 0));
        if (n > 0) {
            arrived = true;
            total += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            closed = true;
        break;
    }
    QPointer<LocalConnection> guard(this);
    if (arrived)
        Q_EMIT readyRead();
    if (guard && closed)
        abort();
}

void LocalConnection::write(const QByteArray &data)
{
    if (!m_fd.isValid())
        return;
    m_unsent += data;
    writePending();
}

void LocalConnection::writePending()
{
    while (m_fd.isValid() && !m_unsent.isEmpty()) {
        const ssize_t n = ::send(m_fd.get(), m_unsent.constData(), size_t(m_unsent.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            m_unsent.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_writeNotifier->setEnabled(true);
            return;
        }
        abort();
        return;
    }
    m_writeNotifier->setEnabled(false);
}

void LocalConnection::abort()
{
    if (!m_fd.isValid())
        return;
    m_readNotifier->setEnabled(false);
    m_writeNotifier->setEnabled(false);
    m_fd.reset();
    m_unsent.clear();
    Q_EMIT disconnected();
}

} // namespace qv
