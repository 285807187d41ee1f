#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

namespace qv {

// Every share access asks for its server's `ShareMap` value: the section is kept as last
// read, and read again when this program changed a setting or moved the stores, or when
// the settings file changed on disk (an edit by hand, another program).
class ShareMapCache
{
public:
    ShareMapCache() = default;
    ShareMapCache(const ShareMapCache &) = delete;
    ShareMapCache &operator=(const ShareMapCache &) = delete;

    // The folder or location mapped for `server`, "" when none.
    QString lookup(const QString &server);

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

    void reload();

    QMutex m_mutex;
    bool m_read = false;
    quint64 m_changes = 0;
    WatchedFile m_file;
    FileStamp m_stamp;
    QHash<QString, QString> m_values; // by case-folded server name
};

} // namespace qv
