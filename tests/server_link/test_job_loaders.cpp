/*
 * Exercises the loaders that turn remembered logon profiles and the server's folders into the job
 * monitor's tree and list. Profiles become server and user nodes, a user node is filled with its
 * task folders, and a task key fills the list with one row per readable Info.pmi. The loaders
 * share the monitor's two models and the last listed folder, which decides between updating rows
 * in place and starting afresh. Since share calls and scans let events run, several tests close
 * the monitor or start another listing in the middle of one and check who may still touch the
 * models.
 */
#include "core/settings_store.h"
#include "recording_main_window.h"
#include "server_link/job_list_model.h"
#include "server_link/job_loaders.h"
#include "server_link/job_monitor_view.h"
#include "server_link/job_tree_model.h"
#include "server_link/logon_session.h"
#include "server_link/request_files.h"
#include "server_link/server_paths.h"
#include "server_link_fixture.h"
#include "test_files.h"
#include "waiting_share_backend.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

using namespace qv;

namespace {

// A user key ends in a backslash and a task key does not; a task key is the user key followed by
// the folder name. Keys are upper case, while the folders on disk are in mixed case.
const QString UserKey = QStringLiteral("\\\\SRV\\$JQ\\CORP\\ANNA\\");
const QString TaskKey = QStringLiteral("\\\\SRV\\$JQ\\CORP\\ANNA\\NIGHTLY BACKUP");

// The last line gets its line end too, so a list of six strings becomes exactly six lines.
QByteArray infoFile(const QStringList &lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

// Gives one line for each of the six list columns, in column order. Tests cut it with mid(0, 5) to
// get a file that is one line short.
QStringList jobLines(const QString &task, const QString &id, const QString &status)
{
    return {QStringLiteral("Task Name....................: ") + task,
            QStringLiteral("Task ID......................: ") + id,
            QStringLiteral("Task Status..................: ") + status,
            QStringLiteral("Progress.....................: Step 1 Of 3"),
            QStringLiteral("Next Run Time................: "),
            QStringLiteral("Task Repetition..............: 0")};
}

} // namespace

// The models belong to the monitor, and the monitor and window are rebuilt for every row, so no
// tree node, list row or recorded call carries over to the next test.
class TestJobLoaders : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ServerLinkFixture> f;
    std::unique_ptr<test::RecordingMainWindow> window;
    // Also registered as the view's current instance, which the loaders without a monitor argument
    // work on.
    std::unique_ptr<JobMonitorState> monitor;

    // Mixed case on purpose: the loaders get the upper-case TaskKey and have to find this folder
    // through it.
    QString taskFolder() const { return f->srvFolder() + QStringLiteral("/Corp/Anna/Nightly Backup"); }

    // Can be called again for the same id to replace the file, since mkpath succeeds on an
    // existing folder. A failed QVERIFY here leaves only this helper; the calling test is marked
    // failed but runs on.
    void writeJob(const QString &id, const QStringList &lines)
    {
        QVERIFY(QDir().mkpath(taskFolder() + u'/' + id));
        QVERIFY(test::writeAll(taskFolder() + u'/' + id + QStringLiteral("/Info.pmi"), infoFile(lines)));
    }

    // Valid only while the monitor exists; the tests that destroy it must not call this
    // afterwards.
    JobListModel &list() { return monitor->jobList(); }
    JobTreeModel &tree() { return monitor->jobTree(); }

private Q_SLOTS:
    // Every test runs on the mapped folders and again with the share reached only
    // through the backend's file calls, as a share over the network is.
    void initTestCase_data() { test::addShareAccessRows(); }

    void init()
    {
        f = std::make_unique<test::ServerLinkFixture>();
        window = std::make_unique<test::RecordingMainWindow>();
        window->openKeys = QStringList{QStringLiteral("/open.qvf")};
        monitor = std::make_unique<JobMonitorState>();
        JobMonitorView::setInstance(monitor.get());
        // Clears the folder remembered from the previous test. Otherwise a listing of the same key
        // could be taken for a refresh.
        setLastJobListFolder(QString());
        QVERIFY(QDir().mkpath(taskFolder()));
        QVERIFY(QDir().mkpath(f->srvFolder() + QStringLiteral("/Corp/Anna/Report Export")));
        // A folder with a leading dot, which must not turn up among the task nodes.
        QVERIFY(QDir().mkpath(f->srvFolder() + QStringLiteral("/Corp/Anna/.Trash")));
    }

