// Opening child windows: captions, keys, the opened-files list, refusals.

#include "explo_test.h"
#include "main_window/frame/main_panes.h"
#include "platform/qv_error.h"
#include "recording_prompts.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace qv;

// Opens, refuses and closes document and task windows in the main window, with fakes from a
// factory in place of real editors. init() loads the main window before each test. A test that
// needs special behaviour sets the factory's configure hooks first, because the fakes are made
// inside LoadNewDoc(), LoadNewJob() or TOpen(). The outcome is then read from the factory's record
// of windows made, the opened-files list, the MDI area and the main pane, which is hidden while a
// child is open and back once the last has gone. Removal can need further event passes, so several
// checks poll for it.
class TestExploChildWindows : public test::ExploTest
{
    Q_OBJECT

private:
    // The file must really exist, because TOpen() ignores a path with nothing behind it. The QFile
    // closes as it goes out of scope, so the byte is written before the caller opens the path. An
    // empty result means the file could not be created.
    QString makeFile(const QString &name)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write("x");
        return path;
    }
    // Texts come back in the order of the list, top first, so a test can compare the order of the
    // entries as well as their presence.
    QStringList entryTexts() const
    {
        QStringList texts;
        QTreeWidget *list = m_window->panes().ListView3;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(0);
        return texts;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        loadWindow(true);
    }
    void cleanup() { unloadWindow(); }

    void newAndFileWindowsAreCaptionedAndKeyed()
    {
        const QString file = makeFile(QStringLiteral("notes.txt"));
        m_window->LoadNewDoc();
        m_window->LoadNewDoc(file);
        // The number counts documents opened, not untitled ones: with "Document 1" and notes.txt
        // before it, this one becomes "Document 3". Tasks are numbered apart and start at "Task1".
        m_window->LoadNewDoc();
        m_window->LoadNewJob();
        QCOMPARE(m_factory.documents.size(), 3);
        QCOMPARE(m_factory.documents[0]->windowTitle(), QStringLiteral("Document 1"));
        QCOMPARE(m_factory.documents[1]->windowTitle(), QStringLiteral("notes.txt"));
        QCOMPARE(m_factory.documents[2]->windowTitle(), QStringLiteral("Document 3"));
        QCOMPARE(m_factory.tasks[0]->windowTitle(), QStringLiteral("Task1"));
        QCOMPARE(m_factory.documents[0]->key(), QStringLiteral("Document 1"));
        // A window on a file is keyed by its full path while its caption is the bare file name; a
        // new window uses its caption as its key.
        QCOMPARE(m_factory.documents[1]->key(), file);
        QCOMPARE(m_factory.tasks[0]->key(), QStringLiteral("Task1"));
        QVERIFY(m_factory.documents[0]->myNew());
        QVERIFY(!m_factory.documents[1]->myNew());
        QCOMPARE(m_factory.documents[0]->strFile(), QString());
        QCOMPARE(m_factory.tasks[0]->jobFile(), QString());
        // One new task means one logon and one call that starts an empty job. A task opened from a
        // file skips the logon, as the next test shows.
        QCOMPARE(m_factory.tasks[0]->newJobs, 1);
        QCOMPARE(m_factory.tasks[0]->logons, 1);
        // Newest first in the opened-files list; the newest is selected.
        QCOMPARE(entryTexts(), (QStringList{"Task1", "Document 3", "notes.txt", "Document 1"}));
        QCOMPARE(m_window->panes().ListView3->currentItem()->text(0), QStringLiteral("Task1"));
        QCOMPARE(m_window->panes().ListView3->topLevelItem(2)->toolTip(0), file);
        // frmD() gives the latest document and frmJ() the latest task, even though the task was
        // opened last and is the active child.
        QCOMPARE(m_window->frmD(), m_factory.documents[2].data());
        QCOMPARE(m_window->frmJ(), m_factory.tasks[0].data());
        QVERIFY(m_window->panes().FoldersPic->isHidden());
    }

    void aTaskFileOpensWithoutLogon()
    {
        const QString file = makeFile(QStringLiteral("job.qvf"));
        m_window->LoadNewJob(file);
        QCOMPARE(m_services->calls.count(QStringLiteral("logon")), 0);
        QCOMPARE(m_factory.tasks.size(), 1);
        test::FakeTaskWindow *task = m_factory.tasks[0];
        QCOMPARE(task->windowTitle(), QStringLiteral("job.qvf"));
        QCOMPARE(task->jobFile(), file);
        // Loading the file must not leave the task marked as changed or as new.
        QVERIFY(!task->jobChange());
        QVERIFY(!task->myNew());
        QVERIFY(task->activations >= 1);
        QCOMPARE(int(m_window->ToolInt()), int(avTask));
    }

    void aCancelledLogonCreatesNoTaskWindow()
    {
        // The logon comes before the window is made, so a refusal has nothing to undo: no fake is
        // created and no entry added.
        m_services->logonResult = false;
        m_window->LoadNewJob();
        QCOMPARE(m_factory.tasks.size(), 0);
        QVERIFY(!m_window->LOGOK());
        QVERIFY(entryTexts().isEmpty());
    }

    void theSameFileTwiceIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("document") << "a.txt" << "Document Is Already Open";
        QTest::newRow("task") << "a.qvf" << "Task Is Already Open";
    }
    void theSameFileTwiceIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        // Must exist before the second TOpen(), so that the refusal is recorded here.
        test::RecordingPrompts prompts;
        const QString file = makeFile(name);
        m_window->TOpen(file);
        m_window->TOpen(file);
        // The sum covers both rows, as one of the two lists stays empty: a.txt gives 1 + 0 and
        // a.qvf gives 0 + 1.
        QCOMPARE(m_factory.documents.size() + m_factory.tasks.size(), 1);
        QCOMPARE(prompts.messageTexts(), QStringList{message + "\n\n\"" + file + "\""});
        QCOMPARE(prompts.messages().first().icon, MsgIcon::Information);
        QCOMPARE(entryTexts(), QStringList{name});
    }

    void aFailedOpenLeavesNoEntryAndNoWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("document") << "broken.txt";
        QTest::newRow("task") << "broken.qvf";
    }
    void aFailedOpenLeavesNoEntryAndNoWindow()
    {
        QFETCH(QString, name);
        // Both kinds are set to fail, so the same body serves whichever window the extension of
        // the row selects.
        m_factory.configureDocument = [](test::FakeDocumentWindow *w) { w->openResult = false; };
        m_factory.configureTask = [](test::FakeTaskWindow *w) { w->openResult = false; };
        m_window->TOpen(makeFile(name));
        QTRY_VERIFY(entryTexts().isEmpty());
        QVERIFY(m_window->panes().mdiArea->subWindowList().isEmpty());
        // The factory keeps a slot for each window it made, and the slot turns null when the
        // window is deleted. A null slot therefore proves deletion, not just removal from the
        // area.
        for (const auto &d : m_factory.documents)
            QVERIFY(d.isNull());
        for (const auto &t : m_factory.tasks)
            QVERIFY(t.isNull());
        QVERIFY(!m_window->panes().FoldersPic->isHidden());
    }

    void aWindowGoneDuringItsOpenIsLeftAlone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("openResult");
        QTest::newRow("task, open failed") << "gone.qvf" << false;
        QTest::newRow("task, open succeeded") << "gone.qvf" << true;
        QTest::newRow("document, open failed") << "gone.txt" << false;
        QTest::newRow("document, open succeeded") << "gone.txt" << true;
    }
    void aWindowGoneDuringItsOpenIsLeftAlone()
    {
        QFETCH(QString, name);
        QFETCH(bool, openResult);
        // The window is deleted by a pass of a nested event loop inside its open (a
        // prompt, a wait for the file), as when the program closes every window then.
        const auto goneDuringOpen = [](QWidget *window) {
            // Test functions run outside any event loop, and a deleteLater() made there is carried
            // out by the first loop started afterwards, which is the local one below. The window
            // is thus gone before its open returns.
            window->deleteLater();
            QEventLoop loop;
            // The zero timer delivers quit() from inside the loop. Calling quit() before exec()
            // would have no effect, and the loop would not end.
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
            loop.exec();
        };
        m_factory.configureDocument = [&](test::FakeDocumentWindow *w) {
            w->openResult = openResult;
            w->duringOpen = goneDuringOpen;
        };
        m_factory.configureTask = [&](test::FakeTaskWindow *w) {
            w->openResult = openResult;
            w->duringOpen = goneDuringOpen;
        };
        m_window->TOpen(makeFile(name));
        // Shows that a window was made at all; with empty lists the loops below would pass without
        // checking anything.
        QCOMPARE(m_factory.documents.size() + m_factory.tasks.size(), 1);
        for (const auto &d : m_factory.documents)
            QVERIFY(d.isNull());
        for (const auto &t : m_factory.tasks)
            QVERIFY(t.isNull());
        QVERIFY(entryTexts().isEmpty());
        QVERIFY(m_window->panes().mdiArea->subWindowList().isEmpty());
        QVERIFY(!m_window->panes().FoldersPic->isHidden());
    }

    void anErrorWhileOpeningATaskEndsWithItsNumberAndDescription()
    {
        test::RecordingPrompts prompts;
        m_factory.configureTask = [](test::FakeTaskWindow *w) {
            // The exception leaves from the middle of the open. LoadNewJob() must turn it into a
            // message made of the number 67 and the text, and not let it reach the test.
            w->duringOpen = [](QWidget *) { throw QvError(QStringLiteral("The network name cannot be found."), 67); };
        };
        const QString file = makeFile(QStringLiteral("lost.qvf"));
        m_window->LoadNewJob(file);
        QCOMPARE(prompts.messageTexts(),
                 QStringList{QStringLiteral("Load new task error 67: The network name cannot be found.")});
        QCOMPARE(prompts.messages().first().icon, MsgIcon::None);
        QCOMPARE(prompts.messages().first().buttons, MsgButtons::Ok);
        // What was made before the error stays: the entry and the (unshown) window.
        QCOMPARE(entryTexts(), QStringList{"lost.qvf"});
        QCOMPARE(m_factory.tasks.size(), 1);
        QVERIFY(!m_factory.tasks[0].isNull());
        QVERIFY(m_window->panes().mdiArea->subWindowList().isEmpty());
        // The window never got into the MDI area, so the test deletes it itself.
        delete m_factory.tasks[0].data();
    }

    void tOpenChoosesTheWindowByExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("task");
        QTest::newRow("lower-case qvf") << "a.qvf" << true;
        QTest::newRow("upper-case QVF") << "B.QVF" << true;
        QTest::newRow("mixed case") << "c.QvF" << true;
        QTest::newRow("text") << "d.txt" << false;
        QTest::newRow("no extension") << "README" << false;
    }
    void tOpenChoosesTheWindowByExtension()
    {
        QFETCH(QString, name);
        QFETCH(bool, task);
        // Just one of the two lists may grow: "B.QVF" gives one task and no document, "README" the
        // reverse.
        m_window->TOpen(makeFile(name));
        QCOMPARE(m_factory.tasks.size(), task ? 1 : 0);
        QCOMPARE(m_factory.documents.size(), task ? 0 : 1);
    }

    void tOpenIgnoresFoldersAndMissingFiles()
    {
        m_window->TOpen(m_dir.path());
        m_window->TOpen(m_dir.path() + QStringLiteral("/missing.txt"));
        m_window->TOpen(QString());
        QCOMPARE(m_factory.documents.size() + m_factory.tasks.size(), 0);
    }

    void closingChildrenRemovesTheirEntriesAndTheLastShowsTheMainPane()
    {
        m_window->LoadNewDoc();
        m_window->LoadNewJob();
        QCOMPARE(entryTexts().size(), 2);
        // The fake is the content of an MDI sub-window, so its parent is the frame, and closing
        // that is what the user's close button does.
        m_factory.documents[0]->parentWidget()->close();
        QTRY_COMPARE(entryTexts(), QStringList{"Task1"});
        QVERIFY(m_window->panes().FoldersPic->isHidden());
        m_factory.tasks[0]->parentWidget()->close();
        QTRY_VERIFY(entryTexts().isEmpty());
        QVERIFY(!m_window->panes().FoldersPic->isHidden());
        QCOMPARE(int(m_window->ToolInt()), int(avExplorer));
    }

    void theCloseButtonAsksTheNewestChildFirstAndStopsAtOneThatStays()
    {
        QStringList closed;
        m_factory.configureDocument = [&](test::FakeDocumentWindow *w) { w->closeLog = &closed; };
        for (const char *name : {"oldest.txt", "kept.txt", "newest.txt"})
            m_window->LoadNewDoc(makeFile(QLatin1String(name)));
        QCOMPARE(m_factory.documents.size(), 3);
        // Copied now because a closed document is deleted, and its key could no longer be asked
        // for after the close.
        const QStringList keys{m_factory.documents[0]->key(), m_factory.documents[1]->key(),
                               m_factory.documents[2]->key()};
        m_factory.documents[1]->keepOpen = true;
        m_window->show();

        QVERIFY(!m_window->close());
        // The newest closes, the middle one refuses, and the oldest is not asked at all. That
        // leaves two children and the main window still registered as the port.
        QCOMPARE(closed, (QStringList{keys[2], keys[1]}));
        QVERIFY(m_window->isVisible());
        QCOMPARE(MainWindowPort::instance(), static_cast<MainWindowPort *>(m_window.get()));
        QCOMPARE(m_window->panes().mdiArea->subWindowList().size(), 2);

        // Once nothing stays open the window closes, having asked each child once.
        closed.clear();
        m_factory.documents[1]->keepOpen = false;
        QVERIFY(m_window->close());
        QCOMPARE(closed, (QStringList{keys[1], keys[0]}));
        QVERIFY(!m_window->isVisible());
        QCOMPARE(MainWindowPort::instance(), nullptr);
    }

    void withoutEditorsTheCommandsDoNothing()
    {
        // With no factory there is nothing to make a child window with, so each command must
        // return without an entry, a hidden pane or a change of view.
        m_window->setChildWindowFactory(nullptr);
        m_window->LoadNewDoc();
        m_window->LoadNewJob();
        m_window->TOpen(makeFile(QStringLiteral("x.txt")));
        QVERIFY(entryTexts().isEmpty());
        QVERIFY(!m_window->panes().FoldersPic->isHidden());
        QCOMPARE(int(m_window->ToolInt()), int(avExplorer));
    }

private:
    // Lives as long as the test object, so files of earlier tests remain. Making one again under
    // the same name just overwrites it.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestExploChildWindows)
#include "test_explo_child_windows.moc"
