// The folder view over a share the host lists (no folder of this computer behind it):
// the host's entries with their sizes and times, the filter that keeps the view in the
// user's folder, going in and up, documents read through the host, and no file
// operation on the server's items.

#include "explorer_controls/folder_list_model.h"
#include "explorer_controls/folder_list_view.h"
#include "explorer_controls/library_hooks.h"
#include "explorer_controls/shell_helpers.h"
#include "explorer_controls/status_strip.h"
#include "explorer_controls/vor_folder_view.h"
#include "explorer_controls/vor_folder_view_dispatch.h"
#include "explorer_controls/web_browser.h"
#include "shelvix_test_support.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QMap>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <functional>
#include <utility>

using namespace qv::shelvix;
using namespace qv::shelvix::test;

namespace F = qv::shelvix::VorFolderViewMember;

namespace {

// A share held in memory: the only way to its items is this provider.
class MemoryListing final : public FolderListingProvider
{
public:
    // Paths are recorded as they were passed in and before the lookup, so a failed attempt is
    // included. Calls to stat leave no trace here.
    QStringList listedFolders, readFiles;
    // Call number `waitAt` (of list, stat and read, counted once `during` is set) waits
    // as a call to a server does: in a nested event loop without user input, in which a
    // timer runs `during`.
    int waitAt = 0;
    // Runs once: waitIfDue empties it first, so a test can tell from an empty function that the
    // wait took place.
    std::function<void()> during;

    // The key is in upper case, which makes lookups ignore letter case, while the entry keeps the
    // name as written. Parent folders are not added; each must be inserted by its own call.
    void folder(const QString &path) { m_items.insert(path.toUpper(), {entry(path, ListedEntry::Kind::Folder, 0), {}}); }
    void file(const QString &path, const QByteArray &bytes)
    {
        m_items.insert(path.toUpper(), {entry(path, ListedEntry::Kind::File, bytes.size()), bytes});
    }

    std::optional<QList<ListedEntry>> list(const QString &folder) override
    {
        waitIfDue();
        listedFolders << folder;
        const auto it = m_items.constFind(folder.toUpper());
        // An unknown path and a file both give no result, which a caller can tell from the empty
        // list of an empty folder.
        if (it == m_items.constEnd() || it->first.kind != ListedEntry::Kind::Folder)
            return std::nullopt;
        QList<ListedEntry> entries;
        // The separator belongs to the prefix. For ANNA it matches "ANNA\NIGHTLY" but not
        // "ANNABEL"; the test below for a further backslash then drops "ANNA\NIGHTLY\T00017", so
        // direct children remain.
        const QString prefix = folder.toUpper() + u'\\';
        for (auto i = m_items.constBegin(); i != m_items.constEnd(); ++i)
            if (i.key().startsWith(prefix) && !i.key().mid(prefix.size()).contains(u'\\'))
                entries << i->first;
        return entries;
    }
    // Normalizes the location before the lookup; list and read take the path as it comes, so
    // callers must pass them a normalized one.
    std::optional<ListedEntry> stat(const QString &location) override
    {
        waitIfDue();
        const auto it = m_items.constFind(NormalizedLocation(location).toUpper());
        return it == m_items.constEnd() ? std::nullopt : std::optional(it->first);
    }
    std::optional<QByteArray> read(const QString &location, qint64 maxBytes) override
    {
        waitIfDue();
        readFiles << location;
        const auto it = m_items.constFind(location.toUpper());
        // Cuts the content to the caller's limit without reporting that there was more.
        return it == m_items.constEnd() ? std::nullopt : std::optional(it->second.left(maxBytes));
    }

private:
    void waitIfDue()
    {
        // The order of the two conditions matters: calls are not counted while no change is
        // pending, so the navigations that prepare a test do not use up the number in waitAt.
        if (!during || ++m_calls != waitAt)
            return;
        // Taken out before it runs, because the change itself may navigate and come back here;
        // with the function empty, those inner calls go straight through instead of waiting in
        // turn.
        const std::function<void()> change = std::exchange(during, nullptr);
        QEventLoop loop;
        // The timer fires once the loop below is running, so the change happens inside the host's
        // call, with the caller still on the stack.
        QTimer::singleShot(0, &loop, [&] {
            change();
            loop.quit();
        });
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    static ListedEntry entry(const QString &path, ListedEntry::Kind kind, qint64 size)
    {
        ListedEntry e;
        // Without a backslash lastIndexOf gives -1, so the name starts at 0 and is the whole path.
        e.name = path.mid(path.lastIndexOf(u'\\') + 1);
        e.kind = kind;
        e.size = size;
        // A fixed time in UTC, so the entries do not depend on when the test runs.
        e.modified = QDateTime(QDate(2026, 3, 4), QTime(5, 6), Qt::UTC);
        return e;
    }
    QMap<QString, std::pair<ListedEntry, QByteArray>> m_items;
    int m_calls = 0;
};

const QString User = QStringLiteral("\\\\SRV\\$JQ\\CORP\\ANNA");

} // namespace

class TestVorFolderViewShareListing : public QObject
{
    Q_OBJECT

