// The Help menu of a loaded main window: the context keyword by the active view, the
// message without help, the support window and the About box.

#include "explo_test.h"
#include "main_window/auxiliary/dialog_commands.h"
#include "main_window/auxiliary/help_menu.h"
#include "main_window/frame/main_panes.h"
#include "desktop/help_provider.h"
#include "recording_prompts.h"
#include "task_editor/tab_step.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

using namespace qv;

namespace {

// Checks which help keyword the main window asks for and what it does with the answer.
// ContextHelpKeyword is tested as a pure rule on a filled-in state; other tests bring the window
// into a view, trigger the Help action and read what this recorder, installed as the help provider
// by init, was asked for. Further tests swap in the HTML provider or read the shipped page, so
// that keywords and text are also held against the real help folder. The help folder travels in
// the application property qvHelpFile, which init sets and cleanup clears.
struct RecordingHelp final : HelpProvider
{
    QStringList lookups; // "<folder>|<keyword>"
    bool showKeyword(const QString &helpFolder, const QString &keyword, QWidget *) override
    {
        lookups << helpFolder + u'|' + keyword;
        // Reports success, so the caller takes the help as shown.
        return true;
    }
};

// Gives a fake task window the four page panels of the task editor, as a stack that
// shows one at a time.
QStackedWidget *addPages(QWidget *task)
{
    // The stack is a child of the task window and addWidget hands it the pages, so they all go
    // with the window. Index 0 is Frame1, 1 is Frame2, 2 is Frame3 and 3 is Frame5; the first page
    // added is the current one.
    auto *stack = new QStackedWidget(task);
    for (const char *name : {"Frame1", "Frame2", "Frame3", "Frame5"}) {
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(name));
        stack->addWidget(page);
    }
    return stack;
}

} // namespace

class TestExploHelp : public test::ExploTest
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    RecordingHelp m_help;

    QString makeFile(const QString &name)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }
    QAction *action(const char *name) const { return m_window->commands().action(QString::fromLatin1(name)); }
    // Takes everything after the first bar: "/help/folder|Task Report" gives "Task Report".
    // Without a lookup it gives an empty string, which makes the comparison fail instead of
    // reading from an empty list.
    QString lastKeyword() const { return m_help.lookups.isEmpty() ? QString() : m_help.lookups.last().section(u'|', 1); }

