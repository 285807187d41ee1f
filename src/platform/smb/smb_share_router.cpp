/*
 * Sends each share call to one of two backends: a folder that already holds the server's share, or
 * the SMB client. A path's server name is cut out first, then choose() settles how that server is
 * reached, and routed() passes the folder or SMB location along with the call. Settings are asked
 * for at each choice, while found mounts are kept in a table under a mutex. connect() looks for
 * mounts afresh when the server has no counted connection, and later calls use the kept answer.
 * Each backend counts its own connections, and the router adds the two together.
 */
#include "platform/smb/smb_share_router.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <algorithm>

namespace qv {

namespace {

QString readProcMountInfo()
{
    // The text is read anew at each call, because mounts change while the program runs. When it
    // cannot be opened the text is empty, and the search in mountedShare() simply finds no cifs
    // mount.
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QString defaultGvfsRoot()
{
    // With XDG_RUNTIME_DIR at /run/user/1000 this gives /run/user/1000/gvfs. Without the variable
    // the result is empty, which makes mountedShare() skip the GVfs search.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/gvfs");
}

// mountinfo writes space, tab, newline and backslash as octal escapes.
QString unescapeMountField(const QString &field)
{
    QString out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // "\040" has the octal digits 040, which are 32, a space. Digits that do not read as an
        // octal number above zero leave the backslash in place as an ordinary character.
        if (field[i] == u'\\' && i + 3 < field.size() + 0 && field.mid(i + 1, 3).toInt(nullptr, 8) > 0) {
            out += QChar(field.mid(i + 1, 3).toInt(nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The server name of a path "\\SERVER\..." (or "" for a local path).
QString serverOf(const QString &path)
{
    // "\\NAS\$JQ\a.txt" loses its two leading separators and is cut at the next one, which leaves
    // "NAS". Either kind of slash ends the name, and the letter case is kept, so callers compare
    // names without regard to case.
    if (!isSharePath(path))
        return {};
    const QString rest = path.mid(2);
    qsizetype end = 0;
    while (end < rest.size() && rest[end] != u'\\' && rest[end] != u'/')
        ++end;
    return rest.left(end);
}

} // namespace

// An empty function argument selects the real source, so callers can pass their own text and
// settings instead. For the GVfs folder only a null string selects the default: an empty but
// non-null string stays empty and turns that search off. The backends' lookups capture this
// object, so it must stay at its address while they are in use.
ShareRouter::ShareRouter(MapLookup map, TextSource mountInfo, QString gvfsRoot)
    : m_map(map ? std::move(map) : MapLookup(&MappedFolderShareBackend::settingsLookup))
    , m_mountInfo(mountInfo ? std::move(mountInfo) : TextSource(&readProcMountInfo))
    , m_gvfsRoot(gvfsRoot.isNull() ? defaultGvfsRoot() : std::move(gvfsRoot))
    // The router hands each call its choice; these lookups serve only direct users of
    // the two backends.
    , m_mapped([this](const QString &server) { return shareFolder(server); })
    , m_smb([this](const QString &server) { return choose(server).location; })
{
}

ShareRouter::~ShareRouter() = default;

std::optional<SmbLocation> ShareRouter::parseSmbLocation(const QString &value)
{
    const QString v = value.trimmed();
    if (!v.startsWith(QLatin1String("smb://"), Qt::CaseInsensitive))
        return std::nullopt;
    const QUrl url(v);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return SmbLocation{url.host(), url.port(0)};
}

QString ShareRouter::mountedShare(const QString &server, const QString &mountInfo, const QString &gvfsRoot)
{
    // Sources are compared in one form: forward slashes, no slash at the end, any letter case. A
    // mount listed as "\\nas\$jq\" therefore matches the server NAS.
    const QString wanted = QStringLiteral("//") + server + QStringLiteral("/$JQ");
    const QStringList lines = mountInfo.split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // "ID PARENT MAJ:MIN ROOT MOUNTPOINT OPTIONS [OPTIONAL...] - FSTYPE SOURCE SUPEROPTIONS"
        const qsizetype dash = line.indexOf(QLatin1String(" - "));
        // The number of optional fields before the dash varies, so the file system type and source
        // are counted from the dash. In "36 25 0:50 / /mnt/q rw - cifs //NAS/$JQ rw" the mount
        // point is before[4], the type after[0] and the source after[1].
        if (dash < 0)
            continue;
        const QStringList before = line.left(dash).split(u' ', Qt::SkipEmptyParts);
        const QStringList after = line.mid(dash + 3).split(u' ', Qt::SkipEmptyParts);
        if (before.size() < 5 || after.size() < 2)
            continue;
        const QString type = after[0];
        if (type != QLatin1String("cifs") && type != QLatin1String("smb3"))
            continue;
        // Unescaping comes after the split at spaces. Done earlier, an escaped space in a name
        // would cut the field in two and shift the ones behind it.
        QString source = unescapeMountField(after[1]);
        source.replace(u'\\', u'/');
        while (source.endsWith(u'/'))
            source.chop(1);
        if (source.compare(wanted, Qt::CaseInsensitive) == 0)
            return unescapeMountField(before[4]);
    }

    // This check must stay: QDir takes an empty path as the working directory, and its folders
    // would then be searched for mounts.
    if (gvfsRoot.isEmpty())
        return {};
    const QStringList mounts = QDir(gvfsRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : mounts) {
        if (!name.startsWith(QLatin1String("smb-share:")))
            continue;
        QString host;
        QString share;
        // The 10 skips "smb-share:". From "smb-share:server=nas,share=%24jq" come the pairs
        // server=nas and share=%24jq, and the second decodes to "$jq". Pairs with other keys, such
        // as a user, are passed over.
        for (const QString &pair : name.mid(10).split(u',')) {
            const qsizetype eq = pair.indexOf(u'=');
            const QString key = pair.left(eq);
            const QString value = QUrl::fromPercentEncoding(pair.mid(eq + 1).toUtf8());
            if (key == QLatin1String("server"))
                host = value;
            else if (key == QLatin1String("share"))
                share = value;
        }
        // The path is built from the folder name as listed, not from the decoded values, since the
        // listed name is the one that exists on disk.
        if (host.compare(server, Qt::CaseInsensitive) == 0 && share.compare(QLatin1String("$JQ"), Qt::CaseInsensitive) == 0)
            return gvfsRoot + u'/' + name;
    }
    return {};
}

ShareChoice ShareRouter::choose(const QString &server) const
{
    return choose(server, false);
}

ShareChoice ShareRouter::choose(const QString &server, bool scanMounts) const
{
    ShareChoice c;
    // The setting is asked for each time: a change takes effect at the next access.
    const QString mapped = server.isEmpty() ? QString() : m_map(server);
    if (const auto at = parseSmbLocation(mapped)) {
        c.location = *at;
        return c;
    }
    if (!mapped.trimmed().isEmpty()) {
        c.kind = ShareChoice::Kind::Folder;
        c.folder = mapped;
        return c;
    }
    // The mounts are looked for once, and again at each new connection.
    const QString key = server.toUpper();
    QString mount;
    bool known = false;
    // An empty string in the table is an answer too: it says that a search found no mount. That is
    // why `known` is kept apart from `mount`; testing for an empty mount would read the mount
    // table again at each access.
    if (!scanMounts) {
        const QMutexLocker lock(&m_mutex);
        const auto it = m_mounts.constFind(key);
        if (it != m_mounts.constEnd()) {
            mount = *it;
            known = true;
        }
    }
    if (!known) {
        // The search reads files and folders, so it runs outside the lock. Two threads may search
        // for the same server at once; each stores its result and the later one stands.
        mount = mountedShare(server, m_mountInfo(), m_gvfsRoot);
        const QMutexLocker lock(&m_mutex);
        m_mounts.insert(key, mount);
    }
    if (!mount.isEmpty()) {
        c.kind = ShareChoice::Kind::Folder;
        c.folder = mount;
        return c;
    }
    // Nothing local serves the share, so the server is reached under its own name. The kind is
    // still the default, Smb, and port 0 keeps the port out of the URL.
    c.location = SmbLocation{server, 0};
    return c;
}

QString ShareRouter::shareFolder(const QString &server) const
{
    if (server.isEmpty())
        return {};
    // Empty has one meaning for callers here: no local folder serves this server, be it unnamed or
    // reached by SMB.
    const ShareChoice c = choose(server);
    return c.kind == ShareChoice::Kind::Folder ? c.folder : QString();
}

// The return type is deduced, so both callbacks must return exactly the same type, and this
// definition must stand above the methods that use it.
template<typename OnFolder, typename OnSmb>
auto ShareRouter::routed(const QString &path, OnFolder onFolder, OnSmb onSmb) const
{
    // The choice made here goes with the call, so that calls for several servers from
    // several threads each use their own.
    const QString server = serverOf(path);
    // The backends' methods are not const, while toLocal() is and comes through here as well,
    // hence the cast.
    auto *self = const_cast<ShareRouter *>(this);
    if (server.isEmpty())
        return onFolder(self->m_mapped, QString()); // a queue path of this computer
    const ShareChoice c = choose(server);
    if (c.kind == ShareChoice::Kind::Folder)
        return onFolder(self->m_mapped, c.folder);
    return onSmb(self->m_smb, c.location);
}

int ShareRouter::connect(const QString &server, const QString &password, const QString &user)
{
    // A mount may have come or gone since the last connection.
    const ShareChoice c = choose(server, connectionCount(server) == 0);
    if (c.kind == ShareChoice::Kind::Folder)
        return m_mapped.connect(c.folder, server, password, user);
    return m_smb.connect(c.location, server, password, user);
}

bool ShareRouter::disconnect(const QString &server, bool force)
{
    // The backend that counts a connection is asked, not choose(): the setting or the mounts may
    // have changed since the connect, and the new choice could name a backend that knows nothing
    // of it.
    if (m_smb.connectionCount(server) > 0)
        return m_smb.disconnect(server, force);
    return m_mapped.disconnect(server, force);
}

int ShareRouter::connectionCount(const QString &server) const
{
    return m_mapped.connectionCount(server) + m_smb.connectionCount(server);
}

QList<ShareConnection> ShareRouter::connections() const
{
    return m_mapped.connections() + m_smb.connections();
}

std::optional<ShareEntry> ShareRouter::stat(const QString &path)
{
    return routed(
        path, [&](MappedFolderShareBackend &m, const QString &share) { return m.stat(share, path); },
        [&](SmbShareBackend &s, const SmbLocation &at) { return s.stat(at, path); });
}

QList<ShareEntry> ShareRouter::list(const QString &folder)
{
    return routed(
        folder, [&](MappedFolderShareBackend &m, const QString &share) { return m.list(share, folder); },
        [&](SmbShareBackend &s, const SmbLocation &at) { return s.list(at, folder); });
}

QByteArray ShareRouter::read(const QString &path, qint64 offset, qint64 maxBytes)
{
    return routed(
        path, [&](MappedFolderShareBackend &m, const QString &share) { return m.read(share, path, offset, maxBytes); },
        [&](SmbShareBackend &s, const SmbLocation &at) { return s.read(at, path, offset, maxBytes); });
}

QList<std::optional<QByteArray>> ShareRouter::readEach(const QStringList &paths, qint64 maxBytes)
{
    // The check comes first because paths.first() needs at least one path.
    if (paths.isEmpty())
        return {};
    // Files of one server go together to its backend; a mixed list is read in turn.
    const QString server = serverOf(paths.first());
    // Names are compared without regard to case, so "\\nas\..." and "\\NAS\..." count as one
    // server and need a single choice.
    const bool oneServer = std::all_of(paths.cbegin(), paths.cend(), [&](const QString &p) {
        return serverOf(p).compare(server, Qt::CaseInsensitive) == 0;
    });
    if (!oneServer)
        return ShareBackend::readEach(paths, maxBytes);
    return routed(
        paths.first(),
        [&](MappedFolderShareBackend &m, const QString &share) { return m.readEach(share, paths, maxBytes); },
        [&](SmbShareBackend &s, const SmbLocation &at) { return s.readEach(at, paths, maxBytes); });
}

void ShareRouter::writeAtomically(const QString &path, const QByteArray &bytes, ShareFileAccess access)
{
    routed(
        path, [&](MappedFolderShareBackend &m, const QString &share) { m.writeAtomically(share, path, bytes, access); },
        [&](SmbShareBackend &s, const SmbLocation &at) { s.writeAtomically(at, path, bytes); });
}

NoReplaceRenameResult ShareRouter::renameNoReplace(const QString &from, const QString &to)
{
    return routed(
        from,
        [&](MappedFolderShareBackend &m, const QString &share) {
            // The new name may be on another server, with a folder of its own.
            const QString toServer = serverOf(to);
            const bool sameServer = toServer.compare(serverOf(from), Qt::CaseInsensitive) == 0;
            // A target on another server gets that server's folder, which is empty when SMB serves
            // it. On the same server the folder already chosen is reused, so both names rest on
            // one choice.
            return m.renameNoReplace(share, from, sameServer ? share : shareFolder(toServer), to);
        },
        [&](SmbShareBackend &s, const SmbLocation &at) { return s.renameNoReplace(at, from, to); });
}

void ShareRouter::copyIn(const QString &localSource, const QString &path)
{
    routed(
        path, [&](MappedFolderShareBackend &m, const QString &share) { m.copyIn(share, localSource, path); },
        [&](SmbShareBackend &s, const SmbLocation &at) { s.copyIn(at, localSource, path); });
}

bool ShareRouter::remove(const QString &path)
{
    return routed(
        path, [&](MappedFolderShareBackend &m, const QString &share) { return m.remove(share, path); },
        [&](SmbShareBackend &s, const SmbLocation &at) { return s.remove(at, path); });
}

void ShareRouter::makeFolder(const QString &path)
{
    routed(
        path, [&](MappedFolderShareBackend &m, const QString &share) { m.makeFolder(share, path); },
        [&](SmbShareBackend &s, const SmbLocation &at) { s.makeFolder(at, path); });
}

std::optional<QString> ShareRouter::toLocal(const QString &windowsPath) const
{
    // Only a folder can give a local path. The empty optional is spelled out with its type so that
    // it agrees with the other callback's return type.
    return routed(
        windowsPath,
        [&](MappedFolderShareBackend &m, const QString &share) { return m.toLocal(share, windowsPath); },
        [&](SmbShareBackend &, const SmbLocation &) { return std::optional<QString>(); });
}

} // namespace qv
