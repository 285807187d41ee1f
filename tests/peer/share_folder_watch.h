#pragma once

#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <mutex>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace qv::peer {

// Watches one folder of a share on the server's side (inotify) and tells how a name
// came to be there: a reader of the share must never see a file half written, so a
// final name may appear only by the rename of a temporary file that was complete
// (written and closed) when it was renamed, and is never written under its own name.
//
//     ShareFolderWatch watch(samba.shareFolder() + "/$InQ");
//     ... the call under test ...
//     QVERIFY2(watch.howNameAppeared("x.tsk").isEmpty(), qPrintable(watch.howNameAppeared("x.tsk")));
//
// `onEvent` runs on the watch's own thread as each change arrives (to kill or freeze
// the server at a chosen moment).
class ShareFolderWatch
{
public:
    struct Event
    {
        quint32 mask = 0;
        quint32 cookie = 0;
        QString name;
    };

    explicit ShareFolderWatch(const QString &folder, std::function<void(const Event &)> onEvent = {})
        : m_onEvent(std::move(onEvent))
    {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            m_watch = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                          IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO
                                              | IN_DELETE);
        if (::pipe2(m_stop, O_CLOEXEC) == 0 && m_watch >= 0)
            m_thread = std::thread([this] { run(); });
    }

    ~ShareFolderWatch()
    {
        if (m_thread.joinable()) {
            const char c = 0;
            (void)!::write(m_stop[1], &c, 1);
            m_thread.join();
        }
        for (int fd : {m_fd, m_stop[0], m_stop[1]})
            if (fd >= 0)
                ::close(fd);
    }

    ShareFolderWatch(const ShareFolderWatch &) = delete;
    ShareFolderWatch &operator=(const ShareFolderWatch &) = delete;

    bool isWatching() const { return m_thread.joinable(); }

    // Every change seen so far, in order (those waiting in the kernel included).
    QList<Event> events()
    {
        const std::lock_guard lock(m_mutex);
        readPending();
        return m_events;
    }

    // Empty when `name` appeared only by the rename of a complete file and was never
    // written under its own name (or never appeared); otherwise what happened. A file
    // that came by rename from a name that itself came by rename is followed back to
    // the name it was written under.
    QString howNameAppeared(const QString &name)
    {
        const QList<Event> all = events();
        return howNameAppeared(all, name, all.size());
    }

    // True when `name` came into the folder by a rename at all.
    bool arrivedByRename(const QString &name)
    {
        const QList<Event> all = events();
        return std::any_of(all.cbegin(), all.cend(),
                           [&](const Event &e) { return e.name == name && (e.mask & IN_MOVED_TO); });
    }

private:
    // How `name` appeared in the events before `end`.
    static QString howNameAppeared(const QList<Event> &all, const QString &name, qsizetype end)
    {
        for (qsizetype i = 0; i < end; ++i) {
            const Event &e = all[i];
            if (e.name != name)
                continue;
            if (e.mask & (IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE))
                return QStringLiteral("%1 was created or written under its own name").arg(name);
            if (!(e.mask & IN_MOVED_TO))
                continue;
            // The name it came from: written, closed, and left alone until the rename.
            qsizetype from = -1;
            for (qsizetype j = i - 1; j >= 0; --j)
                if ((all[j].mask & IN_MOVED_FROM) && all[j].cookie == e.cookie) {
                    from = j;
                    break;
                }
            if (from < 0)
                return QStringLiteral("%1 was moved in from outside the folder").arg(name);
            // Its last change before the rename must be its closing after writing, or
            // its own arrival by a rename of a complete file.
            const QString source = all[from].name;
            qsizetype last = -1;
            for (qsizetype j = from - 1; j >= 0; --j)
                if (all[j].name == source) {
                    last = j;
                    break;
                }
            if (last >= 0 && (all[last].mask & IN_MOVED_TO)) {
                const QString before = howNameAppeared(all, source, last + 1);
                if (!before.isEmpty())
                    return before;
                continue;
            }
            if (last < 0 || !(all[last].mask & IN_CLOSE_WRITE))
                return QStringLiteral("%1 was renamed from %2 before %2 was written and closed").arg(name, source);
        }
        return QString();
    }

    void run()
    {
        for (;;) {
            pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if (fds[1].revents)
                return;
            QList<Event> fresh;
            {
                const std::lock_guard lock(m_mutex);
                const qsizetype before = m_events.size();
                readPending();
                fresh = m_events.mid(before);
            }
            if (m_onEvent)
                for (const Event &e : fresh)
                    m_onEvent(e);
        }
    }

    void readPending()
    {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            for (ssize_t at = 0; at < n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
                m_events.append({e->mask, e->cookie, e->len ? QFile::decodeName(e->name) : QString()});
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
    }

    std::function<void(const Event &)> m_onEvent;
    int m_fd = -1;
    int m_watch = -1;
    int m_stop[2] = {-1, -1};
    std::mutex m_mutex;
    QList<Event> m_events;
    std::thread m_thread;
};

} // namespace qv::peer
