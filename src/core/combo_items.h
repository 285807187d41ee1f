#pragma once

#include <QString>

namespace qv {

// A combo field keeps its items in its definition, one per line, or names a text file
// that holds them: "ComboFromFile/:" followed by the file's path.

inline const QString ComboFromFilePrefix = QStringLiteral("ComboFromFile/:");

// The largest items file that is read, in bytes.
inline constexpr qint64 MaxComboFileSize = 1048576;

// True when `value` is the prefix (exactly, case-sensitive) followed by at least one character.
bool IsComboFromFile(const QString &value);

// For a file reference, the items read from the file (LoadLinesFromFile); any other
// value unchanged.
QString ResolveComboFromFile(const QString &value, bool firstLineOnly);

// The lines of a text file in the ANSI code page joined by LF, without a trailing LF;
// only the first line when `firstLineOnly`. Lines may end with CR LF, LF or CR.
// "" for an empty or missing file, one larger than MaxComboFileSize, or a read error.
QString LoadLinesFromFile(const QString &path, bool firstLineOnly);

} // namespace qv
