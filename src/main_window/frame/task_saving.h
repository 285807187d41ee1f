#pragma once

#include <QString>

namespace qv {

class ChildWindowManager;
class TaskWindow;

// Saving the active task window for the main window's File menu and for a task window
// that is closed with unsaved changes.
class TaskSaving
{
public:
    explicit TaskSaving(ChildWindowManager &children)
        : m_children(children)
    {
    }

    // SaveJobFile: Save Task As for a task never saved, else SaveJob to its file.
    bool SaveJobFile();
    // Save Task As: the path chosen in the dialog, as chosen ("File Is Open" when
    // another window holds it). Like Save Document As, the window is no longer new once
    // a path is chosen, even when the write then fails.
    bool SaveJobAs();

    // File > Save and File > Save As while a task window is active: after a save the
    // window's caption, key and opened-files entry follow its file.
    void saveCommand(bool saveAs);

private:
    TaskWindow *activeTask() const;

    ChildWindowManager &m_children;
};

} // namespace qv
