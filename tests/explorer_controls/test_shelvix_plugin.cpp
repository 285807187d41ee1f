// The built plugin as the workstation finds it: picked by its metadata, loaded by ProgID
// through the host's own loading code, and driven only by member id.

#include "explorer_controls/explorer_contract.h"
#include "main_window/frame/explorer_host.h"
#include "recording_prompts.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

using namespace qv;
using namespace qv::shelvix;

namespace {

// The macro comes from the build and must expand to a string literal, since QStringLiteral works
// at compile time only. The tests use the folder both for direct file paths and as the host's
// search path.
const QString PluginDir = QStringLiteral(QV_SHELVIX_PLUGIN_DIR);

// Tests declare their sinks after the host, so the sinks are destroyed before it. That is why
// host.release() is called at the end of a test, while the sinks and panes still exist.
class Sink final : public EventSink
{
public:
    // Events are appended in order of arrival, so last() is the most recent one and size() tells
    // whether an event came twice.
    void fire(DispId event, const QVariantList &args) override { events << qMakePair(event, args); }
    QList<QPair<DispId, QVariantList>> events;
};

// A window with a pane for each of the library's two controls.
struct Panes
{
    // Must stay the first member: the two panes take its address in their initialisers, and
    // members are built in declaration order. As their parent it also deletes them, so nothing
    // here needs a delete.
    QWidget window;
    QWidget *pane = new QWidget(&window);
    QWidget *folderPane = new QWidget(&window);

    // Each layout installs itself on the pane passed to it and belongs to that pane, so the
    // pointers need not be kept.
    Panes()
    {
        new QVBoxLayout(pane);
        new QVBoxLayout(folderPane);
    }
};

} // namespace

