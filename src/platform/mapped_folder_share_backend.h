#pragma once

#include "platform/share_backend.h"

#include <QHash>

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
    };

    // The local path of `path`, or QvError `number` with `description`.
    QString requireLocal(const QString &path, int number, const QString &description) const;
    // The local path of a file two components below a folder already found, spelled as
    // given and not looked at: nothing when no such folder is remembered.
    std::optional<QString> rememberedLocal(const QString &windowsPath) const;

    FolderLookup m_lookup;
    ShareLogonGuard *m_guard = nullptr;
    QHash<QString, Connection> m_connections; // by upper-case server name
    mutable QHash<QString, QString> m_resolvedFolders; // folder found ignoring case, by mapped folder and upper-case path
};

} // namespace qv
