#pragma once

#include <functional>

namespace qv {

// The pause of every blocking poll (credential answer, task-folder control file,
// file-open probe). Production lets pending window events run during the pause;
// tests advance at once and may let a simulated server act between polls.
class PollWaiter
{
public:
    virtual ~PollWaiter() = default;
    virtual void wait(int milliseconds) = 0;

    // Never null: the event-loop waiter unless another is installed.
    static PollWaiter &instance();
    // Installs `waiter` (not owned); nullptr restores the event-loop waiter.
    static void setInstance(PollWaiter *waiter);
};

// Runs a local event loop for the pause so that the window keeps painting.
class EventLoopPollWaiter final : public PollWaiter
{
public:
    void wait(int milliseconds) override;
};

} // namespace qv
