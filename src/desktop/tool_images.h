#pragma once

#include <QIcon>
#include <QString>

namespace qv {

// The tool images the windows share: the job monitor's image list (the images of the
// job tree, the job list and the report tabs), by the keys the tree and list give their
// items: "Server", "User", "task"; and the pictures of the main window's bars that the
// style has none of (cut, copy, paste, print). The images come from the desktop's icon
// theme by their freedesktop names, and follow it when it changes; where the theme has
// none (or no theme is installed) simple images drawn here stand in, so an item or a
// button never goes without one.
namespace ToolImages {

// A theme icon by its freedesktop name, with the drawn image of that name behind it.
QIcon themed(const QString &name);

// The freedesktop name behind a tree node's image key ("Server" network-server,
// "User" user-identity, "task" folder); "" for an unknown key.
QString treeIconName(const QString &imageKey);
// A job row's image: the error sign for a failed or cancelled job (a row drawn in red),
// the information sign for the others.
QString rowIconName(bool failed);
// A report tab's image: a text document.
QString tabIconName();

} // namespace ToolImages
} // namespace qv
