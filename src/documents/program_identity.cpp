/*
 * Builds the version line from constants and supplies the fixed legal texts shown to the user.
 */
#include "documents/program_identity.h"

#include "core/app_info.h"

namespace qv::ProgramIdentity {

QString VersionText()
{
    // Each arg() fills the lowest-numbered marker left, so the calls must stay in the order major,
    // minor, revision.
    return QStringLiteral("Version %1.%2.%3").arg(AppInfo::Major).arg(AppInfo::Minor).arg(Revision);
}

QString CopyrightText()
{
    return QStringLiteral("Copyright \u00A9 Brennix. All rights reserved.");
}

QString DisclaimerText()
{
    return QStringLiteral("Warning: This program is protected by copyright law and international treaties. "
                          "Copying or distributing it, or any part of it, without the owner's permission is "
                          "not allowed and may lead to civil and criminal prosecution.");
}

QString SplashWarningText()
{
    return QStringLiteral("This program is protected by copyright law; see Help > About for details.");
}

} // namespace qv::ProgramIdentity
