/*
 * Switches the main window between its views from one table, whose rows say what happens to each
 * pane and bar and where the focus goes. applyViewState carries out a row and returns it, leaving
 * helpContext to the caller.
 */
#include "main_window/frame/view_switching.h"

#include "main_window/frame/main_panes.h"

#include <QWidget>

namespace qv {

namespace {

constexpr Show H = Show::Hidden;
constexpr Show S = Show::Shown;
constexpr Show K = Show::Keep;

//                        FoldersPic ExV1 Jobs Frame1 Frame2 Frame3 Frame4 help  focus
constexpr ViewStateRow Views[] = {
    {avDocument, H, K, K, S, H, H, H, 0, FocusTo::Keep},
    {avExplorer, S, S, H, H, H, H, S, 1001, FocusTo::ExplorerView},
    {avTask, H, K, K, H, S, H, H, 0, FocusTo::Keep},
    {avJobs, S, H, S, H, H, S, H, 1002, FocusTo::JobMonitor},
};

void set(QWidget *widget, Show show)
{
    // Keep leaves the widget as the previous view had it: going from avJobs to avTask hides
    // FoldersPic and Frame3 and shows Frame2, but Jobs and ExV1 are not touched.
    if (show == Show::Keep || !widget)
        return;
    widget->setVisible(show == Show::Shown);
}

} // namespace

std::span<const ViewStateRow> viewStateTable()
{
    return Views;
}

const ViewStateRow &viewState(ActiveView view)
{
    // The view's value is the index, so the rows must stand in the order of the ActiveView values;
    // the view field of the row is not compared.
    return Views[view];
}

const ViewStateRow &applyViewState(MainPanes &panes, ActiveView view)
{
    const ViewStateRow &row = viewState(view);
    set(panes.FoldersPic, row.foldersPic);
    set(panes.ExV1, row.exV1);
    set(panes.Jobs, row.jobs);
    set(panes.Frame1, row.frame1);
    set(panes.Frame2, row.frame2);
    set(panes.Frame3, row.frame3);
    set(panes.Frame4, row.frame4);
    if (row.foldersPic == Show::Shown)
        panes.FoldersPic->raise();
    if (row.focus == FocusTo::ExplorerView)
        panes.ExV1->setFocus();
    else if (row.focus == FocusTo::JobMonitor)
        panes.Jobs->setFocus();
    return row;
}

} // namespace qv
