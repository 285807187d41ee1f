// The yardstick of the start-up benchmark: a bare Qt program whose main window has a
// menu bar and a status bar. It writes "shown" on standard output when the window is
// first exposed and ends there.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QWindow>

#include <unistd.h>

namespace {

class ShownReporter final : public QObject
{
public:
    QWidget *window = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && window && watched->isWindowType()
            && watched == window->windowHandle() && static_cast<QWindow *>(watched)->isExposed()) {
            const char line[] = "shown\n";
            [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, line, sizeof line - 1);
            ::_exit(0);
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ShownReporter reporter;
    app.installEventFilter(&reporter);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(667, 533);
    reporter.window = &window;
    window.show();
    return QApplication::exec();
}
