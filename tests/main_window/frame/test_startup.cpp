/*
 * Runs the program's start through Main(), its handover to an instance that is already running,
 * and the closing of the windows through UnloadAllForms(). The binary has two roles: main() either
 * runs the tests or, when started with the special argument, plays the first instance for the
 * handover test. Each call of Main() gets a socket name of its own from nextServer(), so no start
 * meets an instance left by an earlier one. The loader given to Main() runs while the splash is
 * up, which is why the splash is examined from inside it. The unload tests read the closing order
 * from one log that the fake main window and its children share.
 */
#include "core/app_info.h"
#include "core/ports/main_window_port.h"
#include "core/single_instance.h"
#include "main_window/frame/startup.h"
#include "desktop/help_provider.h"
#include "recording_main_window.h"
#include "recording_prompts.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLocalSocket>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace qv;

namespace {

// This test binary started again plays a running first instance: it prints "ready",
// then every command line it receives, and ends after the first one.
const char *const FirstInstanceArg = "--qv-first-instance";

// Expects the server name in argv[2], which main() has checked to be there. It returns 1 when it
// cannot listen, and the parent then never sees "ready".
int runFirstInstance(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SingleInstance instance(QString::fromLocal8Bit(argv[2]));
    if (!instance.listen())
        return 1;
    QObject::connect(&instance, &SingleInstance::commandLineReceived, &app, [&app](const QString &line) {
        std::fprintf(stdout, "line:%s\n", line.toUtf8().constData());
        // Output to a pipe is buffered in blocks, so without the flush the parent would not see
        // the line while this process runs.
        std::fflush(stdout);
        app.quit();
    });
    // Being raised does not end the process; a start without files sends no line, so the parent
    // has to kill it.
    QObject::connect(&instance, &SingleInstance::activationRequested, &app, [] {
        std::fputs("raised\n", stdout);
        std::fflush(stdout);
    });
    // Printed after listen() has succeeded and both signals are connected, so a parent that has
    // read it can connect at once and lose nothing.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return app.exec();
}

// Finds the splash by its object name among the top-level windows. A hidden splash counts as gone,
// even if its object still exists.
QString splashStatus()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("frmSplash") && w->isVisible()) {
            if (auto *l = w->findChild<QLabel *>(QStringLiteral("LabStat")))
                return l->text();
        }
    }
    return QStringLiteral("<no splash>");
}

// Counts the paint events the splash window itself receives.
class SplashPaintCounter final : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Installed on the application, the filter sees the events of all its objects. The name
        // check leaves out the splash's own child widgets, whose paint events would raise the
        // count.
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("frmSplash"))
            ++paints;
        // False lets the event go on to its receiver, so counting does not stop the painting.
        return false;
    }
};

// A child window that notes when it is asked to close and may keep itself open.
class RecordingChild final : public QWidget
{
public:
    // The log is not owned and must outlive the window; the tests declare it first.
    RecordingChild(QString name, QStringList *log, bool keepOpen = false)
        : m_name(std::move(name)), m_log(log), m_keepOpen(keepOpen)
    {
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Noted before the decision, so a close that is refused shows in the log too.
        m_log->append(m_name);
        if (m_keepOpen)
            event->ignore();
        else
            event->accept();
    }

private:
    QString m_name;
    QStringList *m_log;
    bool m_keepOpen;
};

// A main window with an area of child windows, as the program's main window has.
class FakeMainWindow final : public QWidget, public test::RecordingMainWindow
{
public:
    explicit FakeMainWindow(QStringList *log) : m_log(log)
    {
        owner = this;
        auto *layout = new QVBoxLayout(this);
        area = new QMdiArea(this);
        layout->addWidget(area);
    }

    QMdiSubWindow *addChild(const QString &name, bool keepOpen = false)
    {
        QMdiSubWindow *sub = area->addSubWindow(new RecordingChild(name, m_log, keepOpen));
        // With this set, a closed child leaves subWindowList(), which the main window's
        // closeEvent() and the tests use to see who stayed open.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        return sub;
    }

    QMdiArea *area = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Closes the children itself, as a main window closed directly would. When
        // UnloadAllForms() has already closed them there is nothing left to ask.
        area->closeAllSubWindows();
        // One child that stays keeps the main window open, and "main" is then not logged.
        if (!area->subWindowList().isEmpty()) {
            event->ignore();
            return;
        }
        m_log->append(QStringLiteral("main"));
        event->accept();
    }

private:
    QStringList *m_log;
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_serial = 0;

    // Counts up before use, so the first name is start-1.sock in the temporary folder.
    QString nextServer() { return m_dir.filePath(QStringLiteral("start-%1.sock").arg(++m_serial)); }

