// The job tree and the job list of the main window: node clicks, the share check, the
// caption over an empty list, the column sort and the refresh timer. Timers are driven
// by calling the tick slot.

#include "job_monitor_fixture.h"
#include "main_window/job_monitor/job_reports.h"
#include "main_window/frame/main_panes.h"
#include "main_window/job_monitor/report_view.h"
#include "server_link/job_list_model.h"
#include "server_link/job_monitor_view.h"
#include "server_link/job_tree_model.h"
#include "server_link/password_request_dialog.h"
#include "core/common_helpers.h"
#include "fake_local_server.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QHeaderView>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>

using namespace qv;

namespace {
// Compared as whole text wherever the list has no rows, so a new wording in the view has to be
// repeated here.
const QString NoItems = QStringLiteral("There are no items to show in this view.");
}

// Clicks through the job tree against a fake server and checks what the panes, the list and the
// refresh timer show afterwards. init() builds a fresh fixture for each test, with the share still
// unconnected and three Nightly jobs in place. A test then remembers a profile, loads the window
// and clicks the user node before a task folder, because the user click is what lists the task
// folders as child nodes. Dialogs and popup menus are answered by callbacks set on the monitor, so
// such a callback has to be set before the click that opens one.
class TestJobMonitor : public test::JobMonitorTest
{
    Q_OBJECT


    // Opens the tree down to `key`, top first. Not expandAll(): that one runs the expand
    // handler, whose waits let events run, in the middle of the view's own layout.
    void expandTo(const QString &key)
    {
        // Collects only the ancestors: the walk up ends at the empty parent key, and prepending
        // puts the top node first. The node for the key itself stays as it is.
        QStringList above;
        for (QString k = tree().parentKey(key); !k.isEmpty(); k = tree().parentKey(k))
            above.prepend(k);
        // Each index is looked up by key just before its use, so none is held across an expand.
        for (const QString &k : std::as_const(above))
            p().TreeView1->expand(tree().indexOfKey(k));
    }

