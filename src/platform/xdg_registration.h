#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv {

// A file type bound to a program, as the freedesktop.org desktop knows it.
struct XdgFileType
{
    QString mimeType;      // "application/x-quorvane-task"
    QString comment;       // the type's name shown by file managers
    QString glob;          // "*.qvf" (globs match in any case)
    QString desktopFileId; // "quorvane-workstation.desktop"
    QString appName;       // the Name of the desktop entry
    QString programPath;   // absolute path of the program that opens the files
    // Icons: the program's (the desktop entry's Icon) and the file type's (the mime
    // type's icon), installed as scalable images of the hicolor theme, and the
    // generic icon a desktop shows for the type when it finds neither.
    QString appIconName;       // "quorvane-workstation"
    QByteArray appIconSvg;
    QString typeIconName;      // "application-x-quorvane-task"
    QByteArray typeIconSvg;
    QString genericIconName;   // "text-x-generic"
};

struct XdgRegistrationResult
{
    QStringList changedFiles; // files written because their content differed
    QStringList failedFiles;  // files that could not be written
};

// Stand-in for the file-type keys of the Windows registry: a shared-mime-info package
// under $XDG_DATA_HOME/mime/packages and a desktop entry under
// $XDG_DATA_HOME/applications. Files are only written when their content changes, so
// a start from the same place touches nothing; the desktop's caches are refreshed
// only after a change.
class XdgRegistration
{
public:
    // Runs a helper tool with an argument list (never through a shell).
    using ToolRunner = std::function<void(const QString &program, const QStringList &arguments)>;

    // $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute; Qt's test
    // location while QStandardPaths' test mode is on.
    static QString dataHome();

    // One argument of an Exec key, quoted and escaped by the Desktop Entry rules:
    // reserved characters put the argument in double quotes, inside which '"', '`',
    // '$' and '\' get a backslash; then the string escaping of the file doubles every
    // backslash; '%' is written "%%".
    static QString execArgument(const QString &argument);

    static QByteArray mimePackage(const XdgFileType &type);
    static QByteArray desktopEntry(const XdgFileType &type);

    static QString mimePackagePath(const XdgFileType &type, const QString &dataHome);
    static QString desktopEntryPath(const XdgFileType &type, const QString &dataHome);
    // $XDG_DATA_HOME/icons/hicolor/scalable/apps/<appIconName>.svg and
    // .../scalable/mimetypes/<typeIconName>.svg
    static QString appIconPath(const XdgFileType &type, const QString &dataHome);
    static QString typeIconPath(const XdgFileType &type, const QString &dataHome);

    // Writes the files that differ (the two icons, the mime package, the desktop
    // entry) and then runs gtk-update-icon-cache, update-mime-database and
    // update-desktop-database for what changed (when installed). Never throws;
    // failures are listed.
    static XdgRegistrationResult registerFileType(const XdgFileType &type, const QString &dataHome,
                                                  const ToolRunner &runTool = defaultToolRunner());

    // Whether the system-wide data folder of an installed copy (<prefix>/share) holds
    // the type's desktop entry: the copy was installed with its registration, and a
    // registration of the user's own would only shadow that one.
    static bool isRegisteredSystemWide(const XdgFileType &type, const QString &dataFolder);

    // Starts the tool detached when it is found in PATH; does nothing otherwise.
    static ToolRunner defaultToolRunner();
};

} // namespace qv
