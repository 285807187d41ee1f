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
        ShareBackend::instance().list(serverPath);
        return true;
    } catch (const QvError &) {
        return false;
    }
}

QStringList localSubFolders(const QString &local)
{
    DIR *d = ::opendir(QFile::encodeName(local).constData());
    if (!d)
        throw QvError(QStringLiteral("Path not found"), PathNotFound);
    QStringList names;
    const QByteArray base = QFile::encodeName(local) + '/';
    while (const dirent *e = ::readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        bool isDir = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK)
            isDir = QFileInfo(QFile::decodeName(base + e->d_name)).isDir();
        if (isDir)
            names << QFile::decodeName(e->d_name);
    }
    ::closedir(d);
    return names;
}

QStringList subFolders(const QString &serverPath)
{
    QStringList names;
    for (const ShareEntry &e : ShareBackend::instance().list(serverPath))
        if (e.kind == ShareEntry::Kind::Folder && !e.name.startsWith(u'.'))
            names << e.name;
    return names;
}

std::unique_ptr<QFile> openRegularFile(const QString &local, int *error)
{
    OpenFailure failure = OpenFailure::None;
    std::unique_ptr<QFile> file = qv::openRegularFile(local, &failure);
    if (error)
        *error = file ? 0 : failure == OpenFailure::Missing ? FileNotFound : PathFileAccessError;
    return file;
}

QByteArray readLocal(const QString &local, qint64 maxBytes)
{
    int error = 0;
    const std::unique_ptr<QFile> f = openRegularFile(local, &error);
    if (!f) {
        if (error == FileNotFound)
            throw QvError(QStringLiteral("File not found"), FileNotFound);
        throw QvError(QStringLiteral("Path/File access error"), PathFileAccessError);
    }
    QByteArray bytes = f->read(std::max<qint64>(maxBytes, 0));
    if (f->error() != QFileDevice::NoError)
        throw QvError(QStringLiteral("Path/File access error"), PathFileAccessError);
    return bytes;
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
