// The explorer view's navigation state: the timer that marks a navigation in progress,
// the pointer, the status bar's parts and progress bar, the back and forward flags, and
// the tree's selection delay around selections made by code.

#include "explorer_view_fixture.h"

#include "explorer_controls/status_strip.h"

#include <QProgressBar>
#include <QTimer>

using namespace qv::shelvix;
using namespace qv::shelvix::test;

namespace E = qv::shelvix::ExplorerViewMember;

class TestExplorerViewNavigationState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A navigation asked for before the set-up must not tick at once.
    void navigationTimerWithoutIntervalBeforeSetUp()
    {
        ExplorerFixture f;
        QCOMPARE(f.view()->navigationTimer()->interval(), 700);
        QVERIFY(!f.view()->isNavigating());
    }

    void setUpArmsTheTimerAndTheTreeDelay()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        QCOMPARE(f.view()->navigationTimer()->interval(), 700);
        QCOMPARE(f.tree()->TreeSelectionDelay(), 500);
        // A selection made by code goes through at once and leaves the delay as it was.
        f.put(E::SelectedFolder, f.docs);
        QCOMPARE(f.browser()->LocationURL(), f.docs);
        QCOMPARE(f.tree()->TreeSelectionDelay(), 500);
    }

    void statusTextsGoToTheirPart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("part0");
        QTest::addColumn<QString>("part1");
        QTest::newRow("objects") << "7 object(s)" << "7 object(s)" << "old 1";
        QTest::newRow("objects in any case beat a size") << "2 OBJECTS, 4 MB" << "2 OBJECTS, 4 MB" << "old 1";
        QTest::newRow("megabytes") << "4 MB" << "old 0" << "4 MB";
        QTest::newRow("gigabytes") << "1 GB" << "old 0" << "1 GB";
        QTest::newRow("kilobytes") << "12 KB" << "old 0" << "12 KB";
        QTest::newRow("bytes") << "5 bytes" << "old 0" << "5 bytes";
        QTest::newRow("lower-case mb is no size") << "4 mb" << "4 mb" << "old 1";
        QTest::newRow("an empty text is ignored") << "" << "old 0" << "old 1";
    }
    void statusTextsGoToTheirPart()
    {
        QFETCH(QString, text);
        ExplorerFixture f;
        f.control->initNewProperties();
        StatusStrip *status = f.view()->statusBar();
        status->setPartText(0, QStringLiteral("old 0"));
        status->setPartText(1, QStringLiteral("old 1"));
        Q_EMIT f.browser()->StatusTextChange(text);
        QTEST(status->partText(0), "part0");
        QTEST(status->partText(1), "part1");
    }

    // Every navigation start clears both parts and shows the hourglass; the progress bar
    // shows only while a document was shown when the navigation began, and goes at the
    // end of the navigation.
    void navigationStartClearsTheStatusAndShowsProgressFromADocument()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        f.view()->tmrNavigating_Timer();
        StatusStrip *status = f.view()->statusBar();
        QCOMPARE(status->partText(0), QStringLiteral("3 object(s)"));
        QProgressBar *progress = status->progressBar();
        QVERIFY(progress);

        f.call(E::NavigateTo, {f.home + QStringLiteral("/notes.txt")});
        QCOMPARE(status->partText(0), QString());
        QCOMPARE(status->partText(1), QString());
        QVERIFY(f.view()->isNavigating());
        QVERIFY(progress->isHidden());
        f.view()->tmrNavigating_Timer();
        QVERIFY(!f.view()->isNavigating());

        f.call(E::NavigateTo, {f.docs + QStringLiteral("/a.txt")});
        QVERIFY(f.view()->isNavigating());
        QVERIFY(!progress->isHidden());
        QCOMPARE(f.view()->cursor().shape(), Qt::ArrowCursor); // the completed navigation ends the hourglass
        Q_EMIT f.browser()->ProgressChange(30, 120);
        QCOMPARE(progress->maximum(), 120);
        QCOMPARE(progress->value(), 30);
        f.view()->tmrNavigating_Timer();
        QVERIFY(!f.view()->isNavigating());
        QVERIFY(progress->isHidden());
    }

    void navigateStopEndsTheNavigationAtOnce()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        f.call(E::NavigateTo, {f.home + QStringLiteral("/notes.txt")});
        f.call(E::NavigateTo, {f.docs + QStringLiteral("/a.txt")});
        QVERIFY(f.view()->isNavigating());
        f.view()->setCursor(Qt::BusyCursor);
        f.call(E::NavigateStop);
        QVERIFY(!f.view()->isNavigating());
        QVERIFY(f.view()->statusBar()->progressBar()->isHidden());
        QCOMPARE(f.view()->cursor().shape(), Qt::ArrowCursor);
    }

    void commandStateSetsTheBackAndForwardFlags_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");
        QTest::newRow("forward") << 1 << false << true;
        QTest::newRow("back") << 2 << true << false;
        QTest::newRow("other commands are ignored") << -1 << false << false;
    }
    void commandStateSetsTheBackAndForwardFlags()
    {
        QFETCH(int, command);
        ExplorerFixture f;
        f.control->initNewProperties();
        QCOMPARE(f.call(E::CanNavigateBack).toBool(), false);
        Q_EMIT f.browser()->CommandStateChange(command, true);
        QTEST(f.call(E::CanNavigateBack).toBool(), "back");
        QTEST(f.call(E::CanNavigateForward).toBool(), "forward");
    }

    // A pending selection during a navigation stops it; a final one that arrives while
    // a navigation runs does not navigate again.
    void treeSelectionsDuringANavigation()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        f.put(E::SelectedFolder, f.docs);
        QVERIFY(f.view()->isNavigating());
        const QModelIndex music = f.tree()->folderModel()->indexForPath(f.home + QStringLiteral("/Music"));
        Q_EMIT f.tree()->SelectionChange(music, false);
        QCOMPARE(f.browser()->LocationURL(), f.docs);

        Q_EMIT f.tree()->SelectionChange(music, true);
        QVERIFY(!f.view()->isNavigating());
        QCOMPARE(f.browser()->LocationURL(), f.docs);
        Q_EMIT f.tree()->SelectionChange(music, false);
        QCOMPARE(f.browser()->LocationURL(), f.home + QStringLiteral("/Music"));
    }

    // Refresh of the folder the browser shows reads the tree again and leaves the
    // browser where it is.
    void refreshOfTheShownFolderLeavesTheBrowser()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        f.put(E::SelectedFolder, f.docs);
        f.view()->tmrNavigating_Timer();
        f.sink.clear();
        f.call(E::Refresh);
        QCOMPARE(f.sink.of(ExplorerViewEvent::ListviewClk).size(), 0);
        QCOMPARE(f.sink.of(ExplorerViewEvent::NavigateComplete).size(), 0);
        QVERIFY(!f.view()->isNavigating());
        QCOMPARE(f.get(E::SelectedFolder).toString(), f.docs);
    }

    void folderClickHandsTheFolderToTheHost()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        f.sink.clear();
        const QModelIndex docs = f.tree()->folderModel()->indexForPath(f.docs);
        Q_EMIT f.tree()->FolderClick(docs);
        const auto clicks = f.sink.of(ExplorerViewEvent::TreeviewFolderClk);
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks.first().args.size(), 1);
        QObject *folder = clicks.first().args.first().value<QObject *>();
        QVERIFY(folder);
        QCOMPARE(folder->property("FullPath").toString(), f.docs);
        QCOMPARE(folder->property("DisplayName").toString(), QStringLiteral("Documents"));
        // A click selects nothing by itself.
        QCOMPARE(f.get(E::SelectedFolder).toString(), QStringLiteral("Home Folder"));
    }

    // A location whose path holds "::{" is reported by its name twice, as one without a path.
    void aPathWithAClassMarkIsReportedByItsName()
    {
        ExplorerFixture f;
        const QString odd = f.root.folder(QStringLiteral("home/odd::{x}"));
        f.control->initNewProperties();
        f.sink.clear();
        f.call(E::NavigateTo, {odd});
        QCOMPARE(f.sink.of(ExplorerViewEvent::NavigateComplete).last().args, QVariantList({"odd::{x}", "odd::{x}"}));
    }
};

QTEST_MAIN(TestExplorerViewNavigationState)
#include "test_explorer_view_navigation_state.moc"