    std::shared_ptr<MemoryListing> m_listing;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<VorFolderViewDispatch> m_control;

    // The result of the call is not checked; a failed read shows up as an empty text.
    QString location()
    {
        QVariant r;
        m_control->invoke(F::FolderPath, InvokeKind::PropertyGet, {}, &r);
        return r.toString();
    }
    void put(DispId id, const QVariant &value) { m_control->invoke(id, InvokeKind::PropertyPut, {value}, nullptr); }
    VorFolderView *view() const { return m_control->view(); }
    // Needs a folder on display: a document or a notice has no list window to ask for its model.
    FolderListModel *model() const { return view()->listWindow()->model(); }
    QStringList names() const
    {
        QStringList n;
        for (int row = 0; row < model()->rowCount(); ++row)
            n << model()->fileName(row);
        return n;
    }

private Q_SLOTS:
    void init()
    {
        m_listing = std::make_shared<MemoryListing>();
        // The levels above the user's folder exist too, so going up is stopped by the filter and
        // not by a missing folder.
        m_listing->folder(QStringLiteral("\\\\SRV\\$JQ"));
        m_listing->folder(QStringLiteral("\\\\SRV\\$JQ\\CORP"));
        m_listing->folder(User);
        m_listing->folder(User + QStringLiteral("\\Nightly"));
        m_listing->folder(User + QStringLiteral("\\Nightly\\T00017"));
        m_listing->file(User + QStringLiteral("\\Nightly\\T00017\\Step1.txt"), "step one output\n");
        m_listing->file(User + QStringLiteral("\\Nightly\\T00017\\Info.pmi"), QByteArray(3000, 'x'));
        m_listing->file(User + QStringLiteral("\\Nightly\\T00017\\tool.exe"), "MZ");
        // A real folder, for the same reason: a refusal must come from the filter's comparison of
        // names.
        m_listing->folder(QStringLiteral("\\\\SRV\\$JQ\\CORP\\ANNABEL"));
        HostHooks hooks;
        hooks.listing = m_listing;
        // The hooks are shared by the whole process and are set before the control is made, so it
        // finds the lister from its first navigation.
        LibraryHooks::set(hooks);
        m_window = std::make_unique<QWidget>();
        m_control = std::make_unique<VorFolderViewDispatch>(m_window.get());
    }
    void cleanup()
    {
        // Taken down in reverse: the control goes before the window it was given as parent, and
        // the shared hooks are cleared last, so that the next test does not inherit this lister.
        m_control.reset();
        m_window.reset();
        LibraryHooks::set({});
        m_listing.reset();
    }

