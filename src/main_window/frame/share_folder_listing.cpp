/*
 * Answers the explorer controls' questions about a share by calling the single ShareBackend and
 * copying its entries into the controls' own entry type. Each call stands alone, keeps the wait
 * cursor up until it returns, and turns a QvError into an empty optional, so that exception does
 * not reach the controls.
 */
#include "main_window/frame/share_folder_listing.h"

#include "platform/qv_error.h"
#include "platform/share_backend.h"
#include "server_link/wait_cursor.h"

namespace qv {

namespace {

shelvix::ListedEntry listed(const ShareEntry &entry)
{
    shelvix::ListedEntry e;
    e.name = entry.name;
    switch (entry.kind) {
    case ShareEntry::Kind::File:
        e.kind = shelvix::ListedEntry::Kind::File;
        break;
    case ShareEntry::Kind::Folder:
        e.kind = shelvix::ListedEntry::Kind::Folder;
        break;
    // An entry that is neither file nor folder is still listed, as Other, instead of being
    // dropped.
    default:
        e.kind = shelvix::ListedEntry::Kind::Other;
        break;
    }
    e.size = entry.size;
    e.modified = entry.modified;
    return e;
}

} // namespace

std::optional<QList<shelvix::ListedEntry>> ShareFolderListing::list(const QString &folder)
{
    WaitCursor wait;
    try {
        QList<shelvix::ListedEntry> entries;
        for (const ShareEntry &entry : ShareBackend::instance().list(folder))
            entries << listed(entry);
        // An empty folder gives an empty list, which the caller can tell from the nullopt of a
        // failed listing.
        return entries;
    } catch (const QvError &) {
        return std::nullopt; // the view says the folder cannot be shown
    }
}

std::optional<shelvix::ListedEntry> ShareFolderListing::stat(const QString &location)
{
    WaitCursor wait;
    try {
        // Here nullopt has two meanings the caller cannot tell apart: the backend has no such
        // entry, or the call failed.
        if (const std::optional<ShareEntry> entry = ShareBackend::instance().stat(location))
            return listed(*entry);
    } catch (const QvError &) {
    }
    return std::nullopt;
}

std::optional<QByteArray> ShareFolderListing::read(const QString &location, qint64 maxBytes)
{
    WaitCursor wait;
    try {
        return ShareBackend::instance().read(location, 0, maxBytes);
    } catch (const QvError &) {
        return std::nullopt;
    }
}

} // namespace qv
