#pragma once

#include "filerc/filerc_command.h"

#include <QString>

namespace qv {

// Runs one parsed line against its file: existence, size, attributes, opening, the
// search for the N-th match and the value behind it. Returns the output line when the
// line sets its return code, else an empty text; leaves its summary in fileRcMessage().
QString EvaluateFileRcLine(qint32 lineNumber, FileRcCommand &command);

// The value test behind a match: empty when it holds or when there is none, else the
// failure text.
QString CompareFileRcValue(qint32 fileNumber, qint64 matchPosition, bool useUpperCase, const QString &searchText,
                           qint32 offset, qint32 length, const QString &operator1, const QString &text1,
                           qint32 number1, const QString &operator2, const QString &text2, qint32 number2);

// " <line> RC=<code>" in exactly 12 characters, its first one "-" before the step or
// "+" after it.
QString FileRcResultPrefix(qint32 lineNumber, qint32 returnCode, bool afterStep);

// Values above this many bytes are not read ("Value not found").
inline constexpr qint32 MaxValueLength = 1024 * 1024;

} // namespace qv
