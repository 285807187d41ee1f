#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace qv {

// The program's file and folder dialogs. They ask the user through UiPrompts (tests
// answer them) and never change the process's current folder.

// An open-file dialog starting in LastDialogFolder() (the system chooses the first
// time). `filter` holds description/pattern pairs separated by NUL or '|'; the pair at
// the 1-based `filterIndex` is offered first. Returns the chosen path or "" on cancel;
// a chosen path's folder becomes LastDialogFolder(). With `mustExist` false a path that
// does not exist (yet) is accepted as well.
QString ShowFileDialog(const QString &title, const QString &filter, int filterIndex, bool mustExist,
                       QWidget *owner = nullptr);

// The same with an initial folder, which is not used: the dialog always starts where
// the previous one ended.
QString ShowFileDialog(const QString &title, const QString &initialFolder, const QString &filter, int filterIndex,
                       bool mustExist, QWidget *owner = nullptr);

// The extension named by one entry of a Qt file filter ("rtf" for "Rich Text Format
// (*.rtf)"); "" for an entry of all files or of more than one pattern.
QString FilterExtension(const QString &filterEntry);

// A name typed without an extension takes the one of the chosen filter entry, as
// the Windows dialog does with a default extension; a name with one, or a filter of
// all files, keeps the name as typed.
QString WithFilterExtension(const QString &path, const QString &filterEntry);

// The program's Save As dialog over a Qt filter (entries joined by ";;"): the path
// chosen or typed, given the chosen entry's extension by WithFilterExtension(),
// then, when that file exists, "<name> already exists. Do you want to replace
// it?" (Yes/No, titled `title`). "" when cancelled or not to be replaced; a chosen
// path's folder becomes LastDialogFolder().
QString ShowSaveDialog(const QString &title, const QString &proposedPath, const QString &filter);

// The folder-browse dialog rooted at a special folder (0: anywhere); "" on cancel.
QString BrowseForFolder(int rootSpecialFolder, const QString &title, QWidget *owner = nullptr);

// The "Browse" open-file dialog for a step's command file, showing `fileName` first;
// "" on cancel.
QString BrowseForFile(const QString &fileName);

// The filter of BrowseForFile, in the program's pair form.
inline const QString BrowseFileFilter = QStringLiteral(
    "All Files (*.*)|*.*|Text Documents (*.txt)|*.txt|Cmd Files (*.cmd,*.bat)|*.cmd;*.bat");

// Map and disconnect network drives. Linux has no such system dialogs: each runs a
// replaceable launcher (a desktop's own tool, for instance). Without one, nothing is
// shown and the result is true ("failed or cancelled"), which callers ignore.
bool MapNetworkDriveDialog(QWidget *owner = nullptr);
bool DisconnectNetworkDriveDialog(QWidget *owner = nullptr);
using NetworkDriveLauncher = std::function<bool(QWidget *owner)>; // true: failed or cancelled
void setMapNetworkDriveLauncher(NetworkDriveLauncher launcher);
void setDisconnectNetworkDriveLauncher(NetworkDriveLauncher launcher);

} // namespace qv
