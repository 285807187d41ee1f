// The explorer view: tree, list, address and history in step; view modes; persisted
// properties; the events with their by-reference arguments; the list members.

#include "explorer_view_fixture.h"

#include "explorer_controls/status_strip.h"
#include "explorer_controls/window_hooks.h"

#include <QKeyEvent>
#include <QTimer>

using namespace qv::shelvix;
using namespace qv::shelvix::test;

namespace E = qv::shelvix::ExplorerViewMember;

// Drives a whole control through its contract, as a host would: the fixture's get, put and call
// reach members by id, and its sink records events and property notifications for comparison. Each
// test builds its own fixture, so nothing carries over between tests. A control has no folder view
// until initNewProperties or readProperties has run, so nearly all tests begin with one of them.
// Some tests then clear the sink so that startup events do not count, and some reach past the
// contract into the tree, list or browser to check that the parts agree.
class TestExplorerView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setUpShowsTheHomeFolder()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        // SelectedFolder gives a special folder by its display name, while the browser holds the
        // path. Ordinary folders are reported by path, as the next test shows.
        QCOMPARE(f.get(E::SelectedFolder).toString(), QStringLiteral("Home Folder"));
        QCOMPARE(f.browser()->LocationURL(), f.home);
        QVERIFY(f.list());
        QCOMPARE(f.listNames(), QStringList({"Documents", "Music", "notes.txt"}));
        QCOMPARE(f.get(E::LVItemCount).toInt(), 3);
        QCOMPARE(f.get(E::SplitPercent).toInt(), 35);
        QCOMPARE(f.get(E::View).toInt(), int(evLargeIcons));
        // The status bar counts the objects and their size.
        QCOMPARE(f.view()->statusBar()->partText(0), QStringLiteral("3 object(s)"));
        QCOMPARE(f.view()->statusBar()->partText(1), QStringLiteral("5 bytes"));
        // The first item has the focus, not the selection.
        QCOMPARE(f.get(E::LVSelItem).toInt(), -1);
        f.view()->show();
        const auto complete = f.sink.of(ExplorerViewEvent::NavigateComplete);
        QVERIFY(!complete.isEmpty());
        QCOMPARE(complete.last().args, QVariantList({"Home Folder", f.home}));
    }

    // Tree, list, address (the NavigateComplete path) and history follow each other
    // whichever side moves.
    void navigationStaysInStep()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        // Drops what startup recorded; the exact counts and lists below depend on it.
        f.sink.clear();

        // The tree moves: the browser follows.
        f.put(E::SelectedFolder, f.docs);
        QCOMPARE(f.browser()->LocationURL(), f.docs);
        QCOMPARE(f.listNames(), QStringList({"Letters", "a.txt", "b.txt"}));
        QCOMPARE(f.sink.properties, QStringList{"SelectedFolder"});
        QCOMPARE(f.sink.of(ExplorerViewEvent::NavigateComplete).last().args, QVariantList({"Documents", f.docs}));
        QCOMPARE(f.sink.of(ExplorerViewEvent::ListviewClk).size(), 1);
        QCOMPARE(f.call(E::CanNavigateBack).toBool(), true);
        QCOMPARE(f.call(E::CanNavigateForward).toBool(), false);
        // The navigating state outlasts the navigation itself and ends with the timer. The handler
        // is called directly so the test need not wait for the interval.
        QVERIFY(f.view()->isNavigating());
        f.view()->tmrNavigating_Timer();
        QVERIFY(!f.view()->isNavigating());

        // Enter on a folder of the list opens it through the tree; the key goes no further.
        f.selectInList({"Letters"});
        // sendEvent delivers the key before it returns, so the new folder can be checked on the
        // next lines without running an event loop.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(f.list()->currentView(), &enter);
        QCOMPARE(f.get(E::SelectedFolder).toString(), f.docs + QStringLiteral("/Letters"));
        QCOMPARE(f.browser()->LocationURL(), f.docs + QStringLiteral("/Letters"));
        QCOMPARE(f.sink.of(ExplorerViewEvent::NavigateComplete).last().args.value(1).toString(), f.docs + QStringLiteral("/Letters"));

        // Back in the browser: the tree follows.
        f.call(E::NavigateBack);
        QCOMPARE(f.browser()->LocationURL(), f.docs);
        QCOMPARE(f.get(E::SelectedFolder).toString(), f.docs);
        QCOMPARE(f.call(E::CanNavigateForward).toBool(), true);
        // Following the browser back must not make the tree start a navigation of its own, since
        // that would drop the forward entry this step uses.
        f.call(E::NavigateForward);
        QCOMPARE(f.get(E::SelectedFolder).toString(), f.docs + QStringLiteral("/Letters"));

        // Backspace in the list selects the tree folder's parent.
        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(f.list()->currentView(), &backspace);
        QCOMPARE(f.get(E::SelectedFolder).toString(), f.docs);
        QCOMPARE(f.browser()->LocationURL(), f.docs);

        // A path for the address goes to the browser, and the tree follows.
        f.call(E::NavigateTo, {f.home + QStringLiteral("/Music")});
        QCOMPARE(f.get(E::SelectedFolder).toString(), f.home + QStringLiteral("/Music"));
        // Zero is a real count here: the list is shown and the folder is empty.
        QCOMPARE(f.get(E::LVItemCount).toInt(), 0);
    }

    void specialFolderNamesSelectTheTree_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("as named") << "Home Folder";
        QTest::newRow("any case") << "hOME fOLDER";
    }
    void specialFolderNamesSelectTheTree()
    {
        QFETCH(QString, name);
        ExplorerFixture f;
        f.control->initNewProperties();
        // Moves away first. From the home folder the checks below would hold even if NavigateTo
        // did nothing.
        f.put(E::SelectedFolder, f.docs);
        f.call(E::NavigateTo, {name});
        QCOMPARE(f.get(E::SelectedFolder).toString(), QStringLiteral("Home Folder"));
        QCOMPARE(f.browser()->LocationURL(), f.home);
    }

    void aDocumentShowsInTheBrowser()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        f.call(E::NavigateTo, {f.home + QStringLiteral("/notes.txt")});
        QVERIFY(f.call(E::InWebView).toBool());
        // The document has taken the place of the folder view, so there is no list window to
        // report.
        QCOMPARE(f.call(E::HwndList).toInt(), 0);
        QCOMPARE(f.get(E::LVItemCount).toInt(), 0);
        QCOMPARE(f.sink.of(ExplorerViewEvent::NavigateComplete).last().args,
                 QVariantList({"notes.txt", f.home + QStringLiteral("/notes.txt")}));
        // Refresh of a document reloads it through the blank page.
        f.call(E::Refresh);
        // The address must end at the document again and not stay on the blank page.
        QCOMPARE(f.browser()->LocationURL(), f.home + QStringLiteral("/notes.txt"));
        QVERIFY(f.call(E::InWebView).toBool());
    }

    // value is what the host puts, shown is the mode expected afterwards, and notified tells
    // whether a change of View is reported. Putting the mode already shown is accepted but reports
    // nothing.
    void viewModes_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("notified");
        QTest::newRow("details") << 1 << 1 << true;
        QTest::newRow("small icons") << 2 << 2 << true;
        QTest::newRow("list") << 3 << 3 << true;
        QTest::newRow("large icons, already shown") << 0 << 0 << false;
        QTest::newRow("4 is ignored") << 4 << 0 << false;
        QTest::newRow("thumbnails are never accepted") << 32768 << 0 << false;
        QTest::newRow("-1 is ignored") << -1 << 0 << false;
    }
    void viewModes()
    {
        QFETCH(int, value);
        ExplorerFixture f;
        f.control->initNewProperties();
        f.sink.clear();
        // A refused mode is no error: putting 4 returns Ok, View still reads 0 and no notification
        // is sent. A host learns of the refusal only by reading the property back.
        QCOMPARE(f.put(E::View, value), DispResult::Ok);
        QTEST(f.get(E::View).toInt(), "shown");
        QTEST(f.list()->viewMode(), "shown");
        QTEST(f.sink.properties.contains(QStringLiteral("View")), "notified");
        // The next folder view comes up in the same mode.
        f.put(E::SelectedFolder, f.docs);
        QTEST(f.get(E::View).toInt(), "shown");
    }

    // Without a folder view the mode is only stored, yet it follows the same rule as later: 0
    // equals the stored value and stays silent, while 3 is stored and reported.
    void viewBeforeAnyFolderView()
    {
        ExplorerFixture f;
        QVERIFY(!f.list());
        f.put(E::View, 0);
        QVERIFY(f.sink.properties.isEmpty());
        f.put(E::View, 3);
        QCOMPARE(f.get(E::View).toInt(), 3);
        QCOMPARE(f.sink.properties, QStringList{"View"});
        f.control->initNewProperties(); // resets the stored view to its default
        QCOMPARE(f.get(E::View).toInt(), 0);
        QVariantMap bag{{"View", 3}};
        ExplorerFixture g;
        g.control->readProperties(bag);
        // The list did not exist when the bag was read, so this shows that the stored mode is
        // applied when it is created.
        QCOMPARE(g.list()->viewMode(), 3);
    }

    void propertyBag()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        // Only values that differ from their defaults are written, and the home folder counts as
        // the default selection.
        QVERIFY(f.control->writeProperties().isEmpty());
        f.put(E::ContextMenu, false);
        f.put(E::SplitPercent, 50);
        f.put(E::View, 1);
        f.put(E::SelectedFolder, f.docs);
        const QVariantMap bag = f.control->writeProperties();
        QCOMPARE(bag, QVariantMap({{"SelectedFolder", f.docs}, {"ContextMenu", false}, {"SplitPercent", 50}, {"View", 1}}));

        ExplorerFixture g;
        QVariantMap other = bag;
        // The second fixture has its own folders, so the saved path is replaced by one that
        // belongs to it.
        other.insert("SelectedFolder", g.docs);
        g.control->readProperties(other);
        QCOMPARE(g.get(E::SelectedFolder).toString(), g.docs);
        QCOMPARE(g.browser()->LocationURL(), g.docs);
        QCOMPARE(g.get(E::ContextMenu).toBool(), false);
        QCOMPARE(g.get(E::SplitPercent).toInt(), 50);
        QCOMPARE(g.get(E::View).toInt(), 1);
        // Writing straight after reading gives back the same bag, so loading and saving loses
        // nothing.
        QCOMPARE(g.control->writeProperties(), other);
    }

    void splitPercentStoresWhatTheBarReached()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        f.sink.clear();
        f.put(E::SplitPercent, 40);
        // The bar's position follows from the width: 320 is 40 percent of 800.
        QCOMPARE(f.view()->splitBar()->x(), 320);
        QCOMPARE(f.get(E::SplitPercent).toInt(), 40);
        QCOMPARE(f.sink.properties, QStringList{"SplitPercent"});
        // SplitPercent is declared as a Byte, so 300 is rejected as a type error before the split
        // bar is involved.
        QCOMPARE(f.put(E::SplitPercent, 300), DispResult::TypeMismatch);
    }

    // A control without width (not laid out yet) keeps the percentage it was given.
    void zeroWidthNeverSavesAZeroSplit()
    {
        ExplorerFixture f;
        f.window.hide();
        // The size must be zero before the properties are initialised, so that no earlier width
        // has placed the bar.
        f.control->widget()->resize(0, 0);
        f.control->initNewProperties();
        // At width 0 no bar position can express 42 percent, so the value has to be kept as given
        // and not worked out from the bar.
        f.put(E::SplitPercent, 42);
        QCOMPARE(f.get(E::SplitPercent).toInt(), 42);
        QCOMPARE(f.control->writeProperties().value("SplitPercent").toInt(), 42);
        f.control->widget()->resize(1000, 400);
        f.window.show(); // the resize reaches a widget when it is shown
        // The kept percentage takes effect with the first real width: 42 percent of 1000 is 420.
        QCOMPARE(f.view()->splitBar()->x(), 420);
    }

    // The signals are emitted by hand, so the test does not depend on the window system granting
    // focus. ActiveTree follows whichever side reported focus last and starts out false.
    void focusEventsAndActiveTree()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        QVERIFY(!f.call(E::ActiveTree).toBool());
        Q_EMIT f.tree()->GotFocus();
        QVERIFY(f.call(E::ActiveTree).toBool());
        QCOMPARE(f.sink.of(ExplorerViewEvent::TreeGotFocus).size(), 1);
        Q_EMIT f.browser()->GotFocus();
        QVERIFY(!f.call(E::ActiveTree).toBool());
        QCOMPARE(f.sink.of(ExplorerViewEvent::ListGotFocus).size(), 1);
    }

    // The tree's mouse up goes to the host by reference: the control goes on with the
    // values the host left, so a right click the host turns into a left one opens no menu
    // and selects nothing.
    void treeviewClkArgumentsComeBack()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        f.view()->show();
        // A row under a collapsed parent has no visual rectangle, so the home folder is expanded
        // before the position of Documents is taken.
        f.tree()->expand(f.tree()->selectedIndex());
        const QModelIndex docs = f.tree()->folderModel()->indexForPath(f.docs);
        const QPoint at = f.tree()->visualRect(docs).center();
        // Plays the host's part: it changes the first argument, the button, from 2 to 1 while the
        // event is being handled.
        f.sink.changeByRef = [](DispId, QVariantList &args) { args[0] = 1; };
        Q_EMIT f.tree()->MouseUp(2, 0, at.x(), at.y());
        const auto clicks = f.sink.of(ExplorerViewEvent::TreeviewClk);
        QCOMPARE(clicks.size(), 1);
        // The sink records the arguments as sent, before the host's change, so the button still
        // reads 2. The coordinates are doubles because the event declares them as Single.
        QCOMPARE(clicks.first().args, QVariantList({2, 0, double(at.x()), double(at.y())}));
        QCOMPARE(f.get(E::SelectedFolder).toString(), QStringLiteral("Home Folder"));
        QVERIFY(f.view()->lastMenu() == nullptr);

        // Moved to the empty area below the folders: a right click there shows nothing.
        f.sink.changeByRef = [](DispId, QVariantList &args) { args[3] = 10000.0; };
        Q_EMIT f.tree()->MouseUp(2, 0, at.x(), at.y());
        QVERIFY(f.view()->lastMenu() == nullptr);
    }

    void listMembers()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        f.put(E::SelectedFolder, f.docs);
        f.put(E::View, 1);
        // Item and column both count from 0. The folder Letters sorts first, so a.txt is item 1.
        QCOMPARE(f.get(E::LVGetText, {1, 0}).toString(), QStringLiteral("a.txt"));
        QCOMPARE(f.get(E::LVGetText, {1, 1}).toString(), QStringLiteral("1 KB"));
        QCOMPARE(f.get(E::LVGetText, {0, 2}).toString(), QStringLiteral("Folder"));
        // An item past the end gives an empty text and no prompt, as the last check of this test
        // confirms.
        QCOMPARE(f.get(E::LVGetText, {9, 0}).toString(), QString());
        f.selectInList({"b.txt"});
        QCOMPARE(f.get(E::LVSelItem).toInt(), 2);
        QVERIFY(f.call(E::LVIfSelected, {2}).toBool());
        QVERIFY(!f.call(E::LVIfSelected, {1}).toBool());
        // -1 stands for the selected item, here b.txt at index 2; other indexes name an item
        // directly.
        QCOMPARE(f.call(E::LVGetPath, {-1}).toString(), f.docs + QStringLiteral("/b.txt"));
        QCOMPARE(f.call(E::LVGetPath, {0}).toString(), f.docs + QStringLiteral("/Letters"));
        f.call(E::LVSelectAll);
        QCOMPARE(f.list()->selectedItems(), QList<int>({0, 1, 2}));
        QVERIFY(f.call(E::HwndList).toInt() != 0);
        QVERIFY(f.call(E::HwndTree).toInt() != 0);
        QCOMPARE(f.call(E::ResSS, {8502}).toString(), QStringLiteral("&Open"));
        QVERIFY(f.host.prompts.isEmpty());
    }

    void pathOfNoItemWarns()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        // With nothing selected, -1 has no item to stand for. The call then returns an empty path
        // and shows the error as a prompt to the user.
        f.list()->currentView()->clearSelection();
        QCOMPARE(f.call(E::LVGetPath, {-1}).toString(), QString());
        QCOMPARE(f.host.texts(), QStringList{"Error: &H80070057, The parameter is incorrect."});
    }

    // While a document replaces the folder view there is no list to ask: the list
    // members answer as a message to no window would, zero, and not "no item" (-1).
    void listMembersWithoutAListAnswerZero()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        f.call(E::NavigateTo, {f.home + QStringLiteral("/notes.txt")});
        QCOMPARE(f.call(E::HwndList).toInt(), 0);
        QCOMPARE(f.get(E::LVItemCount).toInt(), 0);
        // Compare the home folder test, where a list is shown without a selection and the same
        // property gives -1.
        QCOMPARE(f.get(E::LVSelItem).toInt(), 0);
        QCOMPARE(f.call(E::LVIfSelected, {0}).toBool(), false);
        QCOMPARE(f.get(E::LVGetText, {0, 0}).toString(), QString());
        // Filled beforehand so that an invalid value afterwards proves invoke cleared the result
        // and did not merely leave it alone.
        QVariant all = QStringLiteral("not called");
        QCOMPARE(f.control->invoke(E::LVSelectAll, InvokeKind::Method, {}, &all), DispResult::Ok);
        QVERIFY(!all.isValid());
        QVERIFY(f.host.prompts.isEmpty());
    }

    void longItemTextsAreCut()
    {
        ExplorerFixture f;
        // A name of 255 characters, the longest many file systems take, must come back whole.
        const QString name = QString(255, u'n');
        // Created before the control starts, and the only entry in Music, so it is item 0.
        f.root.file(QStringLiteral("home/Music/") + name);
        f.control->initNewProperties();
        f.put(E::SelectedFolder, f.home + QStringLiteral("/Music"));
        QCOMPARE(f.get(E::LVGetText, {0, 0}).toString(), name);
    }

    void membersAreCheckedAgainstTheContract()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        QVariant r;
        // These calls use invoke directly because the result code is what matters. In turn: an id
        // that no member has, a missing argument, a text where a Long is declared, and a put on
        // ShellVersion, which has only a Get and so counts as not found.
        QCOMPARE(f.control->invoke(0x12345678, InvokeKind::Method, {}, &r), DispResult::MemberNotFound);
        QCOMPARE(f.control->invoke(E::NavigateTo, InvokeKind::Method, {}, &r), DispResult::BadParamCount);
        QCOMPARE(f.control->invoke(E::LVIfSelected, InvokeKind::Method, {QStringLiteral("x")}, &r), DispResult::TypeMismatch);
        QCOMPARE(f.control->invoke(E::ShellVersion, InvokeKind::PropertyPut, {1}, &r), DispResult::MemberNotFound);
        QCOMPARE(f.get(E::ShellVersion).toFloat(), 6.0f);
        QVERIFY(!f.get(E::LargeIcon).value<QPixmap>().isNull());
        // The contract declares a Variant result, but the value itself is empty.
        QCOMPARE(f.call(E::LVSelectAll), QVariant());
        QCOMPARE(f.put(E::Enabled, false), DispResult::Ok);
        QCOMPARE(f.get(E::Enabled).toBool(), false);
    }
    // The list's input widgets are hooked while the list is the shown view; a document
    // replacing it ends their hooks, which name this control as owner and must not
    // outlive it.
    void aDocumentEndsTheListsHooks()
    {
        ExplorerFixture f;
        f.control->initNewProperties();
        // Taken while the list is shown. The same pointers are checked after each switch below, so
        // the test relies on the list's widgets being kept and not rebuilt.
        const QList<QWidget *> inputs = f.browser()->listView()->inputWidgets();
        QVERIFY(!inputs.isEmpty());
        for (QWidget *w : inputs)
            QCOMPARE(ObjectFromWindow(w), f.view());
        f.call(E::NavigateTo, {f.home + QStringLiteral("/notes.txt")});
        QVERIFY(f.call(E::InWebView).toBool());
        for (QWidget *w : inputs)
            QVERIFY2(!IsWindowHooked(w), qPrintable(w->objectName()));
        // The folder view again: hooked again, once.
        f.call(E::NavigateTo, {f.docs});
        for (QWidget *w : inputs)
            QCOMPARE(ObjectFromWindow(w), f.view());
        // The blank page replaces the list just as a document does, so the hooks must end here
        // too.
        f.call(E::NavigateTo, {QStringLiteral("about:blank")});
        for (QWidget *w : inputs)
            QVERIFY(!IsWindowHooked(w));
    }
};

// Widgets are created and shown, so this needs the full application object.
QTEST_MAIN(TestExplorerView)
#include "test_explorer_view.moc"
