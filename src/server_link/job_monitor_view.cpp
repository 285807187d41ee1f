/*
 * Keeps a single pointer to the installed job monitor and implements JobMonitorState, which
 * creates the tree and list models as its child objects and passes status text and timer requests
 * on as signals.
 */
#include "server_link/job_monitor_view.h"

#include "server_link/job_list_model.h"
#include "server_link/job_tree_model.h"

namespace qv {

namespace {
JobMonitorView *&installed()
{
    static JobMonitorView *view = nullptr;
    return view;
}
} // namespace

JobMonitorView *JobMonitorView::instance()
{
    return installed();
}

void JobMonitorView::setInstance(JobMonitorView *view)
{
    installed() = view;
}

JobMonitorState::JobMonitorState(QObject *parent)
    : QObject(parent)
    , m_tree(new JobTreeModel(this))
    , m_list(new JobListModel(this))
{
    m_tree->addRoot();
}

// Uninstalls itself only while still installed, so a monitor set later stays.
JobMonitorState::~JobMonitorState()
{
    if (JobMonitorView::instance() == this)
        JobMonitorView::setInstance(nullptr);
}

void JobMonitorState::setObjectCountText(const QString &text)
{
    m_objectCountText = text;
    Q_EMIT objectCountTextChanged(text);
}

void JobMonitorState::stopRefreshTimer()
{
    Q_EMIT refreshTimerStopRequested();
}

} // namespace qv
