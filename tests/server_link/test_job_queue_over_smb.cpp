// The job queue over a real SMB share: the job tree's task folders, the job list read
// from the jobs' Info.pmi files, and Hold and Resume requests that the simulated server
// takes from `$InQ` and shows in the next listing.

#include "platform/share_backend.h"
#include "server_link/job_list_model.h"
#include "server_link/job_loaders.h"
#include "server_link/job_monitor_view.h"
#include "server_link/job_tree_model.h"
#include "server_link/logon_session.h"
#include "server_link/request_files.h"
#include "smb_link_fixture.h"

#include <QTest>

using namespace qv;

namespace {

// The user key ends in a backslash and a task key does not, so a task key is its user's key plus
// the folder name. The folder name is in upper case here, although the tree shows it as Nightly.
const QString UserKey = QStringLiteral("\\\\SRV\\$JQ\\QVTEST\\QVSMBTEST\\");
const QString NightlyKey = UserKey + QStringLiteral("NIGHTLY");

} // namespace

class TestJobQueueOverSmb : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::SmbLinkFixture> f;
    // Goes before the fixture in cleanup. The view holds a plain pointer to it, so that pointer is
    // cleared first.
    std::unique_ptr<JobMonitorState> monitor;

    // Valid only between init and cleanup, while the monitor exists.
    JobListModel &list() { return monitor->jobList(); }
    JobTreeModel &tree() { return monitor->jobTree(); }
    // Finds a job by the id in column 1, because its row can change from one listing to the next.
    // It gives -1 for an id that is not listed, so callers must ask for one that is.
    int rowOf(const QString &taskId)
    {
        for (int row = 0; row < list().rowCount(); ++row)
            if (list().text(row, 1) == taskId)
                return row;
        return -1;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::SmbLinkFixture>();
        QVERIFY2(f->started, qPrintable(f->why()));
        monitor = std::make_unique<JobMonitorState>();
        JobMonitorView::setInstance(monitor.get());
        // The last folder is kept outside the monitor state, so a new monitor does not clear it.
        // It is emptied before and after each test so that none starts from another's folder.
        setLastJobListFolder(QString());
        using peer::JobSpec;
        const QString d = test::SmbLinkFixture::Domain, u = test::SmbLinkFixture::User;
        // Ids follow the order of adding: the completed job becomes 000001 and the running one
        // 000002. The tests below depend on this. Export adds a second task folder.
        f->server->addJob(JobSpec{d, u, QStringLiteral("Nightly"), QStringLiteral("Completed"), 3, 3, {}});
        f->server->addJob(JobSpec{d, u, QStringLiteral("Nightly"), QStringLiteral("Running"), 3, 1, {}});
        f->server->addJob(JobSpec{d, u, QStringLiteral("Export"), QStringLiteral("Waiting"), 2, 0, {}});
        // The share is connected as the logon connects it.
        QCOMPARE(ShareBackend::instance().connect(QStringLiteral("SRV"), test::SmbLinkFixture::Password,
                                                  test::SmbLinkFixture::User),
                 0);
        QVERIFY(RememberProfile(QStringLiteral("SRV/\\QVTEST/\\QVSMBTEST")));
    }
    void cleanup()
    {
        JobMonitorView::setInstance(nullptr);
        monitor.reset();
        f.reset();
        setLastJobListFolder(QString());
    }

    void theJobTreeListsTheUsersTaskFolders()
    {
        QVERIFY(ExpJobs());
        QVERIFY(tree().childKeys(QStringLiteral("\\\\SRV\\$JQ\\QVTEST\\")).contains(UserKey));
        ExpandJobUser(UserKey);
        // EXPORT comes first although its job was added last, so the order is not that of adding.
        QCOMPARE(tree().childKeys(UserKey), (QStringList{UserKey + QStringLiteral("EXPORT"), NightlyKey}));
        QCOMPARE(tree().text(NightlyKey), QStringLiteral("Nightly"));
        QVERIFY(f->prompts.messages().isEmpty());
    }

    void theJobListReadsEveryInfoFile()
    {
        monitor->setSelectedNodeKey(NightlyKey);
        QVERIFY(ListJobsOfProject(NightlyKey));
        QCOMPARE(list().rowCount(), 2);
        // The newest job is in row 0. Its key joins id and task name, while column 1 holds the id
        // alone.
        QCOMPARE(list().key(0), QStringLiteral("000002-Nightly"));
        QCOMPARE(list().text(0, 2), QStringLiteral("Running"));
        QCOMPARE(list().text(1, 2), QStringLiteral("Completed"));
        QCOMPARE(list().text(0, 3), QStringLiteral("Step 1 Of 3"));
        QVERIFY(f->prompts.messages().isEmpty());
    }

    void holdAndResumeReachTheServerAndShowInTheList()
    {
        monitor->setSelectedNodeKey(NightlyKey);
        QVERIFY(ListJobsOfProject(NightlyKey));
        // The key is taken once and used for both requests, so it must stay valid across the
        // listings in between.
        const QString key = list().key(rowOf(QStringLiteral("000002")));
        WriteTaskCommand(QStringLiteral("SRV"), QStringLiteral("Hold"), key);
        // The request lies in $InQ under its final name until the server takes it.
        QVERIFY(ShareBackend::instance().stat(TaskCommandFile(QStringLiteral("SRV"), QStringLiteral("Hold"), key)));
        f->server->tick();
        QVERIFY(!ShareBackend::instance().stat(TaskCommandFile(QStringLiteral("SRV"), QStringLiteral("Hold"), key)));
        // The list changes only when it is read again, so each request needs a tick and then a new
        // listing.
        QVERIFY(ListJobsOfProject(NightlyKey));
        QCOMPARE(list().text(rowOf(QStringLiteral("000002")), 2), QStringLiteral("Held"));

        WriteTaskCommand(QStringLiteral("SRV"), QStringLiteral("Resume"), key);
        f->server->tick();
        QVERIFY(ListJobsOfProject(NightlyKey));
        // A resumed job goes to Waiting, not back to the Running it had before the hold. Job
        // 000001 shows that the request touched only the job it named.
        QCOMPARE(list().text(rowOf(QStringLiteral("000002")), 2), QStringLiteral("Waiting"));
        QCOMPARE(list().text(rowOf(QStringLiteral("000001")), 2), QStringLiteral("Completed"));
    }
};

QTEST_MAIN(TestJobQueueOverSmb)
#include "test_job_queue_over_smb.moc"
