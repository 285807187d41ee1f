// Command lines: the program's own and those a second start hands over.

#include "explo_test.h"
#include "main_window/frame/main_panes.h"
#include "recording_prompts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace qv;

// Feeds command lines to the main window and checks what each one causes: the returned value,
// whether the mnuToolsOptions item stays enabled, which document and task windows open, and which
// messages appear. Lines arrive by three routes: a direct ExecuteIPC call, the argument given when
// the window loads, and the services' relay. The files named in the lines are created once in a
// temporary folder that the tests share. The window is loaded afresh for each test function and
// data row, so options locked by one row do not affect the next.
class TestExploExecuteIpc : public test::ExploTest
{
    Q_OBJECT

private:
    // A failed QVERIFY in here leaves this helper but not its caller, so initTestCase goes on with
    // the next file while the failure stays recorded.
    void makeFile(const QString &relative)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + relative;
        // Opening a file for writing does not create its folders, so "home/lisa/a.txt" needs
        // home/lisa made first.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Lists documents before tasks, whatever order they were opened in, so expected lists must put
    // "doc:" names first. Null entries are skipped, and just the file name is kept, not the
    // folder.
    QStringList opened() const
    {
        QStringList names;
        for (const auto &d : m_factory.documents)
            if (d)
                names << QStringLiteral("doc:") + QFileInfo(d->key()).fileName();
        for (const auto &t : m_factory.tasks)
            if (t)
                names << QStringLiteral("task:") + QFileInfo(t->key()).fileName();
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test skip the test functions, so none runs without
        // its folder.
        QVERIFY(m_dir.isValid());
        makeFile(QStringLiteral("my task.qvf"));
        makeFile(QStringLiteral("notes.txt"));
        makeFile(QStringLiteral("Upper.QvF"));
        makeFile(QStringLiteral("home/lisa/a.txt"));
        makeFile(QStringLiteral("srv/Logs/b c.txt"));
    }
    void init() { loadWindow(); }
    void cleanup() { unloadWindow(); }

    void commandLines_data()
    {
        QTest::addColumn<QString>("line"); // %D stands for the test folder
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("optionsEnabled");
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<QStringList>("messages");
        // This is the one row that expects false; a line with any token in it counts as executed,
        // even if nothing opens.
        QTest::newRow("empty") << "" << false << true << QStringList{} << QStringList{};
        QTest::newRow("/l alone") << "/l" << true << false << QStringList{} << QStringList{};
        QTest::newRow("/L between blanks") << "  /L  " << true << false << QStringList{} << QStringList{};
        QTest::newRow("quoted path with blanks") << "\"%D/my task.qvf\"" << true << true
                                                 << QStringList{"task:my task.qvf"} << QStringList{};
        // The blank splits the line into "%D/my" and "task.qvf". Neither names a file made here,
        // so no window opens and no message is shown.
        QTest::newRow("same path unquoted is two tokens") << "%D/my task.qvf" << true << true << QStringList{}
                                                          << QStringList{};
        QTest::newRow("same document twice") << "%D/notes.txt %D/notes.txt" << true << true
                                             << QStringList{"doc:notes.txt"}
                                             << QStringList{"Document Is Already Open\n\n\"%D/notes.txt\""};
        QTest::newRow(".QvF in mixed case") << "%D/Upper.QvF" << true << true << QStringList{"task:Upper.QvF"}
                                            << QStringList{};
        // Only the switch itself locks the options; a path that holds "/l" or "/L" is a
        // file, opened like any other.
        QTest::newRow("a path holding /l does not lock the options") << "%D/home/lisa/a.txt" << true << true
                                                                     << QStringList{"doc:a.txt"} << QStringList{};
        QTest::newRow("a quoted path holding /L does not lock the options")
            << "\"%D/srv/Logs/b c.txt\"" << true << true << QStringList{"doc:b c.txt"} << QStringList{};
        QTest::newRow("/l is the switch") << "/l" << true << false << QStringList{} << QStringList{};
        // Quotes are stripped before a token is compared with the switch.
        QTest::newRow("a quoted /L is the switch") << "\"/L\"" << true << false << QStringList{} << QStringList{};
        QTest::newRow("a quoted /l is the switch") << "\"/l\"" << true << false << QStringList{} << QStringList{};
        // The whole token must match, so "/lx" is taken as a file name, and a file that does not
        // exist is passed over silently.
        QTest::newRow("a longer token is no switch") << "/lx" << true << true << QStringList{} << QStringList{};
        QTest::newRow("a path holding /l beside the switch")
            << "\"/L\" %D/home/lisa/a.txt" << true << false << QStringList{"doc:a.txt"} << QStringList{};
        // A tab separates tokens just as a blank does.
        QTest::newRow("switch and a file") << "/L\t%D/notes.txt" << true << false << QStringList{"doc:notes.txt"}
                                           << QStringList{};
        QTest::newRow("missing file") << "%D/nothing.txt" << true << true << QStringList{} << QStringList{};
        QTest::newRow("two files") << "%D/notes.txt \"%D/my task.qvf\"" << true << true
                                   << QStringList{"doc:notes.txt", "task:my task.qvf"} << QStringList{};
    }
    void commandLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, result);
        QFETCH(bool, optionsEnabled);
        QFETCH(QStringList, windows);
        QFETCH(QStringList, messages);
        test::RecordingPrompts prompts;
        line.replace(QStringLiteral("%D"), m_dir.path());
        // The expected messages quote the full path, which is known only at run time, so they need
        // the same replacement as the line.
        messages.replaceInStrings(QStringLiteral("%D"), m_dir.path());
        QCOMPARE(m_window->ExecuteIPC(line), result);
        QCOMPARE(m_window->menus().item(QStringLiteral("mnuToolsOptions"))->isEnabled(), optionsEnabled);
        QCOMPARE(opened(), windows);
        QCOMPARE(prompts.messageTexts(), messages);
    }

    void ownCommandLineIsExecutedAtLoad()
    {
        // init() has already loaded a window without a command line; it must go before another can
        // be loaded with one.
        unloadWindow();
        loadWindow(false, QStringLiteral("/l \"") + m_dir.path() + QStringLiteral("/notes.txt\""));
        QCOMPARE(opened(), QStringList{"doc:notes.txt"});
        QVERIFY(!m_window->menus().item(QStringLiteral("mnuToolsOptions"))->isEnabled());
    }

    void forwardedLinesArriveThroughTheRelay()
    {
        QVERIFY(m_services->relay);
        // An empty line gives false here too, as it does from ExecuteIPC.
        QVERIFY(!m_services->relay(QString()));
        QVERIFY(m_services->relay(m_dir.path() + QStringLiteral("/notes.txt")));
        QCOMPARE(opened(), QStringList{"doc:notes.txt"});
        QVERIFY(m_services->relay(QStringLiteral("/L")));
        QVERIFY(!m_window->menus().item(QStringLiteral("mnuToolsOptions"))->isEnabled());
        // Nothing enables the options again.
        QVERIFY(m_services->relay(m_dir.path() + QStringLiteral("/Upper.QvF")));
        QVERIFY(!m_window->menus().item(QStringLiteral("mnuToolsOptions"))->isEnabled());
    }

private:
    // The folder and its files are removed when the test object is destroyed.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestExploExecuteIpc)
#include "test_explo_execute_ipc.moc"
