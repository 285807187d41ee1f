#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace qv {

// The program's start routine.
//
// Use from main():
//
//     QApplication app(argc, argv);
//     ... install prompts ...
//     std::unique_ptr<Explo> window;
//     const auto outcome = qv::Main(app.arguments().mid(1), [&](const QString &commandLine) -> QWidget * {
//         window = std::make_unique<Explo>();
//         window->MDIForm_Load(commandLine); // writes progress with qv::showSplashStatus(),
//                                            // opens commandLine with ExecuteIPC, then qv::HookMainWindow()
//         return window.get();
//     });
//     if (outcome != qv::StartOutcome::MainWindowShown)
//         return outcome == qv::StartOutcome::HandedOver ? 0 : 1;
//     return app.exec();
//
// When another instance of the program runs for this user, Main hands it the command
// line (relative paths made absolute), lets it come to the front and returns
// HandedOver without showing anything: the caller ends the process. Otherwise it
// becomes the running instance, sets the help file, waits for the font configuration
// read beside the start (FontConfigWarmup), loads the site key material and checks it
// (its messages come only now), shows the splash window, calls `loadMainWindow` with the command line
// (the splash receives qv::showSplashStatus texts meanwhile), closes the splash,
// captions the window "Quorvane Workstation 2.0" and shows it. A later second start
// brings that window to the front (restored when minimised). The window stays owned
// by the caller.
using MainWindowLoader = std::function<QWidget *(const QString &commandLine)>;

enum class StartOutcome {
    MainWindowShown, // this process is the running instance; run the event loop
    HandedOver,      // another instance took the command line; end now
    Failed           // the loader returned no window
};

struct StartupOptions
{
    QString serverName;       // the instance endpoint; empty: the per-user default
    QString workingDirectory; // base of relative paths; empty: the current folder
};

StartOutcome Main(const QStringList &arguments, const MainWindowLoader &loadMainWindow,
                  const StartupOptions &options = {});

// The program's help: the HTML help folder found beside the program (or in the source
// tree for a program run from its build folder), "" when there is none. Main also
// stores it as the application property "qvHelpFile".
QString HelpFilePath();

// Closes every top-level window, the main window last; a window whose close handler
// refuses (unsaved changes the user keeps) stays open. The main window's own unload
// passes itself as `unloading`: its children and the other windows go, the window
// itself is already closing and is not closed again.
void UnloadAllForms(QWidget *unloading = nullptr);

} // namespace qv
