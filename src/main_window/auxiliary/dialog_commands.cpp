/*
 * Builds each auxiliary dialog on the stack, owned by the main window, and shows it through one
 * replaceable runner. The runner is shared by the whole program, so replacing it affects callers
 * elsewhere that use the static run as well.
 */
#include "main_window/auxiliary/dialog_commands.h"

#include "core/ports/main_window_port.h"
#include "documents/dialogs/frm_options.h"
#include "documents/dialogs/qv_support.h"
#include "documents/dialogs/recent.h"
#include "documents/dialogs/rename.h"
#include "documents/frm_about.h"

namespace qv {

namespace {

DialogCommands::DialogRunner &dialogRunner()
{
    // A function-local static is built on first use, so it is ready however early a runner is set.
    static DialogCommands::DialogRunner runner;
    return runner;
}

} // namespace

void DialogCommands::setDialogRunner(DialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

void DialogCommands::run(QDialog &dialog)
{
    // An empty runner tests false, so setting an empty one brings back the normal modal exec.
    if (const DialogRunner &runner = dialogRunner())
        runner(dialog);
    else
        dialog.exec();
}

DialogCommands::DialogCommands(MainWindowPort &window, QWidget *owner, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_owner(owner)
{
}

void DialogCommands::showRecent()
{
    Recent dialog(m_owner);
    run(dialog);
}

void DialogCommands::showOptions()
{
    frmOptions dialog(m_owner);
    run(dialog);
}

void DialogCommands::showRename(const QString &folder)
{
    Rename dialog(m_owner);
    dialog.setCurF(folder);
    run(dialog);
}

void DialogCommands::showSupport()
{
    QVSupport dialog(m_owner);
    run(dialog);
}

void DialogCommands::showAbout()
{
    frmAbout dialog(m_owner);
    run(dialog);
}

bool DialogCommands::showReportSelection(SaveDlg::Mode mode)
{
    if (!m_window.SelectedJobReportFiles())
        return false;
    // Emptied before the dialog opens: text left from an earlier print would otherwise make the
    // result true even if the user cancelled.
    if (mode == SaveDlg::Mode::Print)
        m_window.setPrintRTText(QString());
    {
        // The block destroys the dialog before the print text is read below.
        SaveDlg dialog(m_owner);
        dialog.setMode(mode);
        run(dialog);
    }
    return mode == SaveDlg::Mode::Print && !m_window.PrintRTText().isEmpty();
}

} // namespace qv