private Q_SLOTS:
    void init()
    {
        HelpProvider::setInstance(&m_help);
        m_help.lookups.clear();
        qApp->setProperty("qvHelpFile", QStringLiteral("/help/folder"));
        loadWindow(true);
    }
    void cleanup()
    {
        // The window is unloaded while the recorder and the help folder are still set, and the
        // global state is cleared after it so that nothing passes into the next test.
        unloadWindow();
        HelpProvider::setInstance(nullptr);
        DialogCommands::setDialogRunner(nullptr);
        qApp->setProperty("qvHelpFile", QVariant());
    }

    // The rows fix the order of the rule. With the main pane visible the active child does not
    // count, and the explorer comes before the jobs; with it hidden the explorer flag does not
    // count and the child decides. For a task the first visible page gives the keyword, and the
    // general page's keyword also serves when no page is visible.
    void keywordRules_data()
    {
        using Child = HelpViewState::Child;
        QTest::addColumn<bool>("mainPane");
        QTest::addColumn<bool>("explorer");
        QTest::addColumn<bool>("jobs");
        // The enum travels as an int, a type QTest can already store, and is cast back in the
        // test.
        QTest::addColumn<int>("child");
        QTest::addColumn<QList<bool>>("pages");
        QTest::addColumn<QString>("keyword");
        const QList<bool> none{false, false, false, false};
        QTest::newRow("explorer") << true << true << false << int(Child::None) << none << "Quorvane Workstation";
        QTest::newRow("job monitor") << true << false << true << int(Child::None) << none << "Task Report";
        QTest::newRow("explorer wins over jobs") << true << true << true << int(Child::Task) << none << "Quorvane Workstation";
        QTest::newRow("document") << false << true << false << int(Child::Document) << none << "Document Editor";
        QTest::newRow("task, no page") << false << false << false << int(Child::Task) << none << "General Parameters Picture";
        QTest::newRow("task, general") << false << false << false << int(Child::Task) << QList<bool>{true, false, false, false}
                                       << "General Parameters Picture";
        QTest::newRow("task, steps") << false << false << false << int(Child::Task) << QList<bool>{false, true, false, false}
                                     << "Step Parameters Picture";
        QTest::newRow("task, fields") << false << false << false << int(Child::Task) << QList<bool>{false, false, true, false}
                                      << "Environment Variables - Declarations";
        QTest::newRow("task, settings") << false << false << false << int(Child::Task) << QList<bool>{false, false, false, true}
                                        << "Environment Variables Settings";
        // Pages 1 and 3 are both marked visible; index 1 comes first, so the steps keyword is
        // expected.
        QTest::newRow("task, first visible wins") << false << false << false << int(Child::Task)
                                                  << QList<bool>{false, true, false, true} << "Step Parameters Picture";
        QTest::newRow("other child") << false << false << false << int(Child::Other) << none << "Quorvane Workstation";
        QTest::newRow("nothing") << false << false << false << int(Child::None) << none << "Quorvane Workstation";
    }
    void keywordRules()
    {
        QFETCH(bool, mainPane);
        QFETCH(bool, explorer);
        QFETCH(bool, jobs);
        QFETCH(int, child);
        QFETCH(QList<bool>, pages);
        QFETCH(QString, keyword);
        HelpViewState state;
        state.mainPaneVisible = mainPane;
        state.explorerVisible = explorer;
        state.jobsVisible = jobs;
        state.activeChild = HelpViewState::Child(child);
        // Reads exactly four flags, so a new row must supply four.
        for (int i = 0; i < 4; ++i)
            state.taskPagesVisible[size_t(i)] = pages[i];
        QCOMPARE(ContextHelpKeyword(state), keyword);
    }

    // Walks one window through its views in turn; each step builds on the view the step before
    // left open.
    void f1OpensTheKeywordOfTheActiveView()
    {
        action("mnuHelpContents")->trigger();
        // Comparing the whole list also proves that one trigger makes one lookup.
        QCOMPARE(m_help.lookups, QStringList{QStringLiteral("/help/folder|Quorvane Workstation")});

        m_window->Toolbar5_ButtonClick(QStringLiteral("Reports"));
        action("mnuHelpContents")->trigger();
        QCOMPARE(lastKeyword(), QStringLiteral("Task Report"));

        m_window->LoadNewDoc(makeFile(QStringLiteral("notes.txt")));
        action("mnuHelpContents")->trigger();
        QCOMPARE(lastKeyword(), QStringLiteral("Document Editor"));

        QStackedWidget *pages = nullptr;
        // Set before LoadNewJob, because the factory has to add the pages to the fake window while
        // it is being opened; the check on the pointer below shows that it did.
        m_factory.configureTask = [&pages](test::FakeTaskWindow *w) { pages = addPages(w); };
        m_window->LoadNewJob(makeFile(QStringLiteral("nightly.qvf")));
        QVERIFY(pages);
        // The stack hides its other pages, so index 3 leaves Frame5 as the visible one and the
        // settings keyword is expected. Index 1 then brings up Frame2 and the steps keyword.
        pages->setCurrentIndex(3);
        action("mnuHelpContents")->trigger();
        QCOMPARE(lastKeyword(), QStringLiteral("Environment Variables Settings"));
        pages->setCurrentIndex(1);
        action("mnuHelpContents")->trigger();
        QCOMPARE(lastKeyword(), QStringLiteral("Step Parameters Picture"));
        QCOMPARE(action("mnuHelpContents")->shortcut(), QKeySequence(Qt::Key_F1));
    }

    // The key itself, in the shown window, reaches the help at the view's keyword.
    void pressingF1OpensTheHelp()
    {
        m_window->show();
        m_window->activateWindow();
        // Qt matches a window's shortcuts only while that window is active, so a key sent earlier
        // might not reach the action.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::keyClick(m_window.get(), Qt::Key_F1);
        QCOMPARE(m_help.lookups, QStringList{QStringLiteral("/help/folder|Quorvane Workstation")});
        m_window->Toolbar5_ButtonClick(QStringLiteral("Reports"));
        QTest::keyClick(m_window.get(), Qt::Key_F1);
        QCOMPARE(lastKeyword(), QStringLiteral("Task Report"));
    }

    // The task editor itself, switching its pages.
    void f1FollowsThePagesOfARealTaskWindow()
    {
        test::RecordingPrompts prompts;
        auto *task = new TabStep;
        // The area wraps the task in a sub-window of its own, which then owns it; the test must
        // not delete it.
        QMdiSubWindow *sub = m_window->panes().mdiArea->addSubWindow(task);
        sub->show();
        m_window->panes().mdiArea->setActiveSubWindow(sub);
        QCOMPARE(m_window->ActiveForm(), task);
        // Pages are numbered from 1 here, unlike the stack indexes of the fake window. The order
        // is mixed so that neighbouring entries differ and each turn of the loop has to change
        // both page and keyword.
        const QList<QPair<int, QString>> pages = {{4, QStringLiteral("Environment Variables Settings")},
                                                  {2, QStringLiteral("Step Parameters Picture")},
                                                  {3, QStringLiteral("Environment Variables - Declarations")},
                                                  {1, QStringLiteral("General Parameters Picture")}};
        for (const auto &[page, keyword] : pages) {
            QVERIFY(task->ShowPage(page));
            QCOMPARE(task->shownPage(), page);
            action("mnuHelpContents")->trigger();
            QCOMPARE(lastKeyword(), keyword);
        }
    }

    void withoutHelpOnlyTheMessage()
    {
        test::RecordingPrompts prompts;
        qApp->setProperty("qvHelpFile", QString());
        // A title unlike a plain default shows that the message box takes its caption from the
        // window at that moment.
        m_window->setWindowTitle(QStringLiteral("Quorvane Workstation 2.0"));
        action("mnuHelpContents")->trigger();
        // With an empty help folder the provider must not be asked at all; the message takes its
        // place.
        QVERIFY(m_help.lookups.isEmpty());
        QCOMPARE(prompts.messageTexts(),
                 QStringList{QStringLiteral("Unable to display Help Contents. There is no Help associated with this project.")});
        QCOMPARE(prompts.messages().first().icon, MsgIcon::Information);
        QCOMPARE(prompts.messages().first().title, QStringLiteral("Quorvane Workstation 2.0"));
    }

    void supportAndAboutAreModalAndOwnedByTheMainWindow()
    {
        QStringList shown;
        // Receives both dialogs, so one list shows that each command opened its own dialog, and in
        // which order.
        DialogCommands::setDialogRunner([&](QDialog &dialog) {
            shown << dialog.objectName();
            QCOMPARE(dialog.parentWidget(), m_window.get());
        });
        action("mnuHelpSupport")->trigger();
        action("mnuHelpAbout")->trigger();
        QCOMPARE(shown, (QStringList{QStringLiteral("QVSupport"), QStringLiteral("frmAbout")}));
        QCOMPARE(action("mnuHelpSupport")->text(), QStringLiteral("Quorvane Support"));
    }

    // The real help window against the shipped help folder, through the menu.
    void contextHelpOpensThePageOfTheShippedHelp()
    {
        HtmlHelpProvider html;
        HelpProvider::setInstance(&html);
        // The real folder replaces the made-up one from init, which has no pages to load.
        qApp->setProperty("qvHelpFile", LocateHelpFolder());
        m_window->Toolbar5_ButtonClick(QStringLiteral("Reports"));
        action("mnuHelpContents")->trigger();
        // The browser must exist before its source is read. The Reports view asks for "Task
        // Report", and the provider has to turn that keyword into job_monitor.html.
        QVERIFY(html.browser());
        QVERIFY(html.browser()->source().toLocalFile().endsWith(QStringLiteral("/job_monitor.html")));
        // html dies when this test returns, while cleanup unloads the window before it clears the
        // provider, so the recorder has to take over again here.
        HelpProvider::setInstance(&m_help);
    }
    // The explorer's help says what a double-click opens where: a task file in the task
    // editor, anything else in the desktop's application, never in the document editor.
    void explorerHelpSaysWhatADoubleClickOpens()
    {
        QFile page(LocateHelpFolder() + QStringLiteral("/workstation.html"));
        QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.fileName()));
        QTextDocument document;
        document.setHtml(QString::fromUtf8(page.readAll()));
        // Plain text drops the markup and simplified() turns line breaks and runs of blanks into
        // single spaces, so a sentence wrapped in the HTML source still matches in one piece.
        const QString text = document.toPlainText().simplified();
        QVERIFY(text.contains(QStringLiteral("Double-click a task file (.qvf) to open it in a task editor; any other "
                                             "file opens in the application your desktop uses for its type.")));
        QVERIFY(!text.contains(QStringLiteral("rich-text file to open it in a document editor")));
        QVERIFY(text.contains(QStringLiteral("Open Selected Files In Editor")));
    }
};

QTEST_MAIN(TestExploHelp)
#include "test_explo_help.moc"
