/*
 * Runs the program from installing its prompts to its exit code. Main either hands the command
 * line to a running instance or calls the loader below, which builds the window, equips it and
 * then loads it. The window is owned here and only borrows the factory, the dialogs and the
 * preload, so the order of declaration decides what outlives what.
 */
#include "main_window/frame/workstation_program.h"

#include "desktop/qt_ui_prompts.h"
#include "desktop/tool_bar_style.h"
#include "main_window/frame/explo.h"
#include "main_window/frame/explorer_host.h"
#include "main_window/frame/program_windows.h"
#include "main_window/job_monitor/task_commands.h"

#include <QApplication>

#include <memory>
#include <optional>

namespace qv {

int RunWorkstation(const QStringList &arguments, const StartupOptions &options,
                   const std::function<void(Explo &)> &prepare)
{
    UseToolBarStyle();
    QtUiPrompts prompts;
    // Must precede Main, which may already show messages about the key file.
    UiPrompts::setInstance(&prompts);

    ProgramChildWindows childWindows;
    ProgramTaskDialogs taskDialogs;

    int rc = 0;
    {
        // Declared before the window and so destroyed after it, since the explorer host holds a
        // pointer to it.
        std::optional<ControlLibraryPreload> controlsPreload;
        std::unique_ptr<Explo> window;
        const StartOutcome outcome = Main(
            arguments,
            [&](const QString &commandLine) -> QWidget * {
                // The explorer's control library loads beside the building of the window.
                controlsPreload.emplace(QLatin1String(shelvix::ExplorerViewProgId), ExplorerHost::defaultSearchPaths());
                window = std::make_unique<Explo>();
                window->explorerHost().setPreload(&*controlsPreload);
                // Before the load, which opens the files of the command line.
                window->setChildWindowFactory(&childWindows);
                window->taskCommands().setDialogs(&taskDialogs);
                // Runs after the program's own factory and dialogs are set, so it can still
                // replace them before the load.
                if (prepare)
                    prepare(*window);
                window->MDIForm_Load(commandLine);
                return window.get();
            },
            options);
        if (outcome == StartOutcome::MainWindowShown)
            rc = QApplication::exec();
        else
            rc = outcome == StartOutcome::HandedOver ? 0 : 1;
    }
    // Cleared only after the inner block has destroyed the window, so the prompts are still there
    // during its teardown.
    UiPrompts::setInstance(nullptr);
    return rc;
}

} // namespace qv
