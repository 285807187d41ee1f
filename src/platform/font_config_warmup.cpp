#include "platform/font_config_warmup.h"

#include <mutex>
#include <thread>

#include <dlfcn.h>

namespace qv {

namespace {

// The font system Qt uses on Linux is loaded with Qt's GUI library, so its entry
// point is looked up in the process rather than linked: a Qt built without it simply
// finds none, and the fonts are then read as they always were.
void loadFontConfiguration()
{
    using Init = int (*)();
    if (auto init = reinterpret_cast<Init>(::dlsym(RTLD_DEFAULT, "FcInit")))
        init();
}

struct Warmup
{
    std::mutex mutex;
    std::thread thread;
    bool started = false;

    ~Warmup()
    {
        // A start that ended early (a second instance handing over) still lets the
        // thread finish before the process's libraries go.
        if (thread.joinable())
            thread.join();
    }
};

Warmup &warmup()
{
    static Warmup w;
    return w;
}

} // namespace

void FontConfigWarmup::start(std::function<void()> work)
{
    Warmup &w = warmup();
    const std::lock_guard lock(w.mutex);
    if (w.started)
        return;
    w.started = true;
    try {
        w.thread = std::thread(work ? std::move(work) : std::function<void()>(loadFontConfiguration));
    } catch (const std::system_error &) {
        // No thread to spare: the fonts are read when first needed, as without this.
    }
}

void FontConfigWarmup::wait()
{
    Warmup &w = warmup();
    const std::lock_guard lock(w.mutex);
    if (w.thread.joinable())
        w.thread.join();
}

} // namespace qv
