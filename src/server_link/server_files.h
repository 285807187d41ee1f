#pragma once

#include "platform/share_backend.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QFile;

namespace qv {

// File access to server paths ("\\SRV\$JQ\..." or a local queue path) through the
// share backend. Failures throw QvError with the numbers Windows file calls give:
// 53 "File not found", 75 "Path/File access error", 76 "Path not found".
namespace ServerFiles {

inline constexpr int FileNotFound = ShareFileError::FileNotFound;
inline constexpr int PathFileAccessError = ShareFileError::PathFileAccessError;
inline constexpr int PathNotFound = ShareFileError::PathNotFound;

// The local path, or nothing when the share cannot be reached or has no local folder
// (a share reached over the network). Only for a caller that must hand a path to
// something outside the share calls and has a way without one; every read and write
// goes through the calls below.
std::optional<QString> localPath(const QString &serverPath);

bool folderExists(const QString &serverPath);
bool fileExists(const QString &serverPath);
// The folder can be opened and listed.
bool folderListable(const QString &serverPath);

// Names of the sub-folders whose names do not start with "." (in the order the file
// system gives them); throws QvError when the folder cannot be listed.
QStringList subFolders(const QString &serverPath);

// The most bytes read of a file that holds one short answer (`QPath`, a credential
// answer); what follows is ignored.
inline constexpr qint64 MaxAnswerFileBytes = 64 * 1024;

// Opens a local file for reading when it is a regular file, and only then: a named
// pipe or a device in the share would block the window or never end. Answers null
// otherwise, with `error` (when given) set to FileNotFound or PathFileAccessError.
std::unique_ptr<QFile> openRegularFile(const QString &local, int *error = nullptr);

// At most `maxBytes` from the start of a regular file; throws QvError 53 when it is
// missing and 75 when it cannot be read or is not a regular file.
QByteArray read(const QString &serverPath, qint64 maxBytes);
// At most `maxBytes` from `offset`, with the errors of read().
QByteArray readRange(const QString &serverPath, qint64 offset, qint64 maxBytes);

// Writes the whole file under a temporary name and renames it into place, so that a
// reader never sees half of it and a failed write leaves the old file; `ownerOnly`
// creates it readable by its owner only. Throws QvError 75 on failure.
enum class Access { Shared, OwnerOnly };
void writeAtomically(const QString &serverPath, const QByteArray &bytes, Access access = Access::Shared);

// Copies the local file `localSource` to `serverPath`, replacing a file of that name
// (an earlier copy) only once the new one is complete. Throws QvError with the
// system's description.
void copyFile(const QString &localSource, const QString &serverPath);

// Deletes the file; true when it is gone afterwards (also when it was never there).
bool remove(const QString &serverPath);

} // namespace ServerFiles
} // namespace qv