    // Anna's logon is remembered and her server's share connected.
    void loadWithAnna(bool connect = true)
    {
        // A profile is server, domain and user, parted by a slash and a backslash. A failed check
        // returns from this helper only; the calling test is marked as failed but runs on.
        QVERIFY(RememberProfile(QStringLiteral("SRV/\\CORP/\\ANNA")));
        // Has to come before the user node is clicked. Without a connection the click ends in the
        // password dialog, as refusedLogonAsksForThePassword shows. A result of 0 means connected.
        if (connect)
            QCOMPARE(f->backend.connect(QStringLiteral("SRV"), QStringLiteral("secret"), QStringLiteral("CORP\\ANNA")), 0);
        f->load();
        QVERIFY(tree().exists(test::JobMonitorFixture::UserKey));
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so a test may
    // change jobs, folders and settings without putting them back.
    void init()
    {
        f = std::make_unique<test::JobMonitorFixture>();
        // Makes the share refuse access until a logon has connected it; the tests about passwords
        // and connections rest on this.
        f->server->setNeedsConnection(true);
        // These two folders hold no jobs. Report Export must still show up as a task folder, while
        // .Trash must be left out.
        QDir().mkpath(f->taskFolder(QStringLiteral("Report Export")));
        QDir().mkpath(f->taskFolder(QStringLiteral(".Trash")));
        // The order of these calls counts: jobs are numbered as they are added, so Finished
        // becomes 000001, Failed 000002 and Running 000003. The expected columns below rely on it.
        f->addJob(QStringLiteral("Nightly"), QStringLiteral("Finished"), 3, 3);
        f->addJob(QStringLiteral("Nightly"), QStringLiteral("Failed - RC 8"), 3, 2);
        f->addJob(QStringLiteral("Nightly"), QStringLiteral("Running"), 3, 1);
    }
    // Runs after a failed test too, so no fixture is carried over into the next one.
    void cleanup() { f.reset(); }

    // A user node has task folders in the tree but no jobs of its own, so the list stays empty
    // under its caption and the refresh timer stays off.
    void userNodeListsItsTaskFolders()
    {
        loadWithAnna();
        const QString user = test::JobMonitorFixture::UserKey;
        monitor().clickNode(user);

        QCOMPARE(p().Label9->text(), QStringLiteral("Quorvane Server: SRV"));
        QCOMPARE(p().Label8->text(), QStringLiteral("User Name: ANNA"));
        QCOMPARE(p().Label7->text(), QStringLiteral("Domain: CORP"));
        QCOMPARE(w().CurUser(), user);
        QCOMPARE(p().StatusPanel2->text(), user);
        QVERIFY(w().ServerShareConnected());
        QCOMPARE(monitor().listServer(), QStringLiteral("SRV"));
        // Hidden folders are no task folders.
        QCOMPARE(tree().childKeys(user), (QStringList{f->taskKey(QStringLiteral("Nightly")),
                                                      f->taskKey(QStringLiteral("Report Export"))}));
        QCOMPARE(tree().tag(f->taskKey(QStringLiteral("Nightly"))), QStringLiteral("TaskProject"));
        QCOMPARE(list().rowCount(), 0);
        QCOMPARE(p().ListV1Text->text(), NoItems);
        QVERIFY(!p().ListV1Text->isHidden());
        QVERIFY(!w().Timer2()->isActive());
        QVERIFY(f->prompts.prompts().isEmpty());
        // The caption sits centred over the list, as wide as its text.
        const QRect caption = p().ListV1Text->geometry();
        const QRect listArea = p().ListView2->geometry();
        // Centres are whole pixels and the halving rounds, so an odd difference in width may shift
        // them by one.
        QVERIFY(qAbs(caption.center().x() - listArea.center().x()) <= 1);
        QVERIFY(caption.width() < listArea.width());
        // Laying out the panes again must keep the caption centred, not only the first showing of
        // it.
        w().LayoutPanes(0, true);
        QVERIFY(qAbs(p().ListV1Text->geometry().center().x() - p().ListView2->geometry().center().x()) <= 1);
    }

    // The profile names the computer WS1, but the tree files it under the $LOCALSERVER$ key, and
    // the jobs are read from a local queue root instead of a share.
    void serverOnThisComputerNeverTriesTheShare()
    {
        auto state = std::make_shared<peer::FakeLocalServerState>();
        state->server = f->server.get();
        // The state holds a plain pointer to the fixture's server. Both locals end with this
        // function, before cleanup() destroys that server.
        peer::FakeLocalServerRegistration registration(state);
        const QString local = QStringLiteral("$LOCALS$");
        peer::JobSpec job{local, QStringLiteral("ANNA"), QStringLiteral("Local Task"), QStringLiteral("Waiting"), 1, 0, {}};
        f->server->addJob(job);
        QVERIFY(RememberProfile(QStringLiteral("WS1/\\$LOCALS$/\\ANNA")));
        f->load();
        const QString user = QStringLiteral("$LOCALSERVER$\\$LOCALS$\\ANNA\\");
        QVERIFY(tree().exists(user));
        // Turns an unexpected password dialog into a test failure instead of letting it wait for
        // input.
        monitor().setDialogRunner([](QDialog &) { QFAIL("no password is asked for this computer"); });

        monitor().clickNode(user);
        QVERIFY(w().ServerShareConnected());
        QCOMPARE(f->backend.connectionCount(QStringLiteral("WS1")), 0);
        // Here the status bar shows the real folder under the local queue root. For a share the
        // node key is itself the path, so there the two texts are equal.
        QCOMPARE(p().StatusPanel2->text(), f->server->localQueueRoot() + QStringLiteral("$LOCALS$\\ANNA\\"));
        const QStringList tasks = tree().childKeys(user);
        // Checked before first() is called below, which must not be used on an empty list.
        QCOMPARE(tasks.size(), 1);
        monitor().clickNode(tasks.first());
        QCOMPARE(column(0), QStringList{"Local Task"});
        QVERIFY(f->prompts.prompts().isEmpty());
    }

    void taskFolderListsItsJobs()
    {
        loadWithAnna();
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        const QString task = f->taskKey(QStringLiteral("Nightly"));
        monitor().clickNode(task);

        QCOMPARE(w().CurUser(), task);
        QCOMPARE(p().StatusPanel2->text(), task);
        // Newest job first; failed rows red in their first three columns.
        QCOMPARE(column(1), (QStringList{"000003", "000002", "000001"}));
        QCOMPARE(column(2), (QStringList{"Running", "Failed - RC 8", "Finished"}));
        QCOMPARE(list().isRed(0), false);
        QCOMPARE(list().isRed(1), true);
        // Reads the colour through the model's foreground role, as the view does, in addition to
        // the isRed() flag. Column 2 is the last of the three red ones.
        QCOMPARE(list().data(list().index(1, 2), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(p().StatusPanel1->text(), QStringLiteral("3 object(s)"));
        QVERIFY(p().ListV1Text->isHidden());
        QVERIFY(w().Timer2()->isActive());
        // The interval is in milliseconds: with nothing stored the setting reads 10 seconds, which
        // gives 10000.
        QCOMPARE(w().Timer2()->interval(), 10000);
        // The first job's reports are shown.
        QCOMPARE(monitor().selectedRow(), 0);
        QCOMPARE(w().reports().tabCount(), 5);
        QCOMPARE(p().RichTXT->toPlainText(), QStringLiteral("Task Nightly (000003)\nStatus: Running\n"));
    }

    void rootAndServerNodesResetTheMonitor_data()
    {
        QTest::addColumn<QString>("node");
        QTest::newRow("root") << JobTreeModel::RootKey;
        QTest::newRow("server") << test::JobMonitorFixture::ServerKey;
    }
    // Fills the list and starts the timer first, so that the empty values checked afterwards can
    // only come from the click on the root or server node.
    void rootAndServerNodesResetTheMonitor()
    {
        QFETCH(QString, node);
        loadWithAnna();
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        monitor().clickNode(f->taskKey(QStringLiteral("Nightly")));
        QCOMPARE(list().rowCount(), 3);
        // Both counters already hold calls from loading and connecting, so the test compares
        // against their values from before the click.
        const int expJobsBefore = f->services.expJobsCalls;
        const int connectionsBefore = f->backend.connectionCount(QStringLiteral("SRV"));

        monitor().clickNode(node);
        QCOMPARE(list().rowCount(), 0);
        QCOMPARE(p().ListV1Text->text(), NoItems);
        QCOMPARE(w().CurUser(), QString());
        QCOMPARE(p().StatusPanel2->text(), QString());
        QCOMPARE(p().StatusPanel1->text(), QStringLiteral("0 object(s)"));
        QCOMPARE(p().Label9->text(), QStringLiteral("Quorvane Server: "));
        QCOMPARE(w().reports().tabCount(), 0);
        QVERIFY(!w().Timer2()->isActive());
        QVERIFY(!monitor().isTimerEnabled());
        // Only the root lists the stored connections again; neither tries the share.
        QCOMPARE(f->services.expJobsCalls, expJobsBefore + (node == JobTreeModel::RootKey ? 1 : 0));
        QCOMPARE(f->backend.connectionCount(QStringLiteral("SRV")), connectionsBefore);
    }

    // Tells an update in place from a rebuild. A persistent index follows its row through updates
    // and moves, and turns invalid once the row is removed.
    void clickingTheListedFolderKeepsItsRows()
    {
        loadWithAnna();
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        const QString task = f->taskKey(QStringLiteral("Nightly"));
        monitor().clickNode(task);
        // Row 2 is job 000001, since the newest job comes first. Its status is changed next.
        const QPersistentModelIndex kept = list().index(2, 0);
        QVERIFY(f->server->setJobStatus(QStringLiteral("000001-Nightly"), QStringLiteral("Archived")));

        monitor().clickNode(task);
        QVERIFY(kept.isValid()); // updated in place, not cleared and rebuilt
        QCOMPARE(list().text(kept.row(), 2), QStringLiteral("Archived"));

        // Another folder starts from an empty list.
        f->addJob(QStringLiteral("Report Export"), QStringLiteral("Waiting"));
        // Changing folders clears the old rows, which is what makes the kept index invalid.
        monitor().clickNode(f->taskKey(QStringLiteral("Report Export")));
        QVERIFY(!kept.isValid());
        QCOMPARE(column(0), QStringList{"Report Export"});
    }

    // An interval of 0 switches off the ticking but not the monitoring: the folder stays selected
    // and enabled, ready for a later interval.
    void refreshIntervalZeroNeverTicks()
    {
        loadWithAnna();
        w().setRFTimer(0);
        // The fallback passed here is 10, so reading 0 proves that the value was really stored.
        QCOMPARE(f->services.regSetting("Settings", "RefTimer", "10"), QStringLiteral("0"));
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        monitor().clickNode(f->taskKey(QStringLiteral("Nightly")));
        // Two separate states: isTimerEnabled() says that a folder is being watched, while Timer2
        // runs only if the interval is above 0 as well.
        QVERIFY(monitor().isTimerEnabled());
        QVERIFY(!w().Timer2()->isActive());
        QCOMPARE(int(w().RFTimer()), 0);

        // A new interval applies to the folder already selected.
        w().setRFTimer(45);
        // No node is clicked in between; setting 45 alone starts the timer, at 45 x 1000 = 45000
        // ms.
        QVERIFY(w().Timer2()->isActive());
        QCOMPARE(w().Timer2()->interval(), 45000);
        QCOMPARE(int(w().RFTimer()), 45);
        QCOMPARE(int(w().RegTimer()), 45);
        w().setRFTimer(0);
        QVERIFY(!w().Timer2()->isActive());
    }

    // The upper limit is tested from both sides: 255 is kept, while 256 falls back to 10, as do a
    // negative number and plain text.
    void storedIntervalOutOfRangeReadsTen_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("seconds");
        QTest::newRow("number") << "255" << 255;
        QTest::newRow("above a byte") << "256" << 10;
        QTest::newRow("negative") << "-1" << 10;
        QTest::newRow("text") << "often" << 10;
    }
    void storedIntervalOutOfRangeReadsTen()
    {
        QFETCH(QString, stored);
        QFETCH(int, seconds);
        // Written before load(), so the window starts with the stored text and both getters have
        // to give the corrected number.
        SaveRegSetting(QStringLiteral("Settings"), QStringLiteral("RefTimer"), stored);
        f->load();
        QCOMPARE(int(w().RegTimer()), seconds);
        QCOMPARE(int(w().RFTimer()), seconds);
    }

    // Guards against a tick nested inside a node click. The click lets events run before it has
    // listed the new folder, so a tick let through at that point would fill the list from the old
    // one.
    void tickDuringNodeClickIsSkipped()
    {
        loadWithAnna();
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        monitor().clickNode(f->taskKey(QStringLiteral("Report Export")));
        QCOMPARE(list().rowCount(), 0);

        // The click lets pending events run; a tick waiting there must not list the
        // folder the click is leaving.
        bool ticked = false;
        QString listedDuringTick;
        // Queued, so it runs only when the click below lets events through; no other event loop
        // turns before then. The ticked flag proves that this did happen.
        QMetaObject::invokeMethod(
            &monitor(),
            [&] {
                ticked = true;
                monitor().Timer2_Timer();
                // Still Report Export here, which shows that the tick arrived before the click had
                // listed Nightly.
                listedDuringTick = LastJobListFolder();
            },
            Qt::QueuedConnection);
        monitor().clickNode(f->taskKey(QStringLiteral("Nightly")));
        QVERIFY(ticked);
        QCOMPARE(monitor().skippedTicks(), 1);
        QCOMPARE(listedDuringTick, f->taskKey(QStringLiteral("Report Export")));
        QCOMPARE(list().rowCount(), 3);

        // Once the click is done, ticks list again.
        f->addJob(QStringLiteral("Nightly"), QStringLiteral("Waiting"));
        // Three jobs plus the new one give 4 rows, and the count of skipped ticks stays at 1
        // because no click is under way.
        monitor().Timer2_Timer();
        QCOMPARE(list().rowCount(), 4);
        QCOMPARE(monitor().skippedTicks(), 1);
    }

    // The tick itself finds that the folder is gone. It then stops the timer and also clears the
    // enabled flag, unlike an interval of 0, and it reports nothing to the user.
    void deletedTaskFolderEmptiesTheListAndStopsTheTimer()
    {
        loadWithAnna();
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        monitor().clickNode(f->taskKey(QStringLiteral("Nightly")));
        QVERIFY(w().Timer2()->isActive());

        QVERIFY(QDir(f->taskFolder(QStringLiteral("Nightly"))).removeRecursively());
        monitor().Timer2_Timer();
        QCOMPARE(list().rowCount(), 0);
        QVERIFY(!w().Timer2()->isActive());
        QVERIFY(!monitor().isTimerEnabled());
        QCOMPARE(p().ListV1Text->text(), NoItems);
        QVERIFY(!p().ListV1Text->isHidden());
        QCOMPARE(p().StatusPanel1->text(), QStringLiteral("0 object(s)"));
        QVERIFY(f->prompts.prompts().isEmpty());
    }

    void columnClicksSortAndTheNextFillSortsByTaskId()
    {
        loadWithAnna();
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        monitor().clickNode(f->taskKey(QStringLiteral("Nightly")));

        // The order is by text: "Failed" comes before "Finished" because a sorts before i, and
        // "Running" comes last.
        monitor().ListView2_ColumnClick(2); // status, ascending
        QCOMPARE(column(2), (QStringList{"Failed - RC 8", "Finished", "Running"}));
        monitor().ListView2_ColumnClick(2); // again: descending
        QCOMPARE(column(2), (QStringList{"Running", "Finished", "Failed - RC 8"}));

        // A fill drops the chosen status order and goes back to Task ID, newest first.
        monitor().Timer2_Timer();
        QCOMPARE(column(1), (QStringList{"000003", "000002", "000001"}));
        // Right after a fill the Task ID header turns the order round.
        monitor().ListView2_ColumnClick(1);
        QCOMPARE(column(1), (QStringList{"000001", "000002", "000003"}));
    }

    // A server that cannot be reached gives one message and no password dialog: a fixed sentence
    // followed by the system's text for error 53. The user node then stays without children.
    void unknownServerShowsTheSystemText()
    {
        QVERIFY(RememberProfile(QStringLiteral("NOPE/\\CORP/\\ANNA")));
        f->load();
        const QString user = QStringLiteral("\\\\NOPE\\$JQ\\CORP\\ANNA\\");
        monitor().clickNode(user);
        QCOMPARE(f->prompts.messageTexts(),
                 QStringList{QStringLiteral("Cannot connect to NOPE.\n\n") + GetSystemErrorText(53)});
        QCOMPARE(f->prompts.messages().at(0).icon, MsgIcon::Exclamation);
        QVERIFY(!w().ServerShareConnected());
        QCOMPARE(tree().childCount(user), 0);
    }

    // The dialog shows a domain account with its domain in front, but an account of the server
    // itself by user name alone, without the $LOCALS$ marker.
    void refusedLogonAsksForThePassword_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("dialogUser");
        QTest::newRow("domain account") << "SRV/\\CORP/\\ANNA" << "CORP\\ANNA";
        QTest::newRow("account of the server") << "SRV/\\$LOCALS$/\\ANNA" << "ANNA";
    }
    // No connection is made beforehand, so the click on the user node is refused and opens the
    // dialog. Leaving it through Command2 must end quietly, with no share, no folders and no
    // message.
    void refusedLogonAsksForThePassword()
    {
        QFETCH(QString, profile);
        QFETCH(QString, dialogUser);
        QVERIFY(RememberProfile(profile));
        f->load();
        QString seenUser, seenPrompt;
        // Runs in place of showing the dialog. The widgets are found by object name, and
        // findChild() gives null for an unknown one, so renaming them in the dialog breaks this
        // callback.
        monitor().setDialogRunner([&](QDialog &dialog) {
            seenUser = dialog.findChild<QLineEdit *>(QStringLiteral("Text1"))->text();
            seenPrompt = dialog.findChild<QLabel *>(QStringLiteral("Label3"))->text();
            dialog.findChild<QPushButton *>(QStringLiteral("Command2"))->click();
        });
        QString server, domain, user;
        // The answer is the text "True", not a bool, and the three parts come back through the
        // arguments.
        QVERIFY(SplitProfile(profile, server, domain, user) == QLatin1String("True"));
        // Built from the split parts, so the same code finds the node for both data rows.
        const QString userKey = JobUserKey(server, domain, user);
        monitor().clickNode(userKey);

        QCOMPARE(seenUser, dialogUser);
        QCOMPARE(seenPrompt, QStringLiteral("Please enter your password for connection to SRV:"));
        QVERIFY(!w().ServerShareConnected());
        QCOMPARE(tree().childCount(userKey), 0);
        QCOMPARE(list().rowCount(), 0);
        QVERIFY(f->prompts.prompts().isEmpty());
    }

    void rightClickOnTheTreeShowsTheTreeCommands()
    {
        loadWithAnna();
        QStringList offered;
        // Stands in for showing the menu and notes what the user would see: object names, with a
        // dash for each visible separator. Hidden actions are skipped.
        monitor().setPopupRunner([&](QMenu &menu) {
            for (QAction *a : menu.actions())
                if (a->isVisible())
                    offered << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        });
        const QModelIndex user = tree().indexOfKey(test::JobMonitorFixture::UserKey);
        // An item under a collapsed parent has an empty rectangle, so its ancestors must be open
        // before its centre can be clicked.
        expandTo(test::JobMonitorFixture::UserKey);
        monitor().TreeView1_MouseDown(Qt::RightButton, p().TreeView1->visualRect(user).center());
        // Framed by the menu's first and last separator, the inner ones hidden.
        QCOMPARE(offered, (QStringList{"-", "mnuJobViewFolder", "mnuJobClear", "-"}));
        // The click selected the node under the pointer and ran for it.
        QCOMPARE(w().CurUser(), test::JobMonitorFixture::UserKey);
        // Every item is back in the menu bar's menu.
        QVERIFY(w().menus().item(QStringLiteral("mnuJobHold"))->isVisible());

        offered.clear();
        // Over the list the popup leaves out mnuJobClear, which the tree offers; the check after
        // it makes sure that this item, too, is shown again.
        monitor().ListView2_MouseDown(Qt::RightButton);
        QCOMPARE(offered, (QStringList{"-", "mnuJobViewFolder", "-"}));
        QVERIFY(w().menus().item(QStringLiteral("mnuJobClear"))->isVisible());

        // With the folder view shown the right button only brings the list back.
        monitor().ToggleReportView(true);
        offered.clear();
        monitor().TreeView1_MouseDown(Qt::RightButton, QPoint(1, 1));
        QVERIFY(offered.isEmpty());
        QVERIFY(!monitor().folderViewVisible());
        QVERIFY(!p().ListView2->isHidden());
    }

    // A narrow tree scrolls sideways rather than cutting a name short.
    void treeNamesAreShownWhole()
    {
        const QString folder = QStringLiteral("Nightly Backups Of The Accounting Department");
        // Created before the user node is clicked, because that click reads the task folders.
        QDir().mkpath(f->taskFolder(folder));
        loadWithAnna();
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        QTreeView *view = p().TreeView1;
        expandTo(f->taskKey(folder));
        view->resize(120, 300);
        const QModelIndex node = tree().indexOfKey(f->taskKey(folder));
        QVERIFY(node.isValid());
        // QTreeView makes sizeHintForColumn() protected while the base class has it public, so the
        // call goes through a base pointer.
        const QAbstractItemView *base = view;
        QVERIFY(view->header()->sectionSize(0) >= base->sizeHintForColumn(0));
        // The name has to reach past the right edge of the 120 pixel view; otherwise the scroll
        // bar check below would prove nothing.
        QVERIFY(view->visualRect(node).right() > view->viewport()->width());
        QVERIFY(view->horizontalScrollBar()->maximum() > 0);
    }

    // The caption belongs to the list and must vanish along with it. It returns afterwards because
    // a user node has no rows. GoBack is enabled while the folders are shown and disabled once the
    // list is back.
    void folderViewTakesTheListsPlaceAndGivesItBack()
    {
        loadWithAnna();
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        QVERIFY(w().commands().isEnabled(QStringLiteral("Toolbar4:ViewFolders")));
        w().commands().action(QStringLiteral("Toolbar4:ViewFolders"))->trigger();
        QVERIFY(monitor().folderViewVisible());
        QVERIFY(p().ListView2->isHidden());
        QVERIFY(p().ListV1Text->isHidden());
        QVERIFY(w().commands().isEnabled(QStringLiteral("Toolbar4:GoBack")));

        w().commands().action(QStringLiteral("Toolbar4:ViewTasks"))->trigger();
        QVERIFY(!monitor().folderViewVisible());
        QVERIFY(!p().ListView2->isHidden());
        QVERIFY(!p().ListV1Text->isHidden());
        QCOMPARE(p().ListV1Text->text(), NoItems);
        QVERIFY(!w().commands().isEnabled(QStringLiteral("Toolbar4:GoBack")));
    }

    // Changes three things on the server behind the window's back: a new job, the text of the
    // shown report and a new task folder. One RefreshAll() has to pick up all of them without a
    // click on a node.
    void refreshReadsListReportAndFolders()
    {
        loadWithAnna();
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        monitor().clickNode(f->taskKey(QStringLiteral("Nightly")));
        f->addJob(QStringLiteral("Nightly"), QStringLiteral("Waiting"));
        QDir().mkpath(f->taskFolder(QStringLiteral("Weekly")));
        // The shown report (job 3's) changes on the server.
        QVERIFY(f->server->setJobStatus(QStringLiteral("000003-Nightly"), QStringLiteral("Finished")));
        // Reports lie in a folder named after the job number inside the task folder. Job 3 is the
        // one shown because the first row is selected after a fill.
        QFile report(f->taskFolder(QStringLiteral("Nightly")) + QStringLiteral("/000003/Nightly.txt"));
        QVERIFY(report.open(QIODevice::WriteOnly));
        report.write("Task Nightly (000003)\r\nStatus: Finished\r\n");
        report.close();

        w().RefreshAll();
        QCOMPARE(list().rowCount(), 4);
        QVERIFY(p().RichTXT->toPlainText().contains(QStringLiteral("Status: Finished")));
        QVERIFY(tree().exists(f->taskKey(QStringLiteral("Weekly"))));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included after the
// class because a Q_OBJECT class defined in a source file needs its generated code in the same
// unit.
QTEST_MAIN(TestJobMonitor)
#include "test_job_monitor.moc"
