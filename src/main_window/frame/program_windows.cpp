/*
 * Connects the main window's window factory and task dialog interfaces to the free functions of
 * the task editor and the submit dialog. Both classes keep no state; each request passes straight
 * through, and a request for a document window gets null.
 */
#include "main_window/frame/program_windows.h"

#include "server_link/submit_dialog.h"
#include "task_editor/frm_change_password.h"
#include "task_editor/tab_step.h"

namespace qv {

DocumentWindow *ProgramChildWindows::createDocumentWindow()
{
    // The document editor registers here once it exists.
    return nullptr;
}

TaskWindow *ProgramChildWindows::createTaskWindow()
{
    return createTaskEditorWindow();
}

std::optional<QString> ProgramTaskDialogs::changeEditPassword(QWidget *owner, bool canBeBlank)
{
    return RunChangePasswordDialog(owner, canBeBlank);
}

void ProgramTaskDialogs::unloadSubmitDialog()
{
    UnloadSubmitDialog();
}

void ProgramTaskDialogs::showSubmitDialog(QWidget *owner)
{
    ShowSubmitDialog(owner);
}

} // namespace qv
