#pragma once

#include "platform/share_backend.h"

#include <QMutex>

#include <memory>

namespace qv {

class SmbWorker;
class SmbSessions;
struct SmbCredentials;

// Where a server's share is reached over SMB: a host name or address and a port
// (0 for the standard one).
struct SmbLocation
{
    QString host;
    int port = 0;
};

// The share over SMB with Samba's client library: "\\SERVER\$JQ" is connected with
// the logon's user, domain and password, and every file call goes over that
// connection. Every call runs on one worker thread (see SmbWorker) and is bounded by
// the share time limit; a call that does not come back in time fails as the
// interface says, and a dropped connection is made again once with the same
// credentials before a call fails. The password is kept in memory only while the
// share is connected. SMB1 is never offered, signing is required and encryption is
// used when the server offers it; with a Kerberos ticket Kerberos is tried first.
class SmbShareBackend final : public ShareBackend
{
public:
    using LocationLookup = std::function<SmbLocation(const QString &server)>;

    // Without a lookup a server is reached under its own name on the standard port.
    explicit SmbShareBackend(LocationLookup lookup = {});
    ~SmbShareBackend() override;

    // The time limit of each call in milliseconds; 0 goes back to the setting.
    void setTimeoutMs(int ms) { m_timeoutOverrideMs = ms; }
    int timeoutMs() const;
    // `Settings`/`ShareTimeout` in seconds, DefaultTimeoutSeconds when unset or unusable.
    static int settingsTimeoutMs();
    static constexpr int DefaultTimeoutSeconds = 20;

    int connect(const QString &server, const QString &password, const QString &user) override;
    bool disconnect(const QString &server, bool force) override;
    int connectionCount(const QString &server) const override;
    QList<ShareConnection> connections() const override;
    std::optional<ShareEntry> stat(const QString &path) override;
    QList<ShareEntry> list(const QString &folder) override;
    QByteArray read(const QString &path, qint64 offset, qint64 maxBytes) override;
    void writeAtomically(const QString &path, const QByteArray &bytes, ShareFileAccess access) override;
    NoReplaceRenameResult renameNoReplace(const QString &from, const QString &to) override;
    void copyIn(const QString &localSource, const QString &path) override;
    bool remove(const QString &path) override;
    void makeFolder(const QString &path) override;
    std::optional<QString> toLocal(const QString &windowsPath) const override;

    // "smb://host[:port]/$JQ" for a server.
    QString shareUrl(const QString &server) const;

    // What a call on one path of a connected share needs on the worker: the server's
    // key, the path's URL and the connection's credentials.
    struct Target
    {
        QString key;
        QString url;
        std::shared_ptr<const SmbCredentials> credentials;
    };

private:
    struct Connection
    {
        QString server;
        QString user;
        int count = 0;
        std::shared_ptr<const SmbCredentials> credentials;
    };

    // Runs `work` on the worker within the time limit; false when it timed out (the
    // worker is then given up).
    // `extraMs` widens the limit for a call that moves many bytes.
    bool run(const std::function<void(SmbSessions &)> &work, int extraMs = 0);
    // Writes the bytes `source` reads (on the worker) under a temporary name beside
    // the target and renames them into place; throws QvError(`failure`) otherwise.
    void upload(const Target &target, const std::function<bool(QByteArray *block)> &source, qint64 size,
                const QString &failure, int missingFolderNumber);
    // What a file call on `path` needs, or nothing when the path names no share.
    std::optional<Target> targetOf(const QString &path) const;

    LocationLookup m_lookup;
    int m_timeoutOverrideMs = 0;
    int m_settingsTimeoutMs = 0;
    mutable QMutex m_mutex; // m_connections and m_worker
    QHash<QString, Connection> m_connections; // by upper-case server name
    std::shared_ptr<SmbWorker> m_worker;
};

} // namespace qv
