#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

namespace qv {

// Every share access asks for its server's `ShareMap` value and every SMB call for the
// `Settings`/`ShareTimeout` value: both are kept as last read, and read again when this
// program changed a setting or moved the stores, or when the settings file changed on
// disk (an edit by hand, another program).
class ShareSettingsCache
{
public:
    ShareSettingsCache() = default;
    ShareSettingsCache(const ShareSettingsCache &) = delete;
    ShareSettingsCache &operator=(const ShareSettingsCache &) = delete;

    // The process-wide cache.
    static ShareSettingsCache &instance();

    // The folder or location mapped for `server`, "" when none.
    QString mapped(const QString &server);
    // The `ShareTimeout` value as written, "" when none.
    QString shareTimeout();

private:
    // What tells one state of a file from another without reading it.
    struct FileStamp
    {
        bool exists = false;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 seconds = 0;
        qint64 nanoseconds = 0;
        bool operator==(const FileStamp &) const = default;
    };

    // A file watched through a descriptor held open, so that a look costs no path look-up:
    // a file replaced (a new one renamed over it, as settings are saved) or removed has no
    // name left, and is then opened again by its name.
    class WatchedFile
    {
    public:
        WatchedFile() = default;
        WatchedFile(const WatchedFile &) = delete;
        WatchedFile &operator=(const WatchedFile &) = delete;
        ~WatchedFile() { close(); }

        void watch(const QByteArray &path);
        FileStamp stamp();

    private:
        void close();

        QByteArray m_path;
        int m_fd = -1;
    };

    // Reads the settings again when they may have changed; called with the mutex held.
    void refresh();
    void reload();

    QMutex m_mutex;
    bool m_read = false;
    quint64 m_changes = 0;
    WatchedFile m_file;
    FileStamp m_stamp;
    QHash<QString, QString> m_values; // by case-folded server name
    QString m_shareTimeout;
};

} // namespace qv
