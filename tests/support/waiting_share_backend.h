#pragma once

#include "forwarding_share_backend.h"

#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace qv::test {

// A share that serves every call of the backend it wraps, but whose call number `at`
// (counted over the calls that reach a file or folder: stat, list, read, readEach,
// writeAtomically, copyIn, renameNoReplace, remove, makeFolder; or over the calls of
// one name) waits as a share call over the network does: in a nested event loop
// without user input, in which a timer runs `during` (a refresh tick, a window closed,
// another view shown). The call is served after the wait. Installs itself as the
// process-wide backend for its lifetime.
class WaitingShareBackend final : public ForwardingShareBackend
{
public:
    explicit WaitingShareBackend(ShareBackend &inner)
        : ForwardingShareBackend(inner)
        , m_previous(&ShareBackend::instance())
    {
        ShareBackend::setInstance(this);
    }
    ~WaitingShareBackend() override { ShareBackend::setInstance(m_previous); }

    // The call that waits and what happens meanwhile; `at` 0 never waits. With a
    // `call` name ("copyIn") only the calls of that name are counted.
    void waitAt(int at, std::function<void()> during, const char *call = nullptr)
    {
        m_at = at;
        m_calls = 0;
        m_call = call;
        m_during = std::move(during);
    }
    // Calls counted since waitAt().
    int calls() const { return m_calls; }
    // True once the waiting call's `during` ran.
    bool waited() const { return m_waited; }

    std::optional<ShareEntry> stat(const QString &path) override
    {
        waitIfDue("stat");
        return inner().stat(path);
    }
    QList<ShareEntry> list(const QString &folder) override
    {
        waitIfDue("list");
        return inner().list(folder);
    }
    QByteArray read(const QString &path, qint64 offset, qint64 maxBytes) override
    {
        waitIfDue("read");
        return inner().read(path, offset, maxBytes);
    }
    // A group of files read together is one call, as the share serves it.
    QList<std::optional<QByteArray>> readEach(const QStringList &paths, qint64 maxBytes) override
    {
        waitIfDue("readEach");
        return inner().readEach(paths, maxBytes);
    }
    void writeAtomically(const QString &path, const QByteArray &bytes, ShareFileAccess access) override
    {
        waitIfDue("writeAtomically");
        inner().writeAtomically(path, bytes, access);
    }
    NoReplaceRenameResult renameNoReplace(const QString &from, const QString &to) override
    {
        waitIfDue("renameNoReplace");
        return inner().renameNoReplace(from, to);
    }
    void copyIn(const QString &localSource, const QString &path) override
    {
        waitIfDue("copyIn");
        inner().copyIn(localSource, path);
    }
    bool remove(const QString &path) override
    {
        waitIfDue("remove");
        return inner().remove(path);
    }
    void makeFolder(const QString &path) override
    {
        waitIfDue("makeFolder");
        inner().makeFolder(path);
    }
    // A share reached over the network has no local folder.
    std::optional<QString> toLocal(const QString &) const override { return std::nullopt; }

private:
    void waitIfDue(const char *call)
    {
        if (m_call && qstrcmp(m_call, call) != 0)
            return;
        if (++m_calls != m_at || !m_during)
            return;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            m_waited = true;
            m_during();
            loop.quit();
        });
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    ShareBackend *m_previous;
    int m_at = 0;
    int m_calls = 0;
    const char *m_call = nullptr;
    bool m_waited = false;
    std::function<void()> m_during;
};

} // namespace qv::test
