#include "server_link/submit_dialog.h"

#include "server_link/job_submiter.h"

#include <QPointer>

namespace qv {

namespace {

QPointer<JobSubmiter> &loadedDialog()
{
    static QPointer<JobSubmiter> dialog;
    return dialog;
}

SubmitDialogRunner &runner()
{
    static SubmitDialogRunner r;
    return r;
}

} // namespace

JobSubmiter *LoadedSubmitDialog()
{
    return loadedDialog().data();
}

void setSubmitDialogRunner(SubmitDialogRunner r)
{
    runner() = std::move(r);
}

void UnloadSubmitDialog()
{
    JobSubmiter *dialog = loadedDialog().data();
    if (!dialog || dialog->isBusy())
        return;
    loadedDialog() = nullptr;
    dialog->hide();
    delete dialog;
}

void ShowSubmitDialog(QWidget *owner)
{
    UnloadSubmitDialog();
    if (loadedDialog())
        return; // a submission is still running in the loaded one
    QPointer<JobSubmiter> dialog = new JobSubmiter(owner);
    loadedDialog() = dialog;
    dialog->setWindowModality(Qt::ApplicationModal);
    if (runner())
        runner()(*dialog);
    else
        dialog->exec();
    // Closed (by Close, the close box or Escape): the dialog is unloaded.
    if (dialog && !dialog->isVisible() && !dialog->isBusy()) {
        if (loadedDialog() == dialog)
            loadedDialog() = nullptr;
        delete dialog.data();
    }
}

} // namespace qv
