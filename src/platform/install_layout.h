#pragma once

#include <QString>

namespace qv {

// Where an installed copy of the program keeps its other files. Each folder is found
// from the folder of the program itself (<prefix>/bin), never from a prefix written
// in at build time, so that a copy installed under any prefix finds its own files.
// A program run from its build folder keeps them beside itself instead ("controls"
// and "help"); these are the places searched after those.

// <prefix>/lib/<arch>/quorvane/controls: the explorer control library.
QString InstalledControlsFolder(const QString &programFolder);

// <prefix>/share/quorvane/help: the help pages.
QString InstalledHelpFolder(const QString &programFolder);

// <prefix>/share: the desktop entry, the MIME package and the icons of the
// system-wide registration.
QString InstalledDataFolder(const QString &programFolder);

} // namespace qv
