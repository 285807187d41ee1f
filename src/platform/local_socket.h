#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <optional>
#include <sys/types.h>
#include <utility>

class QSocketNotifier;

namespace qv {

// Local (AF_UNIX stream) sockets between processes of one user, without Qt's network
// module: the single-instance hand-off is all the program needs of it, and loading
// that module costs every start its share of libraries.

// An owned descriptor, closed on destruction.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(FileDescriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor &operator=(FileDescriptor &&other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor() { reset(); }

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// Which file a name stands for, to tell our own socket file from a successor's.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};
std::optional<FileIdentity> fileIdentity(const QString &path);

// True when the process at the other end of a connected socket runs as this user.
bool peerIsThisUser(int fd);

// ---- client side: blocking calls, never past their deadline ------------------------

// Connects to the socket file at `path`; invalid when nobody listens there or the
// deadline passed first, with the reason in `error` (ECONNREFUSED or ENOENT: nobody
// listens). The descriptor is non-blocking.
FileDescriptor connectLocal(const QString &path, QDeadlineTimer deadline, int *error = nullptr);
bool writeAll(int fd, const QByteArray &data, QDeadlineTimer deadline);
// Exactly `size` bytes, or nothing when the peer closed or the deadline passed.
std::optional<QByteArray> readExactly(int fd, qsizetype size, QDeadlineTimer deadline);

// ---- server side ----------------------------------------------------------------

struct LocalListener
{
    FileDescriptor fd; // non-blocking
    FileIdentity file; // the socket file made for it
};
// Listens at `path`, reachable by this user only from the moment the name exists:
// the socket is bound in a fresh private folder beside `path`, restricted, and then
// moved to `path`. Refuses a name that is taken.
std::optional<LocalListener> listenLocal(const QString &path);
// The next pending connection (non-blocking). Peers of another user are closed and
// skipped. Invalid when none is left (`error` 0) or accepting failed (`error` says why:
// EMFILE, ENFILE, ENOBUFS, ENOMEM leave the connection queued for a later try).
FileDescriptor acceptLocal(int listenFd, int *error = nullptr);

// An exclusive lock on the file at `path` (made, for this user only, when missing),
// held until the descriptor is closed. Invalid when the file cannot be opened, is not
// a plain file of this user, or another holder kept it past the deadline.
FileDescriptor lockExclusive(const QString &path, QDeadlineTimer deadline);

// One accepted connection on the event loop: received bytes gather in a buffer the
// owner takes frames from, up to the read limit; writes that do not fit at once wait
// for the socket.
class LocalConnection : public QObject
{
    Q_OBJECT

public:
    explicit LocalConnection(FileDescriptor fd, QObject *parent = nullptr);
    ~LocalConnection() override;

    bool isOpen() const { return m_fd.isValid(); }
    // What has arrived and was not taken yet.
    const QByteArray &received() const { return m_received; }
    // Drops the first `size` bytes; reading goes on when that made room below the limit.
    void take(qsizetype size);

    // Reading stops while `bytes` or more wait in the buffer (the rest stays in the
    // socket, and the peer waits), so the buffer never holds much more than the owner
    // handles at a time. Unlimited by default and for a negative `bytes`.
    void setReadLimit(qsizetype bytes);

    void write(const QByteArray &data);
    // Closes at once and drops what was not sent; emits disconnected().
    void abort();

Q_SIGNALS:
    void readyRead();
    void disconnected();

private:
    void readAvailable();
    void writePending();
    void resumeReadingIfRoom();

    FileDescriptor m_fd;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QByteArray m_received;
    QByteArray m_unsent;
    qsizetype m_readLimit = -1; // none
    bool m_readPaused = false;
};

} // namespace qv
