#pragma once

// The share over SMB, one file per concern:
//   smb_share_router      which backend serves a server: a mapped folder or SMB (ShareMap)
//   smb_share_backend     ShareBackend over SMB: logons, the time limit, the outcome of each call
//   smb_error_numbers     the error numbers and texts it gives its callers
//   smb_helper_link       the program's end of one helper process: start, ask, wait, end
//   smb_helper_protocol   the frames both ends exchange over their socket
//   smb_helper_service    the helper's end: each request carried out with the client library
//   smb_helper_replace    the helper's tidying after an interrupted replace (Cleanup)
//   smb_replace_leftover  what an interrupted replace leaves, and what tidying it must do first
//   smb_leftovers_file    those leftovers kept across runs
//   smb_client_library    the client library's calls, loaded when the helper first needs them
//   smb_client_config     the client's private settings file
//   helper/qvsmbhelper    the helper program
// The program itself never loads the client library: only the helper does.

#include "platform/share_backend.h"
#include "platform/smb/smb_helper_link.h"

#include <QMutex>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace qv {

// Where a server's share is reached over SMB: a host name or address and a port
// (0 for the standard one).
struct SmbLocation
{
    QString host;
    int port = 0;
};

// The share over SMB with Samba's client library: "\\SERVER\$JQ" is connected with
// the logon's user, domain and password, and every file call goes over that
// connection. Each server's calls run in a helper process of its own (see
// SmbHelperLink), bounded by the share time limit (`ShareTimeout`, read at each call):
// a server that does not answer in time costs one time limit, then fails at once
// until it answers again, and never holds the calls to other servers. A server that
// answers again but refuses the logon fails at once with the refusal (a connect without
// a password gets its code) and is not asked with that password again until the user
// gives one. Connects and disconnects of one server take turns. The password is kept in
// memory only while the share is connected; its helper ends with the connection. SMB1 is never offered, signing is
// required and encryption is used when the server offers it; with a Kerberos ticket
// Kerberos is tried first.
//
// An upload puts every byte under the final name or fails; a call given up on time has
// no effect afterwards, except a rename that had already begun (its error then says the
// request may still take effect, as does every failure after a rename began whose
// outcome could not be seen). A replace never deletes the only complete version of a
// file (see smbhelper::ReplaceLeftover).
class SmbShareBackend final : public ShareBackend
{
public:
    using LocationLookup = std::function<SmbLocation(const QString &server)>;

    // Without a lookup a server is reached under its own name on the standard port.
    // Without a helper program the installed one serves (SmbHelperProgramPath()).
    explicit SmbShareBackend(LocationLookup lookup = {}, SmbHelperLink::Program helper = {});
    ~SmbShareBackend() override;

    // The time limit of each call in milliseconds; 0 goes back to the setting.
    void setTimeoutMs(int ms) { m_timeoutOverrideMs = ms; }
    int timeoutMs() const;
    // `Settings`/`ShareTimeout` in seconds, DefaultTimeoutSeconds when unset or unusable.
    static int settingsTimeoutMs();
    static constexpr int DefaultTimeoutSeconds = 20;

    int connect(const QString &server, const QString &password, const QString &user) override;
    QString connectFailure(const QString &server) const override;
    bool disconnect(const QString &server, bool force) override;
    int connectionCount(const QString &server) const override;
    QList<ShareConnection> connections() const override;
    std::optional<ShareEntry> stat(const QString &path) override;
    QList<ShareEntry> list(const QString &folder) override;
    QByteArray read(const QString &path, qint64 offset, qint64 maxBytes) override;
    QList<std::optional<QByteArray>> readEach(const QStringList &paths, qint64 maxBytes) override;
    void writeAtomically(const QString &path, const QByteArray &bytes, ShareFileAccess access) override;
    NoReplaceRenameResult renameNoReplace(const QString &from, const QString &to) override;
    void copyIn(const QString &localSource, const QString &path) override;
    bool remove(const QString &path) override;
    void makeFolder(const QString &path) override;
    std::optional<QString> toLocal(const QString &windowsPath) const override;

