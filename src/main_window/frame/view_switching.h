#pragma once

#include "main_window/frame/active_view.h"

#include <span>

namespace qv {

class MainPanes;

// What one view shows and hides of the main window.
enum class Show : quint8 { Hidden, Shown, Keep };
enum class FocusTo : quint8 { Keep, ExplorerView, JobMonitor };

struct ViewStateRow
{
    ActiveView view;
    Show foldersPic;
    Show exV1;
    Show jobs;
    Show frame1; // document bars
    Show frame2; // task bar
    Show frame3; // job monitor bar
    Show frame4; // explorer address bar
    int helpContext; // 0: unchanged
    FocusTo focus;
};

std::span<const ViewStateRow> viewStateTable();
const ViewStateRow &viewState(ActiveView view);

// Shows and hides the panes and bars of `view` and gives the focus where the view
// wants it; returns the row applied.
const ViewStateRow &applyViewState(MainPanes &panes, ActiveView view);

} // namespace qv
