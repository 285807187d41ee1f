// The File and Edit menus on document and task windows: saving, the replace
// question, export, print, revert, and the edit commands, bars and combos.

#include "core/settings_store.h"
#include "documents/document_editor_factory.h"
#include "documents/frm_find.h"
#include "documents/rtb.h"
#include "explo_test.h"
#include "main_window/auxiliary/dialog_commands.h"
#include "main_window/frame/active_view.h"
#include "main_window/frame/child_window_manager.h"
#include "main_window/frame/edit_commands.h"
#include "main_window/frame/file_commands.h"
#include "main_window/frame/main_panes.h"
#include "recording_prompts.h"
#include "temp_settings.h"
#include "server_link/job_list_model.h"
#include "test_files.h"

#include <QAction>
#include <QDialog>
#include <QItemSelectionModel>
#include <QScopeGuard>
#include <QTreeView>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>

using namespace qv;

namespace {

// Real document editors, fake task windows.
class EditorFactory final : public ChildWindowFactory
{
public:
    // The lists observe the windows and do not own them: a QPointer turns null when its window is
    // deleted, which is how the tests see that a close went through. Entries stay in order of
    // creation, so last() is the newest window.
    QList<QPointer<RTB>> documents;
    QList<QPointer<test::FakeTaskWindow>> tasks;
    DocumentWindow *createDocumentWindow() override
    {
        // The cast gives the tests access to the editor's own members. It has to succeed, since
        // they use the recorded pointer without a null check.
        auto *w = dynamic_cast<RTB *>(createDocumentEditorWindow());
        documents << w;
        return w;
    }
    TaskWindow *createTaskWindow() override
    {
        auto *w = new test::FakeTaskWindow;
        tasks << w;
        return w;
    }
};

} // namespace

