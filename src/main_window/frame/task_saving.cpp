#include "main_window/frame/task_saving.h"

#include "core/common_helpers.h"
#include "core/ports/child_windows.h"
#include "core/ports/clock.h"
#include "core/ports/ui_prompts.h"
#include "core/settings_store.h"
#include "main_window/frame/child_window_manager.h"

#include <QDir>
#include <QPointer>
#include <QWidget>

namespace qv {

TaskWindow *TaskSaving::activeTask() const
{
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
        QString proposed = task->taskName();
        const QString folder = LastDialogFolder().isEmpty() ? QDir::homePath() : LastDialogFolder();
        QString path = UiPrompts::instance().saveFileName(QStringLiteral("Save Task As"),
                                                          QDir(folder).filePath(proposed + QStringLiteral(".qvf")),
                                                          QStringLiteral("Quorvane Files (*.qvf)"));
        if (path.isEmpty() || !window)
            return false;
        if (GetExtensionUpper(GetFileName(path)).isEmpty())
            path += QStringLiteral(".qvf");
        if (m_children.OpenedFileItemExists(path)) {
            showMessage(QStringLiteral("File Is Open"));
            return false;
        }
        if (!task->SaveJob(path) || !window)
            return false;
        task->setMyNew(false);
        task->setJobFile(path);
        SaveRegSetting(RegSection::Recent, path, FormatTimestamp(Clock::instance().now()));
        return true;
    } catch (const std::exception &) {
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
    m_children.renameEntry(task->jobKey(), path, GetFileName(path));
    task->setKey(path);
    task->setJobChange(false);
}

} // namespace qv
