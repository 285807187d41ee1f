// The one hook mechanism: at most once per window, the owner found again, everything put
// back; and the small helpers of the shell stand-in.

#include "explorer_controls/shell_helpers.h"
#include "explorer_controls/window_hooks.h"
#include "shelvix_test_support.h"

#include <QKeyEvent>
#include <QTest>
#include <QWidget>

using namespace qv::shelvix;

// The slots build their own widgets on the stack, so a hook left in place by one test dies with
// its window and does not reach the next. A slot whose name ends in _data fills the rows for the
// slot of the same name without that ending.
class TestWindowHooks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hookSeesAndSwallowsEvents()
    {
        QWidget window;
        QObject owner;
        int seen = 0;
        // The count sits to the right of &&, so it rises for key presses alone; the callback then
        // returns true for them and false for other events, such as those a widget gets by itself.
        QVERIFY(HookWindowProc(&window, [&](QObject *, QEvent *e) { return e->type() == QEvent::KeyPress && ++seen; }, &owner));
        QCOMPARE(ObjectFromWindow(&window), &owner);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &key);
        QCOMPARE(seen, 1);
        QVERIFY(UnhookWindowProc(&window));
        // The same key is sent again: a count still at 1 shows that unhooking took the callback
        // off, not just the owner entry.
        QCoreApplication::sendEvent(&window, &key);
        QCOMPARE(seen, 1);
        QVERIFY(ObjectFromWindow(&window) == nullptr);
    }

    void hookingTwiceKeepsTheFirst()
    {
        QWidget window;
        QObject first, second;
        QStringList calls;
        QVERIFY(HookWindowProc(&window, [&](QObject *, QEvent *e) { if (e->type() == QEvent::User) calls << "first"; return false; }, &first));
        // The second call also returns true although its callback and owner are dropped. True
        // therefore means that the window is hooked, not that this caller's callback will run.
        QVERIFY(HookWindowProc(&window, [&](QObject *, QEvent *e) { if (e->type() == QEvent::User) calls << "second"; return false; }, &second));
        QEvent user(QEvent::User);
        QCoreApplication::sendEvent(&window, &user);
        QCOMPARE(calls, QStringList{"first"});
        QCOMPARE(ObjectFromWindow(&window), &first);
    }

    void unhookingAWindowNeverHooked()
    {
        QWidget window;
        QVERIFY(!UnhookWindowProc(&window));
        QVERIFY(!IsWindowHooked(&window));
    }

    void hookWithoutOwner()
    {
        QWidget window;
        QVERIFY(HookWindowProc(&window, [](QObject *, QEvent *) { return false; }, nullptr));
        // A null owner is allowed, so a null result here does not prove that a window is unhooked;
        // IsWindowHooked is what tells the two apart.
        QVERIFY(ObjectFromWindow(&window) == nullptr);
        QVERIFY(IsWindowHooked(&window));
    }

    void aHookThatCannotBeInstalledSaysSo()
    {
        test::ScriptedHost host;
        QVERIFY(!HookWindowProc(nullptr, [](QObject *, QEvent *) { return false; }, nullptr));
        // A null window gives false plus exactly one prompt. The text is compared by its start,
        // which leaves the handle digits after &H open.
        QCOMPARE(host.prompts.size(), 1);
        QVERIFY(host.prompts.first().text.startsWith(QLatin1String("Error subclassing window &H")));
    }

    void windowHandlesAreStable()
    {
        QWidget a, b;
        QVERIFY(WindowHandle(&a) != 0);
        QCOMPARE(WindowHandle(&a), WindowHandle(&a));
        QVERIFY(WindowHandle(&a) != WindowHandle(&b));
        // 0 is kept for "no window", which is why a live widget must have a nonzero handle.
        QCOMPARE(WindowHandle(nullptr), 0);
    }

    void statusPartForText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("part");
        QTest::newRow("objects") << "12 object(s)" << 0;
        // "obj" is matched in any case and before the size units, so this text gives part 0
        // despite its MB. The units themselves are case-sensitive, as the "2 mb" row shows, and
        // unmatched text falls to part 0.
        QTest::newRow("obj wins over MB") << "3 OBJECTS, 2 MB" << 0;
        QTest::newRow("MB") << "2.5 MB" << 1;
        QTest::newRow("KB") << "12 KB" << 1;
        QTest::newRow("bytes") << "100 bytes" << 1;
        QTest::newRow("lower-case mb is no size") << "2 mb" << 0;
        QTest::newRow("other") << "Done" << 0;
    }
    void statusPartForText()
    {
        QFETCH(QString, text);
        QTEST(StatusPartForText(text), "part");
    }

    void locations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("upToSlash");
        QTest::addColumn<QString>("lastName");
        QTest::newRow("name at the end") << "/srv/jq/user" << "/srv/jq/" << "user";
        QTest::newRow("slash at the end") << "/srv/jq/" << "/srv/jq/" << "";
        QTest::newRow("no slash") << "about:blank" << "" << "about:blank";
        // Backslashes separate names for NameAfterLastBackslash, which also accepts forward
        // slashes, but not for a search for "/", so upToSlash is empty here.
        QTest::newRow("backslashes") << "C:\\dir\\file.txt" << "" << "file.txt";
    }
    void locations()
    {
        QFETCH(QString, text);
        QTEST(UrlUpToLastSeparator(text, QStringLiteral("/")), "upToSlash");
        QTEST(NameAfterLastBackslash(text), "lastName");
    }

    // The filter admits the folder and what lies below it, by whole components and
    // ignoring case; the blank-page lock admits only the blank page.
    void webFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("empty filter") << "" << "/anything" << true;
        QTest::newRow("the folder itself") << "/srv/jq/USER" << "/srv/jq/USER" << true;
        QTest::newRow("below it") << "/srv/jq/USER" << "/srv/jq/user/task1/report.txt" << true;
        QTest::newRow("trailing separator") << "/srv/jq/USER/" << "/srv/jq/USER" << true;
        QTest::newRow("a longer sibling name") << "/srv/jq/USER" << "/srv/jq/USER2" << false;
        QTest::newRow("the parent") << "/srv/jq/USER" << "/srv/jq" << false;
        // The .. is resolved before comparing: the path becomes /srv/jq/USER2, which lies outside
        // the folder although its text begins with the filter.
        QTest::newRow("climbing out") << "/srv/jq/USER" << "/srv/jq/USER/../USER2" << false;
        QTest::newRow("backslashes") << "\\srv\\jq\\USER" << "/srv/jq/USER/a" << true;
        QTest::newRow("substring elsewhere") << "/srv/jq/USER" << "/home/x/srv/jq/USER" << false;
        QTest::newRow("blank lock: blank") << "about:blank" << "ABOUT:BLANK" << true;
        QTest::newRow("blank lock: a folder") << "about:blank" << "/srv/jq/USER" << false;
        QTest::newRow("path filter: blank page") << "/srv/jq/USER" << "about:blank" << false;
    }
    void webFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, url);
        QTEST(WebFilterAdmits(filter, url), "admitted");
    }

    void failedCallsShowOneWarning()
    {
        test::ScriptedHost host;
        QVERIFY(ReportFailedHResult(0));
        // 0 counts as success and shows nothing, so the single text compared below comes from this
        // failing code alone.
        QVERIFY(!ReportFailedHResult(0x80004005u));
        QCOMPARE(host.texts(), QStringList{"Error: &H80004005, Unspecified error"});
        QCOMPARE(host.prompts.first().style, 48);
    }

    void openFolderCaption()
    {
        QCOMPARE(ShellResourceString(8502), QStringLiteral("&Open"));
        // An unknown id gives an empty string and no error.
        QCOMPARE(ShellResourceString(1), QString());
    }
};

QTEST_MAIN(TestWindowHooks)
#include "test_window_hooks.moc"
