#include "main_window/job_monitor/job_reports.h"

#include "core/common_helpers.h"
#include "platform/ansi_codec.h"
#include "server_link/job_list_model.h"
#include "server_link/queue_request.h"
#include "main_window/job_monitor/report_view.h"
#include "desktop/tool_images.h"
#include "platform/qv_error.h"
#include "platform/share_backend.h"
#include "server_link/server_files.h"

#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace qv {

namespace {

const QString TaskReportCaption = QStringLiteral("Task Report");
const QString DiagnosticCaption = QStringLiteral("Diagnostic");

// Columns of the job list the reports are named from.
constexpr int TaskIdColumn = 1;
constexpr int ProgressColumn = 3;
constexpr int ReportFileColumn = 10;

const char *const KeyProperty = "key";
const char *const ReadableProperty = "readable";

// A report on the server, read in ranges through the share.
class ShareReportFile final : public ReportSource
{
public:
    ShareReportFile(QString path, qint64 size)
        : m_path(std::move(path))
        , m_size(size)
    {
    }
    qint64 size() override { return m_size; }
    bool readAt(qint64 offset, qint64 count, QByteArray &out) override
    {
        try {
            out = ServerFiles::readRange(m_path, offset, count);
            return true;
        } catch (const QvError &) {
            return false;
        }
    }

private:
    QString m_path;
    qint64 m_size;
};

} // namespace

int ReportStepCount(const QString &progress)
{
    const qsizetype of = progress.indexOf(QLatin1String(" Of "));
    if (of < 0)
        return 0;
    bool ok = false;
    const qlonglong n = progress.mid(of + 4).trimmed().toLongLong(&ok);
    if (!ok || n <= 0)
        return 0;
    return int(qMin<qlonglong>(n, MaxReportStepTabs));
}

QList<ReportTab> JobReportTabs(const QString &curUser, const QString &taskId, const QString &reportFile, int steps)
{
    const QString folder = AddBackslash(curUser) + taskId + u'\\';
    // The Task ID and the report name come from a file the server writes; each must
    // stay one name inside the task folder, or the path could point anywhere.
    const bool idOk = isValidPathComponent(taskId);
    auto tab = [&](const QString &caption, const QString &file) {
        return ReportTab{caption, folder + file, idOk && isValidPathComponent(file)};
    };
    QList<ReportTab> tabs;
    tabs << tab(TaskReportCaption, reportFile + QStringLiteral(".txt"));
    tabs << tab(DiagnosticCaption, QStringLiteral("Diag1.txt"));
    for (int i = 1; i <= qMin(steps, MaxReportStepTabs); ++i)
        tabs << tab(QStringLiteral("Step ") + QString::number(i), QStringLiteral("Step%1.txt").arg(i));
    return tabs;
}

QString ReportNotAvailableText(const QString &path)
{
    return QStringLiteral("File ") + path + QStringLiteral(" needed for screen diagnostic is not available!");
}

JobReports::JobReports(const JobMonitorControls &panes, JobListModel &list, std::function<QString()> curUser, QObject *parent)
    : QObject(parent)
    , m_panes(panes)
    , m_list(list)
    , m_curUser(std::move(curUser))
{
    connect(m_panes.JobTab, &QTabWidget::currentChanged, this, &JobReports::onCurrentTabChanged);
    if (auto *up = m_panes.UpDown1->findChild<QToolButton *>(QStringLiteral("Up")))
        connect(up, &QToolButton::clicked, this, &JobReports::UpDown1_UpClick);
    if (auto *down = m_panes.UpDown1->findChild<QToolButton *>(QStringLiteral("Down")))
        connect(down, &QToolButton::clicked, this, &JobReports::UpDown1_DownClick);
}

void JobReports::addTab(const ReportTab &tab)
{
    // The tab strip shows no pages of its own: the viewer below it shows the report.
    auto *page = new QWidget;
    page->setProperty(KeyProperty, tab.path);
    page->setProperty(ReadableProperty, tab.readable);
    m_panes.JobTab->addTab(page, ToolImages::themed(ToolImages::tabIconName()), tab.caption);
}

