// The task commands that act on the active task window: its logon, its edit password
// and its submission with the offer to save its open files first.

#include "main_window/job_monitor/task_commands.h"

#include "core/ports/child_windows.h"
#include "core/ports/ui_prompts.h"
#include "core/task_records.h"
#include "server_link/logon_session.h"
#include "server_link/wait_cursor.h"

#include <QWidget>

#include <algorithm>

namespace qv {

void TaskCommands::mnuJobChangeLogon_Click()
{
    QPointer<QWidget> form = m_hooks.activeForm ? m_hooks.activeForm() : nullptr;
    auto *task = dynamic_cast<TaskWindow *>(form.data());
    if (!task)
        return;
    try {
        // The logon dialog preselects the task's own logon, as the window holds it.
        setCurrentProfileKey(task->server() + ProfileSeparator + task->domain() + ProfileSeparator +
                             task->userName());
        const bool logonOk = m_hooks.logon && m_hooks.logon();
        // The window may have been closed while the dialog was open.
        if (!form)
            return;
        if (logonOk)
            task->AddLogonInf();
        task->RefreshServRoot();
    } catch (const std::exception &) {
        // This command ends silently on an error.
    }
}

void TaskCommands::mnuJobChangeEditPassword_Click()
{
    QPointer<QWidget> form = m_hooks.activeForm ? m_hooks.activeForm() : nullptr;
    auto *task = dynamic_cast<TaskWindow *>(form.data());
    if (!task || !m_dialogs)
        return;
    try {
        // An empty new password is accepted: it removes the protection.
        const std::optional<QString> password = m_dialogs->changeEditPassword(owner(), true);
        if (password && form)
            task->ChangegEditPPP(*password);
    } catch (const std::exception &) {
        // This command ends silently on an error.
    }
}

void TaskCommands::mnuJobSubmit_Click()
{
    if (m_dialogs) {
        try {
            m_dialogs->unloadSubmitDialog();
        } catch (const std::exception &) {
        }
    }
    QPointer<QWidget> form = m_hooks.activeForm ? m_hooks.activeForm() : nullptr;
    auto *task = dynamic_cast<TaskWindow *>(form.data());
    if (!task)
        return;
    // The task editor validates the task, reports why it refuses and copies the task
    // into the submission records.
    if (!task->ExSubmit())
        return;
    if (!CheckTaskDocumentsSaved())
        return;
    if (m_dialogs)
        m_dialogs->showSubmitDialog(owner());
}

QWidget *TaskCommands::changedWindowFor(const QString &path) const
{
    const QList<QWidget *> windows = m_hooks.childWindows ? m_hooks.childWindows() : QList<QWidget *>();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        auto *child = dynamic_cast<ChildWindow *>(*it);
        if (child && child->key() == path && child->hasChanges() && !child->myNew())
            return *it;
    }
    return nullptr;
}

bool TaskCommands::CheckTaskDocumentsSaved()
{
    WaitCursor wait;
    try {
        const qint32 fileCount = SubmitGeneral.NumberTaskFiles;
        const qint32 fieldCount = SubmitGeneral.NumberEnviron;
        if (fileCount == 0 && fieldCount == 0)
            return true;

        // The files that travel to the server with the task: copied task files and
        // file fields marked for copying. The counts come from the task, so they
        // never reach past the records that are there.
        QStringList fileL;
        const qsizetype files = std::min<qsizetype>(std::max<qint32>(fileCount, 0), SubmitFiles.size());
        for (qsizetype i = 0; i < files; ++i)
            if (SubmitFiles[i].Copy == QLatin1String("1"))
                fileL << SubmitFiles[i].LocalPath;
        const qsizetype fields = std::min<qsizetype>(std::max<qint32>(fieldCount, 0), SubmitEnviron.size());
        for (qsizetype i = 0; i < fields; ++i) {
            const EnvironRecord &field = SubmitEnviron[i];
            if (field.Format == QLatin1String("True") && field.Type.startsWith(u'2'))
                fileL << field.Value;
        }

        fileL.removeIf([this](const QString &path) { return changedWindowFor(path) == nullptr; });
        if (fileL.isEmpty())
            return true;

        QString text = QStringLiteral("Task contains some unsaved open documents:") + QStringLiteral("\n\n");
        for (auto it = fileL.crbegin(); it != fileL.crend(); ++it)
            text += *it + QStringLiteral("\n\n");
        text += QStringLiteral("Do you want to save these documents?");
        wait.restore();
        switch (UiPrompts::instance().message(text, MsgIcon::Question, MsgButtons::YesNoCancel)) {
        case MsgAnswer::Yes:
            SaveListedDocuments(fileL);
            return true;
        case MsgAnswer::No:
            return true;
        default:
            return false;
        }
    } catch (const std::exception &) {
        return false;
    }
}

void TaskCommands::SaveListedDocuments(const QStringList &paths)
{
    try {
        for (auto it = paths.crbegin(); it != paths.crend(); ++it) {
            QPointer<QWidget> window = changedWindowFor(*it);
            if (!window)
                continue;
            if (auto *doc = dynamic_cast<DocumentWindow *>(window.data())) {
                if (doc->SaveDat(*it) && window)
                    doc->setMyChange(false);
            } else if (auto *task = dynamic_cast<TaskWindow *>(window.data())) {
                if (task->SaveJob(*it) && window)
                    task->setJobChange(false);
            }
        }
    } catch (const std::exception &e) {
        showMessage(QStringLiteral("Cannot save files.") + QStringLiteral("\n\n") + errorText(e), MsgIcon::Exclamation);
    }
}

} // namespace qv
