#include "platform/smb/smb_helper_protocol.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <poll.h>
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

// Frames larger than this are broken (a listing of many thousands of entries is far
// below; a read's bytes come in pieces far below).
constexpr quint32 MaxBody = 512u << 20;

// How many descriptors a frame may bring and still be read (the extra ones are closed).
constexpr int DescriptorRoom = 8;

// Waits until `socket` can take or give bytes (`events`); false when nothing moved for
// `silenceMs`.
bool ready(int socket, short events, int silenceMs)
{
    pollfd p = {socket, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, silenceMs);
        if (n > 0)
            return true;
        if (n == 0)
            return false;
        if (errno != EINTR)
            return true; // the call that follows tells what is wrong
    }
}

// Runs `io` (one non-blocking send or receive) until it moves bytes: their number,
// 0 at the peer's end, -1 on failure, or -2 when nothing moved for `silenceMs`.
template<typename Io>
ssize_t moveSome(int socket, short events, int silenceMs, Io io)
{
    for (;;) {
        const ssize_t n = io();
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        if (!ready(socket, events, silenceMs))
            return -2;
    }
}

Transfer readRest(int socket, char *data, size_t size, int silenceMs)
{
    while (size > 0) {
        const ssize_t n =
            moveSome(socket, POLLIN, silenceMs, [&] { return ::recv(socket, data, size, MSG_DONTWAIT); });
        if (n == -2)
            return Transfer::Stalled;
        if (n <= 0)
            return Transfer::Closed;
        data += n;
        size -= size_t(n);
    }
    return Transfer::Done;
}

} // namespace

Transfer sendFrame(int socket, quint32 id, FrameKind kind, const QByteArray &body, int fd, int silenceMs)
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
    size_t left = sizeof h + size_t(body.size());
    while (left > 0) {
        const ssize_t n = moveSome(socket, POLLOUT, silenceMs,
                                   [&] { return ::sendmsg(socket, &msg, MSG_NOSIGNAL | MSG_DONTWAIT); });
        if (n == -2)
            return Transfer::Stalled;
        if (n <= 0)
            return Transfer::Closed;
        left -= size_t(n);
        // The descriptor went with the first bytes; what a full socket buffer left
        // unsent follows without it.
        msg.msg_control = nullptr;
        msg.msg_controllen = 0;
        for (size_t sent = size_t(n); sent > 0 && msg.msg_iovlen > 0;) {
            const size_t part = std::min(sent, msg.msg_iov->iov_len);
            msg.msg_iov->iov_base = static_cast<char *>(msg.msg_iov->iov_base) + part;
            msg.msg_iov->iov_len -= part;
            sent -= part;
            if (msg.msg_iov->iov_len == 0) {
                ++msg.msg_iov;
                --msg.msg_iovlen;
            }
        }
    }
    return Transfer::Done;
}

Transfer readFrame(int socket, Frame *frame, int silenceMs)
{
    *frame = Frame();
    Header h = {};
    iovec iov = {&h, sizeof h};
    msghdr msg = {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(DescriptorRoom * sizeof(int))] = {};
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t n = moveSome(socket, POLLIN, silenceMs,
                               [&] { return ::recvmsg(socket, &msg, MSG_CMSG_CLOEXEC | MSG_DONTWAIT); });
    if (n == -2)
        return Transfer::Stalled;
    if (n <= 0)
        return Transfer::Closed;
    // The first descriptor is the frame's; any other one is closed at once.
    for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
            continue;
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            if (frame->fd < 0)
                frame->fd = fd;
            else
                ::close(fd);
        }
    }
    const auto fail = [frame](Transfer t) {
        if (frame->fd >= 0)
            ::close(frame->fd);
        frame->fd = -1;
        return t;
    };
    // Descriptors that did not fit were dropped by the system: the frame is not whole.
    if (msg.msg_flags & MSG_CTRUNC)
        return fail(Transfer::Closed);
    if (size_t(n) < sizeof h) {
        if (const Transfer t = readRest(socket, reinterpret_cast<char *>(&h) + n, sizeof h - size_t(n), silenceMs);
            t != Transfer::Done)
            return fail(t);
    }
    if (h.size > MaxBody || h.kind < quint8(FrameKind::Request) || h.kind > quint8(FrameKind::Piece))
        return fail(Transfer::Closed);
    frame->id = h.id;
    frame->kind = FrameKind(h.kind);
    frame->body.resize(qsizetype(h.size));
    if (const Transfer t = readRest(socket, frame->body.data(), h.size, silenceMs); t != Transfer::Done)
        return fail(t);
    return Transfer::Done;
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
