#include "server_link/server_files.h"

#include "platform/qv_error.h"
#include "platform/share_backend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::unique_ptr<QFile> openRegularFile(const QString &local, int *error)
{
    const auto fail = [error](int code) {
        if (error)
            *error = code;
        return std::unique_ptr<QFile>();
    };
    // Without O_NONBLOCK opening a pipe would wait for a writer; the file's kind is
    // then taken from what was opened, so nothing can be swapped in between.
    const int fd = ::open(QFile::encodeName(local).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(errno == ENOENT || errno == ENOTDIR ? FileNotFound : PathFileAccessError);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(PathFileAccessError);
    }
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>(local);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(PathFileAccessError);
    }
    if (error)
        *error = 0;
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
    return readLocal(requireLocal(serverPath, FileNotFound, QStringLiteral("File not found")), maxBytes);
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
