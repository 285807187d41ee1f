#pragma once

#include <functional>
#include <mutex>
#include <thread>

namespace qv {

// A piece of work of the start run on a thread of its own, beside the main thread. It
// must only warm what the main thread would otherwise do itself when it first needs it
// (reading files, loading libraries), so that it never matters whether the thread ran:
// without a thread to spare nothing runs, and the work happens where it is first needed.
class BackgroundStep
{
public:
    explicit BackgroundStep(std::function<void()> work);
    // Waits for the work.
    ~BackgroundStep();
    BackgroundStep(const BackgroundStep &) = delete;
    BackgroundStep &operator=(const BackgroundStep &) = delete;

    // Returns once the work has finished; at once when it never started.
    void wait();

private:
    std::mutex m_mutex;
    std::thread m_thread;
};

} // namespace qv
