#include "main_window/frame/explo.h"
#include "main_window/frame/startup.h"
#include "platform/ui/qt_ui_prompts.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brennix"));
    QApplication::setApplicationName(QStringLiteral("Quorvane Workstation"));

    qv::QtUiPrompts prompts;
    qv::UiPrompts::setInstance(&prompts);

    int rc = 0;
    {
        std::unique_ptr<qv::Explo> window;
        const qv::StartOutcome outcome =
            qv::Main(app.arguments().mid(1), [&window](const QString &commandLine) -> QWidget * {
                window = std::make_unique<qv::Explo>();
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
