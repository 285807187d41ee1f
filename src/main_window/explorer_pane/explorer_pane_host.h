#pragma once

#include <QString>

class QWidget;

namespace qv {

namespace shelvix {
class DispatchControl;
}

// What the explorer pane asks of the window that holds it: the explorer control, the
// child windows it opens files in, the side bar and refresh it hands over to, the
// settings and the dialogs of other parts. The main window implements it; tests give
// a small fake, so the pane is built and tested without the window.
class ExplorerPaneHost
{
public:
    virtual ~ExplorerPaneHost() = default;

    // The explorer control, or null without the control library.
    virtual shelvix::DispatchControl *ExV1() const = 0;
    // The user's desktop folder.
    virtual QString DesktopPath() const = 0;

    // Open a file in a new task or document window (refusing one already open).
    virtual void LoadNewJob(const QString &path) = 0;
    virtual void LoadNewDoc(const QString &path) = 0;

    // View > Refresh of the current pane.
    virtual void RefreshAll() = 0;
    // The side bar's button with that key ("Folders", "Reports").
    virtual void Toolbar5_ButtonClick(const QString &key) = 0;

    // The rename tool over `folder`, modal, owned by the window.
    virtual void showRenameTool(const QString &folder) = 0;
    // The options dialog, modal, owned by the window.
    virtual void showOptions() = 0;
    // Map Network Drive and Disconnect Network Drive, modal, owned by the window.
    virtual void showMapNetworkDrive() = 0;
    virtual void showDisconnectNetworkDrive() = 0;

    // A workstation setting (text).
    virtual QString regSetting(const QString &section, const QString &name, const QString &defaultValue) const = 0;

    // Owner of the pane's dialogs.
    virtual QWidget *hostWindow() const = 0;
};

} // namespace qv
