#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include <functional>
#include <string>

namespace qv::smbhelper {

// What the program asks of its SMB helper process (see SmbHelperLink), one request at
// a time; each is answered by one reply, an upload first by a Renaming frame when it
// is about to rename its temporary file into place.
enum class Op : quint8 {
    Logon = 1,   // credentials; with a share URL, also checks that the logon works
    Logoff,      // ends the server's connections and forgets the credentials
    Stat,        // url
    List,        // url
    Read,        // url, offset, max bytes; the bytes come as Piece frames before the reply
    Upload,      // two temporary urls and the old file's set-aside url, final url, size; the bytes come as a file descriptor
    Rename,      // from url, to url (never replacing)
    Remove,      // url
    MakeFolder,  // url
    Cleanup,     // temporary urls to remove
    ReadEach,    // urls, max bytes: the start of each file
};

// Hello: the helper's first frame, its protocol version (ProtocolVersion); nothing is
//   asked of a helper before it has said it, and a helper of another version is refused.
// Progress: bytes still move (the program's limit of silence starts again).
// Renaming: an upload or rename is about to rename (it may take effect from now on).
// Piece: the next bytes of a read, sent ahead of its reply (also a sign of progress).
enum class FrameKind : quint8 { Request = 1, Reply, Progress, Renaming, Hello, Piece };

// Changes whenever a frame or a body changes its meaning.
constexpr quint32 ProtocolVersion = 2;

// Who refused a logon check, as far as the helper could tell: the account (a wrong
// password or user), the share alone (the server's share list opens), or the session
// by the server's own rules (it said "access denied", not "logon failure"), the latter
// also when the server speaks no SMB3 (so it cannot encrypt what it demands encrypted).
enum class LogonRefusal : quint8 { Account = 0, Share, Session, SessionWithoutSmb3 };

// Why a helper cannot serve at all.
enum class HelperFailure : qint32 { None = 0, Library, Settings };

// One frame: a fixed header then `body`; a file descriptor may travel with it.
struct Frame
{
    quint32 id = 0;
    FrameKind kind = FrameKind::Reply;
    QByteArray body;
    int fd = -1; // received descriptor, owned by whoever reads the frame
};

// How long a transfer may stand still: NoLimit, or milliseconds without a byte moving.
constexpr int NoLimit = -1;

enum class Transfer {
    Done,
    Closed,  // the peer is gone, or the frame was broken (the stream cannot be read on)
    Stalled, // nothing moved for the given time; a frame may be half sent or read
};

// Sends one frame whole (EINTR is retried). A frame with a descriptor never passes it
// twice.
Transfer sendFrame(int socket, quint32 id, FrameKind kind, const QByteArray &body, int fd = -1,
                   int silenceMs = NoLimit);

// Reads one frame whole. A descriptor beyond the first that comes with it is closed;
// a frame whose descriptors did not fit is broken.
Transfer readFrame(int socket, Frame *frame, int silenceMs = NoLimit);

// Writers and readers of bodies.
inline QByteArray encode(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    write(out);
    return bytes;
}

inline void decode(const QByteArray &bytes, const std::function<void(QDataStream &)> &read)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    read(in);
}

// Reads a body that must hold exactly what `read` takes: false when it is garbled,
// short or longer.
inline bool decodeWhole(const QByteArray &bytes, const std::function<void(QDataStream &)> &read)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    read(in);
    return in.status() == QDataStream::Ok && in.atEnd();
}

// Fills a buffer with zeros the compiler may not leave out (passwords).
void wipe(QByteArray &bytes);
void wipe(std::string &text);

} // namespace qv::smbhelper
