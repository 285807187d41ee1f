/*
 * Registers a file type and its program with the desktop by writing icons, a MIME package and a
 * desktop entry below a data folder, then refreshing the caches that index them. registerFileType
 * drives this: it builds contents and paths with the other methods and writes only files whose
 * bytes differ. The files that changed decide which tools run, so repeating a call with the same
 * data and intact files writes nothing and starts nothing. Failed writes are collected in the
 * result and do not stop the remaining steps.
 */
#include "platform/xdg_registration.h"

#include "platform/detached_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace qv {

namespace {

// Covers the markup characters and the double quote, which mimePackage needs because it puts
// values into double-quoted attributes as well as element text.
QString xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Desktop Entry string values: backslash, and the control characters that would
// end or bend the line.
QString entryValue(const QString &text)
{
    QString out;
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c; break;
        }
    }
    return out;
}

// Writes `content` unless the file already holds exactly that. Returns whether
// the file changed; `failed` is set when it could not be written.
bool writeIfChanged(const QString &path, const QByteArray &content, bool &failed)
{
    // Reset on each call, so callers can reuse one flag. They must look at it, because a false
    // return means either unchanged or failed.
    failed = false;
    QFile existing(path);
    // A missing or unreadable file fails this test and goes on to be written.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return false;
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        failed = true;
        return false;
    }
    // QSaveFile puts the new content in place at commit(), so a write that fails halfway leaves
    // the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        failed = true;
        return false;
    }
    return true;
}

} // namespace