    void aShareFolderIsListedByTheHost()
    {
        put(F::WebFilter, User);
        put(F::FolderPath, User + QStringLiteral("\\Nightly\\T00017"));
        QCOMPARE(location(), User + QStringLiteral("\\Nightly\\T00017"));
        QVERIFY(!view()->InWebView());
        QCOMPARE(m_listing->listedFolders.last(), User + QStringLiteral("\\Nightly\\T00017"));
        // The rows come sorted by name, not in the order in which init added them.
        QCOMPARE(names(), (QStringList{QStringLiteral("Info.pmi"), QStringLiteral("Step1.txt"), QStringLiteral("tool.exe")}));
        const int info = model()->rowOfName(QStringLiteral("Info.pmi"));
        QCOMPARE(model()->index(info, FolderListModel::SizeColumn).data().toString(), FolderListModel::kilobytesText(3000));
        QVERIFY(!model()->index(info, FolderListModel::ModifiedColumn).data().toString().isEmpty());
        QCOMPARE(model()->filePath(info), User + QStringLiteral("\\Nightly\\T00017\\Info.pmi"));
        // The text file counts 16 bytes, its line end included, and the program 2.
        QCOMPARE(model()->totalSize(), qint64(3000 + 16 + 2));
        // The server's items are not renamed from here.
        QVERIFY(!(model()->flags(model()->index(info, 0)) & Qt::ItemIsEditable));
        QVERIFY(!model()->setData(model()->index(info, 0), QStringLiteral("x.pmi")));
        QCOMPARE(view()->statusBar()->partText(0), QStringLiteral("3 object(s)"));
    }

    void theFilterKeepsTheViewInTheUsersFolder_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("inside") << User + "\\Nightly" << true;
        QTest::newRow("other letter case") << "\\\\srv\\$jq\\corp\\anna\\nightly" << true;
        // Names the same folder, but leading slashes do not make a share location, so it does not
        // match the filter.
        QTest::newRow("written with slashes") << "//SRV/$JQ/CORP/ANNA/Nightly" << false;
        QTest::newRow("a sibling whose name begins alike") << "\\\\SRV\\$JQ\\CORP\\ANNABEL" << false;
        QTest::newRow("the parent") << "\\\\SRV\\$JQ\\CORP" << false;
        // Taken as text, this path begins with the user's folder. It is refused because ".." is
        // resolved first, which gives the sibling ANNABEL.
        QTest::newRow("up and out with ..") << User + "\\..\\ANNABEL" << false;
        QTest::newRow("a local folder") << "/tmp" << false;
    }
    void theFilterKeepsTheViewInTheUsersFolder()
    {
        QFETCH(QString, target);
        QFETCH(bool, admitted);
        put(F::WebFilter, User);
        // Starts in the user's folder itself, so a refused target leaves the location unchanged
        // and an admitted one changes it.
        put(F::FolderPath, User);
        put(F::FolderPath, target);
        QCOMPARE(location() != User, admitted);
    }

    void goingInAndUpStaysOnTheShare()
    {
        put(F::WebFilter, User);
        put(F::FolderPath, User);
        QCOMPARE(names(), QStringList{QStringLiteral("Nightly")});
        view()->OpenListItemInBrowser(model()->rowOfName(QStringLiteral("Nightly")));
        QCOMPARE(location(), User + QStringLiteral("\\Nightly"));
        view()->GoUp();
        QCOMPARE(location(), User);
        // Above the user's folder is outside the filter.
        view()->GoUp();
        QCOMPARE(location(), User);
        // The history holds User, Nightly, User. The refused step up added nothing, so one step
        // back reaches Nightly.
        QVERIFY(view()->GoBack());
        QCOMPARE(location(), User + QStringLiteral("\\Nightly"));
    }

    void aTextReportIsReadThroughTheHost()
    {
        put(F::WebFilter, User);
        put(F::FolderPath, User + QStringLiteral("\\Nightly\\T00017"));
        view()->OpenListItemInBrowser(model()->rowOfName(QStringLiteral("Step1.txt")));
        QCOMPARE(location(), User + QStringLiteral("\\Nightly\\T00017\\Step1.txt"));
        QVERIFY(view()->InWebView());
        QCOMPARE(view()->browser()->documentView()->toPlainText().trimmed(), QStringLiteral("step one output"));
        // One read with the full share path: the content came from the host and was not fetched
        // twice.
        QCOMPARE(m_listing->readFiles, QStringList{User + QStringLiteral("\\Nightly\\T00017\\Step1.txt")});
        // A program is neither shown nor read.
        put(F::FolderPath, User + QStringLiteral("\\Nightly\\T00017\\tool.exe"));
        QCOMPARE(view()->browser()->page(), WebBrowser::Page::Notice);
        // Still the one read from before, so the program was turned away by its name before its
        // content was asked for.
        QCOMPARE(m_listing->readFiles.size(), 1);
    }

