/*
 * Puts the program's file and folder questions to the user through UiPrompts and checks or
 * completes the answer before handing it back. A successful open in ShowFileDialog or save in
 * ShowSaveDialog stores its folder, and the next ShowFileDialog starts there; the two browse
 * functions leave that folder alone. An empty string stands both for a cancel and for an answer
 * that was turned down. The network drive functions go to launchers kept in this file, which are
 * set separately for mapping and disconnecting.
 */
#include "desktop/file_dialogs.h"

#include "core/common_helpers.h"
#include "core/ports/ui_prompts.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace qv {

namespace {

// The static inside the function is built on first use, so a launcher can be set at any point of
// the program's start. It begins as an empty std::function, which must be tested before it is
// called.
NetworkDriveLauncher &mapLauncher()
{
    static NetworkDriveLauncher launcher;
    return launcher;
}

NetworkDriveLauncher &disconnectLauncher()
{
    static NetworkDriveLauncher launcher;
    return launcher;
}

} // namespace

QString ShowFileDialog(const QString &title, const QString &filter, int filterIndex, bool mustExist,
                       QWidget *owner)
{
    Q_UNUSED(owner); // the prompts parent their dialogs to the active window
    const QString qtFilter = QtFileFilter(filter, filterIndex);
    const QString path = UiPrompts::instance().openFileName(title, LastDialogFolder(), qtFilter);
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    // isFile() is false for a folder as well as for a missing path. Returning here, before the
    // next step, keeps the remembered folder as it was.
    if (mustExist && !info.isFile())
        return QString();
    setLastDialogFolder(info.absolutePath());
    return path;
}

QString ShowFileDialog(const QString &title, const QString &initialFolder, const QString &filter, int filterIndex,
                       bool mustExist, QWidget *owner)
{
    Q_UNUSED(initialFolder);
    return ShowFileDialog(title, filter, filterIndex, mustExist, owner);
}

QString FilterExtension(const QString &filterEntry)
{
    // The patterns are those in the entry's last parentheses, or the whole entry.
    QString patterns = filterEntry.trimmed();
    // In "Text (*.txt)", 12 characters long, the parenthesis is found at 5, so the 5 characters
    // from position 6 are taken: "*.txt".
    const qsizetype open = patterns.lastIndexOf(u'(');
    if (open >= 0 && patterns.endsWith(u')'))
        patterns = patterns.mid(open + 1, patterns.size() - open - 2);
    static const QRegularExpression separators(QStringLiteral("[\\s;]+"));
    const QStringList list = patterns.split(separators, Qt::SkipEmptyParts);
    // Two patterns, as in "*.cmd *.bat", leave no single extension to choose, and a bare "*" names
    // none.
    if (list.size() != 1 || !list.first().startsWith(QLatin1String("*.")))
        return QString();
    const QString extension = list.first().mid(2);
    // "*.*" passes the test above and leaves "*", which this pattern rejects; "tar.gz" is rejected
    // too, because of its dot.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    return plain.match(extension).hasMatch() ? extension : QString();
}

QString WithFilterExtension(const QString &path, const QString &filterEntry)
{
    // Any dot in the name counts as an extension, so "notes.old" does not become "notes.old.txt".
    if (path.isEmpty() || GetFileName(path).contains(u'.'))
        return path;
    const QString extension = FilterExtension(filterEntry);
    return extension.isEmpty() ? path : path + u'.' + extension;
}

QString ShowSaveDialog(const QString &title, const QString &proposedPath, const QString &filter)
{
    const UiPrompts::SaveFileAnswer answer = UiPrompts::instance().saveFileAnswer(title, proposedPath, filter);
    if (answer.path.isEmpty())
        return QString();
    // This must come before the existence check: "report" with a "*.txt" entry may be free while
    // "report.txt" is already there.
    const QString path = WithFilterExtension(answer.path, answer.filter);
    // Asked here rather than by the dialog: the file to replace may be the one the
    // extension names, which the dialog never saw.
    if (QFileInfo::exists(path)) {
        const MsgAnswer replace = UiPrompts::instance().message(
            GetFileName(path) + QStringLiteral(" already exists.\nDo you want to replace it?"), MsgIcon::Exclamation,
            MsgButtons::YesNo, title, 1);
        // Any answer but Yes gives up the save, and the remembered folder does not change.
        if (replace != MsgAnswer::Yes)
            return QString();
    }
    setLastDialogFolder(QFileInfo(path).absolutePath());
    return path;
}

QString BrowseForFolder(int rootSpecialFolder, const QString &title, QWidget *owner)
{
    Q_UNUSED(owner);
    const QString root = rootSpecialFolder == 0 ? QString() : GetSpecialFolderPath(rootSpecialFolder);
    const QString folder = UiPrompts::instance().folderName(title, root);
    // A path that is not an existing folder is treated like a cancel.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    return folder;
}

QString BrowseForFile(const QString &fileName)
{
    // QFileDialog takes a file path as its start and shows that file selected; a name
    // that is no usable path simply starts in the dialog's default folder.
    return UiPrompts::instance().openFileName(QStringLiteral("Browse"), fileName, QtFileFilter(BrowseFileFilter));
}

bool MapNetworkDriveDialog(QWidget *owner)
{
    return mapLauncher() ? mapLauncher()(owner) : true;
}

bool DisconnectNetworkDriveDialog(QWidget *owner)
{
    return disconnectLauncher() ? disconnectLauncher()(owner) : true;
}

void setMapNetworkDriveLauncher(NetworkDriveLauncher launcher)
{
    // Setting an empty launcher brings back the behaviour without one, since the launcher is
    // tested at each call.
    mapLauncher() = std::move(launcher);
}

void setDisconnectNetworkDriveLauncher(NetworkDriveLauncher launcher)
{
    disconnectLauncher() = std::move(launcher);
}

} // namespace qv
