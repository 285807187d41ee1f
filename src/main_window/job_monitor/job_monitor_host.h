#pragma once

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace qv {

namespace shelvix {
class DispatchControl;
}

// A menu item or tool button by the name the command state registers it under
// ("mnuJobHold", "Toolbar4:GoUp"); null when there is none.
using CommandLookup = std::function<QAction *(const QString &name)>;

// What the job monitor asks of the window that holds it: the fields the window
// shares with its other panes, the commands and menus the monitor enables and pops
// up, and the server folder view control. The main window implements it; tests
// give a small fake, so the monitor is built and tested without the window.
class JobMonitorHost
{
public:
    virtual ~JobMonitorHost() = default;

    // The task folder the job list shows (the node key of a task-folder node, "" when none).
    virtual QString CurUser() const = 0;
    virtual void setCurUser(const QString &folder) = 0;

    // The queue share of the selected node's server can be used.
    virtual bool ServerShareConnected() const = 0;
    virtual void setServerShareConnected(bool connected) = 0;

    // True when the job tree, not the job list, had the focus last.
    virtual bool LastTree() const = 0;

    virtual QAction *command(const QString &name) const = 0;
    // A drop-down menu by its name ("mnuJOb"); null when there is none.
    virtual QMenu *menu(const QString &name) const = 0;

    // The server folder view control, or null without the control library.
    virtual shelvix::DispatchControl *VorFolderView1() const = 0;

    // The window: owner of the monitor's dialogs and the screen its twips refer to.
    virtual QWidget *hostWindow() const = 0;
};

} // namespace qv
