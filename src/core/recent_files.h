#pragma once

#include "core/settings_store.h"

#include <QDateTime>
#include <QString>

namespace qv {

// The `Recent` settings section: one value per file, named by the file's full path,
// holding FormatTimestamp of its last open or save. Document windows, task windows,
// Save Task As and Export As Text record files here; the recent-files dialog lists
// and prunes the section.

// The most entries the section keeps. A listing of more than MaxListedRegSettings
// values comes back empty, so a section allowed to grow past it would make the
// recent-files dialog show nothing at all.
inline constexpr int MaxRecentFiles = MaxListedRegSettings;

// Records `path` as opened or saved at `when` and then drops the oldest entries
// beyond MaxRecentFiles (entries whose time stamp is no date count as the oldest).
// Returns the registry result of the write; an empty path stores nothing.
qint32 AddRecentFile(const QString &path, const QDateTime &when);

// The same at the Clock's present moment.
qint32 AddRecentFile(const QString &path);

// Drops the oldest entries until at most `keep` remain; the number dropped.
int TrimRecentFiles(int keep = MaxRecentFiles);

} // namespace qv
