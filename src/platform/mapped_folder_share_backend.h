#pragma once

#include "platform/share_backend.h"

#include <QHash>
#include <QMutex>

#include <functional>

namespace qv {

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
// settings section, server name -> folder, names compared ignoring case), or given
// with each call by a caller that has chosen it (the router). Calls may come from
// several threads at once.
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
    using ShareBackend::readEach;

    // The same calls with the folder that plays the path's server's share given by the
    // caller instead of the lookup ("" when the server has none). A queue path of this
    // computer needs no folder. A rename names each side's folder, as the two paths may
    // be on two servers.
    int connect(const QString &share, const QString &server, const QString &password, const QString &user);
    std::optional<ShareEntry> stat(const QString &share, const QString &path);
    QList<ShareEntry> list(const QString &share, const QString &folder);
    QByteArray read(const QString &share, const QString &path, qint64 offset, qint64 maxBytes);
    QList<std::optional<QByteArray>> readEach(const QString &share, const QStringList &paths, qint64 maxBytes);
    void writeAtomically(const QString &share, const QString &path, const QByteArray &bytes, ShareFileAccess access);
    NoReplaceRenameResult renameNoReplace(const QString &fromShare, const QString &from, const QString &toShare,
                                          const QString &to);
    void copyIn(const QString &share, const QString &localSource, const QString &path);
    bool remove(const QString &share, const QString &path);
    void makeFolder(const QString &share, const QString &path);
    std::optional<QString> toLocal(const QString &share, const QString &windowsPath) const;

    // Folder mapped for a server, "" when none.
    QString mappedFolder(const QString &server) const;

    // The `ShareMap` section's lookup used by default.
    static QString settingsLookup(const QString &server);

private:
    struct Connection
    {
        QString server;
        QString user;
        int count = 0;
        QString share; // the folder the last connection was made to
    };

    // The lookup's folder for the server of `path` ("" for a path of no queue share).
    QString shareOf(const QString &path) const;
    // True when a connection of another user than `user` is open (m_mutex held).
    bool conflicts(const QString &key, const QString &user) const;
    // The local path of `path` below `share`, or QvError `number` with `description`.
    QString requireLocal(const QString &share, const QString &path, int number, const QString &description) const;
    // The local path of a file two components below a folder already found, spelled as
    // given and not looked at: nothing when no such folder is remembered.
    std::optional<QString> rememberedLocal(const QString &share, const QString &windowsPath) const;

    FolderLookup m_lookup;
    ShareLogonGuard *m_guard = nullptr;
    mutable QMutex m_mutex; // m_connections and m_resolvedFolders, never held over file access
    QHash<QString, Connection> m_connections; // by upper-case server name
    mutable QHash<QString, QString> m_resolvedFolders; // folder found ignoring case, by mapped folder and upper-case path
};

} // namespace qv
