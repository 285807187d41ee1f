// The job monitor on its own: built on a plain window through JobMonitorHost, with no
// main window class linked in.

#include "icon_theme_folder.h"
#include "job_monitor_harness.h"
#include "test_files.h"
#include "waiting_share_backend.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QScopeGuard>
#include <QSet>
#include <QGuiApplication>
#include <QTest>

using namespace qv;

// Drives the monitor by direct calls and by real key and mouse events, then checks the tree, the
// job list and the report tabs against each other. Most tests start from listTwoJobs(), which
// lists a newer job with three steps in row 0 and an older one with one step in row 1. The
// different step counts give five and three tabs, so the tabs tell which job was read. Several
// tests first switch to a later tab: a return to tab 0 then shows that the reports were built
// again.
class TestJobMonitorAlone : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::JobMonitorHarness> h;

private Q_SLOTS:
    // Every test runs on the mapped folders and again with the share reached only
    // through the backend's file calls, as a share over the network is.
    void initTestCase_data() { test::addShareAccessRows(); }

    // The harness sets process-wide values, so a test gets a new one and cleanup() destroys it
    // before the next begins.
    void init() { h = std::make_unique<test::JobMonitorHarness>(); }
    void cleanup() { h.reset(); }

    void aTaskFolderListsItsJobsAndARowItsReports()
    {
        h->addJob(QStringLiteral("Nightly"), QStringLiteral("Running"), 2, 1);
        h->connectAnna();
        QVERIFY(h->state->jobTree().exists(test::JobMonitorHarness::UserKey));

        h->monitor->clickNode(test::JobMonitorHarness::UserKey);
        // The flag starts as false and connectAnna() does not set it, so it is the click on the
        // user node that turned it on.
        QVERIFY(h->ServerShareConnected());
        QCOMPARE(h->controls.Label8->text(), QStringLiteral("User Name: ANNA"));
        const QString task = h->taskKey(QStringLiteral("Nightly"));
        QVERIFY(h->state->jobTree().exists(task));

        h->monitor->clickNode(task);
        // Despite its name, the field holds the key of the folder shown, here the task folder and
        // not the user.
        QCOMPARE(h->CurUser(), task);
        QCOMPARE(h->state->jobList().rowCount(), 1);
        QVERIFY(h->monitor->isTimerEnabled());

        h->monitor->clickRow(0);
        // Task Report and Diagnostic come first, then one tab for each step: 2 + 2 = 4.
        QCOMPARE(h->reports->tabCount(), 4);
        QCOMPARE(h->reports->tabCaption(0), QStringLiteral("Task Report"));
    }

    // Two jobs of Nightly listed, the newest first; answers their Task IDs in list order.
    QStringList listTwoJobs()
    {
        const QString older = h->addJob(QStringLiteral("Nightly"), QStringLiteral("Completed"), 1);
        const QString newer = h->addJob(QStringLiteral("Nightly"), QStringLiteral("Running"), 3, 2);
        h->connectAnna();
        h->monitor->clickNode(test::JobMonitorHarness::UserKey);
        h->monitor->clickNode(h->taskKey(QStringLiteral("Nightly")));
        JobListModel &list = h->state->jobList();
        // QVERIFY returns without a value and so cannot be used in a function that answers a list.
        // An empty list reports the failure, and the callers check for a size of 2.
        if (list.rowCount() != 2)
            return {};
        return {list.text(0, 1), list.text(1, 1)};
    }

    bool tabsShowJob(const QString &taskId)
    {
        // The backslashes on both sides make the whole ID match, so that one ID inside a longer
        // one does not count. The tab count is tested first because tabKey(0) needs a tab.
        return h->reports->tabCount() > 0 && h->reports->tabKey(0).contains(u'\\' + taskId + u'\\');
    }

    void theKeyboardMovesTheReportTabsWithTheRow()
    {
        const QStringList ids = listTwoJobs();
        QCOMPARE(ids.size(), 2);
        QCOMPARE(h->monitor->selectedRow(), 0);
        QVERIFY(tabsShowJob(ids.at(0)));
        QCOMPARE(h->reports->tabCount(), 5); // Task Report, Diagnostic, three steps

        // The key goes to the view and no monitor method is called, so the tabs can follow only
        // through the view's change of row.
        QTest::keyClick(h->controls.ListView2, Qt::Key_Down);
        QCOMPARE(h->monitor->selectedRow(), 1);
        QVERIFY2(tabsShowJob(ids.at(1)), qPrintable(h->reports->tabKey(0)));
        QCOMPARE(h->reports->tabCount(), 3);

        QTest::keyClick(h->controls.ListView2, Qt::Key_Up);
        QCOMPARE(h->monitor->selectedRow(), 0);
        QVERIFY(tabsShowJob(ids.at(0)));
    }

    void aMouseClickBuildsTheTabsOnce()
    {
        const QStringList ids = listTwoJobs();
        QCOMPARE(ids.size(), 2);
        // Leaves tab 0 before the counter is connected, so that this switch is not counted but the
        // rebuild has a tab to change from.
        h->controls.JobTab->setCurrentIndex(1);
        int rebuilt = 0;
        connect(h->controls.JobTab, &QTabWidget::currentChanged, this, [&] { ++rebuilt; });
        QTreeView *list = h->controls.ListView2;
        const QRect second = list->visualRect(h->state->jobList().index(1, 0));
        // visualRect() answers in coordinates of the viewport, so the click has to go there and
        // not to the view itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QVERIFY(tabsShowJob(ids.at(1)));
        const int afterOneClick = rebuilt;
        // How many signals one rebuild sends depends on the tab widget, so the number is only
        // noted here and compared after the second click.
        QVERIFY(afterOneClick > 0);

        // A second click on the current row reads its reports again.
        h->controls.JobTab->setCurrentIndex(1);
        // Reset after the switch to tab 1, which has itself raised the counter.
        rebuilt = 0;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(h->controls.JobTab->currentIndex(), 0);
        // Pressing the mouse can both change the row and count as a click. Were both to build the
        // tabs, the first click would have counted more than this one, where the row stays the
        // same.
        QCOMPARE(rebuilt, afterOneClick);
    }

    void aClickAfterTheKeyboardMovedToTheRowReadsItsReportsAgain()
    {
        const QStringList ids = listTwoJobs();
        QCOMPARE(ids.size(), 2);
        QTreeView *list = h->controls.ListView2;
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(h->monitor->selectedRow(), 1);

        // The row is current already: the click changes nothing but must read its
        // reports again, as a click on the current row always does.
        h->controls.JobTab->setCurrentIndex(1);
        const QRect second = list->visualRect(h->state->jobList().index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QVERIFY(tabsShowJob(ids.at(1)));
        QCOMPARE(h->controls.JobTab->currentIndex(), 0);
    }

    void clickingTheShownFolderAfterTheKeyboardMovedTheRowReadsTheFirstJobAgain()
    {
        const QStringList ids = listTwoJobs();
        QCOMPARE(ids.size(), 2);
        // Down and up again ends on row 0, so the node click below selects a row that is already
        // current and cannot rely on a change of row.
        QTest::keyClick(h->controls.ListView2, Qt::Key_Down);
        QTest::keyClick(h->controls.ListView2, Qt::Key_Up);
        QCOMPARE(h->monitor->selectedRow(), 0);

        // The node click selects the first row and builds its report tabs anew.
        h->controls.JobTab->setCurrentIndex(2);
        h->monitor->clickNode(h->taskKey(QStringLiteral("Nightly")));
        QCOMPARE(h->monitor->selectedRow(), 0);
        QVERIFY(tabsShowJob(ids.at(0)));
        QCOMPARE(h->controls.JobTab->currentIndex(), 0);
    }

    void aRefreshTickKeepsTheShownTab()
    {
        const QStringList ids = listTwoJobs();
        QCOMPARE(ids.size(), 2);
        QTest::keyClick(h->controls.ListView2, Qt::Key_Down);
        // The older job has three tabs, so index 2 is the last one, its only step. The tick must
        // keep both the row and this tab, although it lists the jobs again.
        h->controls.JobTab->setCurrentIndex(2);
        h->monitor->Timer2_Timer();
        QCOMPARE(h->state->jobList().rowCount(), 2);
        QCOMPARE(h->monitor->selectedRow(), 1);
        QVERIFY(tabsShowJob(ids.at(1)));
        QCOMPARE(h->controls.JobTab->currentIndex(), 2);
    }

    void aPaneClosedWhileItsRefreshListsTheShareStaysClosed()
    {
        QCOMPARE(listTwoJobs().size(), 2);
        // The tick's listing waits for the share (call 2 lists the task folder) while the
        // pane goes.
        test::WaitingShareBackend share(ShareBackend::instance());
        // The wrapper is put in place after listTwoJobs(), so its count of calls starts with the
        // tick.
        share.waitAt(2, [&] {
            delete h->monitor;
            h->monitor = nullptr;
        });
        JobMonitor *closing = h->monitor;
        // The monitor is deleted while this call is still running on it. Once the listing returns,
        // the method must not touch its own members any more.
        closing->Timer2_Timer();
        QVERIFY(share.waited());
        QVERIFY(!h->monitor);
        // The broken-off refresh has neither emptied the list nor added to it.
        QCOMPARE(h->state->jobList().rowCount(), 2);
    }

    void aSystemErrorBoxDuringTheNodeClickHasTheNormalPointer()
    {
        // A server without a share: connecting fails with a system error, which is
        // shown while the node click still waits with the hourglass.
        RememberProfile(QStringLiteral("NOWHERE/\\CORP/\\ANNA"));
        // Only the tree is built and nothing is connected beforehand, so the click itself has to
        // try the connection and fail.
        h->buildTree();
        const QString user = QStringLiteral("\\\\NOWHERE\\$JQ\\CORP\\ANNA\\");
        QVERIFY(h->state->jobTree().exists(user));
        QList<int> pointers;
        h->prompts.onMessage = [&](const test::RecordingPrompts::Prompt &) {
            const QCursor *cursor = QGuiApplication::overrideCursor();
            // No override cursor is noted as -1. That and the arrow both count as the normal
            // pointer; an hourglass under the message would not.
            pointers << (cursor ? int(cursor->shape()) : -1);
        };
        h->monitor->clickNode(user);
        QCOMPARE(h->prompts.messages().size(), 1);
        QVERIFY(h->prompts.messageTexts().constFirst().startsWith(QStringLiteral("Cannot connect to NOWHERE.")));
        QVERIFY2(pointers.constFirst() == -1 || pointers.constFirst() == int(Qt::ArrowCursor),
                 qPrintable(QString::number(pointers.constFirst())));
        // The waits are over afterwards.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    QIcon decoration(const QAbstractItemModel &model, const QModelIndex &index)
    {
        return model.data(index, Qt::DecorationRole).value<QIcon>();
    }

    void treeListAndTabsHaveImagesWithoutATheme()
    {
        const QString oldTheme = QIcon::themeName();
        // The theme name holds for the whole application. The guard puts it back even when a
        // failed check leaves the test early.
        auto restore = qScopeGuard([&] { QIcon::setThemeName(oldTheme); });
        QIcon::setThemeName(QStringLiteral("no-such-theme"));
        const QStringList ids = listTwoJobs();
        QCOMPARE(ids.size(), 2);
        JobTreeModel &tree = h->state->jobTree();
        QList<qint64> treeImages;
        for (const QString &key : {JobTreeModel::RootKey, QStringLiteral("\\\\SRV\\$JQ\\CORP\\"),
                                   test::JobMonitorHarness::UserKey, h->taskKey(QStringLiteral("Nightly"))}) {
            const QIcon icon = decoration(tree, tree.indexOfKey(key));
            QVERIFY2(!icon.isNull(), qPrintable(key));
            QVERIFY(!icon.pixmap(16, 16).isNull());
            // Copies of one icon have the same cache key, so equal keys mean a shared image. The
            // four nodes must give three different keys.
            treeImages << icon.cacheKey();
        }
        // Server, user and folder each have an image of their own; the root and the
        // task folder share the folder.
        QCOMPARE(treeImages.at(0), treeImages.at(3));
        QCOMPARE(QSet<qint64>(treeImages.cbegin(), treeImages.cend()).size(), 3);

        JobListModel &list = h->state->jobList();
        QVERIFY(!decoration(list, list.index(0, 0)).isNull());
        QVERIFY(decoration(list, list.index(0, 1)).isNull()); // the first column only
        const qint64 normal = decoration(list, list.index(0, 0)).cacheKey();
        // The red mark must swap the image of the first column, which the key taken just before
        // makes visible.
        list.setRed(0, true);
        QVERIFY(decoration(list, list.index(0, 0)).cacheKey() != normal);

        for (int i = 0; i < h->controls.JobTab->count(); ++i)
            QVERIFY(!h->controls.JobTab->tabIcon(i).isNull());
    }

    void imagesComeFromTheDesktopsIconTheme()
    {
        test::IconThemeFolder themes;
        // The theme has no picture for a job marked red, which the end of this test relies on.
        QVERIFY(themes.add(QStringLiteral("qvtest"),
                           {QStringLiteral("network-server"), QStringLiteral("user-identity"), QStringLiteral("folder"),
                            QStringLiteral("dialog-information"), QStringLiteral("text-x-generic")}));
        themes.use(QStringLiteral("qvtest"));

        const QStringList ids = listTwoJobs();
        QCOMPARE(ids.size(), 2);
        JobTreeModel &tree = h->state->jobTree();
        // An icon taken from a theme answers its theme name here, while one drawn by the program
        // answers an empty name.
        QCOMPARE(decoration(tree, tree.indexOfKey(QStringLiteral("\\\\SRV\\$JQ\\CORP\\"))).name(),
                 QStringLiteral("network-server"));
        QCOMPARE(decoration(tree, tree.indexOfKey(test::JobMonitorHarness::UserKey)).name(),
                 QStringLiteral("user-identity"));
        QCOMPARE(decoration(tree, tree.indexOfKey(JobTreeModel::RootKey)).name(), QStringLiteral("folder"));
        JobListModel &list = h->state->jobList();
        QCOMPARE(decoration(list, list.index(0, 0)).name(), QStringLiteral("dialog-information"));
        QCOMPARE(h->controls.JobTab->tabIcon(0).name(), QStringLiteral("text-x-generic"));
        // What the theme lacks is drawn here.
        list.setRed(0, true);
        const QIcon error = decoration(list, list.index(0, 0));
        QVERIFY(!error.isNull());
        QVERIFY(error.name().isEmpty());
    }

    void thePopUpRunnerBelongsToOneMonitor()
    {
        h->connectAnna();
        int popups = 0;
        // Replaces the harness's runner that does nothing. The menu is compared by address, so it
        // must be the very one the host hands out as "mnuJOb".
        h->monitor->setPopupRunner([&](QMenu &menu) {
            ++popups;
            QCOMPARE(&menu, h->taskMenu);
        });
        h->monitor->ListView2_MouseDown(Qt::RightButton);
        QCOMPARE(popups, 1);
    }
};

QTEST_MAIN(TestJobMonitorAlone)
#include "test_job_monitor_alone.moc"
