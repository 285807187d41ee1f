#pragma once

#include <QStringList>

class QMimeData;

namespace qv::shelvix {

// The file commands of the folder views' context menus, on the desktop's conventions:
// the clipboard carries text/uri-list and x-special/gnome-copied-files (cut or copy),
// Delete moves to the trash after a confirmation that names the items, and opening hands
// a document to the desktop's application for its type but never runs a program.
namespace ShellVerbs {

// Hands a file to the desktop; refuses (with a message) programs and scripts. False when
// nothing was opened.
bool open(const QString &path);
// Programs and scripts: files with an execute permission or of an executable type.
bool isProgram(const QString &path);

void copyToClipboard(const QStringList &paths, bool cut);
struct ClipboardFiles
{
    QStringList paths;
    bool cut = false;
};
ClipboardFiles clipboardFiles();
ClipboardFiles filesFromMimeData(const QMimeData *data);
QMimeData *mimeDataFor(const QStringList &paths, bool cut);

// Pastes the clipboard's files into `folder`; returns the paths created. A folder is
// never pasted into itself or one of its sub-folders (a message says so).
QStringList paste(const QString &folder);
QStringList pasteFiles(const ClipboardFiles &files, const QString &folder);

// Asks first, naming the items; true when every item went to the trash.
bool moveToTrash(const QStringList &paths);
QString deleteConfirmationText(const QStringList &paths);

// Creates "New Folder" (or "New Folder (2)", ...) in `folder`; the new path, "" on failure.
QString newFolder(const QString &folder);

// A message with the items' name, location, type, size, date and permissions.
void showProperties(const QStringList &paths);

// "name - Copy", "name - Copy (2)": a free name for a copy in its own folder.
QString copyNameIn(const QString &folder, const QString &name);

} // namespace ShellVerbs

} // namespace qv::shelvix
