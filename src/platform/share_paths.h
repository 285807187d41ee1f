#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace qv {

// Windows share paths ("\\SRV\$JQ\a\b") taken apart, and their components found
// below a local folder.

// True for either of the separators a Windows path may use.
bool isShareSeparator(QChar c);

// Resolves `relative` (components separated by "\" or "/") below the existing local
// folder `base`, matching each component case-insensitively against what exists.
// Nothing for a "." or ".." component or an empty one (except a trailing separator).
std::optional<QString> resolveLocalComponents(const QString &base, const QString &relative);

// True when `windowsPath` starts with two separators (a share path).
bool isSharePath(const QString &windowsPath);

// A path "\\SERVER\$JQ[\inside]" (either separator) taken apart; `hasInside` tells
// "\\SERVER\$JQ\" (an empty inside) from "\\SERVER\$JQ".
struct QueueSharePath
{
    QString server;
    QString inside;
    bool hasInside = false;
};
// Nothing for a path on any other share, or without a server.
std::optional<QueueSharePath> splitQueueSharePath(const QString &windowsPath);
// The components of `inside` (one trailing separator names the folder itself); nothing
// when one is empty, "." or "..".
std::optional<QStringList> shareComponents(QStringView inside);

} // namespace qv
