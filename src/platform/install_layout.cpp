#include "platform/install_layout.h"

#include <QDir>

// The paths from the program's folder to the others, as the build's install rules
// lay them out (given by the build for this file alone).
#ifndef QV_INSTALL_BIN_TO_CONTROLS
#error "QV_INSTALL_BIN_TO_CONTROLS must be given by the build"
#endif

namespace qv {

namespace {

QString below(const QString &programFolder, const char *relative)
{
    return QDir::cleanPath(programFolder + u'/' + QString::fromUtf8(relative));
}

} // namespace

QString InstalledControlsFolder(const QString &programFolder)
{
    return below(programFolder, QV_INSTALL_BIN_TO_CONTROLS);
}

QString InstalledHelpFolder(const QString &programFolder)
{
    return below(programFolder, QV_INSTALL_BIN_TO_HELP);
}

QString InstalledDataFolder(const QString &programFolder)
{
    return below(programFolder, QV_INSTALL_BIN_TO_DATA);
}

} // namespace qv
