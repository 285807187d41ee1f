/*
 * Carries out share file operations on local folders that stand in for servers' shares, and counts
 * the logons to each server. Overloads without a share find the folder with shareOf() and pass it
 * to those that take one, where the work is done. These get a local path from toLocal() before
 * touching a file, except that read() first tries rememberedLocal(). The connections and the
 * remembered folders share m_mutex, which is released before file access and before the guard
 * checks a logon. If the guard demands a connection, connect() must succeed before that server's
 * paths resolve.
 */
#include "platform/mapped_folder_share_backend.h"

#include "platform/qv_error.h"
#include "platform/share_settings_cache.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <dirent.h>

namespace qv {

namespace {

// Key of m_connections: "srv1" and "SRV1" share one entry. Every access to the table must go
// through it.
QString serverKey(const QString &server)
{
    return server.toUpper();
}

// True when the folder can be opened for listing (the share's "find first file").
bool canList(const QString &folder)
{
    DIR *d = ::opendir(QFile::encodeName(folder).constData());
    if (!d)
        return false;
    ::closedir(d);
    return true;
}

} // namespace

MappedFolderShareBackend::MappedFolderShareBackend(FolderLookup lookup)
    : m_lookup(std::move(lookup))
{
    // From here on m_lookup is never empty, so mappedFolder() can call it unchecked; calling an
    // empty std::function would throw.
    if (!m_lookup)
        m_lookup = &MappedFolderShareBackend::settingsLookup;
}

MappedFolderShareBackend::~MappedFolderShareBackend() = default;

QString MappedFolderShareBackend::settingsLookup(const QString &server)
{
    return ShareSettingsCache::instance().mapped(server);
}

QString MappedFolderShareBackend::mappedFolder(const QString &server) const
{
    if (server.isEmpty())
        return {};
    return m_lookup(server);
}

QString MappedFolderShareBackend::shareOf(const QString &path) const
{
    // A path that does not split gives an empty folder. toLocal() still accepts that for a local
    // queue path, so this is not yet an error.
    const auto split = splitQueueSharePath(path);
    return split ? mappedFolder(split->server) : QString();
}

int MappedFolderShareBackend::connect(const QString &server, const QString &password, const QString &user)
{
    return connect(mappedFolder(server), server, password, user);
}

// User names are compared ignoring case, so "anna" may connect again beside "ANNA". The caller
// must already hold m_mutex, because QMutex is not recursive and locking it here would deadlock.
bool MappedFolderShareBackend::conflicts(const QString &key, const QString &user) const
{
    const auto it = m_connections.constFind(key);
    return it != m_connections.constEnd() && it->count > 0 && it->user.compare(user, Qt::CaseInsensitive) != 0;
}

int MappedFolderShareBackend::connect(const QString &share, const QString &server, const QString &password,
                                      const QString &user)
{
    // The checks run from the name to the folder to the right to list it, so each failure keeps
    // its own error code. The guard is asked only once the folder is known to be usable.
    if (server.isEmpty() || share.isEmpty())
        return ShareError::BadNetPath;
    if (!QFileInfo(share).isDir())
        return ShareError::BadNetName;
    if (!canList(share))
        return ShareError::AccessDenied;

    const QString key = serverKey(server);
    {
        // This first check spares the guard a logon that would be refused anyway. The lock ends
        // with the block, so the guard may take its time or call back into this object without a
        // deadlock.
        const QMutexLocker lock(&m_mutex);
        if (conflicts(key, user))
            return ShareError::SessionCredentialConflict;
    }
    if (m_guard) {
        if (const int refused = m_guard->checkLogon(server, user, password))
            return refused;
    }
    const QMutexLocker lock(&m_mutex);
    // Another user may have connected while the guard was asked.
    if (conflicts(key, user))
        return ShareError::SessionCredentialConflict;
    // A new entry starts with a count of 0 and leaves here with 1. A second connect by the same
    // user makes it 2 and overwrites the spelling of the names and the folder with the latest
    // ones.
    Connection &c = m_connections[key];
    c.server = server;
    c.user = user;
    c.share = share;
    ++c.count;
    return ShareError::Success;
}

bool MappedFolderShareBackend::disconnect(const QString &server, bool force)
{
    const QMutexLocker lock(&m_mutex);
    auto it = m_connections.find(serverKey(server));
    if (it == m_connections.end() || it->count <= 0)
        return false;
    // Without force, a count of 2 drops to 1 and the entry stays; the next call reaches 0 and
    // erases it. With force the entry goes at once, whatever its count.
    if (force || --it->count <= 0)
        m_connections.erase(it);
    return true;
}

// Takes m_mutex itself, so toLocal() and rememberedLocal() call it before they lock.
int MappedFolderShareBackend::connectionCount(const QString &server) const
{
    const QMutexLocker lock(&m_mutex);
    const auto it = m_connections.constFind(serverKey(server));
    return it == m_connections.constEnd() ? 0 : it->count;
}

QList<ShareConnection> MappedFolderShareBackend::connections() const
{
    QList<ShareConnection> open;
    const QMutexLocker lock(&m_mutex);
    for (const Connection &c : m_connections)
        if (c.count > 0)
            open.append({c.server, c.user, c.count, QDir(c.share).absolutePath()});
    return open;
}

// Turns the empty result of toLocal() into an exception. The caller supplies number and text,
// because the same unresolved path is "File not found" for a read and "Path not found" for a
// listing.
QString MappedFolderShareBackend::requireLocal(const QString &share, const QString &path, int number,
                                               const QString &description) const
{
    const auto local = toLocal(share, path);
    if (!local)
        throw QvError(description, number);
    return *local;
}

namespace {

ShareEntry entryOf(const QFileInfo &info)
{
    ShareEntry e;
    e.name = info.fileName();
    // QFileInfo follows symbolic links, so a link to a folder counts as a folder, and a link whose
    // target is gone ends up as Other with size 0.
    e.kind = info.isDir() ? ShareEntry::Kind::Folder : info.isFile() ? ShareEntry::Kind::File : ShareEntry::Kind::Other;
    e.size = e.kind == ShareEntry::Kind::File ? info.size() : 0;
    e.modified = info.lastModified().toUTC();
    return e;
}

} // namespace

std::optional<ShareEntry> MappedFolderShareBackend::stat(const QString &path)
{
    return stat(shareOf(path), path);
}

std::optional<ShareEntry> MappedFolderShareBackend::stat(const QString &share, const QString &path)
{
    const auto local = toLocal(share, path);
    if (!local)
        return std::nullopt;
    QString clean = *local;
    // QFileInfo::fileName() is empty for a path ending in a slash, so "/srv/q/TASK/" must become
    // "/srv/q/TASK" for the entry to get its name. The size test keeps "/" itself.
    while (clean.size() > 1 && clean.endsWith(u'/'))
        clean.chop(1);
    const QFileInfo info(clean);
    if (!info.exists())
        return std::nullopt;
    return entryOf(info);
}

QList<ShareEntry> MappedFolderShareBackend::list(const QString &folder)
{
    return list(shareOf(folder), folder);
}

QList<ShareEntry> MappedFolderShareBackend::list(const QString &share, const QString &folder)
{
    const QString local = requireLocal(share, folder, ShareFileError::PathNotFound, QStringLiteral("Path not found"));
    // opendir() reports a folder that cannot be opened, where a QDir listing would just come back
    // empty. Entries are returned in the order the system gives them, unsorted and with dot files
    // included.
    DIR *d = ::opendir(QFile::encodeName(local).constData());
    if (!d)
        throw QvError(QStringLiteral("Path not found"), ShareFileError::PathNotFound);
    QList<ShareEntry> entries;
    // The folder is joined to the raw name bytes first and the whole is decoded once.
    const QByteArray base = QFile::encodeName(local) + '/';
    while (const dirent *e = ::readdir(d)) {
        if (qstrcmp(e->d_name, ".") == 0 || qstrcmp(e->d_name, "..") == 0)
            continue;
        entries.append(entryOf(QFileInfo(QFile::decodeName(base + e->d_name))));
    }
    ::closedir(d);
    return entries;
}

QByteArray MappedFolderShareBackend::read(const QString &path, qint64 offset, qint64 maxBytes)
{
    return read(shareOf(path), path, offset, maxBytes);
}

QByteArray MappedFolderShareBackend::read(const QString &share, const QString &path, qint64 offset, qint64 maxBytes)
{
    // Starting as Missing sends a read without a remembered folder on to the full lookup. If the
    // guessed file fails for another reason, the second attempt is skipped and the access error is
    // reported.
    OpenFailure failure = OpenFailure::Missing;
    std::optional<QByteArray> bytes;
    // Nearly always the file is where the remembered folder and the path's own spelling
    // put it; only when it is not there is the path looked for ignoring case.
    if (const auto guess = rememberedLocal(share, path))
        bytes = readRegularFile(*guess, offset, maxBytes, &failure);
    if (!bytes && failure == OpenFailure::Missing) {
        const QString local = requireLocal(share, path, ShareFileError::FileNotFound, QStringLiteral("File not found"));
        bytes = readRegularFile(local, offset, maxBytes, &failure);
    }
    if (bytes)
        return *std::move(bytes);
    if (failure == OpenFailure::Missing)
        throw QvError(QStringLiteral("File not found"), ShareFileError::FileNotFound);
    throw QvError(QStringLiteral("Path/File access error"), ShareFileError::PathFileAccessError);
}

QList<std::optional<QByteArray>> MappedFolderShareBackend::readEach(const QString &share, const QStringList &paths,
                                                                     qint64 maxBytes)
{
    // Each path is read from offset 0 below the one folder given, so the paths must all belong to
    // the same server's share.
    return readEachInTurn(paths, [&](const QString &path) { return read(share, path, 0, maxBytes); });
}

void MappedFolderShareBackend::writeAtomically(const QString &path, const QByteArray &bytes, ShareFileAccess access)
{
    writeAtomically(shareOf(path), path, bytes, access);
}

void MappedFolderShareBackend::writeAtomically(const QString &share, const QString &path, const QByteArray &bytes,
                                               ShareFileAccess access)
{
    const QString local =
        requireLocal(share, path, ShareFileError::PathFileAccessError, QStringLiteral("Path/File access error"));
    QSaveFile f(local);
    // QSaveFile writes a temporary file and renames it over the target in commit(). With the
    // fallback on, a folder that refuses new files would have the target overwritten in place, and
    // a reader could see it half written.
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly))
        throw QvError(QStringLiteral("Path/File access error"), ShareFileError::PathFileAccessError);
    // The permissions are narrowed before the first byte is written, so the contents are not
    // exposed under wider ones in the meantime.
    if (access == ShareFileAccess::OwnerOnly)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // If this throws, the uncommitted QSaveFile discards its temporary file and an existing target
    // keeps its old contents.
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw QvError(QStringLiteral("Path/File access error"), ShareFileError::PathFileAccessError);
}

