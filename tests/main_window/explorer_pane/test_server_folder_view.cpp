// View Task Folder On Server against the simulated server's share, with the fake
// folder view control: the view stays inside the user's folders, every navigation
// shows details, its buttons work only while it is shown, and View Tasks brings the
// job list back.

#include "fake_shelvix.h"
#include "job_monitor_fixture.h"
#include "main_window/frame/explorer_host.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

using namespace qv;
using namespace qv::shelvix;

// Each test builds the main window on a fake control library, drives the job monitor by node
// clicks and toolbar actions, and reads the result from the fake folder view: its location,
// filter, view mode and refused navigations.
class TestServerFolderView : public test::JobMonitorTest
{
    Q_OBJECT

    test::FakeShelvixLibrary m_library;

    // Valid only once load() has run, since that replaces the library and checks that the control
    // was created.
    test::FakeFolderView &fv() { return *m_library.folderView; }
    bool enabled(const char *name) { return w().commands().isEnabled(QLatin1String(name)); }
    // The parent of Nightly's task folder, which is the topmost folder the view may show.
    QString userFolder() { return QFileInfo(f->taskFolder(QStringLiteral("Nightly"))).path(); }

    // Stores the profile, connects the share unless told not to, and opens the job monitor on the
    // fake library. Callers set up prompts that may appear on the way beforehand.
    void load(bool connect = true)
    {
        QVERIFY(RememberProfile(QStringLiteral("SRV/\\CORP/\\ANNA")));
        if (connect)
            QCOMPARE(f->backend.connect(QStringLiteral("SRV"), QStringLiteral("secret"), QStringLiteral("CORP\\ANNA")), 0);
        f->window = std::make_unique<Explo>(&f->services);
        f->window->resize(1000, 700);
        // A fresh library for each load, so that location, history and refusals of an earlier test
        // are not carried over. It is replaced before the provider hands out its address.
        m_library = test::FakeShelvixLibrary();
        // Has to be in place before the window loads and the job monitor opens, so that the folder
        // view comes from the fake whatever path is asked for.
        f->window->explorerHost().setLibraryProvider([this](const QString &) { return &m_library; });
        f->window->MDIForm_Load(QString());
        f->window->Toolbar5_ButtonClick(QStringLiteral("Reports"));
        QVERIFY(m_library.folderView);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::JobMonitorFixture>();
        f->server->setNeedsConnection(true);
        f->addJob(QStringLiteral("Nightly"), QStringLiteral("Finished"), 3, 3);
        f->addJob(QStringLiteral("Nightly"), QStringLiteral("Running"), 3, 1);
        // A second user's folder beside ANNA's. It really exists, so staying out of it cannot be
        // put down to a missing folder.
        QDir().mkpath(f->dir.path() + QStringLiteral("/srv/CORP/BERT/Other"));
    }
    // Destroys the window while m_library, a member of the test class, is still alive, as the
    // window's provider points to it.
    void cleanup() { f.reset(); }

    void buttonsFollowTheNodeClickAndTheFolderView()
    {
        load();
        // From the first moment: no folder to view, no folder view to move in.
        for (const char *name : {"Toolbar4:ViewFolders", "Toolbar4:GoUp", "Toolbar4:GoBack", "Toolbar4:GoForward"})
            QVERIFY2(!enabled(name), name);
        monitor().clickNode(QStringLiteral("Jobs"));
        monitor().clickNode(test::JobMonitorFixture::ServerKey);
        // A server node has no folder to view. Only the user node below it enables the button.
        QVERIFY(!enabled("Toolbar4:ViewFolders"));
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        QVERIFY(enabled("Toolbar4:ViewFolders"));
        // A folder that could be viewed is not enough for the Go buttons: they wait until the view
        // is shown.
        QVERIFY(!enabled("Toolbar4:GoUp"));

        w().commands().action(QStringLiteral("Toolbar4:ViewFolders"))->trigger();
        QVERIFY(monitor().folderViewVisible());
        for (const char *name : {"Toolbar4:GoUp", "Toolbar4:GoBack", "Toolbar4:GoForward"})
            QVERIFY2(enabled(name), name);
        w().commands().action(QStringLiteral("Toolbar4:ViewTasks"))->trigger();
        QVERIFY(!monitor().folderViewVisible());
        QVERIFY(!p().ListView2->isHidden());
        // The user node itself lists no jobs, so the returning list shows its empty text.
        QCOMPARE(p().ListV1Text->text(), QStringLiteral("There are no items to show in this view."));
        for (const char *name : {"Toolbar4:GoUp", "Toolbar4:GoBack", "Toolbar4:GoForward"})
            QVERIFY2(!enabled(name), name);
    }

