#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include <functional>
#include <optional>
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
    Read,        // url, offset, max bytes
    Upload,      // two temporary urls and the old file's set-aside url, final url, size; the bytes come as a file descriptor
    Rename,      // from url, to url (never replacing)
    Remove,      // url
    MakeFolder,  // url
    Cleanup,     // temporary urls to remove
    ReadEach,    // urls, max bytes: the start of each file
};

// Progress: an upload is still moving bytes (the program's time limit starts again).
// Renaming: an upload or rename is about to rename (it may take effect from now on).
enum class FrameKind : quint8 { Request = 1, Reply, Progress, Renaming };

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

// Sends one frame whole (blocking; EINTR is retried); false when the peer is gone.
bool sendFrame(int socket, quint32 id, FrameKind kind, const QByteArray &body, int fd = -1);

// Reads one frame whole (blocking); nothing at the peer's end or on a broken frame.
std::optional<Frame> readFrame(int socket);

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

// Fills a buffer with zeros the compiler may not leave out (passwords).
void wipe(QByteArray &bytes);
void wipe(std::string &text);

} // namespace qv::smbhelper
