#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

// File access to server paths ("\\SRV\$JQ\..." or a local queue path) through the
// share backend. Failures throw QvError with the numbers Windows file calls give:
// 53 "File not found", 75 "Path/File access error", 76 "Path not found".
namespace ServerFiles {

inline constexpr int FileNotFound = 53;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;

// The local path, or nothing when the share cannot be reached.
std::optional<QString> localPath(const QString &serverPath);

bool folderExists(const QString &serverPath);
bool fileExists(const QString &serverPath);
// The folder can be opened and listed.
bool folderListable(const QString &serverPath);

// Names of the sub-folders whose names do not start with "." (in the order the file
// system gives them); throws QvError when the folder cannot be listed.
QStringList subFolders(const QString &serverPath);
// The same for a folder already given as a local path.
QStringList localSubFolders(const QString &local);

// The whole file; throws QvError.
QByteArray read(const QString &serverPath);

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
