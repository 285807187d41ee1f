#include "platform/font_config_warmup.h"

#include "platform/background_step.h"

#include <atomic>
#include <mutex>
#include <optional>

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
    // A start that ends early (a second instance handing over) still lets the reading
    // finish before the process's libraries go.
    std::optional<BackgroundStep> step;
    std::atomic<bool> awaited = false;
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
    if (!w.step)
        w.step.emplace(work ? std::move(work) : std::function<void()>(loadFontConfiguration));
}

void FontConfigWarmup::wait()
{
    Warmup &w = warmup();
    const std::lock_guard lock(w.mutex);
    if (w.step) {
        w.awaited = true;
        w.step->wait();
    }
}

bool FontConfigWarmup::isAwaited()
{
    return warmup().awaited;
}

} // namespace qv
