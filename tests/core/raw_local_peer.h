#pragma once

#include "platform/local_socket.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>

namespace qv::test {

inline bool fillAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray name = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

// A client as any other program would write it: a bare local socket, no Qt.
class RawPeer
{
public:
    explicit RawPeer(const QString &path)
    {
        sockaddr_un address;
        FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (fd.isValid() && fillAddress(path, address)
            && ::connect(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            m_fd = std::move(fd);
    }

    bool isConnected() const { return m_fd.isValid(); }
    bool send(const QByteArray &bytes) const
    {
        return ::send(m_fd.get(), bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // Sends what the socket takes now of `bytes` from `offset` on; how much it took
    // (0 when it is full).
    qsizetype sendSome(const QByteArray &bytes, qsizetype offset) const
    {
        const ssize_t n = ::send(m_fd.get(), bytes.constData() + offset, size_t(bytes.size() - offset),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        return n > 0 ? qsizetype(n) : 0;
    }
    // Collects what arrived without waiting; true once the other side closed.
    bool poll()
    {
        char chunk[256];
        for (;;) {
            const ssize_t n = ::recv(m_fd.get(), chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                m_received.append(chunk, n);
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EINTR))
                m_closed = true;
            return m_closed;
        }
    }
    QByteArray received()
    {
        poll();
        return m_received;
    }

private:
    FileDescriptor m_fd;
    QByteArray m_received;
    bool m_closed = false;
};

} // namespace qv::test
