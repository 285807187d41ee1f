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
    // Save Task As: the path chosen in the dialog ("File Is Open" when another window
    // holds it). The window stays new until a save has succeeded, so a failed first save
    // never leaves it with an empty file name to save to.
    bool SaveJobAs();

    // File > Save and File > Save As while a task window is active: after a save the
    // window's caption, key and opened-files entry follow its file.
    void saveCommand(bool saveAs);

private:
    TaskWindow *activeTask() const;

    ChildWindowManager &m_children;
};

} // namespace qv