    // The host's calls wait for the server with timers running: the view may be sent
    // elsewhere or closed before one returns.
    void aViewChangedWhileTheHostListsKeepsTheChange_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("waitAt");
        QTest::addColumn<QString>("change");
        const QString folder = User + QStringLiteral("\\Nightly\\T00017");
        const QString file = folder + QStringLiteral("\\Step1.txt");
        // A folder is listed (call 1); a file is tried as a folder (1), looked at (2) and read (3).
        for (const QString change : {QStringLiteral("sent elsewhere"), QStringLiteral("closed")}) {
            QTest::addRow("%s while a folder is listed", qPrintable(change)) << folder << 1 << change;
            QTest::addRow("%s while a file is tried as a folder", qPrintable(change)) << file << 1 << change;
            QTest::addRow("%s while a file is looked at", qPrintable(change)) << file << 2 << change;
            QTest::addRow("%s while a document is read", qPrintable(change)) << file << 3 << change;
        }
    }
    void aViewChangedWhileTheHostListsKeepsTheChange()
    {
        QFETCH(QString, target);
        QFETCH(int, waitAt);
        QFETCH(QString, change);
        put(F::WebFilter, User);
        put(F::FolderPath, User);
        // Guarded pointers, which turn null when the view is deleted; plain ones could not show
        // that the browser is gone.
        const QPointer<WebBrowser> browser = view()->browser();
        const QPointer<VorFolderView> shown = view();
        // Set after the view has reached the user's folder, so call 1 is the first one made by the
        // navigation under test.
        m_listing->waitAt = waitAt;
        m_listing->during = [&] {
            // Deletes the view while its browser is still inside Navigate. After a host call
            // returns, Navigate must therefore check that the browser still exists before it
            // touches a member.
            if (change == QLatin1String("closed"))
                delete shown.data();
            else
                put(F::FolderPath, User + QStringLiteral("\\Nightly"));
        };
        browser->Navigate(target);
        QVERIFY(!m_listing->during); // the wait happened
        if (change == QLatin1String("closed")) {
            // The browser went with its view, and the checks further down need a view, so this
            // case ends here.
            QVERIFY(!browser);
            return;
        }
        // The later navigation holds the view; the earlier one changed nothing.
        QCOMPARE(location(), User + QStringLiteral("\\Nightly"));
        QVERIFY(!view()->InWebView());
        // Nightly holds just T00017. If the earlier navigation had stored its late result, the
        // three files of T00017 would be listed here.
        QCOMPARE(names(), QStringList{QStringLiteral("T00017")});
    }

    void withoutAListerAShareCannotBeFound()
    {
        // Removes the lister after the control was made, so the hook must be looked up at
        // navigation time. The test still holds the listing and can see that nobody asked it.
        LibraryHooks::set({});
        put(F::FolderPath, User);
        QCOMPARE(view()->browser()->page(), WebBrowser::Page::Notice);
        QVERIFY(m_listing->listedFolders.isEmpty());
    }

    void shareLocations_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("share");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("share") << "\\\\SRV\\$JQ\\A\\" << true << "\\\\SRV\\$JQ\\A";
        // Two leading backslashes make it a share; after them slashes count as separators, doubled
        // ones are merged and "." is dropped.
        QTest::newRow("mixed separators") << "\\\\SRV/$JQ//A\\.\\B" << true << "\\\\SRV\\$JQ\\A\\B";
        // The second ".." has nothing left to remove, since the server name stays.
        QTest::newRow("never above the server") << "\\\\SRV\\..\\..\\X" << true << "\\\\SRV\\X";
        QTest::newRow("local") << "/srv/jq" << false << "/srv/jq";
        // A third backslash means there is no server name, so this is no share and is normalized
        // like a local path, with slashes.
        QTest::newRow("three backslashes") << "\\\\\\x" << false << "/x";
    }
    void shareLocations()
    {
        QFETCH(QString, location);
        QFETCH(bool, share);
        QFETCH(QString, normalized);
        QCOMPARE(IsShareLocation(location), share);
        QCOMPARE(NormalizedLocation(location), normalized);
    }
};

QTEST_MAIN(TestVorFolderViewShareListing)
#include "test_vor_folder_view_share_listing.moc"
