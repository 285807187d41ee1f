#include "platform/background_step.h"

#include <system_error>

namespace qv {

BackgroundStep::BackgroundStep(std::function<void()> work)
{
    try {
        m_thread = std::thread(std::move(work));
    } catch (const std::system_error &) {
        // No thread to spare: the work is done where it is first needed, as without this.
    }
}

BackgroundStep::~BackgroundStep()
{
    wait();
}

void BackgroundStep::wait()
{
    const std::lock_guard lock(m_mutex);
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace qv
