#pragma once

#include "explorer_controls/explorer_contract.h"

namespace qv {

// The explorer controls' view of a server's share: lists folders and reads documents
// through the share backend, so that a share reached over SMB (no local folder) shows
// in the server folder view as a mounted one does, and its credentials never leave
// the program.
class ShareFolderListing final : public shelvix::FolderListingProvider
{
public:
    std::optional<QList<shelvix::ListedEntry>> list(const QString &folder) override;
    std::optional<shelvix::ListedEntry> stat(const QString &location) override;
    std::optional<QByteArray> read(const QString &location, qint64 maxBytes) override;
};

} // namespace qv
