#pragma once

#include <QtGlobal>

namespace qv {

// The kind of the active view, kept in the main window's ToolInt.
enum ActiveView : quint8 {
    avDocument = 0, // a document window is active; the main pane is hidden
    avExplorer = 1, // the explorer pane is the current view
    avTask = 2,     // a task window is active; the main pane is hidden
    avJobs = 3,     // the job monitor pane is the current view
};

} // namespace qv