private Q_SLOTS:
    void initTestCase()
    {
        // Sends the standard paths to test locations, so that the user's own settings and data
        // stay untouched.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    void firstStartShowsSplashThenTheCaptionedWindow()
    {
        test::RecordingPrompts prompts;
        const QString server = nextServer();
        std::unique_ptr<QWidget> window;
        QString given;
        QStringList statuses;
        const StartOutcome outcome = Main(
            {QStringLiteral("a.qvf"), QStringLiteral("b c.txt")},
            [&](const QString &commandLine) -> QWidget * {
                given = commandLine;
                // Taken before the loader sets a status of its own, so it holds the text the
                // splash starts with.
                statuses << splashStatus();
                showSplashStatus(QStringLiteral("Creating Objects..."));
                statuses << splashStatus();
                showSplashStatus(QStringLiteral("Loading Settings..."));
                statuses << splashStatus();
                window = std::make_unique<QWidget>();
                // Main() gets a plain pointer; the window still belongs to the test, which
                // examines it after Main() has returned.
                return window.get();
            },
            {server, QStringLiteral("/work/dir")});

        QCOMPARE(outcome, StartOutcome::MainWindowShown);
        // Relative names are completed with the given working folder, and the one with a blank is
        // put in quotes so that it stays one argument.
        QCOMPARE(given, QStringLiteral("/work/dir/a.qvf \"/work/dir/b c.txt\""));
        QCOMPARE(statuses, (QStringList{QStringLiteral("Loading Application..."), QStringLiteral("Creating Objects..."),
                                        QStringLiteral("Loading Settings...")}));
        QCOMPARE(splashStatus(), QStringLiteral("<no splash>"));
        QCOMPARE(window->windowTitle(), AppInfo::instanceTitle());
        // The text is also compared literally, because the line above would pass with whatever
        // title instanceTitle() returned.
        QCOMPARE(window->windowTitle(), QStringLiteral("Quorvane Workstation 2.0"));
        QVERIFY(window->isVisible());
        QVERIFY(SingleInstance::current());
        QVERIFY(SingleInstance::current()->isListening());
        QCOMPARE(SingleInstance::current()->serverName(), server);
        QCOMPARE(qApp->property("qvHelpFile").toString(), LocateHelpFolder());
        QVERIFY(QFileInfo(qApp->property("qvHelpFile").toString() + QStringLiteral("/index.html")).isFile());
        QVERIFY(prompts.messages().isEmpty());
    }

    // Showing the splash ran the pending events, which painted it, and then it was
    // painted whole a second time before the load.
    void theSplashIsPaintedOnceBeforeTheLoad()
    {
        test::RecordingPrompts prompts;
        SplashPaintCounter counter;
        // The splash does not exist yet, so the filter goes on the application instead of on the
        // window.
        qApp->installEventFilter(&counter);
        std::unique_ptr<QWidget> window;
        // -1 cannot be a count, so a loader that was not called fails the comparison below.
        int paintsBeforeLoad = -1;
        QCOMPARE(Main({}, [&](const QString &) -> QWidget * {
                     // Copied as the loader starts, so that paints during or after the load do not
                     // count.
                     paintsBeforeLoad = counter.paints;
                     window = std::make_unique<QWidget>();
                     return window.get();
                 },
                 {nextServer(), {}}),
                 StartOutcome::MainWindowShown);
        qApp->removeEventFilter(&counter);
        QCOMPARE(paintsBeforeLoad, 1);
    }

    void secondStartBringsTheWindowBack_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("normal window") << false;
        QTest::newRow("maximised window comes back maximised") << true;
    }
    void secondStartBringsTheWindowBack()
    {
        QFETCH(bool, maximised);
        test::RecordingPrompts prompts;
        const QString server = nextServer();
        std::unique_ptr<QWidget> window;
        QCOMPARE(Main({}, [&](const QString &) -> QWidget * {
                     window = std::make_unique<QWidget>();
                     return window.get();
                 },
                 {server, {}}),
                 StartOutcome::MainWindowShown);
        // Maximised first and then minimised, so the window has an earlier state to come back to.
        // Coming back as a normal window would fail the last check.
        if (maximised)
            window->showMaximized();
        window->showMinimized();
        QTRY_VERIFY(window->isMinimized());

        QLocalSocket second;
        // Connecting is enough to bring the window back; no command line is sent.
        second.connectToServer(server);
        QVERIFY(second.waitForConnected(5000));
        // The connection is handled in this process's event loop, so the check has to keep the
        // loop running while it waits.
        QTRY_VERIFY(!window->isMinimized());
        QCOMPARE(window->isMaximized(), maximised);
    }

    void handsOverToARunningInstance_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("received");
        // The absolute path stays as it is, and the relative one is completed with the working
        // folder: "rel.txt" in "/w" becomes "/w/rel.txt".
        QTest::newRow("files") << QStringList{QStringLiteral("/p/a.qvf"), QStringLiteral("rel.txt")}
                               << QByteArray("line:/p/a.qvf /w/rel.txt");
        // An empty expectation means that no line may arrive at all.
        QTest::newRow("nothing only raises") << QStringList{} << QByteArray();
    }
    void handsOverToARunningInstance()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, received);
        const QString server = nextServer();
        QProcess first;
        first.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(FirstInstanceArg), server});
        QVERIFY(first.waitForStarted(10000));
        QSignalSpy output(&first, &QProcess::readyReadStandardOutput);
        // Waits for "ready". If Main() ran before the other process listened, it would find no
        // instance and become the first one itself.
        QVERIFY(output.wait(20000));
        QByteArray text = first.readAllStandardOutput();
        QVERIFY(text.startsWith("ready"));

        bool loaderCalled = false;
        const StartOutcome outcome = Main(arguments, [&](const QString &) -> QWidget * {
            loaderCalled = true;
            return nullptr;
        },
                                          {server, QStringLiteral("/w")});
        QCOMPARE(outcome, StartOutcome::HandedOver);
        QVERIFY(!loaderCalled);
        QCOMPARE(splashStatus(), QStringLiteral("<no splash>"));

        // Output may arrive in pieces, so each try adds what has come in to the text and searches
        // the whole of it.
        QTRY_VERIFY((text += first.readAllStandardOutput()).contains("raised"));
        if (!received.isEmpty()) {
            QTRY_VERIFY((text += first.readAllStandardOutput()).contains(received));
            // waitForFinished() answers false for a process that has already ended, which
            // happens when the loop above ran long enough to see it go.
            QVERIFY(first.state() == QProcess::NotRunning || first.waitForFinished(10000));
            QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        } else {
            // This instance quits on a command line alone, and none is sent here, so it is ended
            // by force.
            QVERIFY(!text.contains("line:"));
            first.kill();
            first.waitForFinished(10000);
        }
    }

    void unloadAllFormsClosesTheNewestChildFirstAndTheMainWindowLast()
    {
        QStringList log;
        FakeMainWindow window(&log);
        window.addChild(QStringLiteral("task a.qvf"));
        window.addChild(QStringLiteral("document b.txt"));
        window.addChild(QStringLiteral("task c.qvf"));
        window.show();

        // No window is passed, so the main window is closed as well, after its children.
        UnloadAllForms();

        QCOMPARE(log, (QStringList{QStringLiteral("task c.qvf"), QStringLiteral("document b.txt"),
                                   QStringLiteral("task a.qvf"), QStringLiteral("main")}));
        QVERIFY(!window.isVisible());
    }

    void unloadAllFormsKeepsTheMainWindowForAChildThatStaysOpen()
    {
        QStringList log;
        FakeMainWindow window(&log);
        window.addChild(QStringLiteral("oldest"));
        window.addChild(QStringLiteral("kept"), true);
        window.addChild(QStringLiteral("newest"));
        window.show();

        UnloadAllForms();

        // Every child is asked once, newest first; the one whose user kept the unsaved
        // changes stays, and so does the main window.
        QCOMPARE(log, (QStringList{QStringLiteral("newest"), QStringLiteral("kept"), QStringLiteral("oldest")}));
        // The log also shows that the main window was not even asked: its closeEvent() would have
        // asked "kept" a second time.
        QVERIFY(window.isVisible());
        QCOMPARE(window.area->subWindowList().size(), 1);
    }

    void theMainWindowsOwnUnloadDoesNotCloseItAgain()
    {
        QStringList log;
        FakeMainWindow window(&log);
        window.addChild(QStringLiteral("older"));
        window.addChild(QStringLiteral("newer"));
        window.show();

        // Passing the window says that it is already unloading. Its children are closed, but
        // "main" must not appear in the log, as closing it from within its own unload would enter
        // that unload again.
        UnloadAllForms(&window);

        QCOMPARE(log, (QStringList{QStringLiteral("newer"), QStringLiteral("older")}));
        QVERIFY(window.isVisible());
    }

    void loaderWithoutWindowFails()
    {
        test::RecordingPrompts prompts;
        // A loader that returns null ends the start as Failed, and the splash must not be left on
        // the screen.
        QCOMPARE(Main({}, [](const QString &) -> QWidget * { return nullptr; }, {nextServer(), {}}),
                 StartOutcome::Failed);
        QCOMPARE(splashStatus(), QStringLiteral("<no splash>"));
    }
};

int main(int argc, char **argv)
{
    // Checked before the QApplication is made, because runFirstInstance() creates its own
    // application object and a process may have one at a time. The count of 3 makes sure that
    // argv[2] exists.
    if (argc >= 3 && qstrcmp(argv[1], FirstInstanceArg) == 0)
        return runFirstInstance(argc, argv);
    QApplication app(argc, argv);
    TestStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_startup.moc"
