/*
 * Saves the active task window, either to its own file or to a path chosen in a dialog.
 * saveCommand is the menu's entry: it runs SaveJobAs or SaveJobFile and, only after a success,
 * brings the caption, the opened-files entry and the key in line with the file. SaveJobFile itself
 * turns to SaveJobAs for a task that is still new. The window may go away during a dialog or a
 * save, so a QPointer to its widget is tested before the task is used again.
 */
#include "main_window/frame/task_saving.h"

#include "core/common_helpers.h"
#include "core/ports/child_windows.h"
#include "core/ports/clock.h"
#include "core/ports/ui_prompts.h"
#include "core/recent_files.h"
#include "core/settings_store.h"
#include "desktop/file_dialogs.h"
#include "main_window/frame/child_window_manager.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace qv {

TaskWindow *TaskSaving::activeTask() const
{
    // The cast gives null when no form is active or the active one is no task window, so every
    // caller tests the result.
    return dynamic_cast<TaskWindow *>(m_children.activeForm());
}

bool TaskSaving::SaveJobFile()
{
    TaskWindow *task = activeTask();
    if (!task)
        return false;
    if (task->myNew())
        return SaveJobAs();
    return task->SaveJob(task->jobFile());
}

bool TaskSaving::SaveJobAs()
{
    TaskWindow *task = activeTask();
    if (!task)
        return false;
    QPointer<QWidget> window = task->widget();
    try {
        // A name typed without an extension becomes a .qvf file: the extension alone
        // later decides whether the file opens as a task.
        const QString folder = LastDialogFolder().isEmpty() ? QDir::homePath() : LastDialogFolder();
        const QString path = ShowSaveDialog(QStringLiteral("Save Task As"), QDir(folder).filePath(task->taskName()),
                                            QStringLiteral("Quorvane File (*.qvf)"));
        if (path.isEmpty() || !window)
            return false;
        // This refusal comes before setMyNew(false): a new task for which an open file was picked
        // stays new, and its next Save shows the dialog again.
        if (m_children.OpenedFileItemExists(path)) {
            showMessage(QStringLiteral("File Is Open"));
            return false;
        }
        // No longer new even when the write fails: the next Save writes to this path.
        task->setMyNew(false);
        if (!task->SaveJob(path) || !window)
            return false;
        task->setJobFile(path);
        AddRecentFile(path);
        return true;
    } catch (const std::exception &) {
        // An exception counts as a failed save, so saveCommand leaves the caption, entry and key
        // as they were.
        return false;
    }
}

void TaskSaving::saveCommand(bool saveAs)
{
    TaskWindow *task = activeTask();
    if (!task)
        return;
    QPointer<QWidget> window = task->widget();
    const bool saved = saveAs ? SaveJobAs() : SaveJobFile();
    if (!saved || !window)
        return;
    const QString path = task->jobFile();
    window->setWindowTitle(GetFileName(path));
    // The entry is found by the key the window had before the save, so it must be renamed before
    // setKey replaces that key.
    m_children.renameEntry(task->jobKey(), path, GetFileName(path));
    task->setKey(path);
    task->setJobChange(false);
}

} // namespace qv
