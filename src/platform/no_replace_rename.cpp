#include "platform/no_replace_rename.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qv {

namespace {

NoReplaceRenameResult failed(int error)
{
    return {NoReplaceRenameResult::Status::Failed, QString::fromLocal8Bit(std::strerror(error))};
}

NoReplaceRenameResult byLink(const QByteArray &from, const QByteArray &to)
{
    if (::link(from.constData(), to.constData()) != 0) {
        if (errno == EEXIST)
            return {NoReplaceRenameResult::Status::NameTaken, {}};
        return failed(errno);
    }
    if (::unlink(from.constData()) != 0) {
        // Both names now stand for the file; take the new one back so that nothing
        // is left twice, and report the failure.
        const int error = errno;
        ::unlink(to.constData());
        return failed(error);
    }
    return {NoReplaceRenameResult::Status::Renamed, {}};
}

} // namespace

NoReplaceRenameResult renameNoReplace(const QString &from, const QString &to, RenameWay way)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (way == RenameWay::Native) {
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return {NoReplaceRenameResult::Status::Renamed, {}};
        if (errno == EEXIST)
            return {NoReplaceRenameResult::Status::NameTaken, {}};
        // Network and older file systems refuse the flag itself.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return failed(errno);
    }
    return byLink(source, target);
}

} // namespace qv
