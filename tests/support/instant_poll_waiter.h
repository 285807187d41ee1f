#pragma once

#include "core/ports/poll_waiter.h"

#include <functional>

namespace qv::test {

// Returns at once; counts the waits and lets a test act (a simulated server, say)
// in place of the time that would have passed. Installs itself for its lifetime.
class InstantPollWaiter final : public PollWaiter
{
public:
    InstantPollWaiter() { PollWaiter::setInstance(this); }
    ~InstantPollWaiter() override { PollWaiter::setInstance(nullptr); }

    void wait(int milliseconds) override
    {
        ++m_waits;
        m_totalMs += milliseconds;
        if (onWait)
            onWait(m_waits, milliseconds);
    }

    int waits() const { return m_waits; }
    qint64 totalMilliseconds() const { return m_totalMs; }

    // Called on every wait with the wait's number (from 1) and its length.
    std::function<void(int, int)> onWait;

private:
    int m_waits = 0;
    qint64 m_totalMs = 0;
};

} // namespace qv::test
