#pragma once

#include "platform/no_replace_rename.h"
#include "platform/share_paths.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace qv {

// Windows error codes of share connections that callers tell apart.
namespace ShareError {
inline constexpr int Success = 0;
inline constexpr int AccessDenied = 5;            // ERROR_ACCESS_DENIED
inline constexpr int NotSupported = 50;           // ERROR_NOT_SUPPORTED: a protocol the program will not speak
inline constexpr int BadNetPath = 53;             // ERROR_BAD_NETPATH: no such server
inline constexpr int BadNetName = 67;             // ERROR_BAD_NET_NAME: no such share
inline constexpr int InvalidPassword = 86;        // ERROR_INVALID_PASSWORD
inline constexpr int SemaphoreTimeout = 121;      // ERROR_SEM_TIMEOUT: the server did not answer in time
inline constexpr int ExtendedError = 1208;        // ERROR_EXTENDED_ERROR: the client itself failed (see the log)
inline constexpr int InvalidPasswordName = 1216;  // ERROR_INVALID_PASSWORDNAME
inline constexpr int SessionCredentialConflict = 1219; // ERROR_SESSION_CREDENTIAL_CONFLICT
inline constexpr int LogonFailure = 1326;         // ERROR_LOGON_FAILURE
inline constexpr int NotConnected = 2250;         // ERROR_NOT_CONNECTED
} // namespace ShareError

// File errors of share access, numbered as the Windows file calls number them.
namespace ShareFileError {
inline constexpr int FileNotFound = 53;
inline constexpr int DeviceIoError = 57;
inline constexpr int DiskFull = 61;
inline constexpr int DeviceUnavailable = 68;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;
} // namespace ShareFileError

// One entry of a share folder.
struct ShareEntry
{
    enum class Kind { File, Folder, Other };
    QString name;
    Kind kind = Kind::Other;
    qint64 size = 0;
    QDateTime modified; // UTC; invalid when the share does not tell
};

// One open connection to a server's share, as Disconnect Network Drive lists them.
struct ShareConnection
{
    QString server;   // as the user named it
    QString user;     // as connected ("DOMAIN\user" or "user@domain" or "user")
    int count = 0;    // connections made and not yet ended
    QString location; // where it is served: a local folder, or "smb://host[:port]/$JQ"
};

// Who may be written: everyone the share allows, or the owner only (files that carry
// a scrambled password).
enum class ShareFileAccess { Shared, OwnerOnly };

// Stands in for the server's queue share "\\SERVER\$JQ" and its connection calls; the
// only way the program touches a share. Paths are in the Windows form the program
// builds ("\\SRV\$JQ\$InQ\x.urf", or a queue path of this computer such as "\Q\DOM\");
// a ".." or empty component is refused and components match ignoring case.
//
// File calls throw QvError with a ShareFileError number and a description that holds
// no password; they never block longer than the backend's time limit.
class ShareBackend
{
public:
    virtual ~ShareBackend() = default;

    // Connects "\\server\$JQ" as `user` with the plain `password`; 0 when connected,
    // otherwise a Windows error code (see ShareError). Each success is counted.
    virtual int connect(const QString &server, const QString &password, const QString &user) = 0;

    // The client's own words for why the last connect to `server` gave ExtendedError
    // (the settings it could not write, a library it could not load); "" otherwise.
    virtual QString connectFailure(const QString &server) const;

    // Ends one connection to "\\server\$JQ". The share stays usable while other
    // connections to it are open, unless `force` cuts them all. False when the
    // share was not connected.
    virtual bool disconnect(const QString &server, bool force) = 0;

    // Open connections to the server's share (0 when none).
    virtual int connectionCount(const QString &server) const = 0;

    // Every server whose share is connected now.
    virtual QList<ShareConnection> connections() const = 0;

    // The entry a path names, or nothing when it does not exist or cannot be reached.
    virtual std::optional<ShareEntry> stat(const QString &path) = 0;

    // The entries of a folder but "." and "..", in the order the share gives them.
    // Throws PathNotFound when the folder cannot be listed.
    virtual QList<ShareEntry> list(const QString &folder) = 0;

    // At most `maxBytes` from `offset` of a regular file (fewer at its end). Throws
    // FileNotFound when it is missing and PathFileAccessError when it cannot be read
    // or is not a regular file (a pipe or a device would never end).
    virtual QByteArray read(const QString &path, qint64 offset, qint64 maxBytes) = 0;

    // The first `maxBytes` of each file, in the order given: nothing for a file that is
    // missing or cannot be read. A backend may fetch many small files in one exchange
    // (a job listing reads thousands); by default each is read in turn.
    virtual QList<std::optional<QByteArray>> readEach(const QStringList &paths, qint64 maxBytes);

    // Writes the whole file under a temporary name in the same folder and renames it
    // into place, so that a reader never sees half of it and a failed write leaves the
    // old file. Throws PathFileAccessError.
    virtual void writeAtomically(const QString &path, const QByteArray &bytes,
                                 ShareFileAccess access = ShareFileAccess::Shared) = 0;

    // Moves a file to a new name in the same folder, never replacing a file that
    // already holds that name.
    virtual NoReplaceRenameResult renameNoReplace(const QString &from, const QString &to) = 0;

    // Copies the local file `localSource` to `path`, replacing a file of that name
    // only once the new one is complete. Throws QvError with the system's description
    // (FileNotFound when the source is missing, PathNotFound when the folder is).
    virtual void copyIn(const QString &localSource, const QString &path) = 0;

    // Deletes a file; true when it is gone afterwards (also when it was never there).
    virtual bool remove(const QString &path) = 0;

    // Creates a folder (its parent must exist); nothing happens when it exists.
    // Throws PathNotFound or PathFileAccessError.
    virtual void makeFolder(const QString &path) = 0;

    // The local path of a Windows-form path, for the few callers that truly need one
    // and have a way without it; nothing when the share has no local folder (SMB
    // itself) or the path cannot be reached. Components are matched ignoring case
    // against what exists; components that do not exist yet are kept as given. A
    // trailing separator is kept as a trailing "/".
    virtual std::optional<QString> toLocal(const QString &windowsPath) const = 0;

    // The process-wide backend; never null (the backend chosen per server from the
    // `ShareMap` settings, the mounts present and SMB, unless another is installed).
    static ShareBackend &instance();
    // Installs `backend` (not owned); nullptr restores the default.
    static void setInstance(ShareBackend *backend);

protected:
    // readEach by one read of each file in turn: `read`(path) gives a file's start or throws.
    static QList<std::optional<QByteArray>> readEachInTurn(const QStringList &paths,
                                                           const std::function<QByteArray(const QString &)> &read);
};

} // namespace qv

// The mapped-folder backend comes with the interface, so that its users need no include
// of their own.
#include "platform/mapped_folder_share_backend.h"
