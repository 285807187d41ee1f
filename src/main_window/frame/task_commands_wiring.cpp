// The main window's task commands: what they read of its job monitor and child
// windows, and the menu items and bar buttons that run them.

#include "main_window/frame/task_commands_wiring.h"

#include "main_window/job_monitor/task_commands.h"

#include "main_window/frame/explo.h"
#include "main_window/job_monitor/job_monitor.h"
#include "main_window/frame/main_panes.h"
#include "server_link/job_monitor_view.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace qv {

// The hooks hold the window by reference and ask it afresh at each call, so a command sees the
// state of the moment it runs, not of the moment it was wired. That is sound only while the window
// lives, which is why the commands object is given the window as its owner.
TaskCommands *createTaskCommands(Explo &window, std::function<bool()> logon)
{
    TaskCommands::Hooks hooks;
    hooks.activeForm = [&window] { return window.ActiveForm(); };
    // Sub-windows are listed in the order they were created, whatever their stacking; one without
    // an inner widget is skipped, so the list holds no nulls.
    hooks.childWindows = [&window] {
        QList<QWidget *> windows;
        for (QMdiSubWindow *sub : window.panes().mdiArea->subWindowList(QMdiArea::CreationOrder))
            if (QWidget *w = sub->widget())
                windows << w;
        return windows;
    };
    hooks.selectedJobRow = [&window] { return window.monitor().selectedRow(); };
    hooks.jobServer = [&window] { return window.monitor().listServer(); };
    hooks.selectedNodeKey = [&window] { return window.monitor().selectedNodeKey(); };
    // Only moves the selection: the monitor holds its click handling back meanwhile. A command
    // that also wants the node's click work asks for it through nodeClick.
    hooks.selectNode = [&window](const QString &key) { window.monitor().selectNode(key); };
    hooks.nodeClick = [&window](const QString &key) { window.TreeView1_NodeClick(key); };
    hooks.logon = std::move(logon);
    hooks.dialogOwner = [&window] { return window.dialogOwner(); };

    auto *commands = new TaskCommands(window.jobMonitor(), std::move(hooks), &window);
    commands->connectCommands([&window](const QString &name) { return window.command(name); });
    return commands;
}

} // namespace qv
