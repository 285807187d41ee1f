#pragma once

#include <functional>
#include <utility>

namespace qv {

// The explorer pane's folder tree follows changes of the file system on its own. A
// dialog that creates folders and files on a share while it is open (the submission
// dialog) switches that off until it closes, so that the tree does not rescan the
// share under it. The main window installs the sink that sets the tree's `AutoUpdate`;
// without a sink the switch goes nowhere.
using FolderTreeAutoUpdateSink = std::function<void(bool autoUpdate)>;

namespace detail {
inline FolderTreeAutoUpdateSink &folderTreeAutoUpdateSink()
{
    static FolderTreeAutoUpdateSink sink;
    return sink;
}
} // namespace detail

inline void setFolderTreeAutoUpdateSink(FolderTreeAutoUpdateSink sink)
{
    detail::folderTreeAutoUpdateSink() = std::move(sink);
}

inline void setFolderTreeAutoUpdate(bool autoUpdate)
{
    if (const auto &sink = detail::folderTreeAutoUpdateSink())
        sink(autoUpdate);
}

} // namespace qv