NoReplaceRenameResult MappedFolderShareBackend::renameNoReplace(const QString &from, const QString &to)
{
    return renameNoReplace(shareOf(from), from, shareOf(to), to);
}

NoReplaceRenameResult MappedFolderShareBackend::renameNoReplace(const QString &fromShare, const QString &from,
                                                                const QString &toShare, const QString &to)
{
    const auto localFrom = toLocal(fromShare, from);
    const auto localTo = toLocal(toShare, to);
    // An unresolved path is reported in the result, not thrown as in the other operations, so
    // callers have one place to look for a failed rename.
    if (!localFrom || !localTo)
        return {NoReplaceRenameResult::Status::Failed, QStringLiteral("Path not found")};
    // The qualifier is needed: the plain name would pick the member with two paths, which calls
    // this one again without end.
    return qv::renameNoReplace(*localFrom, *localTo);
}

void MappedFolderShareBackend::copyIn(const QString &localSource, const QString &path)
{
    copyIn(shareOf(path), localSource, path);
}

void MappedFolderShareBackend::copyIn(const QString &share, const QString &localSource, const QString &path)
{
    const QString local = requireLocal(share, path, ShareFileError::PathNotFound, QStringLiteral("Path not found"));
    QFile source(localSource);
    // The source is opened before the target, so a missing source leaves nothing behind in the
    // share.
    if (!source.open(QIODevice::ReadOnly))
        throw QvError(source.errorString(),
                      source.exists() ? ShareFileError::PathFileAccessError : ShareFileError::FileNotFound);
    QSaveFile target(local);
    target.setDirectWriteFallback(false);
    // The folder test comes first so that this case gets its own message instead of the system's
    // text.
    if (QFileInfo(local).isDir() || !target.open(QIODevice::WriteOnly))
        throw QvError(QFileInfo(local).isDir() ? QStringLiteral("A folder of that name is in the way.")
                                               : target.errorString(),
                      ShareFileError::PathFileAccessError);
    // Copying in blocks of 1 MiB (1 << 20 bytes) keeps memory use flat however large the file is.
    constexpr qint64 Chunk = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray block = source.read(Chunk);
        // An empty block alone may just mean the end of the file; only together with an error is
        // it a failed read. Throwing before commit() leaves an existing target as it was.
        if (block.isEmpty() && source.error() != QFileDevice::NoError)
            throw QvError(source.errorString(), ShareFileError::PathFileAccessError);
        if (target.write(block) != block.size())
            throw QvError(target.errorString(), ShareFileError::PathFileAccessError);
    }
    if (!target.commit())
        throw QvError(target.errorString(), ShareFileError::PathFileAccessError);
}

