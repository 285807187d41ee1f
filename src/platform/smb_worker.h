#pragma once

#include <functional>
#include <memory>

namespace qv {

struct SmbWorkerState;

// One thread that serves every call into Samba's client library. The library keeps
// global state without thread locks in Debian's build, so its contexts stay on the
// thread that made them and no two threads ever run inside it at once.
//
// A caller waits for its call at most a time limit; on the thread of the application
// the wait keeps processing events other than user input (the window repaints, the
// user's clicks and keys wait), elsewhere it simply blocks. A worker whose call does
// not come back in time is given up: it ends once the call returns and a new one
// serves what follows.
class SmbWorker
{
public:
    // The worker's own data, made and destroyed on its thread (for the contexts).
    class Payload
    {
    public:
        virtual ~Payload() = default;
    };
    using PayloadFactory = std::function<std::unique_ptr<Payload>()>;
    using Work = std::function<void(Payload &)>;

    explicit SmbWorker(PayloadFactory factory);
    ~SmbWorker(); // lets the thread finish its call, then end, without waiting for it

    SmbWorker(const SmbWorker &) = delete;
    SmbWorker &operator=(const SmbWorker &) = delete;

    // Runs `work` on the worker thread and waits for it; false when it did not finish
    // within `timeoutMs` (or the worker was given up meanwhile).
    bool run(Work work, int timeoutMs);

    // Waits up to `timeoutMs` for the thread to end after the worker is destroyed or
    // given up (tests and orderly exits); true when it ended.
    static bool waitForIdle(int timeoutMs);

private:
    std::shared_ptr<SmbWorkerState> m_state;
};

} // namespace qv
