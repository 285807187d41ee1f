// The workstation as the start-up benchmark starts it: the program's own start routine
// with its own entry point's set-up, linking what the program links and nothing more. The
// load's two splash pauses let pending events run and return at once; the settings and
// data folders are the caller's, and the single-instance endpoint is this process's own.
// It writes "shown" on standard output when the main window is first exposed and ends there.

#include "core/ports/poll_waiter.h"
#include "main_window/frame/explo.h"
#include "main_window/frame/workstation_program.h"
#include "platform/font_config_warmup.h"
#include "shown_reporter.h"

#include <QApplication>

namespace {

class NoPause final : public qv::PollWaiter
{
public:
    void wait(int) override { QCoreApplication::processEvents(); }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program's own entry point does.
    qv::FontConfigWarmup::start();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brennix"));
    QApplication::setApplicationName(QStringLiteral("Quorvane Workstation"));
    qv::bench::ShownReporter reporter;
    app.installEventFilter(&reporter);
    NoPause noPause;
    qv::PollWaiter::setInstance(&noPause);
    qv::StartupOptions options;
    options.serverName = QStringLiteral("qv-bench-startup-%1").arg(QCoreApplication::applicationPid());
    return qv::RunWorkstation({}, options, [&reporter](qv::Explo &window) { reporter.window = &window; });
}