// Runs the File, Edit and tool bar handlers against a loaded window, with user answers scripted in
// m_prompts. Two kinds of child window are used: by default the fakes recorded in m_factory, which
// note what was opened or saved, and, after setChildWindowFactory(&m_editors), real editors for
// tests that need text, selections or the save question. Answers are queued before the command
// that asks for them, and the recorded prompts are compared afterwards.
class TestFileEditCommands : public test::ExploTest
{
    Q_OBJECT

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    bool enabled(const QString &name) const { return m_window->commands().action(name)->isEnabled(); }
    QTreeWidget *openedFiles() const { return m_window->panes().ListView3; }
    FileCommands &files() const { return m_window->fileCommands(); }
    EditCommands &edits() const { return m_window->editCommands(); }
    // Needs m_editors installed as the window's factory first; otherwise the new window is
    // recorded elsewhere and last() is called on an empty list. The text is set after the window
    // opens, so it counts as an unsaved change. The focus goes to the box because commands such as
    // Cut act only when it is there.
    RTB *newEditor(const QString &text = QString())
    {
        m_window->LoadNewDoc();
        RTB *doc = m_editors.documents.last();
        doc->RichTXT()->setPlainText(text);
        doc->RichTXT()->setFocus();
        return doc;
    }
    // The first setPosition() moves the anchor too, and the second moves just the caret, so the
    // range runs from start up to but not including end. In "one two three", 4 and 7 select "two".
    // Equal values leave a plain caret without a selection.
    void select(QTextEdit *box, int start, int end)
    {
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        box->setTextCursor(cursor);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<test::TempSettings> m_settings;
    std::unique_ptr<test::RecordingPrompts> m_prompts;
    // The window keeps using this factory after a test installs it by address, so it has to stay
    // alive until the window is unloaded.
    EditorFactory m_editors;

private Q_SLOTS:
    void init()
    {
        // Settings and prompts are put in place before the window loads, so that loading already
        // runs against them. cleanup() takes them down in the opposite order.
        m_settings = std::make_unique<test::TempSettings>();
        m_prompts = std::make_unique<test::RecordingPrompts>();
        loadWindow(true);
    }
    void cleanup()
    {
        // An editor with unsaved changes would ask its save question while the window unloads, and
        // no answer is queued for that. Entries can be null, because some tests close their
        // documents.
        for (auto &doc : m_editors.documents)
            if (doc)
                doc->setHasChanges(false);
        unloadWindow();
        // A fresh factory empties both lists, so first(), last() and size() in the next test count
        // from zero.
        m_editors = EditorFactory();
        m_prompts.reset();
        m_settings.reset();
    }

    void commandsFollowTheActiveChild_data()
    {
        QTest::addColumn<QString>("child");
        QTest::addColumn<QStringList>("on");
        QTest::addColumn<QStringList>("off");
        const QStringList fileItems{"mnuFileSave", "mnuFileSaveAs", "mnuFileClose", "mnuFilePrint",
                                    "mnuFileSaveAsText"};
        QTest::newRow("document") << "document"
                                  << fileItems + QStringList{"mnuEditUndo", "mnuEditFind", "mnuEditReplace",
                                                             "mnuEditSetFont", "mnuEditPaste", "mnuEditSelAll"}
                                  << QStringList{"mnuJobSubmit", "mnuViewRefresh"};
        QTest::newRow("task") << "task" << fileItems + QStringList{"mnuJobSubmit"}
                              << QStringList{"mnuEditUndo", "mnuEditFind", "mnuEditCut", "mnuEditSetFont"};
        // Without a child window the file items, Find and Submit are off, but Refresh and Paste
        // stay on: Paste does not depend on an open document.
        QTest::newRow("none") << "none" << QStringList{"mnuViewRefresh", "mnuEditPaste"}
                              << fileItems + QStringList{"mnuEditFind", "mnuJobSubmit"};
    }
    void commandsFollowTheActiveChild()
    {
        QFETCH(QString, child);
        QFETCH(QStringList, on);
        QFETCH(QStringList, off);
        // The "none" row matches neither branch and tests the window as it was loaded.
        if (child == QLatin1String("document"))
            m_window->LoadNewDoc();
        else if (child == QLatin1String("task"))
            m_window->LoadNewJob();
        for (const QString &name : on)
            QVERIFY2(enabled(name), qPrintable(name));
        for (const QString &name : off)
            QVERIFY2(!enabled(name), qPrintable(name));
        // Save Changed Documents follows the opened-files list when the menu opens.
        files().mnuFile_Click();
        QCOMPARE(enabled(QStringLiteral("mnuFileSaveAll")), child != QLatin1String("none"));
    }

    void saveAsAsksBeforeReplacingAFile()
    {
        const QString target = path(QStringLiteral("taken.txt"));
        QVERIFY(test::writeAll(target, "old"));
        m_window->LoadNewDoc();
        auto *doc = m_factory.documents.last().data();
        doc->setHasChanges(true);

        // The two answers serve two questions in a row: the file dialog takes the path, then the
        // replace question takes No. After the No nothing is saved and the document still counts
        // as new.
        m_prompts->answerFile(target);
        m_prompts->answerMessage(MsgAnswer::No);
        files().mnuFileSaveAs_Click();
        QVERIFY(doc->saved.isEmpty());
        QVERIFY(doc->myNew());
        const auto question = m_prompts->messages().last();
        QCOMPARE(question.text, QStringLiteral("taken.txt already exists.\nDo you want to replace it?"));
        QCOMPARE(question.buttons, MsgButtons::YesNo);
        QCOMPARE(question.title, QStringLiteral("Save Document As"));
        // The dialog proposed the window's caption.
        QVERIFY(m_prompts->prompts().first().dir.endsWith(QStringLiteral("Document 1")));

        m_prompts->answerFile(target);
        m_prompts->answerMessage(MsgAnswer::Yes);
        files().mnuFileSaveAs_Click();
        // A completed save changes the document's identity as well as its file: new and changed
        // flags are cleared, and the key turns from "Document 1" into the full path. The
        // opened-files list has to follow, showing the short name with the path as tool tip, or
        // later lookups by key would miss the window.
        QCOMPARE(doc->saved, QStringList{target});
        QVERIFY(!doc->myNew());
        QVERIFY(!doc->hasChanges());
        QCOMPARE(doc->windowTitle(), QStringLiteral("taken.txt"));
        QCOMPARE(doc->key(), target);
        QCOMPARE(openedFiles()->topLevelItem(0)->text(0), QStringLiteral("taken.txt"));
        QCOMPARE(openedFiles()->topLevelItem(0)->toolTip(0), target);
        QVERIFY(m_window->OpenedFileItemExists(target));
        QVERIFY(!m_window->OpenedFileItemExists(QStringLiteral("Document 1")));

        // A new name needs no question; Save now writes to the file without a dialog.
        const int prompts = int(m_prompts->prompts().size());
        files().mnuFileSave_Click();
        QCOMPARE(doc->saved, (QStringList{target, target}));
        QCOMPARE(int(m_prompts->prompts().size()), prompts);
    }

    void documentNameTypedWithoutExtensionTakesTheChosenFilters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("saved");
        QTest::newRow("rich text") << "notes" << "Rich Text Format (*.rtf)" << "notes.rtf";
        QTest::newRow("text") << "notes" << "Text Files (*.txt)" << "notes.txt";
        // This filter names no extension, so there is nothing to add and the name stays "notes".
        QTest::newRow("all files") << "notes" << "All Files (*)" << "notes";
        // An extension the user typed wins over the filter: "notes.txt" does not become
        // "notes.txt.rtf" or "notes.rtf".
        QTest::newRow("typed extension") << "notes.txt" << "Rich Text Format (*.rtf)" << "notes.txt";
    }

