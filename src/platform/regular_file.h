#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QFile;

namespace qv {

// Why a file could not be opened for reading.
enum class OpenFailure { None, Missing, NotRegular, Other };

// Opens `path` for reading when it is a regular file, and only then: a named pipe or
// a device would block the opening window until a writer came, or never end. The
// file's kind is taken from what was opened, so nothing can be swapped in between.
// Answers null otherwise, with the reason in `failure` and the system's text in
// `errorText` (when given).
std::unique_ptr<QFile> openRegularFile(const QString &path, OpenFailure *failure = nullptr,
                                       QString *errorText = nullptr);

// At most `maxBytes` of the regular file `path` from `offset`, read straight through the
// system (a listing reads thousands of small files): the same test of the file's kind as
// openRegularFile, and no buffer larger than what the file holds. Nothing when the file
// cannot be opened or read, with the reason in `failure` (a failed read is Other).
std::optional<QByteArray> readRegularFile(const QString &path, qint64 offset, qint64 maxBytes,
                                          OpenFailure *failure = nullptr);

} // namespace qv
