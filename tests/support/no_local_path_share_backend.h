#pragma once

#include "platform/share_backend.h"

#include <QTest>

namespace qv::test {

// A share that serves every call of the backend it wraps but has no local folder, as a
// share reached over the network has none: toLocal() answers nothing. A caller that
// still reads or writes through a local path finds nothing under it.
class NoLocalPathShareBackend final : public ShareBackend
{
public:
    explicit NoLocalPathShareBackend(ShareBackend &inner)
        : m_inner(inner)
    {
    }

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
    std::optional<QString> toLocal(const QString &) const override { return std::nullopt; }

private:
    ShareBackend &m_inner;
};

namespace detail {
inline bool &suiteHasShareAccessRows()
{
    static bool rows = false;
    return rows;
}
} // namespace detail

// Rows for a suite's initTestCase_data(): every test runs on the mapped folders and
// again on the same folders reached only through the backend's file calls.
inline void addShareAccessRows()
{
    QTest::addColumn<bool>("noLocalPath");
    QTest::newRow("mapped folder") << false;
    QTest::newRow("no local path") << true;
    detail::suiteHasShareAccessRows() = true;
}

// True while a test of a suite with those rows runs under the one without local paths.
inline bool runsWithoutLocalPaths()
{
    if (!detail::suiteHasShareAccessRows())
        return false;
    QFETCH_GLOBAL(bool, noLocalPath);
    return noLocalPath;
}

} // namespace qv::test
