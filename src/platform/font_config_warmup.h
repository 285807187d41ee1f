#pragma once

#include <functional>

namespace qv {

// Reading the system's font configuration (its XML files and font caches) is the
// longest single step of a start, and the first text the program measures waits for
// it. Begun on a thread of its own as the program starts, it runs beside the rest of
// the start (the application object, the single-instance endpoint, the settings);
// the start routine waits for it before its first window, so the font system never
// reads the configuration twice.
class FontConfigWarmup
{
public:
    // Starts reading the configuration, once per process; later calls do nothing.
    // `work` replaces the reading (tests).
    static void start(std::function<void()> work = {});
    // Returns once the reading has finished; at once when none was started.
    static void wait();
    // Whether wait() has been called for the reading started: from then on nothing of the
    // start goes on beside it.
    static bool isAwaited();
};

} // namespace qv