    // The same calls with the server's place given by the caller (the router) instead
    // of the lookup.
    int connect(const SmbLocation &at, const QString &server, const QString &password, const QString &user);
    std::optional<ShareEntry> stat(const SmbLocation &at, const QString &path);
    QList<ShareEntry> list(const SmbLocation &at, const QString &folder);
    QByteArray read(const SmbLocation &at, const QString &path, qint64 offset, qint64 maxBytes);
    QList<std::optional<QByteArray>> readEach(const SmbLocation &at, const QStringList &paths, qint64 maxBytes);
    void writeAtomically(const SmbLocation &at, const QString &path, const QByteArray &bytes);
    NoReplaceRenameResult renameNoReplace(const SmbLocation &at, const QString &from, const QString &to);
    void copyIn(const SmbLocation &at, const QString &localSource, const QString &path);
    bool remove(const SmbLocation &at, const QString &path);
    void makeFolder(const SmbLocation &at, const QString &path);

    // "smb://host[:port]/$JQ" for a server.
    QString shareUrl(const QString &server) const;
    static QString shareUrl(const SmbLocation &at, const QString &server);

    // Temporary names (and old files set aside) on the server's share that could not
    // be removed yet. They are kept across runs (a file beside the settings) and removed
    // with the next call to the server that works, after a complete version was put
    // back under a final name an interrupted replace had left empty.
    QList<QByteArray> leftoverTemporaries(const QString &server) const;

    // A reply of the server's helper (see the .cpp).
    struct Reply;

private:
    struct Connection
    {
        QString server;
        QString user;
        int count = 0;
        QString location;
        std::shared_ptr<const SmbLogon> logon; // the logon the connection was made with
    };
    // What a file call on one path of a connected share needs.
    struct Target
    {
        QByteArray url;
        QString name; // the path's last component
        std::shared_ptr<SmbHelperLink> link;
    };

    // Where the lookup says `path`'s server is.
    SmbLocation locationOf(const QString &path) const;
    // What a file call on `path` needs, or nothing when the path names no connected share.
    std::optional<Target> targetOf(const SmbLocation &at, const QString &path) const;
    // The server's helper link, made on first use.
    std::shared_ptr<SmbHelperLink> linkOf(const QString &key);
    // The lock that lets one connect or disconnect of the server run at a time (the same
    // thread may take it again from inside its own call's wait).
    std::shared_ptr<std::recursive_mutex> logonLockOf(const QString &key);
    // Gives the server's link and helper back the logon they had before a logon check
    // that did not become the connection's.
    void restoreLogon(const std::shared_ptr<SmbHelperLink> &link, const std::shared_ptr<const SmbLogon> &logon,
                      const std::optional<QByteArray> &refusal);
    // Asks the target's helper for `op` and reads the reply.
    Reply ask(const Target &t, smbhelper::Op op, const QByteArray &arguments, int fd = -1) const;
    // Uploads the bytes `fd` holds (all `size` of them) to the target.
    void upload(const Target &t, int fd, qint64 size, bool copying);
    // Writes the link's leftovers (and the names of a call `beginning`) to the file kept
    // across runs when they changed.
    void keepLeftovers(const std::shared_ptr<SmbHelperLink> &link, const QList<QByteArray> &beginning = {}) const;

    LocationLookup m_lookup;
    SmbHelperLink::Program m_helper;
    int m_timeoutOverrideMs = 0;
    mutable std::atomic<int> m_lastTimeoutMs{DefaultTimeoutSeconds * 1000}; // the limit of the last call
    mutable QMutex m_mutex; // m_connections, m_connectFailures, m_links and m_logonLocks
    QHash<QString, Connection> m_connections; // by upper-case server name
    QHash<QString, QString> m_connectFailures; // the client's own reason, by upper-case server name
    QHash<QString, std::shared_ptr<SmbHelperLink>> m_links; // by upper-case server name
    mutable QHash<QString, QList<QByteArray>> m_keptLeftovers; // as last written, by upper-case server name
    QHash<QString, std::shared_ptr<std::recursive_mutex>> m_logonLocks; // by upper-case server name
};

} // namespace qv
