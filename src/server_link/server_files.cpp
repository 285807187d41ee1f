/*
 * Passes file operations on server paths to the ShareBackend instance and translates its kinds,
 * access modes and errors for the callers. Two functions also work on local paths directly:
 * subFolders reads a local folder itself when it can, and openRegularFile takes a local path from
 * the start. QvError from the backend passes through, except in folderListable, which turns it
 * into false.
 */
#include "server_link/server_files.h"

#include "platform/qv_error.h"
#include "platform/regular_file.h"
#include "platform/share_backend.h"

#include <QFile>
#include <QFileInfo>

#include <dirent.h>

namespace qv::ServerFiles {

std::optional<QString> localPath(const QString &serverPath)
{
    return ShareBackend::instance().toLocal(serverPath);
}

bool folderExists(const QString &serverPath)
{
    // No entry at all and an entry of another kind both answer false.
    const auto entry = ShareBackend::instance().stat(serverPath);
    return entry && entry->kind == ShareEntry::Kind::Folder;
}

bool fileExists(const QString &serverPath)
{
    const auto entry = ShareBackend::instance().stat(serverPath);
    return entry && entry->kind == ShareEntry::Kind::File;
}

bool folderListable(const QString &serverPath)
{
    try {
        // The names are thrown away; the listing itself is the test, so a folder that exists but
        // cannot be read answers false.
        ShareBackend::instance().list(serverPath);
        return true;
    } catch (const QvError &) {
        return false;
    }
}

namespace {

// The sub-folders of a local folder from the kinds its entries give, without a look at
// each entry: a task folder holds thousands of job folders, listed on every refresh.
std::optional<QStringList> localSubFolders(const QString &local)
{
    DIR *d = ::opendir(QFile::encodeName(local).constData());
    // Nothing, as opposed to an empty list, tells subFolders to try the backend, which then
    // supplies the error.
    if (!d)
        return std::nullopt;
    QStringList names;
    const QByteArray base = QFile::encodeName(local) + '/';
    while (const dirent *e = ::readdir(d)) {
        // Also drops the "." and ".." entries that readdir returns.
        if (e->d_name[0] == '.')
            continue;
        bool isDir = e->d_type == DT_DIR;
        // Some file systems do not give the kind, and a link gives only its own. Both need a real
        // look: a link to a folder counts as a folder, a broken link does not.
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK)
            isDir = QFileInfo(QFile::decodeName(base + e->d_name)).isDir();
        if (isDir)
            names << QFile::decodeName(e->d_name);
    }
    ::closedir(d);
    return names;
}

} // namespace

QStringList subFolders(const QString &serverPath)
{
    if (const auto local = localPath(serverPath)) {
        // An empty local folder is a valid answer and does not lead to the second listing below.
        if (auto names = localSubFolders(*local))
            return *std::move(names);
    }
    QStringList names;
    for (const ShareEntry &e : ShareBackend::instance().list(serverPath))
        if (e.kind == ShareEntry::Kind::Folder && !e.name.startsWith(u'.'))
            names << e.name;
    return names;
}

std::unique_ptr<QFile> openRegularFile(const QString &local, int *error)
{
    OpenFailure failure = OpenFailure::None;
    // The qualified name calls the platform function, whose failure kinds become error numbers
    // here: 0 on success, FileNotFound for a missing file and PathFileAccessError for the rest.
    std::unique_ptr<QFile> file = qv::openRegularFile(local, &failure);
    if (error)
        *error = file ? 0 : failure == OpenFailure::Missing ? FileNotFound : PathFileAccessError;
    return file;
}

QByteArray read(const QString &serverPath, qint64 maxBytes)
{
    return ShareBackend::instance().read(serverPath, 0, maxBytes);
}

QByteArray readRange(const QString &serverPath, qint64 offset, qint64 maxBytes)
{
    return ShareBackend::instance().read(serverPath, offset, maxBytes);
}

void writeAtomically(const QString &serverPath, const QByteArray &bytes, Access access)
{
    // Keeps callers on this header's own Access type; anything but OwnerOnly is written as shared.
    ShareBackend::instance().writeAtomically(serverPath, bytes,
                                             access == Access::OwnerOnly ? ShareFileAccess::OwnerOnly
                                                                         : ShareFileAccess::Shared);
}

void copyFile(const QString &localSource, const QString &serverPath)
{
    ShareBackend::instance().copyIn(localSource, serverPath);
}

bool remove(const QString &serverPath)
{
    return ShareBackend::instance().remove(serverPath);
}

} // namespace qv::ServerFiles
