#include "platform/smb/smb_client_config.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

QByteArray privateBase()
{
    for (const char *name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            return value;
    }
    return QByteArrayLiteral("/tmp");
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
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
    if (::stat("/etc/samba/smb.conf", &st) == 0)
        t += "include = /etc/samba/smb.conf\n[global]\n";
    t += "client min protocol = SMB2_02\n"
         "client signing = required\n"
         "client ipc signing = required\n";
    return t;
}

bool SmbClientConfigFile::write()
{
    remove();
    const QByteArray base = privateBase();
    QByteArray pattern = base + "/qv-smbclient-XXXXXX";
    // mkdtemp makes the folder 0700 under a name nobody could have planted.
    if (!::mkdtemp(pattern.data())) {
        m_error = QStringLiteral("The SMB client settings could not be written in %1: %2")
                      .arg(QString::fromLocal8Bit(base), systemText(errno));
        return false;
    }
    m_folder = pattern;
    const QByteArray file = m_folder + "/smb.conf";
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = QStringLiteral("The SMB client settings could not be written to %1: %2")
                      .arg(QString::fromLocal8Bit(file), systemText(errno));
        remove();
        return false;
    }
    m_file = file;
    const QByteArray t = text();
    qsizetype put = 0;
    int error = 0;
    while (put < t.size()) {
        const ssize_t n = ::write(fd, t.constData() + put, size_t(t.size() - put));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        put += n;
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        m_error = QStringLiteral("The SMB client settings could not be written to %1: %2")
                      .arg(QString::fromLocal8Bit(file), systemText(error));
        remove();
        return false;
    }
    return true;
}

void SmbClientConfigFile::remove()
{
    if (!m_file.isEmpty())
        ::unlink(m_file.constData());
    if (!m_folder.isEmpty())
        ::rmdir(m_folder.constData());
    m_file.clear();
    m_folder.clear();
}

} // namespace qv
