#include "server_link/server_files.h"

#include "platform/qv_error.h"
#include "platform/share_backend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <dirent.h>

namespace qv::ServerFiles {

namespace {
QString requireLocal(const QString &serverPath, int number, const QString &description)
{
    const auto local = localPath(serverPath);
    if (!local)
        throw QvError(description, number);
    return *local;
}
} // namespace

std::optional<QString> localPath(const QString &serverPath)
{
    return ShareBackend::instance().toLocal(serverPath);
}

bool folderExists(const QString &serverPath)
{
    const auto local = localPath(serverPath);
    return local && QFileInfo(*local).isDir();
}

bool fileExists(const QString &serverPath)
{
    const auto local = localPath(serverPath);
    return local && QFileInfo(*local).isFile();
}

bool folderListable(const QString &serverPath)
{
    const auto local = localPath(serverPath);
    if (!local)
        return false;
    DIR *d = ::opendir(QFile::encodeName(*local).constData());
    if (!d)
        return false;
    ::closedir(d);
    return true;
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
    return localSubFolders(requireLocal(serverPath, PathNotFound, QStringLiteral("Path not found")));
}

QByteArray read(const QString &serverPath)
{
    const QString local = requireLocal(serverPath, FileNotFound, QStringLiteral("File not found"));
    QFile f(local);
    if (!f.open(QIODevice::ReadOnly)) {
        if (!f.exists())
            throw QvError(QStringLiteral("File not found"), FileNotFound);
        throw QvError(QStringLiteral("Path/File access error"), PathFileAccessError);
    }
    return f.readAll();
}

void writeAtomically(const QString &serverPath, const QByteArray &bytes, Access access)
{
    const QString local = requireLocal(serverPath, PathFileAccessError, QStringLiteral("Path/File access error"));
    QSaveFile f(local);
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly))
        throw QvError(QStringLiteral("Path/File access error"), PathFileAccessError);
    if (access == Access::OwnerOnly)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw QvError(QStringLiteral("Path/File access error"), PathFileAccessError);
}

void copyFile(const QString &localSource, const QString &serverPath)
{
    const QString local = requireLocal(serverPath, PathNotFound, QStringLiteral("Path not found"));
    QFile source(localSource);
    if (!source.open(QIODevice::ReadOnly))
        throw QvError(source.errorString(), source.exists() ? PathFileAccessError : FileNotFound);
    QSaveFile target(local);
    target.setDirectWriteFallback(false);
    if (QFileInfo(local).isDir() || !target.open(QIODevice::WriteOnly))
        throw QvError(QFileInfo(local).isDir() ? QStringLiteral("A folder of that name is in the way.")
                                               : target.errorString(),
                      PathFileAccessError);
    constexpr qint64 Chunk = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray block = source.read(Chunk);
        if (block.isEmpty() && source.error() != QFileDevice::NoError)
            throw QvError(source.errorString(), PathFileAccessError);
        if (target.write(block) != block.size())
            throw QvError(target.errorString(), PathFileAccessError);
    }
    if (!target.commit())
        throw QvError(target.errorString(), PathFileAccessError);
}

bool remove(const QString &serverPath)
{
    const auto local = localPath(serverPath);
    if (!local)
        return false;
    QFile f(*local);
    if (!f.exists())
        return true;
    return f.remove();
}

} // namespace qv::ServerFiles