class TestShelvixPlugin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other slots. The hooks outlast the local loader, because
    // destroying a QPluginLoader does not unload its library.
    void initTestCase()
    {
        // The library's messages come to the test, never as boxes.
        QPluginLoader loader(PluginDir + QStringLiteral("/libshelvix.so"));
        // instance() loads the library. The cast gives null both when loading fails and when the
        // plugin has another interface; errorString() explains only the first.
        auto *library = qobject_cast<ControlLibrary *>(loader.instance());
        QVERIFY2(library, qPrintable(loader.errorString()));
        HostHooks hooks;
        hooks.prompt = [this](const QString &text, int, const QString &) {
            m_prompts << text;
            return 1;
        };
        // Reports success without opening anything, so a test that reaches this hook starts no
        // other program.
        hooks.openDocument = [](const QUrl &) { return true; };
        library->setHostHooks(hooks);
    }

    void theFileIsNamedAndPlacedForTheProgram()
    {
        QVERIFY(QFile::exists(PluginDir + QStringLiteral("/libshelvix.so")));
        // The program's "controls" folder, one of the places the host searches.
        QCOMPARE(QFileInfo(PluginDir).fileName(), QStringLiteral("controls"));
    }

    void metadataNamesTheLibraryAndItsClasses()
    {
        // metaData() reads the JSON embedded in the file and needs no call to instance().
        QPluginLoader loader(PluginDir + QStringLiteral("/libshelvix.so"));
        const QJsonObject meta = loader.metaData();
        QCOMPARE(meta.value(QStringLiteral("IID")).toString(), QStringLiteral(QvShelvixControlLibrary_iid));
        const QJsonObject data = meta.value(QStringLiteral("MetaData")).toObject();
        QCOMPARE(data.value(QStringLiteral("libraryId")).toString(), QLatin1String(LibraryId));
        QCOMPARE(data.value(QStringLiteral("version")).toString(), QStringLiteral("6.0"));
        // Arrays compare element by element, so the order counts: the explorer view comes first.
        QCOMPARE(data.value(QStringLiteral("progIds")).toArray(),
                 QJsonArray({QLatin1String(ExplorerViewProgId), QLatin1String(VorFolderViewProgId)}));
        const QJsonArray classes = data.value(QStringLiteral("classes")).toArray();
        QCOMPARE(classes.size(), 2);
        // Entries are matched by index, so the metadata must list the classes in the order of
        // ControlClasses. An entry absent from the JSON reads as empty strings and fails the
        // comparison.
        for (std::size_t i = 0; i < ControlClasses.size(); ++i) {
            const QJsonObject c = classes.at(qsizetype(i)).toObject();
            QCOMPARE(c.value(QStringLiteral("name")).toString(), QLatin1String(ControlClasses[i].name));
            QCOMPARE(c.value(QStringLiteral("classId")).toString(), QLatin1String(ControlClasses[i].classId));
            QCOMPARE(c.value(QStringLiteral("progId")).toString(), QLatin1String(ControlClasses[i].progId));
        }
    }

    void theHostCreatesBothControlsByProgId()
    {
        QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/plugin-XXXXXX"));
        // Created out of order on purpose for the checks below: row 0 must be the folder "sub" and
        // row 1 "a.txt", though "b.txt" was made first.
        for (const char *name : {"b.txt", "a.txt", "c.txt"}) {
            QFile f(dir.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QDir(dir.path()).mkdir(QStringLiteral("sub"));

        Panes window;
        QWidget *pane = window.pane;
        QWidget *folderPane = window.folderPane;
        ExplorerHost host;
        host.setSearchPaths({PluginDir});
        Sink sink, folderSink;
        DispatchControl *explorer = host.create(QLatin1String(ExplorerViewProgId), pane, &sink);
        QVERIFY(explorer);
        QCOMPARE(explorer->widget()->parentWidget(), pane);
        explorer->initNewProperties();
        QCOMPARE(ExplorerHost::get(explorer, ExplorerViewMember::SplitPercent).toInt(), 35);

        // The paths below are compared as text, so symbolic links in the current directory's path
        // are resolved first.
        const QString path = QDir(dir.path()).canonicalPath();
        ExplorerHost::call(explorer, ExplorerViewMember::NavigateTo, {path});
        QCOMPARE(ExplorerHost::get(explorer, ExplorerViewMember::SelectedFolder).toString(), path);
        // Three files and the folder "sub" make 4.
        QCOMPARE(ExplorerHost::get(explorer, ExplorerViewMember::LVItemCount).toInt(), 4);
        QCOMPARE(ExplorerHost::get(explorer, ExplorerViewMember::LVGetText, {0, 0}).toString(), QStringLiteral("sub"));
        QCOMPARE(ExplorerHost::get(explorer, ExplorerViewMember::LVGetText, {1, 0}).toString(), QStringLiteral("a.txt"));
        QVERIFY(!sink.events.isEmpty());
        QCOMPARE(sink.events.last().first, ExplorerViewEvent::NavigateComplete);
        // value(1) gives an invalid variant if the argument is absent, so a short argument list
        // fails the comparison instead of asserting.
        QCOMPARE(sink.events.last().second.value(1).toString(), path);
        QVERIFY(ExplorerHost::get(explorer, ExplorerViewMember::FolderTreeview).value<QObject *>() != nullptr);

        DispatchControl *folderView = host.create(QLatin1String(VorFolderViewProgId), folderPane, &folderSink);
        QVERIFY(folderView);
        QVERIFY(ExplorerHost::put(folderView, VorFolderViewMember::FolderPath, path));
        QCOMPARE(ExplorerHost::get(folderView, VorFolderViewMember::FolderPath).toString(), path);
        QCOMPARE(ExplorerHost::get(folderView, VorFolderViewMember::View).toInt(), int(evDetails));
        // The folder view has its own sink, so the explorer's events cannot add to this count: one
        // put of FolderPath gives exactly one event.
        QCOMPARE(folderSink.events.size(), 1);
        QCOMPARE(folderSink.events.first().first, VorFolderViewEvent::NavigateComplete);

        // The library's messages come as the program's own prompts.
        test::RecordingPrompts prompts;
        ExplorerHost::call(explorer, ExplorerViewMember::NavigateTo, {path + QStringLiteral("/sub")});
        // Row -1 cannot exist. The call still returns, with an empty string, and the error arrives
        // as a single prompt.
        QCOMPARE(ExplorerHost::call(explorer, ExplorerViewMember::LVGetPath, {-1}).toString(), QString());
        QCOMPARE(prompts.messageTexts(), QStringList{"Error: &H80070057, The parameter is incorrect."});
        QCOMPARE(prompts.messages().first().icon, MsgIcon::Exclamation);

        QVERIFY(host.create(QStringLiteral("Lumiscope.Missing"), pane, &sink) == nullptr);
        host.release();
        // The error above reached RecordingPrompts and not the hook set in initTestCase, which
        // would have filled this list.
        QVERIFY(m_prompts.isEmpty());
    }

    // The start searched the control folders again for the second control and read
    // every library's metadata once more, though the library was loaded already.
    void secondControlOfLoadedLibraryNeedsNoSearch()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A private copy can be deleted in mid-test without harming the built plugin the other
        // tests load.
        const QString copy = dir.filePath(QStringLiteral("libshelvix.so"));
        QVERIFY(QFile::copy(PluginDir + QStringLiteral("/libshelvix.so"), copy));
        Panes window;
        QWidget *pane = window.pane;
        QWidget *folderPane = window.folderPane;
        ExplorerHost host;
        host.setSearchPaths({dir.path()});
        Sink sink, folderSink;
        QVERIFY(host.create(QLatin1String(ExplorerViewProgId), pane, &sink));
        // A search now would find nothing.
        QVERIFY(QFile::remove(copy));
        QVERIFY(host.create(QLatin1String(VorFolderViewProgId), folderPane, &folderSink));
        // A loaded library must not answer for a ProgID it does not have.
        QVERIFY(host.create(QStringLiteral("Lumiscope.Missing"), pane, &sink) == nullptr);
        host.release();
    }

    // Loaded beside the start: the host searching the same folders takes the library
    // without a search of its own.
    void aPreloadedLibraryServesTheHostWithoutASearch()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString copy = dir.filePath(QStringLiteral("libshelvix.so"));
        QVERIFY(QFile::copy(PluginDir + QStringLiteral("/libshelvix.so"), copy));
        ControlLibraryPreload preload(QLatin1String(ExplorerViewProgId), {dir.path()});
        // The load has to be over before the file is removed below.
        preload.wait();
        QVERIFY(QLibrary(copy).isLoaded());
        // A search now would find nothing.
        QVERIFY(QFile::remove(copy));
        Panes window;
        ExplorerHost host;
        host.setSearchPaths({dir.path()});
        // The host gets a plain pointer; the preload is declared before the host and so outlives
        // it.
        host.setPreload(&preload);
        Sink sink, folderSink;
        QVERIFY(host.create(QLatin1String(ExplorerViewProgId), window.pane, &sink));
        QVERIFY(host.create(QLatin1String(VorFolderViewProgId), window.folderPane, &folderSink));
        host.release();
    }

    void thePreloadIsTakenOnlyForItsOwnSearch_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<bool>("sameFolders");
        QTest::addColumn<bool>("taken");
        QTest::newRow("same search") << QString::fromLatin1(ExplorerViewProgId) << true << true;
        QTest::newRow("ProgID in another case") << QString::fromLatin1(ExplorerViewProgId).toUpper() << true << true;
        QTest::newRow("other folders") << QString::fromLatin1(ExplorerViewProgId) << false << false;
        // Refused although the same library serves both ProgIDs: the match is on what was asked
        // for, not on the file found.
        QTest::newRow("other ProgID") << QString::fromLatin1(VorFolderViewProgId) << true << false;
    }
    void thePreloadIsTakenOnlyForItsOwnSearch()
    {
        QFETCH(QString, progId);
        QFETCH(bool, sameFolders);
        QFETCH(bool, taken);
        const QStringList folders{PluginDir};
        ControlLibraryPreload preload(QLatin1String(ExplorerViewProgId), folders);
        // The longer list starts with the same folder, so a match on the first entry alone would
        // wrongly pass.
        const QStringList asked = sameFolders ? folders : QStringList{PluginDir, QDir::tempPath()};
        // No wait() comes first, so a matching take() must itself deliver a finished load.
        std::unique_ptr<QPluginLoader> loader = preload.take(progId, asked);
        QCOMPARE(loader != nullptr, taken);
        if (loader) {
            QVERIFY(loader->isLoaded());
            QVERIFY(qobject_cast<ControlLibrary *>(loader->instance()));
            // A QObject belongs to one thread, and the loader handed over must belong to the
            // caller's.
            QCOMPARE(loader->thread(), QThread::currentThread());
        }
        // Handed over once at most.
        QVERIFY(preload.take(progId, asked) == nullptr);
    }

    void aPreloadFindingNoLibraryHandsOverNothing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Named like a library but holding plain text, so the name alone must not be enough.
        QFile other(dir.filePath(QStringLiteral("libother.so")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("not a library");
        other.close();
        ControlLibraryPreload preload(QLatin1String(ExplorerViewProgId), {dir.path(), dir.filePath(QStringLiteral("missing"))});
        // Asks with the same ProgID and folders as the preload, so null here means nothing was
        // found, not that the search differed.
        QVERIFY(preload.take(QLatin1String(ExplorerViewProgId), {dir.path(), dir.filePath(QStringLiteral("missing"))}) == nullptr);
        Panes window;
        ExplorerHost host;
        host.setSearchPaths({dir.path()});
        host.setPreload(&preload);
        Sink sink;
        QVERIFY(host.create(QLatin1String(ExplorerViewProgId), window.pane, &sink) == nullptr);
    }

private:
    // Filled by the prompt hook through its captured this and not cleared between tests, so a
    // message from an earlier test would also fail the isEmpty() check.
    QStringList m_prompts;
};

QTEST_MAIN(TestShelvixPlugin)
#include "test_shelvix_plugin.moc"
