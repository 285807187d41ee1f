#include "main_window/frame/explo.h"
#include "main_window/frame/program_windows.h"
#include "main_window/frame/startup.h"
#include "main_window/job_monitor/task_commands.h"
#include "desktop/qt_ui_prompts.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brennix"));
    QApplication::setApplicationName(QStringLiteral("Quorvane Workstation"));

    qv::QtUiPrompts prompts;
    qv::UiPrompts::setInstance(&prompts);

    qv::ProgramChildWindows childWindows;
    qv::ProgramTaskDialogs taskDialogs;

    int rc = 0;
    {
        std::unique_ptr<qv::Explo> window;
        const qv::StartOutcome outcome =
            qv::Main(app.arguments().mid(1), [&](const QString &commandLine) -> QWidget * {
                window = std::make_unique<qv::Explo>();
                // Before the load, which opens the files of the command line.
                window->setChildWindowFactory(&childWindows);
                window->taskCommands().setDialogs(&taskDialogs);
                window->MDIForm_Load(commandLine);
                return window.get();
            });
        if (outcome == qv::StartOutcome::MainWindowShown)
            rc = app.exec();
        else
            rc = outcome == qv::StartOutcome::HandedOver ? 0 : 1;
    }
    qv::UiPrompts::setInstance(nullptr);
    return rc;
}
