// The yardstick of the start-up benchmark: a bare Qt program whose main window has a
// menu bar and a status bar. It writes "shown" on standard output when the window is
// first exposed and ends there.

#include "shown_reporter.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::bench::ShownReporter reporter;
    app.installEventFilter(&reporter);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(667, 533);
    reporter.window = &window;
    window.show();
    return QApplication::exec();
}
