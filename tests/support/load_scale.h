#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <poll.h>

#include <algorithm>
#include <type_traits>
#include <utility>

namespace qv::test {

// Time limits whose verdict does not depend on how busy the machine is.
//
// A row that is not about time (a wrong password, an answering server, the server's
// side of a wait) runs with GenerousMs: far above any logon or start of a server on a
// busy machine in a sanitizer build, so that only a peer that is frozen reaches it.
inline constexpr int GenerousMs = 30000;

// A row about time bounds what it measures relative to a plain operation timed in the
// same run (a connect to a healthy server, say): on a quiet machine the bound is the one
// the row is about; on a busy one, where the plain operation takes longer too, it grows
// with it.
//
//     LoadScale scale;
//     scale.time([&] { return backend.connect(...); });
//     backend.setTimeoutMs(scale.atLeast(1500, 10));
//     QVERIFY(took < scale.plus(3 * limit, 4));
class LoadScale
{
public:
    // Runs `plain` once and times it (the longest of the timed runs counts); returns what
    // `plain` returned.
    template<class F>
    decltype(auto) time(F &&plain)
    {
        QElapsedTimer clock;
        clock.start();
        const auto keep = [&] { m_plainMs = std::max(m_plainMs, std::max<qint64>(clock.elapsed(), 1)); };
        if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
            std::forward<F>(plain)();
            keep();
        } else {
            auto result = std::forward<F>(plain)();
            keep();
            return result;
        }
    }

    // Times a plain wait of `ms` on nothing: for a row about a time limit, how late this
    // machine wakes a thread whose time is up.
    void timeWait(int ms)
    {
        time([ms] { ::poll(nullptr, 0, ms); });
    }

    // The longest plain operation timed (1 ms at least once one was timed).
    qint64 plainMs() const { return m_plainMs; }

    // `ms`, or `plainOperations` plain operations where that is longer: a limit that a
    // healthy peer does not reach, however busy the machine.
    int atLeast(int ms, int plainOperations) const
    {
        return int(std::min<qint64>(std::max<qint64>(ms, plainOperations * m_plainMs), 10 * GenerousMs));
    }

    // `ms` with `plainOperations` plain operations on top: the bound of something that
    // costs `ms` on a quiet machine.
    qint64 plus(qint64 ms, int plainOperations) const { return ms + plainOperations * m_plainMs; }

private:
    qint64 m_plainMs = 0;
};

} // namespace qv::test
