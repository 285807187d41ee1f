#include "desktop/file_dialogs.h"

#include "core/common_helpers.h"
#include "core/ports/ui_prompts.h"

#include <QFileInfo>

namespace qv {

namespace {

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

QString BrowseForFolder(int rootSpecialFolder, const QString &title, QWidget *owner)
{
    Q_UNUSED(owner);
    const QString root = rootSpecialFolder == 0 ? QString() : GetSpecialFolderPath(rootSpecialFolder);
    const QString folder = UiPrompts::instance().folderName(title, root);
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
    mapLauncher() = std::move(launcher);
}

void setDisconnectNetworkDriveLauncher(NetworkDriveLauncher launcher)
{
    disconnectLauncher() = std::move(launcher);
}

} // namespace qv
