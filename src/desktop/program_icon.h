#pragma once

#include <QIcon>
#include <QString>

namespace qv {

// The program's own picture, which every one of its windows carries, and the name the
// desktop knows the program by.
namespace ProgramIcon {

// The name of the program's icon in the icon theme and of its desktop entry
// (quorvane-workstation.desktop), as the package and the start-up registration install them.
QString themeName();
QString desktopFileName();

// The icon theme's picture of the program; where the theme has none (the program runs
// from its build folder, or the pictures cannot be read) the same picture drawn here.
// Never null.
QIcon icon();

// The drawn picture alone: a blue tile with a queue of three task bars and a run arrow,
// in the sizes 16 to 64.
QIcon drawn();

// Gives the application its picture and its desktop file name, so that a window with
// no picture of its own shows the program's, and the desktop groups the windows under
// the program's entry. Run once the application object exists, before the first window.
void install();

} // namespace ProgramIcon
} // namespace qv
