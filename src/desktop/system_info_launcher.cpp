/*
 * Chooses an external system-information program and starts it, through a launcher object that can
 * be exchanged. findTool() returns the first of candidates() present in PATH, and its result is
 * meant for start().
 */
#include "desktop/system_info_launcher.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace qv {

namespace {
// Returns a reference to the pointer itself, so setInstance() can assign through it.
SystemInfoLauncher *&installed()
{
    static SystemInfoLauncher *launcher = nullptr;
    return launcher;
}
} // namespace

QStringList SystemInfoLauncher::candidates(const QString &desktop)
{
    // A real system-information tool first, then the desktops' system monitors.
    QStringList monitors = {QStringLiteral("gnome-system-monitor"), QStringLiteral("plasma-systemmonitor"),
                            QStringLiteral("ksysguard"), QStringLiteral("mate-system-monitor"),
                            QStringLiteral("xfce4-taskmanager")};
    // Upper case makes the substring tests ignore case. "ubuntu:GNOME" matches none of them and
    // keeps the list as written, GNOME's monitor first.
    const QString d = desktop.toUpper();
    if (d.contains(QLatin1String("KDE"))) {
        // After both moves the order is plasma-systemmonitor, ksysguard, then the rest as before.
        monitors.move(monitors.indexOf(QStringLiteral("plasma-systemmonitor")), 0);
        monitors.move(monitors.indexOf(QStringLiteral("ksysguard")), 1);
    } else if (d.contains(QLatin1String("MATE"))) {
        monitors.move(monitors.indexOf(QStringLiteral("mate-system-monitor")), 0);
    } else if (d.contains(QLatin1String("XFCE"))) {
        monitors.move(monitors.indexOf(QStringLiteral("xfce4-taskmanager")), 0);
    }
    return QStringList{QStringLiteral("hardinfo")} + monitors;
}

QString SystemInfoLauncher::findTool() const
{
    for (const QString &name : candidates(qEnvironmentVariable("XDG_CURRENT_DESKTOP"))) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

bool SystemInfoLauncher::start(const QString &path)
{
    const QFileInfo info(path);
    // An empty path from findTool() is no file, so it ends here with false.
    if (!info.isFile() || !info.isExecutable())
        return false;
    return QProcess::startDetached(path, {});
}

SystemInfoLauncher &SystemInfoLauncher::instance()
{
    // The installed launcher is used by pointer and must stay alive until another one or nullptr
    // replaces it.
    if (SystemInfoLauncher *l = installed())
        return *l;
    static SystemInfoLauncher pathLauncher;
    return pathLauncher;
}

void SystemInfoLauncher::setInstance(SystemInfoLauncher *launcher)
{
    installed() = launcher;
}

} // namespace qv