    void theJobsFolderInsideTheUsersFolders()
    {
        load();
        const QString task = f->taskKey(QStringLiteral("Nightly"));
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        monitor().clickNode(task);
        QCOMPARE(list().rowCount(), 2);
        // The list had the focus last and its first row is selected: the job's folder.
        w().setLastTree(false);
        // Column 1 holds the id that names the job's folder. The row is the one selected by the
        // click on the task node.
        const QString taskId = list().text(monitor().selectedRow(), 1);
        // Starts from another view mode, so that details afterwards can only come from the
        // navigation.
        fv().view = int(evLargeIcons);
        w().commands().action(QStringLiteral("mnuJobViewFolder"))->trigger();
        const QString jobFolder = f->taskFolder(QStringLiteral("Nightly")) + u'/' + taskId;
        QCOMPARE(fv().location(), jobFolder);
        // The filter is the user's folder and not the job's, which leaves room for the two steps
        // up below.
        QCOMPARE(fv().webFilter, userFolder());
        QVERIFY(monitor().folderViewVisible());
        QVERIFY(p().ListView2->isHidden());
        // Every completed navigation shows details.
        QCOMPARE(fv().view, int(evDetails));

        // Up twice: the task folder, then the user's folder; a third time would leave
        // the user's folders and is refused by the view.
        w().commands().action(QStringLiteral("Toolbar4:GoUp"))->trigger();
        QCOMPARE(fv().location(), f->taskFolder(QStringLiteral("Nightly")));
        w().commands().action(QStringLiteral("Toolbar4:GoUp"))->trigger();
        QCOMPARE(fv().location(), userFolder());
        // Marks the view mode before a navigation that must fail. It is still the list at the end,
        // which shows that a refused navigation does not count as completed.
        fv().view = int(evList);
        w().commands().action(QStringLiteral("Toolbar4:GoUp"))->trigger();
        QCOMPARE(fv().location(), userFolder());
        // Exactly one refusal, for the parent of the user's folder.
        QCOMPARE(fv().refused, QStringList{QFileInfo(userFolder()).path()});
        // Another user's folder is outside too.
        fv().navigate(f->dir.path() + QStringLiteral("/srv/CORP/BERT/Other"));
        QCOMPARE(fv().location(), userFolder());
        QCOMPARE(fv().view, int(evList));

        // The history is job, task, user, so one step back gives the task folder and one forward
        // the user's. Had the refused navigations been recorded, going back would have landed on
        // the user's folder again.
        w().commands().action(QStringLiteral("Toolbar4:GoBack"))->trigger();
        QCOMPARE(fv().location(), f->taskFolder(QStringLiteral("Nightly")));
        QCOMPARE(fv().view, int(evDetails));
        w().commands().action(QStringLiteral("Toolbar4:GoForward"))->trigger();
        QCOMPARE(fv().location(), userFolder());
    }

    void whatIsShownBySelection_data()
    {
        // The three flags are whether the tree had the focus last, whether the task node is
        // clicked after the user node, and whether a job row stays selected.
        QTest::addColumn<bool>("treeFocused");
        QTest::addColumn<bool>("taskNode");
        QTest::addColumn<bool>("row");
        QTest::addColumn<QString>("shown"); // "user", "task" or "job"
        QTest::newRow("tree, user node") << true << false << false << "user";
        QTest::newRow("tree, task node") << true << true << false << "task";
        // With no row selected the list has no job to offer, so the folder of the selected node is
        // shown as if the tree had been used.
        QTest::newRow("list, no row") << false << true << false << "task";
        QTest::newRow("list, a row") << false << true << true << "job";
    }
    void whatIsShownBySelection()
    {
        QFETCH(bool, treeFocused);
        QFETCH(bool, taskNode);
        QFETCH(bool, row);
        QFETCH(QString, shown);
        load();
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        if (taskNode)
            monitor().clickNode(f->taskKey(QStringLiteral("Nightly")));
        // Clicking the task node selects the first job by itself, so the rows without a job have
        // to clear the selection.
        if (!row)
            p().ListView2->selectionModel()->clear();
        // Sets directly which of the two had the focus last, so the test does not depend on real
        // keyboard focus.
        w().setLastTree(treeFocused);
        monitor().mnuJobViewFolder_Click();
        QString expected = userFolder();
        if (shown != QLatin1String("user"))
            expected = f->taskFolder(QStringLiteral("Nightly"));
        // The expected path grows step by step: the user's folder, then Nightly in it, then the
        // selected job's id below that.
        if (shown == QLatin1String("job"))
            expected += u'/' + list().text(monitor().selectedRow(), 1);
        QCOMPARE(fv().location(), expected);
    }

    void aShareNotConnectedShowsTheBlankPage()
    {
        // Answers the message boxes with OK, so that the failed connection does not leave the test
        // waiting.
        f->prompts.answerMessage(MsgAnswer::Ok);
        load(false);
        // The password dialog is answered with nothing: the share stays unconnected.
        monitor().setDialogRunner([](QDialog &) {});
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        QVERIFY(!w().ServerShareConnected());
        monitor().mnuJobViewFolder_Click();
        QVERIFY(monitor().folderViewVisible());
        QCOMPARE(fv().location(), QStringLiteral("about:blank"));
        // Locked to the blank page until a node click sets a folder again.
        fv().navigate(userFolder());
        QCOMPARE(fv().location(), QStringLiteral("about:blank"));
    }

    void theNodeClickFollowsWhileTheViewIsShown()
    {
        load();
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        w().setLastTree(true);
        monitor().mnuJobViewFolder_Click();
        QCOMPARE(fv().location(), userFolder());
        // No second View Task Folder command is given: the click alone moves the visible view from
        // the user's folder to the task's.
        monitor().clickNode(f->taskKey(QStringLiteral("Nightly")));
        QCOMPARE(fv().location(), f->taskFolder(QStringLiteral("Nightly")));
        QVERIFY(monitor().folderViewVisible());
        // Right-clicking the tree only brings the list back.
        monitor().setPopupRunner([](QMenu &) { QFAIL("no pop-up while the folder view is shown"); });
        monitor().TreeView1_MouseDown(Qt::RightButton, QPoint(1, 1));
        QVERIFY(!monitor().folderViewVisible());
    }
};

QTEST_MAIN(TestServerFolderView)
#include "test_server_folder_view.moc"
