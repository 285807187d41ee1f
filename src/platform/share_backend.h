#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qv {

// Windows error codes of share connections that callers tell apart.
namespace ShareError {
inline constexpr int Success = 0;
inline constexpr int AccessDenied = 5;            // ERROR_ACCESS_DENIED
inline constexpr int BadNetPath = 53;             // ERROR_BAD_NETPATH: no such server
inline constexpr int BadNetName = 67;             // ERROR_BAD_NET_NAME: no such share
inline constexpr int InvalidPassword = 86;        // ERROR_INVALID_PASSWORD
inline constexpr int InvalidPasswordName = 1216;  // ERROR_INVALID_PASSWORDNAME
inline constexpr int SessionCredentialConflict = 1219; // ERROR_SESSION_CREDENTIAL_CONFLICT
inline constexpr int LogonFailure = 1326;         // ERROR_LOGON_FAILURE
inline constexpr int NotConnected = 2250;         // ERROR_NOT_CONNECTED
} // namespace ShareError

// Stands in for the server's queue share "\\SERVER\$JQ" and its connection calls.
// Every path the program builds in the Windows form ("\\SRV\$JQ\$InQ\x.urf", or a
// local queue path such as "C:\Q\DOM\") is turned into a local file-system path by
// toLocal(), and only there.
class ShareBackend
{
public:
    virtual ~ShareBackend() = default;

    // Connects "\\server\$JQ" as `user` with the plain `password`; 0 when connected,
    // otherwise a Windows error code (see ShareError). Each success is counted.
    virtual int connect(const QString &server, const QString &password, const QString &user) = 0;

    // Ends one connection to "\\server\$JQ". The share stays usable while other
    // connections to it are open, unless `force` cuts them all. False when the
    // share was not connected.
    virtual bool disconnect(const QString &server, bool force) = 0;

    // Open connections to the server's share (0 when none).
    virtual int connectionCount(const QString &server) const = 0;

    // The local path of a Windows-form path, or nothing when the path cannot be
    // reached: an unknown server or share, a ".." or empty component, a share that
    // needs a connection it does not have. Components are matched case-insensitively
    // against what exists; components that do not exist yet are kept as given.
    // A trailing separator is kept as a trailing "/".
    virtual std::optional<QString> toLocal(const QString &windowsPath) const = 0;

    // The process-wide backend; never null (the mapped-folder backend over the
    // `ShareMap` settings section unless another is installed).
    static ShareBackend &instance();
    // Installs `backend` (not owned); nullptr restores the default.
    static void setInstance(ShareBackend *backend);
};

// Decides whether a logon to a mapped share is accepted, as the server's own
// account check would. Without a guard every logon is accepted.
class ShareLogonGuard
{
public:
    virtual ~ShareLogonGuard() = default;
    // 0 to accept, or the Windows error code of the refusal.
    virtual int checkLogon(const QString &server, const QString &user, const QString &password) = 0;
    // True when the share cannot be read before a connection was made.
    virtual bool needsConnection(const QString &server) const = 0;
};

// The first backend: each server name is mapped to a local folder that plays its
// `$JQ` share. The folder is found by a lookup function (by default the `ShareMap`
// settings section, server name -> folder, names compared ignoring case).
class MappedFolderShareBackend final : public ShareBackend
{
public:
    using FolderLookup = std::function<QString(const QString &server)>;

    // Without a lookup the `ShareMap` settings section is read.
    explicit MappedFolderShareBackend(FolderLookup lookup = {});
    ~MappedFolderShareBackend() override;

    void setLogonGuard(ShareLogonGuard *guard) { m_guard = guard; } // not owned

    int connect(const QString &server, const QString &password, const QString &user) override;
    bool disconnect(const QString &server, bool force) override;
    int connectionCount(const QString &server) const override;
    std::optional<QString> toLocal(const QString &windowsPath) const override;

    // Folder mapped for a server, "" when none.
    QString mappedFolder(const QString &server) const;

    // The `ShareMap` section's lookup used by default.
    static QString settingsLookup(const QString &server);

private:
    struct Connection
    {
        QString user;
        int count = 0;
    };

    FolderLookup m_lookup;
    ShareLogonGuard *m_guard = nullptr;
    QHash<QString, Connection> m_connections; // by upper-case server name
};

// Resolves `relative` (components separated by "\" or "/") below the existing local
// folder `base`, matching each component case-insensitively against what exists.
// Nothing for a "." or ".." component or an empty one (except a trailing separator).
std::optional<QString> resolveLocalComponents(const QString &base, const QString &relative);

// True when `windowsPath` starts with two separators (a share path).
bool isSharePath(const QString &windowsPath);

} // namespace qv
