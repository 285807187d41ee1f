// Writes the desktop registration of an installed copy (desktop entry, MIME package and
// icons) into a folder laid out like <prefix>/share. The files come from the same code
// that registers a program run from its build folder for its user, so the two never
// drift apart; only the program is named without a folder, as the installed copy is
// found on the PATH.
#include "core/task_file_type.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: qv_xdg_files SHARE_FOLDER\n";
        return 2;
    }
    qv::XdgFileType type = qv::TaskFileType(QString());
    type.programPath = QStringLiteral("qvwork");
    const qv::XdgRegistrationResult result = qv::XdgRegistration::registerFileType(type, args.at(1), {});
    for (const QString &failed : result.failedFiles)
        QTextStream(stderr) << "could not write " << failed << '\n';
    return result.failedFiles.isEmpty() ? 0 : 1;
}
