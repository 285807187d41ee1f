#pragma once

#include "platform/share_backend.h"
#include "platform/smb/smb_share_backend.h"

#include <QMutex>

namespace qv {

// Which backend serves a server's share.
struct ShareChoice
{
    enum class Kind { Folder, Smb };
    Kind kind = Kind::Smb;
    QString folder;       // Folder: the local folder that holds the share
    SmbLocation location; // Smb: where it is reached
};

// The default backend: for each server, a `ShareMap` value that is a folder (a share
// mounted by hand), a `ShareMap` value "smb://host[:port]" (another host or port), a
// cifs or GVfs mount of "//SERVER/$JQ" present on the machine, or else SMB straight
// to the server. The mounts are looked for again at each new connection.
class ShareRouter final : public ShareBackend
{
public:
    using MapLookup = std::function<QString(const QString &server)>;
    using TextSource = std::function<QString()>;

    // Without arguments: the `ShareMap` settings, /proc/self/mountinfo and the user's
    // GVfs folder ($XDG_RUNTIME_DIR/gvfs).
    explicit ShareRouter(MapLookup map = {}, TextSource mountInfo = {}, QString gvfsRoot = QString());
    ~ShareRouter() override;

    ShareChoice choose(const QString &server) const;

    SmbShareBackend &smb() { return m_smb; }
    MappedFolderShareBackend &mapped() { return m_mapped; }

    int connect(const QString &server, const QString &password, const QString &user) override;
    // Only the SMB backend fails with ExtendedError.
    QString connectFailure(const QString &server) const override { return m_smb.connectFailure(server); }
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

    // The mount point of a cifs/smb3 mount of "//server/$JQ" in mountinfo text, or of
    // a GVfs share folder under `gvfsRoot`; "" when there is none.
    static QString mountedShare(const QString &server, const QString &mountInfo, const QString &gvfsRoot);
    // "smb://host[:port]" read as a location; nothing when the value is not one.
    static std::optional<SmbLocation> parseSmbLocation(const QString &value);

private:
    // The choice; the mounts are scanned again when `scanMounts`, else when not yet known.
    ShareChoice choose(const QString &server, bool scanMounts) const;
    // The folder that serves the server's share now, "" when SMB does.
    QString shareFolder(const QString &server) const;
    // Runs `onFolder` with the mapped-folder backend and the server's folder, or `onSmb`
    // with the SMB backend and the server's place, whichever serves `path`'s server.
    template<typename OnFolder, typename OnSmb>
    auto routed(const QString &path, OnFolder onFolder, OnSmb onSmb) const;

    MapLookup m_map;
    TextSource m_mountInfo;
    QString m_gvfsRoot;
    mutable QMutex m_mutex; // m_mounts
    mutable QHash<QString, QString> m_mounts; // mount point (or "") by upper-case server name
    MappedFolderShareBackend m_mapped;
    SmbShareBackend m_smb;
};

} // namespace qv
