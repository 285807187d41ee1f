/*
 * Runs a dialog through one replaceable, program-wide function, or through its own event loop when
 * none is installed.
 */
#include "task_controls/modal_dialog.h"

#include <QDialog>

#include <utility>

namespace qv {

namespace {
ModalRunner &installedRunner()
{
    // Built on first use, so static initialisation order does not matter.
    static ModalRunner runner;
    return runner;
}
} // namespace

void showModal(QDialog &dialog)
{
    if (const ModalRunner &runner = installedRunner())
        runner(dialog);
    else
        dialog.exec();
}

void setModalRunner(ModalRunner runner)
{
    installedRunner() = std::move(runner);
}

} // namespace qv