QString XdgRegistration::dataHome()
{
    // A test run must never re-register the user's own desktop (Qt's test mode keeps
    // its data under ~/.qttest instead).
    if (QStandardPaths::isTestModeEnabled())
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString env = qEnvironmentVariable("XDG_DATA_HOME");
    // The XDG rules say to ignore a relative path here; the default below then applies.
    if (!env.isEmpty() && QDir::isAbsolutePath(env))
        return QDir::cleanPath(env);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

// Builds one Exec argument in layers whose order matters: quoting, then doubling percent signs,
// then entryValue, which doubles the backslashes that quoting added. The path /opt/a$b becomes
// "/opt/a\$b" with its quotes and ends up as "/opt/a\\$b".
QString XdgRegistration::execArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // Without quotes an empty argument would vanish from the command line.
    bool needsQuotes = argument.isEmpty();
    for (QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString arg;
    if (needsQuotes) {
        arg += QLatin1Char('"');
        for (QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                arg += QLatin1Char('\\');
            arg += c;
        }
        arg += QLatin1Char('"');
    } else {
        arg = argument;
    }
    // A literal percent would be read as a field code.
    arg.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return entryValue(arg);
}

QByteArray XdgRegistration::mimePackage(const XdgFileType &type)
{
    QString xml;
    xml += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    xml += QStringLiteral("<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    xml += QStringLiteral("  <mime-type type=\"%1\">\n").arg(xmlEscaped(type.mimeType));
    xml += QStringLiteral("    <comment>%1</comment>\n").arg(xmlEscaped(type.comment));
    xml += QStringLiteral("    <glob pattern=\"%1\"/>\n").arg(xmlEscaped(type.glob));
    // An empty name leaves the element out rather than declaring an icon with no name.
    if (!type.typeIconName.isEmpty())
        xml += QStringLiteral("    <icon name=\"%1\"/>\n").arg(xmlEscaped(type.typeIconName));
    if (!type.genericIconName.isEmpty())
        xml += QStringLiteral("    <generic-icon name=\"%1\"/>\n").arg(xmlEscaped(type.genericIconName));
    xml += QStringLiteral("  </mime-type>\n");
    xml += QStringLiteral("</mime-info>\n");
    return xml.toUtf8();
}

QByteArray XdgRegistration::desktopEntry(const XdgFileType &type)
{
    QString e;
    e += QStringLiteral("[Desktop Entry]\n");
    e += QStringLiteral("Type=Application\n");
    e += QStringLiteral("Name=%1\n").arg(entryValue(type.appName));
    e += QStringLiteral("Comment=%1\n").arg(entryValue(type.comment));
    // %F stands for the files to open. arg() leaves it alone because no digit follows the percent
    // sign, and it stays outside execArgument, which would double that sign.
    e += QStringLiteral("Exec=%1 %F\n").arg(execArgument(type.programPath));
    if (!type.appIconName.isEmpty())
        e += QStringLiteral("Icon=%1\n").arg(entryValue(type.appIconName));
    // The value is a list, so even a single type ends with a semicolon.
    e += QStringLiteral("MimeType=%1;\n").arg(entryValue(type.mimeType));
    e += QStringLiteral("Terminal=false\n");
    // Keeps the entry out of menus while it can still open files of its type.
    e += QStringLiteral("NoDisplay=true\n");
    return e.toUtf8();
}

QString XdgRegistration::mimePackagePath(const XdgFileType &type, const QString &dataHome)
{
    QString name = type.mimeType;
    // A slash would create a subfolder; application/x-demo becomes application-x-demo.xml.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return dataHome + QStringLiteral("/mime/packages/") + name + QStringLiteral(".xml");
}

QString XdgRegistration::desktopEntryPath(const XdgFileType &type, const QString &dataHome)
{
    return dataHome + QStringLiteral("/applications/") + type.desktopFileId;
}

QString XdgRegistration::appIconPath(const XdgFileType &type, const QString &dataHome)
{
    return dataHome + QStringLiteral("/icons/hicolor/scalable/apps/") + type.appIconName + QStringLiteral(".svg");
}

QString XdgRegistration::typeIconPath(const XdgFileType &type, const QString &dataHome)
{
    return dataHome + QStringLiteral("/icons/hicolor/scalable/mimetypes/") + type.typeIconName + QStringLiteral(".svg");
}

XdgRegistrationResult XdgRegistration::registerFileType(const XdgFileType &type, const QString &dataHome,
                                                        const ToolRunner &runTool)
{
    XdgRegistrationResult result;
    const QString mimePath = mimePackagePath(type, dataHome);
    const QString desktopPath = desktopEntryPath(type, dataHome);
    bool failed = false;
    // The icons first, so that the refreshed type and entry find them.
    bool iconsChanged = false;
    // An empty path marks an icon without a name, which the loop skips; built anyway, the path
    // would end in a file called just ".svg".
    const std::pair<QString, QByteArray> icons[] = {
        {type.appIconName.isEmpty() ? QString() : appIconPath(type, dataHome), type.appIconSvg},
        {type.typeIconName.isEmpty() ? QString() : typeIconPath(type, dataHome), type.typeIconSvg}};
    for (const auto &[path, svg] : icons) {
        if (path.isEmpty() || svg.isEmpty())
            continue;
        if (writeIfChanged(path, svg, failed)) {
            result.changedFiles << path;
            iconsChanged = true;
        }
        if (failed)
            result.failedFiles << path;
    }
    if (writeIfChanged(mimePath, mimePackage(type), failed))
        result.changedFiles << mimePath;
    if (failed)
        result.failedFiles << mimePath;
    if (writeIfChanged(desktopPath, desktopEntry(type), failed))
        result.changedFiles << desktopPath;
    if (failed)
        result.failedFiles << desktopPath;

    // The tools run after all the writes, since they index what is on disk. A failed write is not
    // in changedFiles and so triggers no refresh.
    if (runTool) {
        // A cache of the user's icons hides icons added after it was made; it is
        // renewed when there is one, and none is made where there was none.
        if (iconsChanged && QFileInfo::exists(dataHome + QStringLiteral("/icons/hicolor/icon-theme.cache")))
            runTool(QStringLiteral("gtk-update-icon-cache"),
                    {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("-f"), dataHome + QStringLiteral("/icons/hicolor")});
        if (result.changedFiles.contains(mimePath))
            runTool(QStringLiteral("update-mime-database"), {dataHome + QStringLiteral("/mime")});
        if (result.changedFiles.contains(desktopPath))
            runTool(QStringLiteral("update-desktop-database"), {dataHome + QStringLiteral("/applications")});
    }
    return result;
}

// Looks only for the desktop entry in the given folder; its content, the MIME package and the
// icons are not examined.
bool XdgRegistration::isRegisteredSystemWide(const XdgFileType &type, const QString &dataFolder)
{
    return QFileInfo(desktopEntryPath(type, dataFolder)).isFile();
}

// A tool that is not found is skipped silently: the files are already written by then, and only
// the cache refresh is left out.
XdgRegistration::ToolRunner XdgRegistration::defaultToolRunner()
{
    return [](const QString &program, const QStringList &arguments) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty())
            StartDetachedProcess(path, arguments);
    };
}

} // namespace qv
