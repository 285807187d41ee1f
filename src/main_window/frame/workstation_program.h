#pragma once

#include "main_window/frame/startup.h"

#include <QStringList>

#include <functional>

namespace qv {

class Explo;

// The program as its entry point runs it, once the application object exists: the
// prompts, child windows and task dialogs of the program installed, the start routine
// with `arguments` (the command line without the program's name), then the event loop
// while the main window lives. Returns the process's exit code. `prepare` may set up
// the new main window before its load.
int RunWorkstation(const QStringList &arguments, const StartupOptions &options = {},
                   const std::function<void(Explo &)> &prepare = {});

} // namespace qv
