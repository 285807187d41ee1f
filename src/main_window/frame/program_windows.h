#pragma once

#include "core/ports/child_windows.h"
#include "core/ports/task_command_dialogs.h"

namespace qv {

// The program's own child windows and task dialogs, installed on the main window by the
// program's entry point (tests install fakes instead).
class ProgramChildWindows : public ChildWindowFactory
{
public:
    DocumentWindow *createDocumentWindow() override;
    TaskWindow *createTaskWindow() override;
};

class ProgramTaskDialogs : public TaskCommandDialogs
{
public:
    std::optional<QString> changeEditPassword(QWidget *owner, bool canBeBlank) override;
    void unloadSubmitDialog() override;
    void showSubmitDialog(QWidget *owner) override;
};

} // namespace qv
