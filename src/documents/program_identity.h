#pragma once

#include <QString>

namespace qv {

// Texts that show the program's identity in the splash window and the About box.
namespace ProgramIdentity {

// Revision of this build; major and minor come from AppInfo.
inline constexpr int Revision = 0;

// "Version 2.0.0": major, minor and revision as plain decimal numbers.
QString VersionText();

// The rights notice of the program's owner.
QString CopyrightText();

// The About box's warning against copying, and the splash window's one-line pointer to it.
QString DisclaimerText();
QString SplashWarningText();

} // namespace ProgramIdentity

} // namespace qv
