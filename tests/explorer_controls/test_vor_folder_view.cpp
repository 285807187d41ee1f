// The folder view: its filter, its own location per instance, Enter and Backspace in its
// list, going up and back, and the details view of every new folder view.

#include "explorer_controls/folder_list_view.h"
#include "explorer_controls/status_strip.h"
#include "explorer_controls/vor_folder_view.h"
#include "explorer_controls/vor_folder_view_dispatch.h"
#include "explorer_controls/web_browser.h"
#include "explorer_controls/window_hooks.h"
#include "shelvix_test_support.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>

using namespace qv::shelvix;
using namespace qv::shelvix::test;

namespace F = qv::shelvix::VorFolderViewMember;

namespace {

// Drives the folder view the way a host does, through member ids passed to invoke, and checks what
// the user would then see. The fixture ties a control to a window and to a sink that records its
// events and property changes; tests set the folder path, filter or view mode, press keys in the
// list, and compare the reported location, the recorded events and the status texts. Some checks
// reach past the control to its view, browser and list. The folders come from a temporary tree
// that init builds anew, so no test depends on what another left behind.
struct FolderView
{
    FolderView()
        : control(&window)
    {
        // Runs in the constructor's body, when the sink exists although it is declared after the
        // control.
        control.advise(&sink);
    }
    VorFolderView *view() const { return control.view(); }
    // Reads a property. A failed call gives the text "<failed>" instead of an empty value, so it
    // stands out when a test compares texts.
    QVariant get(DispId id)
    {
        QVariant r;
        return control.invoke(id, InvokeKind::PropertyGet, {}, &r) == DispResult::Ok ? r : QVariant(QStringLiteral("<failed>"));
    }
    DispResult put(DispId id, const QVariant &value) { return control.invoke(id, InvokeKind::PropertyPut, {value}, nullptr); }
    // Returns how the call went and drops its result; value() below is the counterpart for methods
    // whose result matters.
    DispResult call(DispId id)
    {
        QVariant r;
        return control.invoke(id, InvokeKind::Method, {}, &r);
    }
    QVariant value(DispId id)
    {
        QVariant r;
        return control.invoke(id, InvokeKind::Method, {}, &r) == DispResult::Ok ? r : QVariant(QStringLiteral("<failed>"));
    }
    QString location() { return get(F::FolderPath).toString(); }
    // Puts the focus on the named row, then sends the key straight to the list's inner view. The
    // delivery is synchronous and needs no active window, so a test can check the location on the
    // next line. The view must be showing a folder that holds the name, because there is no list
    // window on a blank page or a document.
    void pressOnItem(const QString &name, Qt::Key key)
    {
        FolderListView *list = view()->listWindow();
        list->setItemFocus(list->model()->rowOfName(name), true);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(list->currentView(), &press);
    }

    // Declared before the control, which takes it as parent, so the window is still there when the
    // control is destroyed.
    QWidget window;
    VorFolderViewDispatch control;
    RecordingSink sink;
};

} // namespace

