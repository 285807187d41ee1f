#pragma once

#include <QString>

namespace qv {

// Moves a file to a new name in the same folder without ever replacing a file that
// already holds that name (MoveFile without MOVEFILE_REPLACE_EXISTING). Uses the
// kernel's no-replace rename; where the file system lacks it, a hard link to the new
// name followed by removing the old one, which fails just the same on a taken name.
struct NoReplaceRenameResult
{
    // OutcomeUnknown: the rename was sent and its answer lost (a share over the network);
    // the file may have its new name or its old one.
    enum class Status { Renamed, NameTaken, Failed, OutcomeUnknown };
    Status status = Status::Failed;
    QString description; // the system's text when Failed or OutcomeUnknown
};

enum class RenameWay {
    Native,   // the kernel's no-replace rename, falling back to the link where it is missing
    LinkOnly, // the fallback alone (file systems without the native call)
};

NoReplaceRenameResult renameNoReplace(const QString &from, const QString &to, RenameWay way = RenameWay::Native);

} // namespace qv
