/*
 * Implements the main window's services mostly by passing each call on to Qt or to a helper of the
 * program. The default class keeps no state of its own, and the one pair of calls that belongs
 * together is installRelay and removeRelay, which hook and unhook the main window.
 */
#include "main_window/frame/main_window_services.h"

#include "core/common_helpers.h"
#include "core/settings_store.h"
#include "core/single_instance.h"
#include "core/task_file_type.h"
#include "desktop/form_helpers.h"
#include "server_link/job_loaders.h"
#include "server_link/logon_dialog.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QUrl>
#include <QWidget>

namespace qv {

// Defined in the base class, so a fake that does not override it opens documents for real.
// fromLocalFile is needed because a bare path such as C:/a.txt would be parsed as a URL with the
// scheme c.
bool MainWindowServices::openWithDesktop(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString DefaultMainWindowServices::regSetting(const QString &section, const QString &name,
                                              const QString &defaultValue) const
{
    return GetRegSetting(section, name, defaultValue).toString();
}

void DefaultMainWindowServices::saveRegSetting(const QString &section, const QString &name, const QString &value)
{
    SaveRegSetting(section, name, value);
}

void DefaultMainWindowServices::registerTaskFileType()
{
    RegisterTaskFileType();
}

void DefaultMainWindowServices::applyFormFont(QWidget *window)
{
    ApplyFormFont(window);
}

QStringList DefaultMainWindowServices::screenFonts() const
{
    return QFontDatabase::families();
}

bool DefaultMainWindowServices::fontAvailable(const QString &family) const
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

bool DefaultMainWindowServices::expJobs(JobMonitorView &view)
{
    return ExpJobs(view);
}

// exec blocks until the dialog closes; the answer then comes from the dialog itself, not from
// exec's result.
bool DefaultMainWindowServices::showLogonDialog(QWidget *owner)
{
    frmLogin dialog(owner);
    dialog.exec();
    return dialog.LoginSucceeded();
}

QString DefaultMainWindowServices::specialFolderPath(int specialFolder) const
{
    return GetSpecialFolderPath(specialFolder);
}

void DefaultMainWindowServices::installRelay(std::function<bool(const QString &)>)
{
    // The relay hands forwarded lines to the installed main window's ExecuteIPC.
    HookMainWindow();
}

void DefaultMainWindowServices::removeRelay()
{
    UnhookMainWindow();
}

} // namespace qv