    void documentNameTypedWithoutExtensionTakesTheChosenFilters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, saved);
        m_window->LoadNewDoc();
        auto *doc = m_factory.documents.last().data();
        m_prompts->answerSaveFile(path(typed), filter);
        files().mnuFileSaveAs_Click();
        // The document is written under the completed name and also keyed by it, so the key and
        // the file on disk agree.
        QCOMPARE(doc->saved, QStringList{path(saved)});
        QCOMPARE(doc->key(), path(saved));
        QVERIFY(m_prompts->messages().isEmpty());
    }

    void extensionIsAddedBeforeAskingAboutAnExistingFile()
    {
        // The existing file is notes.rtf, but the typed name is just "notes". Checking for a file
        // before adding the extension would find nothing and overwrite notes.rtf without a
        // question.
        const QString taken = path(QStringLiteral("notes.rtf"));
        QVERIFY(test::writeAll(taken, "old"));
        m_window->LoadNewDoc();
        auto *doc = m_factory.documents.last().data();
        m_prompts->answerSaveFile(path(QStringLiteral("notes")), QStringLiteral("Rich Text Format (*.rtf)"));
        m_prompts->answerMessage(MsgAnswer::No);
        files().mnuFileSaveAs_Click();
        QCOMPARE(m_prompts->messageTexts(), QStringList{QStringLiteral("notes.rtf already exists.\nDo you want to replace it?")});
        QVERIFY(doc->saved.isEmpty());
        // An export typed without an extension is a .txt file.
        m_prompts->answerSaveFile(path(QStringLiteral("plain")), QStringLiteral("Text Files (*.txt)"));
        QVERIFY(files().SaveTaskAsText(false));
        QVERIFY(QFile::exists(path(QStringLiteral("plain.txt"))));
        // A successful export also enters the recent files, under the completed name.
        QVERIFY(!GetRegSetting(QStringLiteral("Recent"), path(QStringLiteral("plain.txt")), QString()).toString().isEmpty());
    }

    void saveAsRefusesAFileOpenInAWindow()
    {
        const QString open = path(QStringLiteral("open.txt"));
        QVERIFY(test::writeAll(open, "x"));
        // The first window holds open.txt and the second is a new document that tries to save over
        // it. Letting that through would leave two windows with the same key.
        m_window->LoadNewDoc(open);
        m_window->LoadNewDoc();
        auto *doc = m_factory.documents.last().data();
        m_prompts->answerFile(open);
        m_prompts->answerMessage(MsgAnswer::Yes); // replace it? yes
        // Agreeing to the replacement is not enough: the open-file check still refuses, and the
        // document stays new and unsaved.
        QVERIFY(!files().SaveDatAs());
        QCOMPARE(m_prompts->messageTexts().last(), QStringLiteral("File Is Open"));
        QVERIFY(doc->saved.isEmpty());
        QVERIFY(doc->myNew());
    }

    void saveAndSaveAsOfATask()
    {
        m_window->LoadNewJob();
        auto *task = m_factory.tasks.last().data();
        task->name = QStringLiteral("Nightly");
        // Marks the task as changed, so that the cleared flag after the save means something.
        task->setJobChange(true);
        const QString target = path(QStringLiteral("Nightly.qvf"));
        m_prompts->answerFile(target);
        files().mnuFileSave_Click(); // a new task goes through Save Task As
        QCOMPARE(task->saved, QStringList{target});
        QCOMPARE(task->jobFile(), target);
        QCOMPARE(task->windowTitle(), QStringLiteral("Nightly.qvf"));
        QCOMPARE(task->key(), target);
        QVERIFY(!task->jobChange());
        QCOMPARE(m_prompts->prompts().first().text, QStringLiteral("Save Task As"));
        // The task's name is proposed as it is.
        QVERIFY(m_prompts->prompts().first().dir.endsWith(QStringLiteral("/Nightly")));
        // Saving a task adds its path to the recent files, as an export does.
        QVERIFY(!GetRegSetting(QStringLiteral("Recent"), target, QString()).toString().isEmpty());
        // The main window's port saves it the same way.
        QVERIFY(m_window->SaveJobFile());
        // Only one file answer was queued. The second save goes to the known path, since the task
        // is no longer new.
        QCOMPARE(task->saved.size(), 2);
    }

    void exportOfATaskWritesItsReportText()
    {
        m_window->LoadNewJob();
        auto *task = m_factory.tasks.last().data();
        // The proposed export name comes from the caption without its extension, so "Plan.qvf" is
        // offered as "Plan". A plain Save Task As takes the task's name instead.
        task->setWindowTitle(QStringLiteral("Plan.qvf"));
        task->reportText = QStringLiteral("Task Name....................: Plan\r\nSteps........................: 2");
        const QString target = path(QStringLiteral("plan report.txt"));
        m_prompts->answerFile(target);
        files().mnuFileSaveAsText_Click();
        // The bytes are compared exactly: the report's own CR LF stays single, and one more CR LF
        // follows the last line.
        QCOMPARE(test::readAll(target), task->reportText.toLatin1() + "\r\n");
        QCOMPARE(m_prompts->prompts().first().text, QStringLiteral("Export Task As Text"));
        QVERIFY(m_prompts->prompts().first().dir.endsWith(QStringLiteral("/Plan")));

        // Nothing to report: no file, no message.
        task->reportText.clear();
        const QString empty = path(QStringLiteral("empty.txt"));
        m_prompts->answerFile(empty);
        // The argument tells the two exports apart: true writes the report of the task, false the
        // text of the document. An empty report is signalled by the return value alone.
        QVERIFY(!files().SaveTaskAsText(true));
        QVERIFY(!QFile::exists(empty));
        QVERIFY(m_prompts->messages().isEmpty());
    }

    void exportOfADocumentWritesItsPlainText()
    {
        m_window->LoadNewDoc();
        auto *doc = m_factory.documents.last().data();
        // Bold, italics and the paragraph tag must vanish from the export, while the umlaut and
        // the sharp s test the conversion to one byte each.
        doc->box->setHtml(QStringLiteral("<b>bold</b> and <i>Grüße</i><p>second</p>"));
        const QString target = path(QStringLiteral("doc.txt"));
        m_prompts->answerFile(target);
        QVERIFY(files().SaveTaskAsText(false));
        // The box's plain text: CR LF between its lines and after the last, in the ANSI page.
        QCOMPARE(test::readAll(target), QByteArray("bold and Gr\xfc\xdf" "e\r\nsecond\r\n"));
        // What the ANSI page cannot hold fails the export with a message; the old file stays.
        doc->box->setPlainText(QStringLiteral("Привет"));
        m_prompts->answerFile(target);
        // The target exists from the export above, so the replace question comes up and needs an
        // answer.
        m_prompts->answerMessage(MsgAnswer::Yes);
        QVERIFY(!files().SaveTaskAsText(false));
        // The user has already agreed to replace the file when the conversion fails, so this shows
        // that the agreement alone does not empty it. The literal is split before "e" because a
        // hex escape takes in all hex digits that follow, and e would be read as part of \xdf.
        QCOMPARE(test::readAll(target), QByteArray("bold and Gr\xfc\xdf" "e\r\nsecond\r\n"));
        QCOMPARE(m_prompts->messageTexts().last(),
                 QStringLiteral("The character \"П\" (U+041f) cannot be stored in the code page windows-1252."));
        // An empty document gives a file holding only CR LF.
        doc->box->clear();
        m_prompts->answerFile(target);
        // The failed export left the earlier file in place, so the question is asked again.
        m_prompts->answerMessage(MsgAnswer::Yes);
        QVERIFY(files().SaveTaskAsText(false));
        QCOMPARE(test::readAll(target), QByteArray("\r\n"));
    }

    void printWritesTheDocumentOrTheTaskReport()
    {
        // The printed pages are read back with an outside program. Without it the test fails at
        // once instead of passing unchecked.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext (poppler-utils) reads the printed pages, and it cannot be found");
        auto pdfText = [](const QString &pdf) {
            QProcess p;
            // The "-" makes pdftotext write to its standard output, where the test can read it
            // without another file.
            p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
            p.waitForFinished(30000);
            return QString::fromUtf8(p.readAllStandardOutput());
        };
        // This is the printer object the commands print with, held by reference, so sending it to
        // a PDF file here redirects their output.
        QPrinter &printer = files().printer();
        printer.setOutputFormat(QPrinter::PdfFormat);

        m_window->LoadNewDoc();
        m_factory.documents.last()->box->setPlainText(QStringLiteral("Document body"));
        printer.setOutputFileName(path(QStringLiteral("doc.pdf")));
        m_prompts->answerPrint(false); // cancelled: nothing printed
        files().mnuFilePrint_Click();
        QVERIFY(!QFile::exists(path(QStringLiteral("doc.pdf"))));
        // The same command with the dialog accepted. Together with the cancelled run it shows that
        // the file comes from accepting the dialog.
        m_prompts->answerPrint(true);
        files().mnuFilePrint_Click();
        QVERIFY(pdfText(path(QStringLiteral("doc.pdf"))).contains(QStringLiteral("Document body")));

        m_window->LoadNewJob();
        m_factory.tasks.last()->reportText = QStringLiteral("Task Name....................: Plan");
        printer.setOutputFileName(path(QStringLiteral("task.pdf")));
        m_prompts->answerPrint(true);
        files().mnuFilePrint_Click();
        QVERIFY(pdfText(path(QStringLiteral("task.pdf"))).contains(QStringLiteral("Task Name")));

        // An empty report: no print dialog at all.
        m_factory.tasks.last()->reportText.clear();
        // Counts the prompts so far, because the earlier print dialogs remain in the record and an
        // empty list cannot be expected.
        const int prompts = int(m_prompts->prompts().size());
        files().mnuFilePrint_Click();
        QCOMPARE(int(m_prompts->prompts().size()), prompts);
    }

    void revertOfAWindowWithoutAFile()
    {
        m_window->LoadNewDoc();
        files().mnuFileReopen_Click();
        // A new document's key is its caption, not a path, so the message shows "Document 1". The
        // window is still there and no second one was created.
        QCOMPARE(m_prompts->messageTexts(), QStringList{QStringLiteral("File Does Not Exist!\n\nDocument 1")});
        QCOMPARE(m_prompts->messages().first().icon, MsgIcon::Critical);
        QCOMPARE(m_factory.documents.size(), 1);
    }

    void revertReopensTheFile()
    {
        m_window->setChildWindowFactory(&m_editors);
        const QString file = path(QStringLiteral("r.txt"));
        QVERIFY(test::writeAll(file, "saved"));
        m_window->LoadNewDoc(file);
        QPointer<RTB> first = m_editors.documents.last();
        // Changes the text so that reverting has to ask about unsaved work and has something to
        // undo.
        first->RichTXT()->setPlainText(QStringLiteral("edited"));
        m_prompts->answerMessage(MsgAnswer::No); // do not save the changes
        files().mnuFileReopen_Click();
        // The pointer is checked without waiting: the old window is already deleted when the
        // command returns. A second editor then holds the text from disk, and the file's key
        // appears once among the children.
        QVERIFY(!first);
        QCOMPARE(m_editors.documents.size(), 2);
        QCOMPARE(m_editors.documents.last()->RichTXT()->toPlainText(), QStringLiteral("saved"));
        QCOMPARE(m_window->children().keys(), QStringList{file});
    }

    // Revert unloads the window before it reopens the file; a user who cancels the
    // save question keeps the window, and the file is then refused as already open.
    void revertCancelledKeepsTheWindowAndRefusesItsFileAsOpen()
    {
        m_window->setChildWindowFactory(&m_editors);
        const QString file = path(QStringLiteral("kept.txt"));
        QVERIFY(test::writeAll(file, "saved"));
        m_window->LoadNewDoc(file);
        QPointer<RTB> first = m_editors.documents.last();
        first->RichTXT()->setPlainText(QStringLiteral("edited"));
        m_prompts->answerMessage(MsgAnswer::Cancel);
        files().mnuFileReopen_Click();
        QVERIFY(first);
        QCOMPARE(first->RichTXT()->toPlainText(), QStringLiteral("edited"));
        QCOMPARE(m_editors.documents.size(), 1);
        QCOMPARE(m_window->children().keys(), QStringList{file});
        // Two messages are expected: the save question that was cancelled, then the refusal to
        // open a file whose window is still there.
        QCOMPARE(m_prompts->messageTexts().size(), 2);
        QCOMPARE(m_prompts->messageTexts().last(),
                 QStringLiteral("Document Is Already Open\n\n\"") + file + QLatin1Char('"'));
    }

    // With no job row selected the job monitor has nothing to print or export: no
    // report dialog and no printer dialog.
    void printAndExportInTheJobMonitorWithoutASelectedRowDoNothing()
    {
        QStringList shown;
        // The runner takes the place of showing dialogs, so a dialog leaves its caption in the
        // list and does not block the test.
        DialogCommands::setDialogRunner([&shown](QDialog &dialog) { shown << dialog.windowTitle(); });
        // The runner is shared by the whole process and its lambda refers to the local list. The
        // guard is declared after the list and so runs before the list is destroyed, also when a
        // failed check returns early.
        const auto restore = qScopeGuard([] { DialogCommands::setDialogRunner(nullptr); });
        m_window->Toolbar5_ButtonClick(QStringLiteral("Reports"));
        QCOMPARE(m_window->ToolInt(), avJobs);
        // An answer is queued although no printer dialog is expected; if one appeared, it would
        // show up among the prompts checked below.
        m_prompts->answerPrint(true);
        files().mnuFilePrint_Click();
        files().mnuFileSaveAsText_Click();
        QVERIFY(shown.isEmpty());
        QVERIFY(m_prompts->prompts().isEmpty());
    }

    void openChoosesTheWindowByExtension()
    {
        // The names probe two edges of the choice: "plan.QvF" is a task despite its mixed case,
        // and "plan.qvf.txt" is a document because its last extension counts.
        const QString task = path(QStringLiteral("plan.QvF"));
        const QString doc = path(QStringLiteral("plan.qvf.txt"));
        QVERIFY(test::writeAll(task, "x"));
        QVERIFY(test::writeAll(doc, "x"));
        m_prompts->answerFile(task);
        files().mnuFileOpen_Click();
        m_prompts->answerFile(doc);
        files().mnuFileOpen_Click();
        QCOMPARE(m_factory.tasks.size(), 1);
        QCOMPARE(m_factory.documents.size(), 1);
        QCOMPARE(m_factory.tasks.first()->opened, QStringList{task});
        QCOMPARE(m_factory.documents.first()->opened, QStringList{doc});
        QCOMPARE(m_prompts->prompts().first().text, QStringLiteral("Open"));
    }

    void closeAsksAboutChanges()
    {
        m_window->setChildWindowFactory(&m_editors);
        // Setting the text has already marked the document as changed, so closing asks. Cancel
        // keeps the window; No drops the change and deletes it.
        QPointer<RTB> doc = newEditor(QStringLiteral("text"));
        m_prompts->answerMessage(MsgAnswer::Cancel);
        files().mnuFileClose_Click();
        QVERIFY(doc);
        m_prompts->answerMessage(MsgAnswer::No);
        files().mnuFileClose_Click();
        QVERIFY(!doc);
        QVERIFY(m_window->children().keys().isEmpty());
    }

    void editCommandsNeedTheFocusInTheBoxButPasteDoesNot()
    {
        m_window->setChildWindowFactory(&m_editors);
        RTB *doc = newEditor(QStringLiteral("abc"));
        QTextEdit *box = doc->RichTXT();
        select(box, 0, 1);
        // Another control of the window has the focus.
        auto *other = new QLineEdit(doc);
        other->show();
        other->setFocus();
        // A widget's focusWidget() is the child that last took the focus within it, so this holds
        // even though the window is not active on screen.
        QCOMPARE(doc->focusWidget(), other);
        // The letter "a" is selected, so either command would change the text if it ignored where
        // the focus is.
        edits().mnuEditCut_Click();
        edits().mnuEditClear_Click();
        QCOMPARE(box->toPlainText(), QStringLiteral("abc"));

        box->setFocus();
        // With the focus back in the box the same selection is cut, and "abc" becomes "bc". Undo
        // then restores it for the paste.
        edits().mnuEditCut_Click();
        QCOMPARE(box->toPlainText(), QStringLiteral("bc"));
        edits().mnuEditUndo_Click();
        QCOMPARE(box->toPlainText(), QStringLiteral("abc"));

        other->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("X"));
        // Undo may leave the selection elsewhere, so the caret is put at the end explicitly; the
        // pasted X then has to land after "c".
        select(box, 3, 3);
        edits().mnuEditPaste_Click();
        QCOMPARE(box->toPlainText(), QStringLiteral("abcX"));
    }

    void boldTogglesAPartlyBoldSelectionOff()
    {
        m_window->setChildWindowFactory(&m_editors);
        RTB *doc = newEditor(QStringLiteral("plain bold"));
        QTextEdit *box = doc->RichTXT();
        // Positions 6 to 10 cover the word "bold", which leaves "plain " in normal weight for the
        // mixed selection that follows.
        select(box, 6, 10);
        edits().Toolbar2_ButtonClick(QStringLiteral("Bold"));
        QVERIFY(m_window->commands().action(QStringLiteral("Toolbar2:Bold"))->isChecked());
        select(box, 0, 10);
        // The selection is now bold in its last four characters only. A mixed selection counts as
        // bold, so this click clears it, and the next one makes all of it bold.
        edits().Toolbar2_ButtonClick(QStringLiteral("Bold"));
        QVERIFY(!box->textCursor().charFormat().font().bold());
        QTextCursor at(box->document());
        // charFormat() describes the character before the caret, so position 8 looks inside the
        // word "bold", and position 2 further down looks inside "plain".
        at.setPosition(8);
        QVERIFY(!at.charFormat().font().bold());
        edits().Toolbar2_ButtonClick(QStringLiteral("Bold"));
        at.setPosition(2);
        QVERIFY(at.charFormat().font().bold());
    }

    void uppercaseKeepsTheSelection()
    {
        m_window->setChildWindowFactory(&m_editors);
        RTB *doc = newEditor(QStringLiteral("one two three"));
        select(doc->RichTXT(), 4, 7);
        edits().Toolbar2_ButtonClick(QStringLiteral("Uppercase"));
        QCOMPARE(doc->RichTXT()->toPlainText(), QStringLiteral("one TWO three"));
        // Replacing selected text normally leaves a bare caret behind it, so the command has to
        // select the new text again. That lets the user apply another format to the same word.
        QCOMPARE(doc->RichTXT()->textCursor().selectedText(), QStringLiteral("TWO"));
        edits().Toolbar2_ButtonClick(QStringLiteral("Indent"));
        edits().Toolbar2_ButtonClick(QStringLiteral("Outdent"));
        edits().Toolbar2_ButtonClick(QStringLiteral("Outdent")); // below zero: refused
        // One indent and two outdents end at 0: the first outdent undoes the indent, and the
        // second must not push the margin below zero.
        QCOMPARE(doc->RichTXT()->textCursor().blockFormat().leftMargin(), 0.0);
        edits().Toolbar2_ButtonClick(QStringLiteral("Right"));
        // The alignment buttons exclude each other, so choosing Right also clears Left.
        QVERIFY(m_window->commands().action(QStringLiteral("Toolbar2:Right"))->isChecked());
        QVERIFY(!m_window->commands().action(QStringLiteral("Toolbar2:Left"))->isChecked());
    }

    void setCurrentFontAsDefaultStoresMixedAsEmpty()
    {
        m_window->setChildWindowFactory(&m_editors);
        RTB *doc = newEditor(QStringLiteral("ab"));
        QTextEdit *box = doc->RichTXT();
        // Only the first letter gets the other font. Selecting both letters afterwards then gives
        // a selection with no single font name.
        select(box, 0, 1);
        QTextCharFormat other;
        other.setFontFamilies({QStringLiteral("DejaVu Sans")});
        // textCursor() returns a copy, but a format merged through the copy still changes the
        // document itself.
        box->textCursor().mergeCharFormat(other);
        select(box, 0, 2);
        edits().mnuEditSetFont_Click();
        // The fallback "x" tells a stored empty string from a missing value: with nothing stored,
        // the call would return "x". The weight is the same in both letters, so a definite "False"
        // is stored for it.
        QCOMPARE(GetRegSetting(QStringLiteral("EditorSet"), QStringLiteral("Font"), QStringLiteral("x")).toString(),
                 QString());
        QCOMPARE(GetRegSetting(QStringLiteral("EditorSet"), QStringLiteral("Bold"), QString()).toString(),
                 QStringLiteral("False"));
        // A new window keeps its design font name.
        RTB *next = newEditor();
        // The stored empty name is not applied as a font; the new editor stays at Courier New.
        QCOMPARE(next->RichTXT()->document()->defaultFont().family(), QStringLiteral("Courier New"));
    }

    void combosApplyOnlyWhenChosen()
    {
        m_window->setChildWindowFactory(&m_editors);
        RTB *doc = newEditor(QStringLiteral("abc"));
        QTextEdit *box = doc->RichTXT();
        select(box, 0, 3);
        QComboBox *sizes = m_window->panes().ImageCombo2;
        // Typing in the combo changes nothing in the document yet. ValCombo2() is the step that
        // applies the value to the selection.
        sizes->setEditText(QStringLiteral("20"));
        QCOMPARE(box->textCursor().charFormat().fontPointSize() == 20, false);
        edits().ValCombo2();
        // A separate cursor reads the document without touching the box's selection, which the
        // next call still needs.
        QTextCursor at(box->document());
        at.setPosition(2);
        QCOMPARE(at.charFormat().fontPointSize(), 20.0);
        // Text that is not a number is ignored, and the size stays at 20.
        sizes->setEditText(QStringLiteral("big"));
        edits().ValCombo2();
        QCOMPARE(at.charFormat().fontPointSize(), 20.0);
        // The selection handler shows the size in the combo.
        select(box, 1, 2);
        // The combo still held "big", so reading 20 here shows that moving the selection replaced
        // it with the size found in the text.
        QCOMPARE(sizes->currentText(), QStringLiteral("20"));
    }

    // The edit bar's New opens another window of the active child's kind.
    void editBarNewOpensADocumentBesideADocument()
    {
        m_window->LoadNewDoc();
        QCOMPARE(m_factory.documents.size(), 1);
        edits().Toolbar1_ButtonClick(QStringLiteral("New"));
        QCOMPARE(m_factory.documents.size(), 2);
        // Triggers the button's action instead of calling the handler, which checks that the two
        // are connected.
        m_window->commands().action(QStringLiteral("Toolbar1:New"))->trigger();
        QCOMPARE(m_factory.documents.size(), 3);
    }

    void findActsOnTheActiveDocument()
    {
        m_window->setChildWindowFactory(&m_editors);
        RTB *first = newEditor(QStringLiteral("x x"));
        // The selected text becomes the search text when the dialog opens, so Text1 starts with
        // "x".
        select(first->RichTXT(), 0, 1);
        edits().mnuEditFind_Click();
        frmFind *find = edits().findDialog();
        QVERIFY(find);
        QCOMPARE(find->windowTitle(), QStringLiteral("Find"));
        QCOMPARE(find->findChild<QLineEdit *>(QStringLiteral("Text1"))->text(), QStringLiteral("x"));
        find->cmdFind_Click();
        // The list holds one entry for each match, and "x x" has two.
        QCOMPARE(find->findChild<QListWidget *>(QStringLiteral("List1"))->count(), 2);
        QCOMPARE(m_window->LastFind(), QStringLiteral("x"));

        // Replace... reopens the dialog in the replace layout.
        find->Command1_Click();
        // The change of layout creates another dialog and may finish only after control returns to
        // the event loop, hence the wait. From here on the new one is fetched from findDialog(),
        // and find serves just for comparison.
        QTRY_VERIFY(edits().findDialog() && edits().findDialog() != find);
        QCOMPARE(edits().findDialog()->windowTitle(), QStringLiteral("Replace"));

        // The second document becomes active: the next search is in it.
        RTB *second = newEditor(QStringLiteral("x"));
        QCOMPARE(m_window->ActiveForm(), second);
        edits().findDialog()->findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QStringLiteral("x"));
        edits().findDialog()->cmdFind_Click();
        // The second document has one x and the first has two, so the count tells which document
        // was searched.
        QCOMPARE(edits().findDialog()->findChild<QListWidget *>(QStringLiteral("List1"))->count(), 1);
    }

    void selectionStateReachesTheBarsAndStatusLabel()
    {
        m_window->setChildWindowFactory(&m_editors);
        RTB *doc = newEditor(QStringLiteral("one\ntwo\nthree"));
        // Position 8 is the start of "three": "one" and "two" take four positions each with their
        // line breaks. Lines and columns are shown counting from 1, which gives Ln 3, Col 1.
        select(doc->RichTXT(), 8, 8);
        // A bare caret leaves nothing to cut or to convert, while Paste and Save do not depend on
        // a selection. Selecting one character below turns Cut and Copy on.
        QVERIFY(!enabled(QStringLiteral("mnuEditCut")));
        QVERIFY(!enabled(QStringLiteral("Toolbar2:Uppercase")));
        QVERIFY(enabled(QStringLiteral("mnuEditPaste")));
        QVERIFY(enabled(QStringLiteral("Toolbar1:Save")));
        auto *label = m_window->findChild<QLabel *>(QStringLiteral("Label2"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Ln 3, Col 1"));
        select(doc->RichTXT(), 8, 9);
        QVERIFY(enabled(QStringLiteral("mnuEditCut")));
        QVERIFY(enabled(QStringLiteral("Toolbar1:Copy")));
        QVERIFY(!enabled(QStringLiteral("mnuFileReopen"))); // a new document has no file
    }

    // The caret's place belongs to a document: it goes when the last child window closes.
    void caretTextGoesWithTheLastDocument()
    {
        m_window->setChildWindowFactory(&m_editors);
        RTB *doc = newEditor(QStringLiteral("one"));
        // Moving the caret fills the label, so there is text to disappear later.
        select(doc->RichTXT(), 2, 2);
        auto *label = m_window->findChild<QLabel *>(QStringLiteral("Label2"));
        QVERIFY(label && !label->text().isEmpty());
        // Clears the change mark set by newEditor(), so that closing does not stop at the save
        // question.
        doc->setMyChange(false);
        QPointer<RTB> gone = doc;
        doc->widget()->close();
        // The window may be deleted or merely hidden at this point, so both count as closed. The
        // pointer is tested first because a deleted window cannot be asked whether it is visible.
        QTRY_VERIFY(!gone || !gone->isVisible());
        QTRY_COMPARE(label->text(), QString());
    }
    // The task editor's and the job monitor's bars run the File and Edit menus'
    // commands: what each button ran, as the user sees it (a dialog, by its caption).
    void editorBarsRunTheMenuCommands_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("ran");
        QTest::newRow("task Open") << "Toolbar3:Open" << "open file: Open";
        // The task is new and has no file yet, so Save leads to the Save Task As dialog.
        QTest::newRow("task Save") << "Toolbar3:Save" << "save file: Save Task As";
        QTest::newRow("task Print") << "Toolbar3:Print" << "printer";
        QTest::newRow("task Find") << "Toolbar3:Find" << "dialog: Find";
        QTest::newRow("job monitor Open") << "Toolbar4:Open" << "open file: Open";
        QTest::newRow("job monitor Save") << "Toolbar4:Save" << "dialog: Save Reports";
        QTest::newRow("job monitor Print") << "Toolbar4:Print" << "dialog: Print Reports";
    }
    void editorBarsRunTheMenuCommands()
    {
        QFETCH(QString, button);
        QFETCH(QString, ran);
        QStringList shown;
        DialogCommands::setDialogRunner([&shown](QDialog &dialog) { shown << QStringLiteral("dialog: ") + dialog.windowTitle(); });
        const auto restore = qScopeGuard([] { DialogCommands::setDialogRunner(nullptr); });
        if (button.startsWith(QLatin1String("Toolbar3:"))) {
            m_window->LoadNewJob();
            test::FakeTaskWindow *task = m_factory.tasks.last();
            // With an empty report, Print would return before asking for a printer, and its row
            // would have nothing to compare.
            task->reportText = QStringLiteral("Task Name....................: Plan");
            auto *box = new QTextEdit(task);
            // The task window is a fake, so the test gives it a text box under this name, with the
            // focus in it, before the button is used.
            box->setObjectName(QStringLiteral("RichTXT"));
            box->setFocus();
            QCOMPARE(m_window->ToolInt(), avTask);
        } else {
            m_window->Toolbar5_ButtonClick(QStringLiteral("Reports"));
            JobListModel &list = m_window->jobMonitor().jobList();
            // Save and Print in the job monitor do nothing without a selected row, so one job is
            // added and selected below.
            const int row = list.addRow(QStringLiteral("000004-Nightly"), QStringLiteral("Nightly"), QStringLiteral("task"));
            list.setText(row, 1, QStringLiteral("000004"));
            const QModelIndex index = m_window->panes().ListView2->model()->index(row, 0);
            // Sets the current row and selects it across all columns in one call.
            m_window->panes().ListView2->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            QCOMPARE(m_window->ToolInt(), avJobs);
        }
        // The printer dialog is recorded even when it is cancelled, and cancelling keeps the test
        // from printing.
        m_prompts->answerPrint(false);
        QAction *action = m_window->commands().action(button);
        QVERIFY(action);
        action->trigger();
        // Prompts and dialogs are recorded in different places. Turning the prompts into the same
        // kind of strings lets one list describe whatever the button brought up.
        for (const test::RecordingPrompts::Prompt &prompt : m_prompts->prompts()) {
            using Kind = test::RecordingPrompts::Kind;
            if (prompt.kind == Kind::OpenFile)
                shown << QStringLiteral("open file: ") + prompt.text;
            else if (prompt.kind == Kind::SaveFile)
                shown << QStringLiteral("save file: ") + prompt.text;
            else if (prompt.kind == Kind::PrintSetup)
                shown << QStringLiteral("printer");
            else
                shown << QStringLiteral("message: ") + prompt.text;
        }
        // The find dialog does not go through the dialog runner, so it is looked up separately.
        if (frmFind *find = edits().findDialog())
            shown << QStringLiteral("dialog: ") + find->windowTitle();
        // Compares the whole list, so a button that opens a second dialog or none fails as well as
        // one that opens the wrong one.
        QCOMPARE(shown, QStringList{ran});
    }
};

QTEST_MAIN(TestFileEditCommands)
#include "test_file_edit_commands.moc"
