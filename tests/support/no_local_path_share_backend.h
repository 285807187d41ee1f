#pragma once

#include "forwarding_share_backend.h"

#include <QTest>

namespace qv::test {

// A share that serves every call of the backend it wraps but has no local folder, as a
// share reached over the network has none: toLocal() answers nothing. A caller that
// still reads or writes through a local path finds nothing under it.
class NoLocalPathShareBackend final : public ForwardingShareBackend
{
public:
    using ForwardingShareBackend::ForwardingShareBackend;

    std::optional<QString> toLocal(const QString &) const override { return std::nullopt; }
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
