#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace qv {

// What the FileRC evaluator asks of the operating system about a file, in the terms
// of the attribute letters A (archive), R (read-only), S (system) and H (hidden):
// R = the owner's write bit is clear, H = the name starts with ".", S is never set,
// A = the archive bit of the DOS attribute extended attribute ("user.DOSATTRIB", as
// Samba keeps it) where the file has one, else set.
namespace FileProbe {

// The length of a regular file that is neither hidden nor system; nullopt when there
// is no such file (missing, a folder, hidden, a malformed name, or not readable by stat).
std::optional<qint64> visibleFileSize(const QString &path);

// True for a name no file can have: one that holds a NUL character, which the system
// calls would take as the end of the name and so reach another file.
bool isMalformedName(const QString &path);

// Four characters "ARSH", each letter when the file has that attribute, else a blank.
QString attributeText(const QString &path);

// True when no other open of the file exists: a write lease can be taken (released at
// once); where leases are not available, an exclusive flock stands in.
bool probeExclusiveUse(int fd);

} // namespace FileProbe

} // namespace qv
