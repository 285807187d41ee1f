#include "main_window/frame/startup.h"

#include "desktop/help_provider.h"
#include "desktop/program_icon.h"

#include "core/app_info.h"
#include "core/key_material.h"
#include "core/ports/main_window_port.h"
#include "core/ports/ui_prompts.h"
#include "core/single_instance.h"
#include "documents/frm_splash.h"
#include "platform/background_step.h"
#include "platform/font_config_warmup.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace qv {

namespace {

void bringToFront(QWidget *window)
{
    if (!window)
        return;
    // Restored to the state it had before it was minimised: a maximised window comes
    // back maximised.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

// A site key file that cannot be used leaves the built-in keys in place; the user
// should know, since the server may then not read what this workstation writes.
void loadKeyMaterial()
{
    const QString loadError = KeyMaterial::loadConfigured();
    if (!loadError.isEmpty())
        showMessage(QStringLiteral("The key file named in the settings could not be used:\n\n%1\n\n"
                                   "The built-in keys are used instead.")
                        .arg(loadError),
                    MsgIcon::Exclamation);
    const QString checkError = KeyMaterial::selfCheck();
    if (!checkError.isEmpty())
        showMessage(QStringLiteral("The key material failed its check:\n\n%1").arg(checkError), MsgIcon::Exclamation);
}

// The image format plugins are loaded the first time an image is read: the style's first
// standard picture (the menu bar's) asks every plugin whether it can read it. Asking for
// an image no plugin knows loads them all, here rather than in the building of the window.
void loadImageFormatPlugins()
{
    QBuffer none;
    none.setData(QByteArrayLiteral("no image"));
    none.open(QIODevice::ReadOnly);
    QImageReader(&none).canRead();
}

} // namespace

QString HelpFilePath()
{
    return LocateHelpFolder();
}

StartOutcome Main(const QStringList &arguments, const MainWindowLoader &loadMainWindow, const StartupOptions &options)
{
    const QString serverName = options.serverName.isEmpty() ? instanceServerName() : options.serverName;
    const QString workingDirectory = options.workingDirectory.isEmpty() ? QDir::currentPath() : options.workingDirectory;
    const QString commandLine = MakePathsAbsolute(JoinCommandLine(arguments), workingDirectory);

    // Find a running instance or become it. Two starts at the same moment could both
    // miss each other once; the second round settles it.
    auto relay = std::make_unique<SingleInstance>(serverName);
    bool first = false;
    for (int round = 0; round < 2 && !first; ++round) {
        if (relay->ActivatePrevInstance() == 1) {
            relay->SendToRunningInstance(commandLine);
            return StartOutcome::HandedOver;
        }
        first = relay->listen();
    }
    // Without the endpoint the program still works, only a second start cannot find it.
    relay->setParent(qApp);
    SingleInstance *relayPtr = relay.release();
    SingleInstance::setCurrent(relayPtr);
    const BackgroundStep imageFormats(loadImageFormatPlugins);

    qApp->setProperty("qvHelpFile", HelpFilePath());

    // The first window, and the first message box, measures text: the font configuration
    // read beside the start must be complete first, or the font system would read it a
    // second time.
    FontConfigWarmup::wait();
    loadKeyMaterial();

    // Every window from the splash on carries the program's picture.
    ProgramIcon::install();
    auto splash = std::make_unique<frmSplash>();
    splash->show();
    // Showing a splash window runs the pending events, which paint it where the window
    // system exposes it at once; otherwise it is painted here, before the load blocks
    // the event loop.
    if (!splash->isPainted())
        splash->repaint();
    QPointer<frmSplash> splashGuard(splash.get());
    setSplashStatusSink([splashGuard](const QString &text) {
        if (splashGuard)
            splashGuard->setStatus(text);
    });

    QWidget *window = loadMainWindow ? loadMainWindow(commandLine) : nullptr;

    setSplashStatusSink({});
    splash.reset();
    if (!window)
        return StartOutcome::Failed;

    window->setWindowTitle(AppInfo::instanceTitle());
    window->show();
    QPointer<QWidget> target(window);
    QObject::connect(relayPtr, &SingleInstance::activationRequested, window, [target] { bringToFront(target); });
    return StartOutcome::MainWindowShown;
}

void UnloadAllForms(QWidget *unloading)
{
    QWidget *mainWindow = unloading;
    if (!mainWindow) {
        if (MainWindowPort *port = MainWindowPort::instance())
            mainWindow = port->dialogOwner();
    }
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != mainWindow && w->isVisible() && !w->parentWidget())
            windows.append(w);
    }
    // Free-standing windows (modeless dialogs, tool windows) go first; the main
    // window closes its own child windows and asks about unsaved changes itself.
    std::reverse(windows.begin(), windows.end());
    for (const QPointer<QWidget> &w : std::as_const(windows)) {
        if (w)
            w->close();
    }
    if (!mainWindow)
        return;
    // The child windows go before the main window, the most recently opened first, so
    // the offers to save come in that order. A child that stays open (its user kept
    // the unsaved changes) keeps the main window open too, without being asked again.
    const QPointer<QWidget> main(mainWindow);
    bool childKept = false;
    if (const auto *area = mainWindow->findChild<QMdiArea *>()) {
        QList<QPointer<QMdiSubWindow>> children;
        for (QMdiSubWindow *sub : area->subWindowList(QMdiArea::CreationOrder))
            children.prepend(sub);
        for (const QPointer<QMdiSubWindow> &sub : std::as_const(children)) {
            if (sub && !sub->isHidden() && !sub->close())
                childKept = true;
        }
    }
    if (main && !childKept && main != unloading)
        main->close();
}

} // namespace qv
