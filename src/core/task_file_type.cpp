#include "core/task_file_type.h"

#include <QCoreApplication>

namespace qv {

XdgFileType TaskFileType(const QString &programFolder)
{
    XdgFileType t;
    t.mimeType = QStringLiteral("application/x-quorvane-task");
    t.comment = QStringLiteral("Quorvane File");
    t.glob = QStringLiteral("*.qvf");
    t.desktopFileId = QStringLiteral("quorvane-workstation.desktop");
    t.appName = QStringLiteral("Quorvane Workstation");
    // The program's name is fixed; only its folder follows the running program.
    t.programPath = programFolder + QStringLiteral("/qvwork");
    return t;
}

XdgRegistrationResult RegisterTaskFileType(const QString &programFolder, const QString &dataHome,
                                           const XdgRegistration::ToolRunner &runTool)
{
    return XdgRegistration::registerFileType(TaskFileType(programFolder), dataHome, runTool);
}

bool RegisterTaskFileType()
{
    try {
        RegisterTaskFileType(QCoreApplication::applicationDirPath(), XdgRegistration::dataHome(),
                             XdgRegistration::defaultToolRunner());
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace qv
