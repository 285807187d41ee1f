#pragma once

#include <QString>

namespace qv {

// Identity of the program as shown to users and to a second start.
namespace AppInfo {
inline constexpr int Major = 2;
inline constexpr int Minor = 0;

// "Quorvane Workstation" unless a tool of the server product overrides it.
QString title();
void setTitle(const QString &title);

// "Quorvane Workstation 2.0": caption of the main window and the prefix a second start looks for.
QString instanceTitle();
} // namespace AppInfo

} // namespace qv
