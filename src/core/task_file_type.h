#pragma once

#include "platform/xdg_registration.h"

#include <QString>

namespace qv {

// The task-file type ".qvf" as the desktop registers it: "Quorvane File", opened by
// the workstation program that lies in the running program's folder.
XdgFileType TaskFileType(const QString &programFolder);

// Renews the registration of the task-file type so that it points at the program in
// its current folder; called at every start of the main window. An installed copy
// whose prefix carries the system-wide registration registers nothing for the user.
// Problems (a folder that cannot be written, no desktop tools) are skipped silently
// and the program starts normally; true when it ran to its end.
bool RegisterTaskFileType();

// The same with everything given, for tests.
XdgRegistrationResult RegisterTaskFileType(const QString &programFolder, const QString &dataHome,
                                           const XdgRegistration::ToolRunner &runTool);

} // namespace qv
