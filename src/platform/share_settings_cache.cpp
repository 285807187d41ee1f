/*
 * Answers two settings questions from memory and goes back to the settings store only when
 * something may have changed. Both getters take the mutex, run refresh() and then copy out a
 * value. refresh() compares the store's change counter and a stamp of the settings file with the
 * remembered ones, and calls reload() when either differs. The stamp comes from a descriptor kept
 * open between calls, so an unchanged file costs one fstat().
 */
#include "platform/share_settings_cache.h"

#include "platform/registry_settings.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

RegistryStore store()
{
    return RegistryStore(RegistryScope::User, RegistryStore::WorkstationProduct);
}

} // namespace

ShareSettingsCache &ShareSettingsCache::instance()
{
    static ShareSettingsCache cache;
    return cache;
}

QString ShareSettingsCache::mapped(const QString &server)
{
    const QMutexLocker lock(&m_mutex);
    refresh();
    return m_values.value(server.toCaseFolded());
}

QString ShareSettingsCache::shareTimeout()
{
    const QMutexLocker lock(&m_mutex);
    refresh();
    return m_shareTimeout;
}

void ShareSettingsCache::refresh()
{
    // Taken before the file name is asked for, so a change counted after this point makes the next
    // call differ and watch again.
    const quint64 changes = RegistryStore::changeCount();
    if (!m_read || changes != m_changes) {
        m_file.watch(QFile::encodeName(store().fileName()));
        m_changes = changes;
        // Forces the reload below even when the new file's stamp equals the old one, as it does
        // when both files are missing.
        m_read = false;
    }
    // The stamp is taken before the reading: a change made meanwhile is seen next time.
    const FileStamp stamp = m_file.stamp();
    if (!m_read || stamp != m_stamp) {
        reload();
        m_stamp = stamp;
        m_read = true;
    }
}

void ShareSettingsCache::reload()
{
    m_values.clear();
    const QString section = QStringLiteral("ShareMap");
    const RegistryStore s = store();
    const auto timeout = s.value(QStringLiteral("Settings"), QStringLiteral("ShareTimeout"));
    m_shareTimeout = timeout ? timeout->toString() : QString();
    // Above the limit no server is mapped at all, while the timeout read above stays in use.
    if (s.valueCount(section) > MaxListedRegSettings)
        return;
    // Registry value names ignore case, so a server is found however it is spelled;
    // of names that differ only in case the first in the store's order counts.
    const QList<RegValue> rows = s.values(section);
    for (const RegValue &row : rows) {
        const QString key = row.name.toCaseFolded();
        if (!m_values.contains(key))
            m_values.insert(key, row.value.toString());
    }
}

namespace {

template<typename Stamp>
Stamp stampOf(const struct stat &st)
{
    Stamp f;
    f.exists = true;
    f.inode = quint64(st.st_ino);
    f.size = qint64(st.st_size);
    f.seconds = qint64(st.st_mtim.tv_sec);
    f.nanoseconds = qint64(st.st_mtim.tv_nsec);
    return f;
}

} // namespace

void ShareSettingsCache::WatchedFile::watch(const QByteArray &path)
{
    close();
    m_path = path;
}

ShareSettingsCache::FileStamp ShareSettingsCache::WatchedFile::stamp()
{
    struct stat st;
    // A replaced or removed file can still be read through its descriptor; only the link count of
    // 0 shows that the name now leads elsewhere.
    if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && st.st_nlink > 0)
        return stampOf<FileStamp>(st);
    close();
    m_fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd >= 0 && ::fstat(m_fd, &st) == 0)
        return stampOf<FileStamp>(st);
    close();
    // The default stamp says the file does not exist. Two of them compare equal, so a missing file
    // is read as empty settings once, while its name is tried again on each call.
    return {};
}

void ShareSettingsCache::WatchedFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace qv
