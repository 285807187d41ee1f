#include "core/task_file_type.h"

#include "platform/install_layout.h"

#include <QCoreApplication>

namespace qv {

namespace {

// The program: a blue tile with a white queue of three task bars and a run arrow.
const QByteArray ProgramIconSvg = QByteArrayLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" viewBox=\"0 0 48 48\">\n"
    "  <rect x=\"3\" y=\"3\" width=\"42\" height=\"42\" rx=\"8\" fill=\"#2a5db0\" stroke=\"#1b3f7a\" stroke-width=\"2\"/>\n"
    "  <rect x=\"10\" y=\"12\" width=\"20\" height=\"5\" rx=\"2\" fill=\"#ffffff\"/>\n"
    "  <rect x=\"10\" y=\"21.5\" width=\"20\" height=\"5\" rx=\"2\" fill=\"#ffffff\" opacity=\"0.85\"/>\n"
    "  <rect x=\"10\" y=\"31\" width=\"20\" height=\"5\" rx=\"2\" fill=\"#ffffff\" opacity=\"0.7\"/>\n"
    "  <path d=\"M33 16 L41 24 L33 32 Z\" fill=\"#8fd16a\"/>\n"
    "</svg>\n");

// A task file: a page with a folded corner, its steps as lines, the program's tile.
const QByteArray TaskFileIconSvg = QByteArrayLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" viewBox=\"0 0 48 48\">\n"
    "  <path d=\"M9 3 H30 L40 13 V45 H9 Z\" fill=\"#ffffff\" stroke=\"#6b6b6b\" stroke-width=\"2\"/>\n"
    "  <path d=\"M30 3 V13 H40\" fill=\"#e4e4e4\" stroke=\"#6b6b6b\" stroke-width=\"2\"/>\n"
    "  <path d=\"M14 18 H34 M14 23 H34 M14 28 H28\" stroke=\"#9a9a9a\" stroke-width=\"2\"/>\n"
    "  <rect x=\"22\" y=\"31\" width=\"14\" height=\"11\" rx=\"2\" fill=\"#2a5db0\"/>\n"
    "  <path d=\"M27 33.5 L32 36.5 L27 39.5 Z\" fill=\"#ffffff\"/>\n"
    "</svg>\n");

} // namespace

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
    t.appIconName = QStringLiteral("quorvane-workstation");
    t.appIconSvg = ProgramIconSvg;
    t.typeIconName = QStringLiteral("application-x-quorvane-task");
    t.typeIconSvg = TaskFileIconSvg;
    t.genericIconName = QStringLiteral("text-x-generic");
    return t;
}

XdgRegistrationResult RegisterTaskFileType(const QString &programFolder, const QString &dataHome,
                                           const XdgRegistration::ToolRunner &runTool)
{
    const XdgFileType type = TaskFileType(programFolder);
    // An installed copy is registered for every user by its package; only a program
    // run from elsewhere (its build folder) registers itself for the user.
    if (XdgRegistration::isRegisteredSystemWide(type, InstalledDataFolder(programFolder)))
        return {};
    return XdgRegistration::registerFileType(type, dataHome, runTool);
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