bool MappedFolderShareBackend::remove(const QString &path)
{
    return remove(shareOf(path), path);
}

bool MappedFolderShareBackend::remove(const QString &share, const QString &path)
{
    const auto local = toLocal(share, path);
    if (!local)
        return false;
    QFile f(*local);
    // A file that is already gone counts as removed, so repeating the call is harmless. A path
    // that cannot be resolved returns false above.
    if (!f.exists())
        return true;
    return f.remove();
}

void MappedFolderShareBackend::makeFolder(const QString &path)
{
    makeFolder(shareOf(path), path);
}

void MappedFolderShareBackend::makeFolder(const QString &share, const QString &path)
{
    QString local = requireLocal(share, path, ShareFileError::PathNotFound, QStringLiteral("Path not found"));
    // With a trailing slash, info.dir() below would be the new folder itself and fileName() would
    // be empty.
    while (local.size() > 1 && local.endsWith(u'/'))
        local.chop(1);
    // An existing folder counts as success. Only the last level is created; a missing parent is an
    // error.
    if (QFileInfo(local).isDir())
        return;
    const QFileInfo info(local);
    if (!info.dir().exists())
        throw QvError(QStringLiteral("Path not found"), ShareFileError::PathNotFound);
    if (!info.dir().mkdir(info.fileName()))
        throw QvError(QStringLiteral("Path/File access error"), ShareFileError::PathFileAccessError);
}

