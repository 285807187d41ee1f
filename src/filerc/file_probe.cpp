#include "filerc/file_probe.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace qv::FileProbe {

namespace {

bool isHiddenName(const QString &path)
{
    return QFileInfo(path).fileName().startsWith(u'.');
}

// The archive bit from Samba's DOS attribute: the value starts with the attributes as
// text, "0x" and hexadecimal digits, NUL-terminated (older versions store only that).
bool archiveBit(const QByteArray &encoded)
{
    char value[256];
    const ssize_t size = getxattr(encoded.constData(), "user.DOSATTRIB", value, sizeof value - 1);
    if (size <= 0)
        return true;
    value[size] = '\0';
    if (!(value[0] == '0' && (value[1] == 'x' || value[1] == 'X')))
        return true;
    char *end = nullptr;
    const unsigned long attributes = std::strtoul(value + 2, &end, 16);
    if (end == value + 2)
        return true;
    return (attributes & 0x20) != 0;
}

} // namespace

bool isMalformedName(const QString &path)
{
    return path.contains(QChar(u'\0'));
}

std::optional<qint64> visibleFileSize(const QString &path)
{
    if (path.isEmpty() || isMalformedName(path) || isHiddenName(path))
        return std::nullopt;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return qint64(st.st_size);
}

QString attributeText(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    QString text = QStringLiteral("    ");
    struct stat st {};
    if (isMalformedName(path) || ::stat(encoded.constData(), &st) != 0)
        return text;
    if (archiveBit(encoded))
        text[0] = u'A';
    if ((st.st_mode & S_IWUSR) == 0)
        text[1] = u'R';
    if (isHiddenName(path))
        text[3] = u'H';
    return text;
}

bool probeExclusiveUse(int fd)
{
    if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        return true;
    }
    if (errno == EAGAIN || errno == EBUSY)
        return false; // another open of the file exists
    // Not the owner, or a file system without leases: an exclusive flock stands in.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return true;
    }
    return false;
}

} // namespace qv::FileProbe
