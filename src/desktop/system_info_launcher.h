#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// Finds and starts the system's information tool for the About box. Windows has one
// fixed tool; on Linux each desktop offers its own, so the launcher looks for the
// known ones in PATH, the current desktop's own first. Replaceable for tests.
class SystemInfoLauncher
{
public:
    virtual ~SystemInfoLauncher() = default;

    // Full path of the tool to start; "" when none is installed.
    virtual QString findTool() const;
    // Starts the tool as a separate program; false when it could not be started.
    virtual bool start(const QString &path);

    // Program names in the order they are tried for a desktop name as
    // XDG_CURRENT_DESKTOP gives it ("KDE", "GNOME", "ubuntu:GNOME", ...).
    static QStringList candidates(const QString &desktop);

    // Never null: the PATH launcher unless another is installed.
    static SystemInfoLauncher &instance();
    // Installs `launcher` (not owned); nullptr restores the PATH launcher.
    static void setInstance(SystemInfoLauncher *launcher);
};

} // namespace qv
