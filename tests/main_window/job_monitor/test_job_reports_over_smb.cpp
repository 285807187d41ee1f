// A job's reports over a real SMB share: the report tabs of a job row and the text of
// each report, read from the job's folder on the server.

#include "../../server_link/smb_link_fixture.h"
#include "main_window/job_monitor/job_monitor_controls.h"
#include "main_window/job_monitor/job_reports.h"
#include "main_window/job_monitor/report_view.h"
#include "server_link/job_list_model.h"
#include "server_link/job_loaders.h"
#include "server_link/job_monitor_view.h"

#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

using namespace qv;

// Follows a job's reports from the share to the viewer: the fixture's server gets a job, the share
// is connected, the loader fills the job list, a row click makes the tabs, and a click on a tab
// puts that file's text in the viewer. The order matters, because each stage works on what the one
// before it left on the server or in the shared state. The fixture, with its server, is made anew
// before a test and dropped after it.
class TestJobReportsOverSmb : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::SmbLinkFixture> f;

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::SmbLinkFixture>();
        QVERIFY2(f->started, qPrintable(f->why()));
    }
    void cleanup() { f.reset(); }

    void eachReportTabShowsItsFileFromTheShare()
    {
        f->server->addJob(peer::JobSpec{test::SmbLinkFixture::Domain, test::SmbLinkFixture::User,
                                        QStringLiteral("Nightly"), QStringLiteral("Completed"), 2, 2,
                                        QStringLiteral("NightlyReport")});
        QCOMPARE(ShareBackend::instance().connect(QStringLiteral("SRV"), test::SmbLinkFixture::Password,
                                                  test::SmbLinkFixture::User),
                 0);
        const QString taskKey = QStringLiteral("\\\\SRV\\$JQ\\QVTEST\\QVSMBTEST\\NIGHTLY");

        QWidget window;
        JobMonitorState state(&window);
        JobMonitorView::setInstance(&state);
        // The state lives on this function's stack, so the registered pointer is taken back on
        // every way out, including the early return of a failed check. The guard is declared after
        // the state and therefore runs before the state is destroyed.
        const auto unset = qScopeGuard([] { JobMonitorView::setInstance(nullptr); });
        JobMonitorControls controls;
        controls.Jobs = &window;
        controls.ListView2 = new QTreeView(&window);
        controls.ListView2->setModel(&state.jobList());
        controls.JobTab = new QTabWidget(&window);
        controls.RichTXT = new ReportView(&window);
        controls.UpDown1 = new QWidget(&window);
        JobReports reports(controls, state.jobList(), [&] { return taskKey; });

        state.setSelectedNodeKey(taskKey);
        QVERIFY(ListJobsOfProject(state, taskKey));
        QCOMPARE(state.jobList().rowCount(), 1);
        reports.ListView2_ItemClick(0);
        // Four tabs for this job: the task's report, the diagnostics, and the outputs of steps 1
        // and 2, in the order of `expected`.
        QCOMPARE(reports.tabCount(), 4);
        const QStringList expected{QStringLiteral("Task Nightly (000001)"),
                                   QStringLiteral("No diagnostics."), QStringLiteral("Output of step 1"),
                                   QStringLiteral("Output of step 2")};
        for (int tab = 0; tab < 4; ++tab) {
            controls.JobTab->setCurrentIndex(tab);
            reports.JobTab_Click();
            // The text may arrive after the click returns, so the check is repeated while events
            // run.
            QTRY_VERIFY2(controls.RichTXT->toPlainText().contains(expected.at(tab)),
                         qPrintable(controls.RichTXT->toPlainText()));
        }
        QVERIFY(f->prompts.messages().isEmpty());
    }
};

QTEST_MAIN(TestJobReportsOverSmb)
#include "test_job_reports_over_smb.moc"
