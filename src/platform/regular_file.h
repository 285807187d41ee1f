#pragma once

#include <QString>

#include <memory>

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

} // namespace qv
