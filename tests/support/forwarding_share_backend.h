/*
 * Wraps one share backend behind the same interface, passing arguments, results and exceptions
 * through unchanged. A derived test share overrides just the calls it wants to alter and reaches
 * the wrapped backend through inner(). The only state here is a reference, so connection counts
 * and files stay those of the wrapped backend.
 */
#pragma once

#include "platform/share_backend.h"

namespace qv::test {

// A share that hands every call to the backend it wraps: the base of the test shares
// that change one or two calls and serve the rest as the real share does.
class ForwardingShareBackend : public ShareBackend
{
public:
    explicit ForwardingShareBackend(ShareBackend &inner)
        : m_inner(inner)
    {
    }
    // Copying is off, so that a derived share cannot be sliced into a plain forwarder that has
    // lost its overrides.
    ForwardingShareBackend(const ForwardingShareBackend &) = delete;
    ForwardingShareBackend &operator=(const ForwardingShareBackend &) = delete;

    int connect(const QString &server, const QString &password, const QString &user) override
    {
        return m_inner.connect(server, password, user);
    }
    bool disconnect(const QString &server, bool force) override { return m_inner.disconnect(server, force); }
    int connectionCount(const QString &server) const override { return m_inner.connectionCount(server); }
    QList<ShareConnection> connections() const override { return m_inner.connections(); }
    std::optional<ShareEntry> stat(const QString &path) override { return m_inner.stat(path); }
    QList<ShareEntry> list(const QString &folder) override { return m_inner.list(folder); }
    QByteArray read(const QString &path, qint64 offset, qint64 maxBytes) override
    {
        return m_inner.read(path, offset, maxBytes);
    }
    void writeAtomically(const QString &path, const QByteArray &bytes, ShareFileAccess access) override
    {
        m_inner.writeAtomically(path, bytes, access);
    }
    NoReplaceRenameResult renameNoReplace(const QString &from, const QString &to) override
    {
        return m_inner.renameNoReplace(from, to);
    }
    void copyIn(const QString &localSource, const QString &path) override { m_inner.copyIn(localSource, path); }
    bool remove(const QString &path) override { return m_inner.remove(path); }
    void makeFolder(const QString &path) override { m_inner.makeFolder(path); }
    std::optional<QString> toLocal(const QString &windowsPath) const override { return m_inner.toLocal(windowsPath); }

protected:
    // Const, yet it hands out a mutable reference, so that const overrides can also use the
    // non-const calls of the wrapped backend.
    ShareBackend &inner() const { return m_inner; }

private:
    // Not owned: the wrapped backend must outlive this object.
    ShareBackend &m_inner;
};

} // namespace qv::test
