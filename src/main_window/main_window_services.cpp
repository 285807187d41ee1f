#include "main_window/main_window_services.h"

#include "core/common_helpers.h"
#include "core/settings_store.h"
#include "core/single_instance.h"
#include "server_link/job_loaders.h"

#include <QFontDatabase>
#include <QWidget>

namespace qv {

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
    // The desktop registration of the task-file type joins with its own module.
}

void DefaultMainWindowServices::applyFormFont(QWidget *)
{
    // The program font is the application font, which every widget inherits.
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

bool DefaultMainWindowServices::showLogonDialog(QWidget *)
{
    // Without the logon dialog there is no logon, so no new task window.
    return false;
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
