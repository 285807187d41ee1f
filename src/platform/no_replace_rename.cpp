#include "platform/no_replace_rename.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace qv {

namespace {

QString systemText(int error)
{
    return qt_error_string(error);
}

} // namespace

QString RenameWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return QString();
    const int error = errno;
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
        return systemText(error);

    // The file system cannot rename atomically without replacing: a hard link fails
    // on an existing name just the same, and the old name is dropped afterwards.
    if (::link(source.constData(), target.constData()) == 0) {
        if (::unlink(source.constData()) == 0)
            return QString();
        const int unlinkError = errno;
        ::unlink(target.constData());
        return systemText(unlinkError);
    }
    const int linkError = errno;
    if (linkError == EEXIST)
        return systemText(EEXIST);
    if (linkError != EPERM && linkError != ENOTSUP && linkError != EXDEV)
        return systemText(linkError);

    // No hard links either (FAT, some network mounts): look first, then rename. The
    // gap between the two is the best such a file system allows.
    struct stat info;
    if (::lstat(target.constData(), &info) == 0)
        return systemText(EEXIST);
    if (::rename(source.constData(), target.constData()) == 0)
        return QString();
    return systemText(errno);
}

} // namespace qv
