#include "core/ports/child_windows.h"
#include "documents/document_editor_factory.h"
#include "main_window/frame/explo.h"
#include "main_window/frame/startup.h"
#include "platform/ui/qt_ui_prompts.h"

#include <QApplication>

#include <memory>

namespace {

// The child windows of the running program.
class ProgramChildWindows final : public qv::ChildWindowFactory
{
public:
    qv::DocumentWindow *createDocumentWindow() override { return qv::createDocumentEditorWindow(); }
    qv::TaskWindow *createTaskWindow() override { return nullptr; }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brennix"));
    QApplication::setApplicationName(QStringLiteral("Quorvane Workstation"));

    qv::QtUiPrompts prompts;
    qv::UiPrompts::setInstance(&prompts);

    int rc = 0;
    {
        ProgramChildWindows childWindows;
        std::unique_ptr<qv::Explo> window;
        const qv::StartOutcome outcome =
            qv::Main(app.arguments().mid(1), [&window, &childWindows](const QString &commandLine) -> QWidget * {
                window = std::make_unique<qv::Explo>();
                window->setChildWindowFactory(&childWindows);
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