namespace {

// Where `inside` is cut before its last two components ("TASK\000122\Info.pmi" -> 4), or
// 0 when it has no more than two: a listing reads a file in each of thousands of folders
// of one parent.
qsizetype parentCut(const QString &inside)
{
    qsizetype cut = inside.size();
    while (cut > 0 && isShareSeparator(inside[cut - 1]))
        --cut;
    int skipped = 0;
    // Walks back over two separators. "TASK\000122\Info.pmi" passes the one at 11 and stops at the
    // one at 4, so the parent is "TASK" and the rest starts at 5. "000122\Info.pmi" meets only one
    // and gives 0.
    while (cut > 0 && skipped < 2) {
        --cut;
        if (isShareSeparator(inside[cut]))
            ++skipped;
    }
    return skipped == 2 ? cut : 0;
}

// The mapped folder is part of the key, so a server mapped to another folder does not find entries
// of the old one. Only the parent is upper-cased; the folder keeps its spelling because local
// names can differ by case.
QString resolvedFolderKey(const QString &folder, QStringView parent)
{
    return folder + u'\\' + parent.toString().toUpper();
}

} // namespace

std::optional<QString> MappedFolderShareBackend::rememberedLocal(const QString &share,
                                                                const QString &windowsPath) const
{
    if (share.isEmpty())
        return std::nullopt;
    const auto split = splitQueueSharePath(windowsPath);
    if (!split)
        return std::nullopt;
    const QString &server = split->server;
    const QString &inside = split->inside;
    const qsizetype cut = parentCut(inside);
    if (cut <= 0)
        return std::nullopt;
    // The same condition as in toLocal(). It must stay in both, or a remembered folder would let a
    // read through without the connection the guard demands.
    if (m_guard && m_guard->needsConnection(server) && connectionCount(server) == 0)
        return std::nullopt;
    QString known;
    {
        const QMutexLocker lock(&m_mutex);
        known = m_resolvedFolders.value(resolvedFolderKey(share, QStringView(inside).left(cut)));
    }
    if (known.isEmpty())
        return std::nullopt;

    // The last two components as spelled, each a plain name; a trailing separator (a
    // folder) is looked for the long way.
    const QStringView last = QStringView(inside).mid(cut + 1);
    if (last.isEmpty() || isShareSeparator(last.back()))
        return std::nullopt;
    const auto names = shareComponents(last);
    if (!names || names->size() != 2)
        return std::nullopt;
    // With "TASK" remembered as "/srv/q/Task", "TASK\000122\Info.pmi" becomes
    // "/srv/q/Task/000122/Info.pmi". If the folder has gone or the names differ in case, read()
    // finds the file missing and falls back to toLocal().
    return known + u'/' + names->join(u'/');
}