class TestVorFolderView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row.
    void init()
    {
        m_root = std::make_unique<TempFolder>();
        m_root->folder(QStringLiteral("jq/USER/task1"));
        m_root->file(QStringLiteral("jq/USER/task1/Report.txt"), "report");
        // Its name starts with the whole of "USER", which a filter that compared bare text
        // beginnings would let through.
        m_root->folder(QStringLiteral("jq/USER2"));
        m_user = m_root->path() + QStringLiteral("/jq/USER");
    }

    void startsAtTheRootInDetails()
    {
        FolderView f;
        QCOMPARE(f.location(), QStringLiteral("/"));
        QCOMPARE(f.get(F::View).toInt(), int(evDetails));
        QVERIFY(!f.value(F::InWebView).toBool());
    }

    void folderPathNavigatesAndReports()
    {
        FolderView f;
        QCOMPARE(f.put(F::FolderPath, m_user), DispResult::Ok);
        QCOMPARE(f.location(), m_user);
        // The event carries the title and the full location; for a folder the title is its last
        // name, here "USER".
        QCOMPARE(f.sink.of(VorFolderViewEvent::NavigateComplete).last().args, QVariantList({"USER", m_user}));
        QCOMPARE(f.view()->listWindow()->itemCount(), 1);
        f.put(F::FolderPath, QStringLiteral("about:blank"));
        QVERIFY(f.value(F::InWebView).toBool());
        // A blank page has no list, so the list's window handle reads as 0.
        QCOMPARE(f.value(F::HwndList).toInt(), 0);
        QCOMPARE(f.sink.of(VorFolderViewEvent::NavigateComplete).last().args, QVariantList({"about:blank", "about:blank"}));
    }

    // The filter keeps the view inside its folder: whole names, any case; the blank page
    // lock lets nothing but the blank page through.
    void webFilterConfinesNavigation_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("inside") << "jq/USER" << "jq/USER/task1" << true;
        QTest::newRow("other letter case") << "jq/user" << "jq/USER/task1" << true;
        // "jq/USER2" begins with the text "jq/USER" but is another folder; it is refused because
        // the names between separators are compared whole.
        QTest::newRow("a sibling whose name begins alike") << "jq/USER" << "jq/USER2" << false;
        QTest::newRow("the parent") << "jq/USER" << "jq" << false;
        // With this filter even an ordinary folder that exists is refused.
        QTest::newRow("blank lock") << "about:blank" << "jq/USER" << false;
        QTest::newRow("no filter") << "" << "jq/USER2" << true;
    }
    void webFilterConfinesNavigation()
    {
        QFETCH(QString, filter);
        QFETCH(QString, target);
        QFETCH(bool, admitted);
        FolderView f;
        // Starts away from the target, so that the location can equal the target only if the
        // navigation went through.
        f.put(F::FolderPath, QStringLiteral("about:blank"));
        const QString base = m_root->path() + u'/';
        // Folder filters need the temporary root in front; the empty filter and the blank page
        // lock are passed as they stand.
        f.put(F::WebFilter, filter.isEmpty() || filter.startsWith(QLatin1String("about")) ? filter : base + filter);
        QCOMPARE(f.get(F::WebFilter).toString().isEmpty(), filter.isEmpty());
        // Drops the event of the blank page, so the count below covers the tested navigation
        // alone.
        f.sink.clear();
        // The put succeeds even when the filter refuses the target; a refusal shows in the
        // location and the missing event, not in the result.
        QCOMPARE(f.put(F::FolderPath, base + target), DispResult::Ok);
        QCOMPARE(f.location() == base + target, admitted);
        QCOMPARE(f.sink.of(VorFolderViewEvent::NavigateComplete).size(), admitted ? 1 : 0);
        // A cancelled navigation shows the hourglass until the next tick.
        QCOMPARE(f.view()->cursor().shape(), admitted ? Qt::ArrowCursor : Qt::BusyCursor);
        // Calls the timer's handler directly rather than waiting for the interval to pass.
        f.view()->tmrNavigating_Timer();
        QCOMPARE(f.view()->cursor().shape(), Qt::ArrowCursor);
    }

    void theBlankLockAlsoStopsTheListsOwnNavigation()
    {
        FolderView f;
        f.put(F::FolderPath, m_user);
        // The lock is set after the folder is shown. It does not move the view away; it stops the
        // next navigation, here the one that Enter starts.
        f.put(F::WebFilter, QStringLiteral("about:blank"));
        f.pressOnItem(QStringLiteral("task1"), Qt::Key_Return);
        QCOMPARE(f.location(), m_user);
    }

    void enterOpensItemsInTheViewItself()
    {
        FolderView f;
        f.put(F::FolderPath, m_user);
        f.pressOnItem(QStringLiteral("task1"), Qt::Key_Return);
        QCOMPARE(f.location(), m_user + QStringLiteral("/task1"));
        // A document is shown, not run.
        f.pressOnItem(QStringLiteral("Report.txt"), Qt::Key_Return);
        // The location becomes the document's own path, so the view has left the folder and its
        // list is gone.
        QCOMPARE(f.location(), m_user + QStringLiteral("/task1/Report.txt"));
        QVERIFY(f.value(F::InWebView).toBool());
        QCOMPARE(f.view()->browser()->page(), WebBrowser::Page::Document);
    }

    void backspaceGoesUp()
    {
        FolderView f;
        f.put(F::FolderPath, m_user + QStringLiteral("/task1"));
        // Sent without a focused item, since going up depends on the shown folder and not on a
        // row.
        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(f.view()->listWindow()->currentView(), &backspace);
        QCOMPARE(f.location(), m_user);
    }

    // Each folder view opens items in its own browser, not in the one shown last.
    void eachInstanceKeepsItsOwnLocation()
    {
        FolderView first, second;
        first.put(F::FolderPath, m_user);
        second.put(F::FolderPath, m_root->path() + QStringLiteral("/jq/USER2"));
        // Makes the second view the one shown last. If Enter picked its target that way, the
        // second location would change instead of the first.
        second.view()->show();
        first.pressOnItem(QStringLiteral("task1"), Qt::Key_Return);
        QCOMPARE(first.location(), m_user + QStringLiteral("/task1"));
        QCOMPARE(second.location(), m_root->path() + QStringLiteral("/jq/USER2"));
    }

    void goUpBackAndForward()
    {
        FolderView f;
        // The folder shown at the start is no earlier step to return to, so there is nothing to go
        // back to yet.
        QCOMPARE(f.call(F::GoBack), DispResult::Failed);
        f.put(F::FolderPath, m_user + QStringLiteral("/task1"));
        // Going up is a navigation of its own and is added to the history: after it come task1,
        // then USER as the current entry. Back therefore returns to task1, forward to USER, and a
        // second forward fails at the end.
        QCOMPARE(f.call(F::GoUp), DispResult::Ok);
        QCOMPARE(f.location(), m_user);
        QCOMPARE(f.call(F::GoBack), DispResult::Ok);
        QCOMPARE(f.location(), m_user + QStringLiteral("/task1"));
        QCOMPARE(f.call(F::GoForward), DispResult::Ok);
        QCOMPARE(f.location(), m_user);
        QCOMPARE(f.call(F::GoForward), DispResult::Failed);
        // The root has no folder above it and neither has the blank page; going up leaves both
        // where they are.
        f.put(F::FolderPath, QStringLiteral("/"));
        f.call(F::GoUp);
        QCOMPARE(f.location(), QStringLiteral("/"));
        f.put(F::FolderPath, QStringLiteral("about:blank"));
        f.call(F::GoUp);
        QCOMPARE(f.location(), QStringLiteral("about:blank"));
    }

    void everyNewFolderViewStartsInDetails()
    {
        FolderView f;
        f.put(F::FolderPath, m_user);
        QCOMPARE(f.put(F::View, 3), DispResult::Ok);
        QCOMPARE(f.get(F::View).toInt(), 3);
        // Compares the whole list, so it also shows that the navigation before it reported no
        // property change.
        QCOMPARE(f.sink.properties, QStringList{"View"});
        // The mode 3 belonged to the previous folder's view; entering another folder starts in
        // details again.
        f.put(F::FolderPath, m_user + QStringLiteral("/task1"));
        QCOMPARE(f.get(F::View).toInt(), int(evDetails));
        // A value that is no view mode is accepted without an error and leaves the mode unchanged.
        QCOMPARE(f.put(F::View, 32768), DispResult::Ok);
        QCOMPARE(f.get(F::View).toInt(), int(evDetails));
    }

    void viewWithoutAList()
    {
        FolderView f;
        f.put(F::FolderPath, QStringLiteral("about:blank"));
        // Forgets what the navigation recorded, so the check below sees the effect of the put
        // alone.
        f.sink.clear();
        f.put(F::View, 0);
        QVERIFY(f.sink.properties.isEmpty());
        f.put(F::View, 2);
        // Without a list there is nothing to switch, yet a mode set now is kept and read back.
        QCOMPARE(f.get(F::View).toInt(), 2);
    }

    // Status texts go to the part their words choose; an empty text writes nothing; the
    // control has no progress bar, so progress changes nothing.
    void statusTextsGoToTheirPart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("part0");
        QTest::addColumn<QString>("part1");
        QTest::newRow("objects") << "7 object(s)" << "7 object(s)" << "old 1";
        // The text holds both an object count and a size; the word "object" is looked for first
        // and sends the whole text to part 0.
        QTest::newRow("objects in any case beat a size") << "2 Objects, 4 MB" << "2 Objects, 4 MB" << "old 1";
        QTest::newRow("kilobytes") << "12 KB" << "old 0" << "12 KB";
        // The size units are matched in upper case only, so this text falls to part 0 like an
        // ordinary message.
        QTest::newRow("lower-case kb is no size") << "12 kb" << "12 kb" << "old 1";
        QTest::newRow("an empty text writes nothing") << "" << "old 0" << "old 1";
    }
    void statusTextsGoToTheirPart()
    {
        QFETCH(QString, text);
        FolderView f;
        StatusStrip *status = f.view()->statusBar();
        QVERIFY(!status->progressBar());
        // Known texts beforehand tell a part that was left alone from one that was overwritten or
        // emptied.
        status->setPartText(0, QStringLiteral("old 0"));
        status->setPartText(1, QStringLiteral("old 1"));
        // Emits the browser's signals from outside, so the texts can be chosen freely and no
        // navigation is needed.
        Q_EMIT f.view()->browser()->StatusTextChange(text);
        Q_EMIT f.view()->browser()->ProgressChange(3, 9);
        QTEST(status->partText(0), "part0");
        QTEST(status->partText(1), "part1");
    }

    // Every navigation start clears both parts, a cancelled one too.
    void navigationStartClearsTheStatus()
    {
        FolderView f;
        // Fills part 0 first, for the check below would prove nothing on an empty status.
        f.put(F::FolderPath, m_user);
        StatusStrip *status = f.view()->statusBar();
        QCOMPARE(status->partText(0), QStringLiteral("1 object(s)"));
        f.put(F::WebFilter, QStringLiteral("about:blank"));
        // The lock refuses this navigation: the location stays, but the status was already cleared
        // at the start.
        f.put(F::FolderPath, m_user + QStringLiteral("/task1"));
        QCOMPARE(f.location(), m_user);
        QCOMPARE(status->partText(0), QString());
        QCOMPARE(status->partText(1), QString());
        // The refused navigation has started the timer; its tick stops it again, so it fires once
        // per start and not forever.
        QCOMPARE(f.view()->navigationTimer()->interval(), 700);
        QVERIFY(f.view()->navigationTimer()->isActive());
        f.view()->tmrNavigating_Timer();
        QVERIFY(!f.view()->navigationTimer()->isActive());
    }

    // A folder that exists but cannot be listed (no permission, a dropped share) says
    // so, as a missing one does, instead of showing an empty list of "0 object(s)".
    void aFolderThatCannotBeReadShowsANoticeNotAnEmptyList()
    {
        FolderView f;
        const QString locked = m_root->folder(QStringLiteral("jq/USER/locked"));
        // One file inside makes the readable folder show "1 object(s)", which differs from both
        // the empty status and a count of 0.
        m_root->file(QStringLiteral("jq/USER/locked/a.txt"));
        // Looks the label up by its object name at each call, so it returns the text shown at that
        // moment.
        auto notice = [&f] { return f.view()->browser()->findChild<QLabel *>(QStringLiteral("NoticePage"))->text(); };
        QCOMPARE(f.put(F::FolderPath, locked), DispResult::Ok);
        QCOMPARE(f.view()->browser()->page(), WebBrowser::Page::Folder);
        QCOMPARE(f.view()->statusBar()->partText(0), QStringLiteral("1 object(s)"));

        // Made only after the folder was listed once, so the refresh meets a folder that has
        // become unreadable while on display.
        UnreadableFolder unreadable(locked);
        QVERIFY2(unreadable.ok(), "this process cannot make a folder unreadable, so the test cannot run");
        // The shown folder, read again.
        f.view()->browser()->Refresh2();
        QCOMPARE(f.view()->browser()->page(), WebBrowser::Page::Notice);
        QCOMPARE(notice(), QStringLiteral("The folder \"%1\" cannot be read.").arg(locked));
        QCOMPARE(f.view()->statusBar()->partText(0), QString());
        // And navigated to.
        QCOMPARE(f.put(F::FolderPath, m_user), DispResult::Ok);
        // Counts task1 and the locked folder itself: an unreadable folder is still an entry of its
        // parent. Leaving it also makes the next put a real navigation instead of a second
        // refresh.
        QCOMPARE(f.view()->statusBar()->partText(0), QStringLiteral("2 object(s)"));
        f.sink.clear();
        QCOMPARE(f.put(F::FolderPath, locked), DispResult::Ok);
        QCOMPARE(f.view()->browser()->page(), WebBrowser::Page::Notice);
        QCOMPARE(notice(), QStringLiteral("The folder \"%1\" cannot be read.").arg(locked));
        QCOMPARE(f.view()->statusBar()->partText(0), QString());
        // The notice replaces the list: the control has no list window, as on a blank
        // page, and the browser's hidden list holds nothing of the folder.
        QVERIFY(f.value(F::InWebView).toBool());
        QVERIFY(!f.view()->listWindow());
        QCOMPARE(f.value(F::HwndList).toInt(), 0);
        QCOMPARE(f.view()->browser()->listView()->itemCount(), 0);
        // The navigation completes as any other, at the folder.
        QCOMPARE(f.sink.of(VorFolderViewEvent::NavigateComplete).size(), 1);
        QCOMPARE(f.location(), locked);
    }
    // The browser builds its folder page for the first folder it shows and its document
    // page for the first document; the pages keep their order in the stack whichever
    // comes first.
    void theBrowsersPagesAreBuiltWhenFirstShown()
    {
        QWidget window;
        // Uses the browser alone, without the control around it, so nothing else can ask for a
        // page and build it early.
        WebBrowser browser(QStringLiteral("Home Folder"), &window);
        browser.Navigate(QStringLiteral("about:blank"));
        QVERIFY(!browser.findChild<FolderListView *>());
        QVERIFY(!browser.findChild<QTextBrowser *>());
        auto *stack = qobject_cast<QStackedLayout *>(browser.layout());
        QVERIFY(stack);
        QCOMPARE(stack->count(), 1);

        // The document comes before any folder, the reverse of the order in the stack. The list
        // built later must then be inserted in front of the document, not appended.
        browser.Navigate(m_user + QStringLiteral("/task1/Report.txt"));
        QCOMPARE(browser.page(), WebBrowser::Page::Document);
        auto *document = browser.findChild<QTextBrowser *>();
        QVERIFY(document);
        QCOMPARE(stack->currentWidget(), document);
        QCOMPARE(document->toPlainText(), QStringLiteral("report"));
        QVERIFY(!browser.findChild<FolderListView *>());

        browser.Navigate(m_user);
        QCOMPARE(browser.page(), WebBrowser::Page::Folder);
        auto *list = browser.findChild<FolderListView *>();
        QVERIFY(list);
        QCOMPARE(list, browser.listView());
        QCOMPARE(stack->currentWidget(), list);
        // The folder USER holds one entry, task1.
        QCOMPARE(list->itemCount(), 1);
        QCOMPARE(stack->indexOf(list), 0);
        QCOMPARE(stack->indexOf(document), 1);
        QCOMPARE(stack->indexOf(browser.findChild<QLabel *>(QStringLiteral("NoticePage"))), 2);
        // Going back shows the same document page again.
        QVERIFY(browser.GoBack());
        QCOMPARE(stack->currentWidget(), document);
        // A count of 1 shows that the page was reused; a second one would have been built beside
        // the first.
        QCOMPARE(browser.findChildren<QTextBrowser *>().size(), 1);
    }

    // A blank page or a document in place of the list ends the list's hooks, which
    // name this control as owner and must not outlive it.
    void aBlankPageEndsTheListsHooks()
    {
        FolderView f;
        QCOMPARE(f.put(F::FolderPath, m_user), DispResult::Ok);
        // These pointers are kept across the navigations below. That works because the browser
        // hides its list page instead of deleting it, so the same widgets can be checked unhooked
        // and hooked again.
        const QList<QWidget *> inputs = f.view()->browser()->listView()->inputWidgets();
        QVERIFY(!inputs.isEmpty());
        for (QWidget *w : inputs)
            QCOMPARE(ObjectFromWindow(w), f.view());
        QCOMPARE(f.put(F::FolderPath, QStringLiteral("about:blank")), DispResult::Ok);
        for (QWidget *w : inputs)
            QVERIFY2(!IsWindowHooked(w), qPrintable(w->objectName()));
        QCOMPARE(f.put(F::FolderPath, m_user), DispResult::Ok);
        // Returning to a folder must hook the same widgets again, or keys in the list would no
        // longer reach the control.
        for (QWidget *w : inputs)
            QCOMPARE(ObjectFromWindow(w), f.view());
        QCOMPARE(f.put(F::FolderPath, m_user + QStringLiteral("/task1/Report.txt")), DispResult::Ok);
        for (QWidget *w : inputs)
            QVERIFY(!IsWindowHooked(w));
    }

private:
    // Replaced by init for the next test. The new tree is created before the old one is released,
    // so the two briefly exist together.
    std::unique_ptr<TempFolder> m_root;
    QString m_user;
};

QTEST_MAIN(TestVorFolderView)
#include "test_vor_folder_view.moc"
