/*
 * Writes a small Samba configuration into a private folder and takes it away again. write() tries
 * the base folders in turn; writeUnder() opens and checks one, makes the folder in it and creates
 * the file, working relative to the opened descriptors. The members record how far this got, with
 * m_file set last, and remove() undoes what they record. Each failure in writeUnder() therefore
 * ends in remove(), which leaves the object ready for the next base.
 */
#include "platform/smb/smb_client_config.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

const char FileName[] = "smb.conf";

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A fresh name for the own folder, as mkdtemp would choose it.
QByteArray folderName()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = "qv-smbclient-";
    // The array's size counts its terminating zero: 63 - 1 = 62 is the exclusive bound, so the
    // index runs from 0 to 61.
    for (int i = 0; i < 10; ++i)
        name += letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
    return name;
}

// Why a base folder may not hold the settings, or "" when it may: others must not be
// able to move or replace what this user makes in it.
QString unsafeBase(const struct stat &st)
{
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return QStringLiteral("the folder belongs to another user");
    // With the sticky bit, users cannot rename or delete each other's entries: a root-owned folder
    // of mode 1777 passes, one of mode 0777 does not.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX))
        return QStringLiteral("others may write in the folder");
    return QString();
}

bool writeAll(int fd, const QByteArray &bytes, int *error)
{
    qsizetype put = 0;
    // One write() may take only part of the bytes, so the loop goes on from what was put. A result
    // of 0 counts as EIO, since repeating it might never end.
    while (put < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + put, size_t(bytes.size() - put));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? errno : EIO;
            return false;
        }
        put += n;
    }
    return true;
}

} // namespace

SmbClientConfigFile::SmbClientConfigFile() = default;

SmbClientConfigFile::~SmbClientConfigFile()
{
    remove();
}

QByteArray SmbClientConfigFile::text()
{
    QByteArray t = "[global]\n";
    struct stat st = {};
    // The included file may end inside a share's section, so [global] is opened again after it.
    // The lines below come later and so replace the same settings of the system file.
    if (::stat("/etc/samba/smb.conf", &st) == 0)
        t += "include = /etc/samba/smb.conf\n[global]\n";
    t += "client min protocol = SMB2_02\n"
         "client signing = required\n"
         "client ipc signing = required\n";
    return t;
}

QList<QByteArray> SmbClientConfigFile::baseFolders()
{
    QList<QByteArray> bases;
    for (const char *name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const QByteArray value = qgetenv(name);
        // Unset and empty variables are skipped and repeats dropped: with TMPDIR=/tmp the list
        // holds /tmp once.
        if (!value.isEmpty() && !bases.contains(value))
            bases.append(value);
    }
    if (!bases.contains("/tmp"))
        bases.append(QByteArrayLiteral("/tmp"));
    return bases;
}

bool SmbClientConfigFile::write()
{
    // A second call starts over: the earlier file and folder go, and their descriptors are closed
    // before the members are reused.
    remove();
    QStringList reasons;
    for (const QByteArray &base : baseFolders()) {
        QString why;
        if (writeUnder(base, &why)) {
            m_error.clear();
            return true;
        }
        reasons << QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(base), why);
    }
    m_error = QStringLiteral("The SMB client settings could not be written in any folder (%1).")
                  .arg(reasons.join(u"; "));
    return false;
}

bool SmbClientConfigFile::writeUnder(const QByteArray &base, QString *why)
{
    m_base = ::open(base.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st = {};
    // Here and below the reason is taken from errno before remove(), whose own system calls may
    // change it.
    if (m_base < 0 || ::fstat(m_base, &st) != 0) {
        *why = systemText(errno);
        remove();
        return false;
    }
    if (*why = unsafeBase(st); !why->isEmpty()) {
        remove();
        return false;
    }
    // A name nobody could have planted: made here, exclusively.
    for (int attempt = 0; attempt < 100 && m_name.isEmpty(); ++attempt) {
        const QByteArray name = folderName();
        // A name already taken only leads to another try; a different error ends the loop, with
        // errno kept for the reason given below.
        if (::mkdirat(m_base, name.constData(), 0700) == 0)
            m_name = name;
        else if (errno != EEXIST)
            break;
    }
    if (m_name.isEmpty()) {
        *why = systemText(errno);
        remove();
        return false;
    }
    // mkdirat() applies the umask to its mode, so fchmod() sets exactly 0700 on the opened folder.
    m_folder = ::openat(m_base, m_name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_folder < 0 || ::fchmod(m_folder, 0700) != 0) {
        *why = systemText(errno);
        remove();
        return false;
    }
    const int fd = ::openat(m_folder, FileName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *why = systemText(errno);
        remove();
        return false;
    }
    int error = 0;
    writeAll(fd, text(), &error);
    // close() can be the first to report a failed write; an earlier error from writeAll() takes
    // precedence.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // m_file is still empty here, so remove() would not delete the file and could not remove the
    // folder holding it; it is unlinked first.
    if (error != 0) {
        *why = systemText(error);
        ::unlinkat(m_folder, FileName, 0);
        remove();
        return false;
    }
    m_file = base + '/' + m_name + '/' + FileName;
    return true;
}

void SmbClientConfigFile::remove()
{
    // The file goes before its folder, because AT_REMOVEDIR takes only an empty one. The members
    // are reset at the end, so a repeated call does nothing.
    if (m_folder >= 0) {
        if (!m_file.isEmpty())
            ::unlinkat(m_folder, FileName, 0);
        ::close(m_folder);
    }
    if (m_base >= 0) {
        if (!m_name.isEmpty())
            ::unlinkat(m_base, m_name.constData(), AT_REMOVEDIR);
        ::close(m_base);
    }
    m_base = m_folder = -1;
    m_name.clear();
    m_file.clear();
}

} // namespace qv