    // Goes against the order of creation: the monitor first, then the window, and last the
    // fixture.
    void cleanup()
    {
        monitor.reset();
        window.reset();
        f.reset();
    }

    // The separator is a slash and a backslash, and only the first two count, so a third one stays
    // in the user name. With one separator the server is already set when the split fails, while
    // domain and user keep "old".
    void profilesSplit_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("three parts") << "SRV/\\DOM/\\ANNA" << "True" << QStringList{"SRV", "DOM", "ANNA"};
        QTest::newRow("marker") << "SRV/\\$LOCALS$/\\ANNA" << "True" << QStringList{"SRV", "$LOCALS$", "ANNA"};
        QTest::newRow("separator in user") << "SRV/\\DOM/\\AN/\\NA" << "True" << QStringList{"SRV", "DOM", "AN/\\NA"};
        QTest::newRow("one separator") << "SRV/\\DOM" << "False" << QStringList{"SRV", "old", "old"};
        QTest::newRow("none") << "SRV" << "False" << QStringList{"old", "old", "old"};
    }

    void profilesSplit()
    {
        QFETCH(QString, profile);
        QFETCH(QString, result);
        QFETCH(QStringList, parts);
        // The starting value "old" makes visible which of the outputs the split has written.
        QString server = QStringLiteral("old"), domain = QStringLiteral("old"), user = QStringLiteral("old");
        QCOMPARE(SplitProfile(profile, server, domain, user), result);
        QCOMPARE((QStringList{server, domain, user}), parts);
        // All three parts are upper-cased when a profile is built, the marker domain included.
        QCOMPARE(LogonProfile(QStringLiteral("srv"), QStringLiteral("$locals$"), QStringLiteral("anna@corp")),
                 QStringLiteral("SRV/\\$LOCALS$/\\ANNA@CORP"));
    }

    void serversAndUsersFromProfiles()
    {
        // RememberProfile accepts the malformed entries as well; ExpJobs is what leaves them out.
        // The one without separators and the two with ".." as a domain or inside a user name give
        // no node.
        for (const QString &p : {QStringLiteral("SRV/\\CORP/\\BOB"), QStringLiteral("srv/\\corp/\\anna"),
                                 QStringLiteral("WS1/\\$LOCALS$/\\ANNA"), QStringLiteral("BROKEN"),
                                 QStringLiteral("SRV/\\../\\X"), QStringLiteral("SRV/\\CORP/\\A\\..")})
            QVERIFY(RememberProfile(p));
        QVERIFY(ExpJobs());
        QVERIFY(ExpJobs()); // a second run adds nothing

        const QString serverKey = QStringLiteral("\\\\SRV\\$JQ\\CORP\\");
        const QString localKey = QStringLiteral("$LOCALSERVER$\\$LOCALS$\\");
        // Six profiles give two server nodes: SRV/CORP and srv/corp are the same server, and WS1,
        // being this computer, gets the $LOCALSERVER$ key.
        QCOMPARE(tree().childKeys(JobTreeModel::RootKey), (QStringList{serverKey, localKey}));
        QCOMPARE(tree().text(serverKey), QStringLiteral("SRV(CORP)"));
        QCOMPARE(tree().text(localKey), QStringLiteral("WS1($LOCALS$)"));
        QCOMPARE(tree().tag(serverKey), QStringLiteral("JobServ"));
        QCOMPARE(tree().image(serverKey), QStringLiteral("Server"));
        // One server node per server and domain, its users sorted.
        QCOMPARE(tree().childKeys(serverKey), (QStringList{UserKey, serverKey + QStringLiteral("BOB\\")}));
        // The text keeps the spelling of the profile, while the key is upper case.
        QCOMPARE(tree().text(UserKey), QStringLiteral("anna"));
        QCOMPARE(tree().tag(UserKey), QStringLiteral("JobUser"));
        QCOMPARE(tree().image(UserKey), QStringLiteral("User"));
        QCOMPARE(tree().childKeys(localKey), QStringList{localKey + QStringLiteral("ANNA\\")});
        QVERIFY(f->prompts.messages().isEmpty());
        QVERIFY(TreeNodeExists(UserKey));
    }

    // An error inside the scan ends as a false result and one message without an icon, not as an
    // exception reaching the caller.
    void expJobsReportsAnError()
    {
        tree().clear(); // no root node to add servers under
        QVERIFY(RememberProfile(QStringLiteral("SRV/\\CORP/\\ANNA")));
        QVERIFY(!ExpJobs());
        QCOMPARE(f->prompts.messageTexts(),
                 QStringList{QStringLiteral("Error detected on \"ExpJobs\" function!\nElement not found")});
        QCOMPARE(f->prompts.messages().first().icon, MsgIcon::None);
    }

    void taskFoldersOfAUser()
    {
        QVERIFY(RememberProfile(QStringLiteral("SRV/\\CORP/\\ANNA")));
        QVERIFY(ExpJobs());
        ExpandJobUser(UserKey);
        const QString exportKey = UserKey + QStringLiteral("REPORT EXPORT");
        // Exactly two nodes: the folder .Trash, made in init, is not listed.
        QCOMPARE(tree().childKeys(UserKey), (QStringList{TaskKey, exportKey}));
        QCOMPARE(tree().text(TaskKey), QStringLiteral("Nightly Backup"));
        QCOMPARE(tree().tag(TaskKey), QStringLiteral("TaskProject"));
        QCOMPARE(tree().image(TaskKey), QStringLiteral("task"));
        QVERIFY(!tree().isMarked(TaskKey)); // marks live only during one run

        // On the server: one folder deleted, one new; the kept one keeps its node.
        QPersistentModelIndex kept(tree().indexOfKey(TaskKey));
        QVERIFY(QDir(f->srvFolder() + QStringLiteral("/Corp/Anna/Report Export")).removeRecursively());
        QVERIFY(QDir().mkpath(f->srvFolder() + QStringLiteral("/Corp/Anna/Archive")));
        ExpandJobUser(UserKey);
        // ARCHIVE comes first: the new folder is put into its sorted place, not at the end.
        QCOMPARE(tree().childKeys(UserKey), (QStringList{UserKey + QStringLiteral("ARCHIVE"), TaskKey}));
        QVERIFY(kept.isValid());
        QCOMPARE(kept.data(JobTreeModel::KeyRole).toString(), TaskKey);

        // Only user nodes are expanded.
        ExpandJobUser(QStringLiteral("\\\\SRV\\$JQ\\CORP\\"));
        ExpandJobUser(QStringLiteral("NO SUCH KEY"));
        // Still only ANNA below the server: neither the server key nor the unknown key has changed
        // the tree.
        QCOMPARE(tree().childCount(QStringLiteral("\\\\SRV\\$JQ\\CORP\\")), 1);
    }

    void aScanWhoseShareCallOutlivesItsMonitorStops()
    {
        QVERIFY(RememberProfile(QStringLiteral("SRV/\\CORP/\\ANNA")));
        QVERIFY(ExpJobs());
        test::WaitingShareBackend share(ShareBackend::instance());
        // Closes the monitor during the first share call. The view's instance is cleared before
        // the object is destroyed, so that it does not point to a dead monitor.
        share.waitAt(1, [&] {
            JobMonitorView::setInstance(nullptr);
            monitor.reset();
        });
        // Taken before the call, because the unique_ptr is empty once the scan returns. It must
        // not be followed after that.
        JobMonitorState *closing = monitor.get();
        ExpandJobUser(*closing, UserKey);
        QVERIFY(share.waited());
        QVERIFY(!monitor);
        // The count stays at 1: after the call in which its monitor died, the scan asks the share
        // for nothing more.
        QCOMPARE(share.calls(), 1);
    }

    void clickDuringAScanKeepsTheTaskFolders()
    {
        // The scan lets pending events run after each folder it adds; a click on the
        // same user node arriving then must not leave the scan without its marks.
        QVERIFY(RememberProfile(QStringLiteral("SRV/\\CORP/\\ANNA")));
        QVERIFY(ExpJobs());
        int nested = 0;
        // The expansion is queued rather than called directly, so it runs when the scan lets
        // events through and not in the middle of the model's insertion. The counter limits it to
        // the first row; otherwise every added row would queue another one.
        const auto connection = connect(&tree(), &QAbstractItemModel::rowsInserted, this, [&] {
            if (nested++ == 0)
                QMetaObject::invokeMethod(this, [] { ExpandJobUser(UserKey); }, Qt::QueuedConnection);
        });
        ExpandJobUser(UserKey);
        disconnect(connection);
        // Guards against an empty pass: without an inserted row no click would have been queued.
        QVERIFY(nested > 0);
        QCOMPARE(tree().childKeys(UserKey), (QStringList{TaskKey, UserKey + QStringLiteral("REPORT EXPORT")}));
        QVERIFY(!tree().isMarked(TaskKey));
    }

    // Five visible job folders and a hidden one give three rows. 000004 falls out with its five
    // lines, 000005 has no Info.pmi, and .000009 starts with a dot.
    void jobRowsFromInfoFiles()
    {
        writeJob(QStringLiteral("000001"), jobLines(QStringLiteral("Nightly Backup"), QStringLiteral("000001"),
                                                    QStringLiteral("Completed")));
        writeJob(QStringLiteral("000003"), jobLines(QStringLiteral("Nightly Backup"), QStringLiteral("000003"),
                                                    QStringLiteral("Failed > RC 8")));
        writeJob(QStringLiteral("000002"), jobLines(QStringLiteral("Nightly Backup"), QStringLiteral("000002"),
                                                    QStringLiteral("Cancelled - By User")));
        writeJob(QStringLiteral(".000009"), jobLines(QStringLiteral("Hidden"), QStringLiteral("000009"),
                                                     QStringLiteral("Completed")));
        writeJob(QStringLiteral("000004"), jobLines(QStringLiteral("Five"), QStringLiteral("000004"),
                                                    QStringLiteral("Completed")).mid(0, 5));
        QVERIFY(QDir().mkpath(taskFolder() + QStringLiteral("/000005"))); // no Info.pmi yet
        // The selected node is set first, as the user's click would do; the key passed on to
        // LoadNoItems below is the same.
        monitor->setSelectedNodeKey(TaskKey);

        QVERIFY(ListJobsOfProject(TaskKey));
        QCOMPARE(list().rowCount(), 3);
        // Sorted by the Task ID, descending; keyed Task ID & "-" & Task Name.
        QCOMPARE(list().key(0), QStringLiteral("000003-Nightly Backup"));
        QCOMPARE(list().key(1), QStringLiteral("000002-Nightly Backup"));
        QCOMPARE(list().key(2), QStringLiteral("000001-Nightly Backup"));
        QCOMPARE(list().text(0, 0), QStringLiteral("Nightly Backup"));
        QCOMPARE(list().text(0, 2), QStringLiteral("Failed > RC 8"));
        QCOMPARE(list().text(0, 3), QStringLiteral("Step 1 Of 3"));
        QCOMPARE(list().text(0, 4), QString());
        // "Failed" and "Cancelled" statuses turn red whatever text follows them, and "Completed"
        // does not.
        QVERIFY(list().isRed(0));
        QVERIFY(list().isRed(1));
        QVERIFY(!list().isRed(2));
        // Only the status cell is coloured; the cell beside it in the same row has no foreground
        // at all.
        QCOMPARE(list().data(list().index(0, 2), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
        QVERIFY(!list().data(list().index(0, 3), Qt::ForegroundRole).isValid());
        QCOMPARE(list().headerText(4), QStringLiteral("Next Run Time"));
        QCOMPARE(monitor->objectCountText(), QStringLiteral("3 object(s)"));
        QCOMPARE(window->calls, (QStringList{QStringLiteral("SetLText:"), QStringLiteral("LoadNoItems:") + TaskKey +
                                                                                QStringLiteral(":0")}));
        QCOMPARE(LastJobListFolder(), TaskKey);
        QVERIFY(JobListItemExists(QStringLiteral("000001-Nightly Backup")));
        // A skipped job must not be found by its key either.
        QVERIFY(!JobListItemExists(QStringLiteral("000004-Five")));
    }

    // The share is case-sensitive in the test but a server may write the name in another case, so
    // the loader has to look for it without regard to case.
    void infoFileNameIgnoresCase()
    {
        QVERIFY(QDir().mkpath(taskFolder() + QStringLiteral("/000008")));
        QVERIFY(test::writeAll(taskFolder() + QStringLiteral("/000008/INFO.PMI"),
                               infoFile(jobLines(QStringLiteral("T"), QStringLiteral("000008"), QStringLiteral("Done")))));
        QVERIFY(ListJobsOfProject(TaskKey));
        QCOMPARE(list().rowCount(), 1);
        QCOMPARE(list().key(0), QStringLiteral("000008-T"));
    }

    // Opening a pipe for reading blocks until someone opens it for writing, and nobody does here.
    // The loader must therefore look at the kind of file before it opens it, or the listing would
    // hang.
    void anInfoFileThatIsNoRegularFileIsSkipped()
    {
        writeJob(QStringLiteral("000001"), jobLines(QStringLiteral("Nightly Backup"), QStringLiteral("000001"),
                                                    QStringLiteral("Completed")));
        QVERIFY(QDir().mkpath(taskFolder() + QStringLiteral("/000002")));
        const QString pipe = taskFolder() + QStringLiteral("/000002/Info.pmi");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(ListJobsOfProject(TaskKey));
        QCOMPARE(list().rowCount(), 1);
        QCOMPARE(list().key(0), QStringLiteral("000001-Nightly Backup"));
    }

    // The text before the first dot becomes the column header and the text after the colon and
    // blank becomes the value. For "Status......: Waiting" that is "Status" and "Waiting"; a line
    // ending at the colon gives an empty value.
    void infoLineRules_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("row");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("headers");
        const QStringList six = jobLines(QStringLiteral("T"), QStringLiteral("7"), QStringLiteral("Waiting"));
        QTest::newRow("six lines") << six << 6 << true
                                   << QStringList{"T", "7", "Waiting", "Step 1 Of 3", "", "0"}
                                   << QStringList{"Task Name", "Task ID", "Task Status", "Progress", "Next Run Time",
                                                  "Task Repetition"};
        // Five lines for six columns give no row at all, not a row with an empty last cell.
        QTest::newRow("five lines") << six.mid(0, 5) << 6 << false << QStringList() << QStringList();
        QTest::newRow("value ends at colon")
            << QStringList{"Name.: T", "ID.: 7", "Status......:", "a.: 1", "b.: 2", "c.: 3"} << 3 << true
            << QStringList{"T", "7", ""} << QStringList{"Name", "ID", "Status"};
        QTest::newRow("value after colon and blank")
            << QStringList{"Name.: T", "ID.: 7", "Status......: Waiting", "", "", ""} << 3 << true
            << QStringList{"T", "7", "Waiting"} << QStringList{"Name", "ID", "Status"};
        // Empty lines and lines without "." count as lines but set nothing.
        QTest::newRow("lines without dots")
            << QStringList{"Name.: T", "ID.: 7", "no dot: here", "", "x", "y"} << 3 << true
            << QStringList{"T", "7", ""} << QStringList{"Name", "ID", "Task Status"};
        // The list has four columns, so the lines E, F and G are beyond them and change neither
        // texts nor headers.
        QTest::newRow("four columns read on")
            << QStringList{"Name.: T", "ID.: 7", "S.: ok", "P.: p", "E.: e", "F.: f", "G.: g"} << 4 << true
            << QStringList{"T", "7", "ok", "p"} << QStringList{"Name", "ID", "S", "P"};
    }

    void infoLineRules()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, columns);
        QFETCH(bool, row);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, headers);
        // The number of headers sets the number of columns, and the loader fills only those.
        // Starting from the design headers shows which ones a line has replaced: "no dot: here"
        // leaves "Task Status" standing.
        list().setHeaders(JobListModel::designHeaders().mid(0, columns));
        writeJob(QStringLiteral("7"), lines);
        QVERIFY(ListJobsOfProject(TaskKey));
        QCOMPARE(list().rowCount(), row ? 1 : 0);
        if (!row)
            return;
        // The key puts the ID before the name, the reverse of their column order: "7" and "T" give
        // "7-T".
        QCOMPARE(list().key(0), texts[1] + u'-' + texts[0]);
        for (int c = 0; c < columns; ++c) {
            QCOMPARE(list().text(0, c), texts[c]);
            QCOMPARE(list().headerText(c), headers[c]);
        }
    }

    void refreshUpdatesRowsInPlace()
    {
        writeJob(QStringLiteral("000001"), jobLines(QStringLiteral("Nightly Backup"), QStringLiteral("000001"),
                                                    QStringLiteral("Failed - RC 8")));
        writeJob(QStringLiteral("000002"), jobLines(QStringLiteral("Nightly Backup"), QStringLiteral("000002"),
                                                    QStringLiteral("Running")));
        QVERIFY(ListJobsOfProject(TaskKey));
        // Follows one row through the refresh; it would turn invalid if the list were rebuilt.
        QPersistentModelIndex running(list().index(list().rowOfKey(QStringLiteral("000002-Nightly Backup")), 0));
        QVERIFY(list().isRed(list().rowOfKey(QStringLiteral("000001-Nightly Backup"))));

        // The spies start after the first listing, so they count only what the refresh does.
        QSignalSpy resets(&list(), &QAbstractItemModel::modelReset);
        QSignalSpy removed(&list(), &QAbstractItemModel::rowsRemoved);
        writeJob(QStringLiteral("000001"), jobLines(QStringLiteral("Nightly Backup"), QStringLiteral("000001"),
                                                    QStringLiteral("Completed")));
        writeJob(QStringLiteral("000002"), jobLines(QStringLiteral("Nightly Backup"), QStringLiteral("000002"),
                                                    QStringLiteral("Completed")));
        QVERIFY(ListJobsOfProject(TaskKey));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(removed.count(), 0);
        QVERIFY(running.isValid());
        QCOMPARE(running.sibling(running.row(), 2).data().toString(), QStringLiteral("Completed"));
        // The red of "Failed" has to be taken back when the same row becomes "Completed".
        QVERIFY(!list().isRed(list().rowOfKey(QStringLiteral("000001-Nightly Backup"))));

        // A vanished job goes; an Info.pmi cut to five lines drops its row too.
        QVERIFY(QDir(taskFolder() + QStringLiteral("/000002")).removeRecursively());
        // Only now are rows removed: 000002 has lost its folder, while the row of 000001 stays.
        QVERIFY(ListJobsOfProject(TaskKey));
        QCOMPARE(list().rowCount(), 1);
        QCOMPARE(list().key(0), QStringLiteral("000001-Nightly Backup"));
        writeJob(QStringLiteral("000001"), jobLines(QStringLiteral("Nightly Backup"), QStringLiteral("000001"),
                                                    QStringLiteral("Completed")).mid(0, 5));
        QVERIFY(ListJobsOfProject(TaskKey));
        QCOMPARE(list().rowCount(), 0);
    }

    // The key differs from the last listed folder, so the model is reset once and not compared row
    // by row. An empty task folder still counts as listed, with true and no rows.
    void anotherFolderStartsAFreshList()
    {
        writeJob(QStringLiteral("000001"), jobLines(QStringLiteral("Nightly Backup"), QStringLiteral("000001"),
                                                    QStringLiteral("Completed")));
        QVERIFY(ListJobsOfProject(TaskKey));
        QSignalSpy resets(&list(), &QAbstractItemModel::modelReset);
        QVERIFY(ListJobsOfProject(UserKey + QStringLiteral("REPORT EXPORT")));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(list().rowCount(), 0);
        QCOMPARE(LastJobListFolder(), UserKey + QStringLiteral("REPORT EXPORT"));
    }

    // A share call waits with timers running: the monitor may close, or another listing
    // run, before it returns.
    void aListingWhoseShareCallOutlivesItsMonitorStops_data()
    {
        QTest::addColumn<int>("waitingCall");
        // Call 1 looks at the folder, 2 lists it, 3 reads the jobs' Info.pmi together.
        QTest::newRow("folder looked at") << 1;
        QTest::newRow("folder listed") << 2;
        QTest::newRow("the jobs read") << 3;
    }
    // The monitor is destroyed during each of the three share calls in turn, and the listing must
    // notice it before it touches the models again.
    void aListingWhoseShareCallOutlivesItsMonitorStops()
    {
        QFETCH(int, waitingCall);
        // Two jobs, yet there are only three calls, because both Info.pmi files are read in the
        // third.
        for (const char *id : {"000001", "000002"})
            writeJob(QLatin1String(id), jobLines(QStringLiteral("Nightly Backup"), QLatin1String(id),
                                                 QStringLiteral("Completed")));
        test::WaitingShareBackend share(ShareBackend::instance());
        share.waitAt(waitingCall, [&] {
            JobMonitorView::setInstance(nullptr);
            monitor.reset();
        });
        JobMonitorState *closing = monitor.get();
        QVERIFY(!ListJobsOfProject(*closing, TaskKey));
        QVERIFY(share.waited());
        QVERIFY(!monitor);
        // The listing ends with the call it was waiting in: closing at call 2, for instance, means
        // that call 3 is not made.
        QCOMPARE(share.calls(), waitingCall);
    }

    void aListingOvertakenByAnotherLeavesTheListToIt_data()
    {
        QTest::addColumn<int>("waitingCall");
        QTest::newRow("folder looked at") << 1;
        QTest::newRow("folder listed") << 2;
        QTest::newRow("the jobs read") << 3;
    }
    // The second listing runs to its end inside a share call of the first. The first then has to
    // give up with false, or it would mix Nightly Backup jobs into the other folder's list.
    void aListingOvertakenByAnotherLeavesTheListToIt()
    {
        QFETCH(int, waitingCall);
        for (const char *id : {"000001", "000002"})
            writeJob(QLatin1String(id), jobLines(QStringLiteral("Nightly Backup"), QLatin1String(id),
                                                 QStringLiteral("Completed")));
        const QString exportFolder = f->srvFolder() + QStringLiteral("/Corp/Anna/Report Export/000007");
        QVERIFY(QDir().mkpath(exportFolder));
        QVERIFY(test::writeAll(exportFolder + QStringLiteral("/Info.pmi"),
                               infoFile(jobLines(QStringLiteral("Report Export"), QStringLiteral("000007"),
                                                 QStringLiteral("Waiting")))));
        // A different folder from the outer listing's, so rows left by the wrong one can be
        // recognized by their ID.
        const QString exportKey = UserKey + QStringLiteral("REPORT EXPORT");
        test::WaitingShareBackend share(ShareBackend::instance());
        bool inner = false;
        share.waitAt(waitingCall, [&] { inner = ListJobsOfProject(exportKey); });
        QVERIFY(!ListJobsOfProject(TaskKey));
        // Proves that the inner listing really ran and succeeded; otherwise the checks below would
        // say nothing about overtaking.
        QVERIFY(inner);
        // Only the folder listed last is in the list, as that listing left it.
        QCOMPARE(list().rowCount(), 1);
        QCOMPARE(list().text(0, 1), QStringLiteral("000007"));
        QCOMPARE(LastJobListFolder(), exportKey);
        QCOMPARE(monitor->objectCountText(), QStringLiteral("1 object(s)"));
    }

    // A missing folder ends the listing with false, empties the list and asks once for the refresh
    // timer to stop, so that the vanished folder is not polled on.
    void vanishedTaskFolderIsReported()
    {
        writeJob(QStringLiteral("000001"), jobLines(QStringLiteral("Nightly Backup"), QStringLiteral("000001"),
                                                    QStringLiteral("Completed")));
        QVERIFY(ListJobsOfProject(TaskKey));
        QSignalSpy stopped(monitor.get(), &JobMonitorState::refreshTimerStopRequested);
        // Drops the calls of the first listing, so that the last entry below comes from the failed
        // one. Its key is empty, as there is no folder left to name.
        window->calls.clear();
        QVERIFY(QDir(taskFolder()).removeRecursively());
        QVERIFY(!ListJobsOfProject(TaskKey));
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(list().rowCount(), 0);
        QCOMPARE(monitor->objectCountText(), QStringLiteral("0 object(s)"));
        QCOMPARE(window->calls.last(), QStringLiteral("LoadNoItems::0"));
    }

    // The parts are written as they are found. Without "(" both outputs keep their old values;
    // without ")" the server is already SRV while the domain is still "d". The result is "Err" in
    // both cases.
    void serverUserOfNode_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("domain");
        QTest::newRow("task node") << " My Tasks\\SRV(DOM)\\ANNA\\TASK1" << "ANNA" << "SRV" << "DOM";
        QTest::newRow("user node") << " My Tasks\\SRV($LOCALS$)\\ANNA" << "ANNA" << "SRV" << "$LOCALS$";
        QTest::newRow("no parenthesis") << " My Tasks\\SRV" << "Err" << "s" << "d";
        QTest::newRow("no closing") << " My Tasks\\SRV(DOM" << "Err" << "SRV" << "d";
    }

    void serverUserOfNode()
    {
        QFETCH(QString, path);
        QFETCH(QString, user);
        QFETCH(QString, server);
        QFETCH(QString, domain);
        QString s = QStringLiteral("s"), d = QStringLiteral("d");
        QCOMPARE(ServerUserOfNode(path, s, d), user);
        QCOMPARE(s, server);
        QCOMPARE(d, domain);
        // The blank in front of the paths above is part of the root node's own text, so the rows
        // match what the tree really delivers.
        QCOMPARE(tree().fullPath(JobTreeModel::RootKey), QStringLiteral(" My Tasks"));
    }

    // Sends the same job a command along both ways: as a request that the server carries out at
    // its next tick, and as a direct call to the local server object.
    void holdReachesTheServerAndShowsOnRefresh()
    {
        const QString id = f->server->addJob({QStringLiteral("CORP"), QStringLiteral("ANNA"),
                                              QStringLiteral("Nightly Backup"), QStringLiteral("Running"), 3, 1, {}});
        QVERIFY(ListJobsOfProject(TaskKey));
        // The row key is also what names the job in the command.
        const QString key = id + QStringLiteral("-Nightly Backup");
        QCOMPARE(list().text(list().rowOfKey(key), 2), QStringLiteral("Running"));
        WriteTaskCommand(QStringLiteral("SRV"), QStringLiteral("Hold"), key);
        // The command takes effect only here; the list shows "Held" after the next listing, not by
        // itself.
        f->server->tick();
        QVERIFY(ListJobsOfProject(TaskKey));
        QCOMPARE(list().text(list().rowOfKey(key), 2), QStringLiteral("Held"));
        QCOMPARE(f->server->log(), QStringList{QStringLiteral("Hold ") + key});

        // The local server object acts on the same jobs.
        auto state = std::make_shared<peer::FakeLocalServerState>();
        state->server = f->server.get();
        peer::FakeLocalServerRegistration registration(state);
        std::unique_ptr<LocalServerTask> object = LocalServerFactory::create();
        // No tick is needed: the object changes the job during the call, and the next listing
        // already reads the new status.
        object->CancelTask(key);
        QVERIFY(ListJobsOfProject(TaskKey));
        QCOMPARE(list().text(list().rowOfKey(key), 2), QStringLiteral("Cancelled - By User"));
        QVERIFY(list().isRed(list().rowOfKey(key)));
    }

    void localServerFoldersAreFoundThroughUpperCaseKeys()
    {
        // On this computer the keys are upper-cased local queue paths.
        auto state = std::make_shared<peer::FakeLocalServerState>();
        state->server = f->server.get();
        peer::FakeLocalServerRegistration registration(state);
        // Clears the kept queue path, so that a value from before the registration is not used for
        // the keys.
        setCachedServPath(QString());
        writeJob(QStringLiteral("000001"), jobLines(QStringLiteral("Nightly Backup"), QStringLiteral("000001"),
                                                    QStringLiteral("Completed")));
        QVERIFY(RememberProfile(QStringLiteral("WS1/\\CORP/\\ANNA")));
        QVERIFY(ExpJobs());
        const QString userKey = QStringLiteral("$LOCALSERVER$\\CORP\\ANNA\\");
        ExpandJobUser(userKey);
        // The task key is the real queue path in upper case and does not begin with the user
        // node's $LOCALSERVER$ key, unlike the keys on a remote server.
        const QString taskKey = (f->server->localQueueRoot() + QStringLiteral("CORP\\ANNA\\Nightly Backup")).toUpper();
        // On failure the message lists the keys that are there, which shows at once how they
        // differ.
        QVERIFY2(tree().exists(taskKey), qPrintable(tree().childKeys(userKey).join(u',')));
        QVERIFY(ListJobsOfProject(taskKey));
        QCOMPARE(list().rowCount(), 1);
        QVERIFY(f->prompts.messages().isEmpty());
    }

    // The loader keeps no list of its own: the answer depends on the keys that init gave to the
    // recording window.
    void openedFilesAskTheMainWindow()
    {
        QVERIFY(OpenedFileItemExists(QStringLiteral("/open.qvf")));
        QVERIFY(!OpenedFileItemExists(QStringLiteral("/other.qvf")));
    }
};

// Runs without a display; the models and the QColor values compared above need no QGuiApplication.
QTEST_GUILESS_MAIN(TestJobLoaders)
#include "test_job_loaders.moc"