std::optional<QString> MappedFolderShareBackend::toLocal(const QString &windowsPath) const
{
    return toLocal(shareOf(windowsPath), windowsPath);
}

std::optional<QString> MappedFolderShareBackend::toLocal(const QString &share, const QString &windowsPath) const
{
    if (windowsPath.isEmpty())
        return std::nullopt;

    if (!isSharePath(windowsPath)) {
        // A queue path as this computer names it: only absolute local paths.
        if (!isShareSeparator(windowsPath[0]))
            return std::nullopt;
        // "/var/q" is resolved as "var/q" from the root. This comes before the share tests, so it
        // works with an empty share, while a relative name such as "var/q" is refused.
        return resolveLocalComponents(QStringLiteral("/"), windowsPath.mid(1));
    }

    const auto split = splitQueueSharePath(windowsPath);
    if (!split)
        return std::nullopt;
    const QString &server = split->server;
    const QString &inside = split->inside;

    if (share.isEmpty() || !QFileInfo(share).isDir())
        return std::nullopt;
    if (m_guard && m_guard->needsConnection(server) && connectionCount(server) == 0)
        return std::nullopt;

    const QString root = QDir(share).absolutePath();
    std::optional<QString> local;
    // The parent's folder, once found ignoring case, is remembered while it still exists,
    // so that only the last components are looked for each time.
    const qsizetype cut = parentCut(inside);
    if (cut > 0) {
        const QString key = resolvedFolderKey(share, QStringView(inside).left(cut));
        QString known;
        {
            const QMutexLocker lock(&m_mutex);
            known = m_resolvedFolders.value(key);
        }
        QString base;
        // The folder may have been removed or renamed since it was remembered. Then it is searched
        // for again and the new result replaces the entry.
        if (!known.isEmpty() && QFileInfo(known).isDir()) {
            base = known;
        } else if (const auto found = resolveLocalComponents(root, inside.left(cut)); found && QFileInfo(*found).isDir()) {
            base = *found;
            const QMutexLocker lock(&m_mutex);
            // A full clear keeps the table bounded without tracking age. A lost entry costs only
            // one more search.
            if (m_resolvedFolders.size() > 256)
                m_resolvedFolders.clear();
            m_resolvedFolders.insert(key, base);
        }
        if (!base.isEmpty())
            local = resolveLocalComponents(base, inside.mid(cut + 1));
    }
    // Reached with a local path still unset when the path has no more than two components, the
    // parent was not found, or the rest was not found below it. The whole path is then resolved
    // from the share's root.
    if (!local)
        local = resolveLocalComponents(root, inside);
    if (local && split->hasInside && inside.isEmpty() && !local->endsWith(u'/'))
        *local += u'/';
    return local;
}

} // namespace qv
