#include "platform/smb/smb_helper_protocol.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::smbhelper {

namespace {

struct Header
{
    quint32 size;
    quint32 id;
    quint8 kind;
    quint8 hasFd;
    quint8 pad[2];
};

// Frames larger than this are broken (a listing of many thousands of entries is far below).
constexpr quint32 MaxBody = 512u << 20;

// Repeats `io` (one send or receive) until all `size` bytes have passed.
template<typename Io>
bool transferAll(char *data, size_t size, Io io)
{
    while (size > 0) {
        const ssize_t n = io(data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool writeAll(int socket, const char *data, size_t size)
{
    return transferAll(const_cast<char *>(data), size,
                       [socket](char *d, size_t s) { return ::send(socket, d, s, MSG_NOSIGNAL); });
}

bool readAll(int socket, char *data, size_t size)
{
    return transferAll(data, size, [socket](char *d, size_t s) { return ::recv(socket, d, s, MSG_WAITALL); });
}

} // namespace

bool sendFrame(int socket, quint32 id, FrameKind kind, const QByteArray &body, int fd)
{
    Header h = {};
    h.size = quint32(body.size());
    h.id = id;
    h.kind = quint8(kind);
    h.hasFd = fd >= 0 ? 1 : 0;
    // Header and body in one message: the reader wakes once for a whole small frame.
    iovec iov[2] = {{&h, sizeof h}, {const_cast<char *>(body.constData()), size_t(body.size())}};
    msghdr msg = {};
    msg.msg_iov = iov;
    msg.msg_iovlen = body.isEmpty() ? 1 : 2;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (fd >= 0) {
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr *c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
    }
    ssize_t n = 0;
    do {
        n = ::sendmsg(socket, &msg, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return false;
    // What a full socket buffer left unsent.
    size_t sent = size_t(n);
    if (sent < sizeof h) {
        if (!writeAll(socket, reinterpret_cast<const char *>(&h) + sent, sizeof h - sent))
            return false;
        sent = sizeof h;
    }
    const size_t bodySent = sent - sizeof h;
    return writeAll(socket, body.constData() + bodySent, size_t(body.size()) - bodySent);
}

std::optional<Frame> readFrame(int socket)
{
    Header h = {};
    iovec iov = {&h, sizeof h};
    msghdr msg = {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n = 0;
    do {
        n = ::recvmsg(socket, &msg, MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return std::nullopt;
    Frame f;
    for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
            std::memcpy(&f.fd, CMSG_DATA(c), sizeof f.fd);
    const auto fail = [&f]() -> std::optional<Frame> {
        if (f.fd >= 0)
            ::close(f.fd);
        return std::nullopt;
    };
    if (size_t(n) < sizeof h && !readAll(socket, reinterpret_cast<char *>(&h) + n, sizeof h - size_t(n)))
        return fail();
    if (h.size > MaxBody || h.kind < quint8(FrameKind::Request) || h.kind > quint8(FrameKind::Renaming))
        return fail();
    f.id = h.id;
    f.kind = FrameKind(h.kind);
    f.body.resize(qsizetype(h.size));
    if (!readAll(socket, f.body.data(), h.size))
        return fail();
    return f;
}

void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        explicit_bzero(bytes.data(), size_t(bytes.size()));
}

void wipe(std::string &text)
{
    if (!text.empty())
        explicit_bzero(text.data(), text.size());
}

} // namespace qv::smbhelper
