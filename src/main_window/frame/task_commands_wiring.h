#pragma once

#include <functional>

namespace qv {

class Explo;
class TaskCommands;

// The main window's task commands, reading its job monitor and child windows, with
// the menu items and bar buttons connected; owned by the window. `logon` shows the
// logon dialog and answers the window's LOGOK.
TaskCommands *createTaskCommands(Explo &window, std::function<bool()> logon);

} // namespace qv
