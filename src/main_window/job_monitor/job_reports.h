#pragma once

#include "main_window/job_monitor/job_monitor_controls.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace qv {

class JobListModel;

// The most step tabs one job gets. The count comes from the server's progress text;
// a task has at most 99 steps (their numbers are two digits in the task file), so a
// larger number is a damaged file and must not build thousands of tabs.
inline constexpr int MaxReportStepTabs = 99;

// The most bytes of one report file that are shown; of a longer report the end is shown.
inline constexpr qint64 MaxReportBytes = qint64(512) << 20;

// The number after the first " Of " of a job's progress text ("Step 2 Of 5" gives 5),
// capped at MaxReportStepTabs; 0 without " Of " or a whole number after it.
int ReportStepCount(const QString &progress);

// One report tab: its caption and the full server path of its file. `readable` is
// false when the Task ID or the report-file name from the job's `Info.pmi` is no
// single path component: such a path is shown as not available and never opened.
struct ReportTab
{
    QString caption;
    QString path;
    bool readable = true;
};

// The tabs of one job row: "Task Report", "Diagnostic" and "Step 1" .. "Step n".
QList<ReportTab> JobReportTabs(const QString &curUser, const QString &taskId, const QString &reportFile,
                               int steps);

// The text the viewer shows for a report that cannot be shown.
QString ReportNotAvailableText(const QString &path);

// The job reports view under the job list: the tab strip `JobTab` (one tab per report
// file of the selected job), the viewer `RichTXT` and the up-down buttons `UpDown1`.
class JobReports : public QObject
{
    Q_OBJECT

public:
    // `curUser` answers the main window's CurUser (the listed task folder).
    JobReports(const JobMonitorControls &panes, JobListModel &list, std::function<QString()> curUser, QObject *parent = nullptr);

    // A click on a job row (-1: none): rebuilds the tabs and shows the task report.
    void ListView2_ItemClick(int row);
    // A click on a tab: loads the file of the selected tab into the viewer.
    void JobTab_Click();
    void UpDown1_DownClick();
    void UpDown1_UpClick();

    // Removes every tab and empties the viewer.
    void clear();

    int tabCount() const;
    QString tabCaption(int index) const;
    // The full path a tab stands for (its key).
    QString tabKey(int index) const;

private:
    void addTab(const ReportTab &tab);
    void removeTabsFrom(int first);
    void onCurrentTabChanged();

    JobMonitorControls m_panes;
    JobListModel &m_list;
    std::function<QString()> m_curUser;
    bool m_rebuilding = false;
    // Counts the showings of reports: a look at the share that returns to another count is stale.
    quint64 m_shown = 0;
};

} // namespace qv
