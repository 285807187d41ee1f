#pragma once

#include <QString>

namespace qv {

// Renames a file inside the file system without ever replacing another file: when
// `to` exists already the rename fails, as a rename does on Windows. A plain POSIX
// rename() would silently delete the file that had the new name.
//
// Returns "" on success, otherwise the system's description of the failure
// ("File exists", "Permission denied", ...).
QString RenameWithoutReplacing(const QString &from, const QString &to);

} // namespace qv