void JobReports::removeTabsFrom(int first)
{
    QTabWidget *tabs = m_panes.JobTab;
    while (tabs->count() > first) {
        QWidget *page = tabs->widget(tabs->count() - 1);
        tabs->removeTab(tabs->count() - 1);
        delete page;
    }
}

void JobReports::clear()
{
    ++m_shown;
    m_rebuilding = true;
    removeTabsFrom(0);
    m_rebuilding = false;
    m_panes.RichTXT->clear();
}

int JobReports::tabCount() const
{
    return m_panes.JobTab->count();
}

QString JobReports::tabCaption(int index) const
{
    return m_panes.JobTab->tabText(index);
}

QString JobReports::tabKey(int index) const
{
    const QWidget *page = m_panes.JobTab->widget(index);
    return page ? page->property(KeyProperty).toString() : QString();
}

void JobReports::ListView2_ItemClick(int row)
{
    ++m_shown;
    m_rebuilding = true;
    if (m_list.rowCount() == 0) {
        // An empty list keeps only the two fixed tabs, named by their captions.
        removeTabsFrom(0);
        addTab({TaskReportCaption, TaskReportCaption, false});
        addTab({DiagnosticCaption, DiagnosticCaption, false});
        m_rebuilding = false;
        return;
    }
    if (row < 0 || row >= m_list.rowCount()) {
        m_rebuilding = false;
        return;
    }
    const int steps = ReportStepCount(m_list.text(row, ProgressColumn));
    const QList<ReportTab> tabs =
        JobReportTabs(m_curUser(), m_list.text(row, TaskIdColumn), m_list.text(row, ReportFileColumn), steps);
    removeTabsFrom(0);
    m_panes.RichTXT->clear();
    for (const ReportTab &tab : tabs)
        addTab(tab);
    m_panes.JobTab->setCurrentIndex(0);
    m_rebuilding = false;
    JobTab_Click();
}

void JobReports::onCurrentTabChanged()
{
    if (!m_rebuilding)
        JobTab_Click();
}

void JobReports::JobTab_Click()
{
    ReportView *viewer = m_panes.RichTXT;
    if (m_list.rowCount() == 0) {
        m_rebuilding = true;
        removeTabsFrom(2);
        m_rebuilding = false;
        viewer->clear();
        return;
    }
    const QWidget *page = m_panes.JobTab->currentWidget();
    if (!page)
        return;
    const QString path = page->property(KeyProperty).toString();
    const bool readable = page->property(ReadableProperty).toBool();
    const QString notAvailable = ReportNotAvailableText(path);
    // The look at the file lets timers run (the refresh tick may list the jobs again
    // and show another row's reports, or clear them): a look that returns to a newer
    // showing, or to a pane that is gone, shows nothing.
    const quint64 shown = ++m_shown;
    const QPointer<JobReports> self(this);
    const QPointer<ReportView> view(viewer);
    std::optional<ShareEntry> entry;
    try {
        // Only a regular file is read: a pipe or a device would never end.
        if (readable)
            entry = ShareBackend::instance().stat(path);
    } catch (...) {
        entry.reset();
    }
    if (!self || !view || shown != m_shown)
        return;
    if (entry && entry->kind == ShareEntry::Kind::File) {
        // The end of a report is what the user wants to see first; a long
        // report shows it at once and goes on reading the rest.
        try {
            viewer->showSource(std::make_unique<ShareReportFile>(path, entry->size), MaxReportBytes, notAvailable);
            return;
        } catch (...) {
            if (!self || !view || shown != m_shown)
                return;
        }
    }
    viewer->setPlainText(notAvailable);
}

void JobReports::UpDown1_DownClick()
{
    m_panes.RichTXT->moveToEnd();
}

void JobReports::UpDown1_UpClick()
{
    m_panes.RichTXT->moveToStart();
}

} // namespace qv
