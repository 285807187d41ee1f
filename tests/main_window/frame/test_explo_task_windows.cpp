// The main window with real task windows: New Task after the logon, opening a task
// file, File > Save (Save As for a new task), closing with unsaved changes.

#include "fake_main_window_services.h"
#include "instant_poll_waiter.h"
#include "main_window/frame/active_view.h"
#include "main_window/frame/child_window_manager.h"
#include "main_window/frame/command_state.h"
#include "main_window/frame/explo.h"
#include "main_window/frame/main_panes.h"
#include "logged_on_main_window.h"
#include "main_window/frame/program_windows.h"
#include "recording_prompts.h"
#include "server_link/logon_session.h"
#include "core/text_cipher.h"
#include "main_window/job_monitor/task_commands.h"
#include "task_controls/modal_dialog.h"
#include "task_editor/frm_change_password.h"
#include "task_editor/general_page.h"
#include "task_editor/tab_step.h"
#include "temp_settings.h"

#include <QAction>
#include <QPushButton>
#include <QScrollBar>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace qv;

class TestExploTaskWindows : public QObject
{
    Q_OBJECT

    test::InstantPollWaiter m_waiter;
    std::unique_ptr<test::TempSettings> m_settings;
    std::unique_ptr<test::RecordingPrompts> m_prompts;
    std::unique_ptr<test::FakeMainWindowServices> m_services;
    ProgramChildWindows m_factory;
    std::unique_ptr<Explo> m_window;
    QTemporaryDir m_dir;

    QStringList entryKeys() const
    {
        QStringList keys;
        QTreeWidget *list = m_window->panes().ListView3;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            keys << list->topLevelItem(i)->data(0, Qt::UserRole).toString();
        return keys;
    }
    TabStep *activeTask() const { return qobject_cast<TabStep *>(m_window->ActiveForm()); }

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_unique<test::TempSettings>();
        m_prompts = std::make_unique<test::RecordingPrompts>();
        m_services = std::make_unique<test::FakeMainWindowServices>();
        m_window = test::openLoggedOnMainWindow(*m_services, m_factory);
    }
    void cleanup()
    {
        m_window.reset();
        m_services.reset();
        m_prompts.reset();
        m_settings.reset();
    }

    void newTaskAfterTheLogonSavesAndReopens()
    {
        m_window->LoadNewJob();
        QVERIFY(m_services->calls.contains(QStringLiteral("logon")));
        TabStep *task = activeTask();
        QVERIFY(task);
        QCOMPARE(task->objectName(), QStringLiteral("TabStep"));
        QCOMPARE(task->JobKey, QStringLiteral("Task1"));
        QCOMPARE(task->UserName, QStringLiteral("U"));
        QCOMPARE(int(m_window->ToolInt()), int(avTask));
        QVERIFY(!task->JobChange);
        task->Frame1->Text1->setText(QStringLiteral("First"));
        QVERIFY(task->JobChange);

        // File > Save of a new task goes through Save Task As.
        const QString saved = m_dir.filePath(QStringLiteral("first.qvf"));
        m_prompts->answerFile(saved);
        m_window->commands().action(QStringLiteral("mnuFileSave"))->trigger();
        QVERIFY(QFile::exists(saved));
        QCOMPARE(task->JobFile, saved);
        QCOMPARE(task->JobKey, saved);
        QVERIFY(!task->MyNew);
        QVERIFY(!task->JobChange);
        QCOMPARE(task->windowTitle(), QStringLiteral("first.qvf"));
        QCOMPARE(entryKeys(), QStringList{saved});

        // Saving again writes to the file without a dialog.
        task->Frame1->Text9->setText(QStringLiteral("dep"));
        m_prompts->clear();
        m_window->commands().action(QStringLiteral("mnuFileSave"))->trigger();
        QVERIFY(m_prompts->prompts().isEmpty());
        QVERIFY(!task->JobChange);

        // Opening the same file again is refused; closed, it opens as a task window.
        m_window->LoadNewJob(saved);
        QCOMPARE(m_prompts->messages().size(), 1);
        task->close();
        QTRY_VERIFY(entryKeys().isEmpty());
        m_window->TOpen(saved);
        TabStep *reopened = activeTask();
        QVERIFY(reopened);
        QCOMPARE(reopened->Frame1->Text1->text(), QStringLiteral("First"));
        QCOMPARE(reopened->Frame1->Text9->text(), QStringLiteral("dep"));
        QCOMPARE(reopened->JobFile, saved);
        QVERIFY(!reopened->JobChange);
    }

    // At the main window's first-start size a new task window is larger than the window
    // area: the area scrolls, and the window opens with its left and top edges in sight
    // (it opened with its right edge on the area's, the labels of its rows cut off).
    void aTaskWindowLargerThanTheAreaOpensWithItsLeftEdgeInSight()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->LoadNewJob();
        TabStep *task = activeTask();
        QVERIFY(task);
        QCoreApplication::processEvents();
        auto *sub = qobject_cast<QMdiSubWindow *>(task->parentWidget());
        QVERIFY(sub);
        QMdiArea *area = m_window->panes().mdiArea;
        QVERIFY2(sub->width() > area->viewport()->width(),
                 qPrintable(QStringLiteral("window %1 wide, area %2").arg(sub->width()).arg(area->viewport()->width())));
        QCOMPARE(task->size(), task->minimumSize());
        QCOMPARE(sub->pos(), QPoint(0, 0));
        QVERIFY(area->horizontalScrollBar()->isVisible());
        QCOMPARE(area->horizontalScrollBar()->value(), area->horizontalScrollBar()->minimum());

        // Scrolled to its end, the area shows the window's right edge with its caption
        // buttons, and its bottom edge where it is taller than the area.
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        const QRect inSight = area->viewport()->rect();
        QVERIFY2(sub->geometry().right() <= inSight.right(),
                 qPrintable(QStringLiteral("right edge %1, area %2").arg(sub->geometry().right()).arg(inSight.right())));
        QVERIFY2(sub->geometry().bottom() <= inSight.bottom(),
                 qPrintable(QStringLiteral("bottom edge %1, area %2").arg(sub->geometry().bottom()).arg(inSight.bottom())));
        QVERIFY(sub->geometry().top() >= 0 || area->verticalScrollBar()->isVisible());
    }

    void closingAChangedTaskSavesThroughTheMainWindow()
    {
        m_window->LoadNewJob();
        QPointer<TabStep> task = activeTask();
        task->Frame1->Text1->setText(QStringLiteral("Second"));
        // Yes, then the Save As dialog is cancelled: the window stays.
        m_prompts->answerMessage(MsgAnswer::Yes);
        QVERIFY(!task->parentWidget()->close());
        QVERIFY(task);
        // Yes and a file: saved and closed.
        m_prompts->answerMessage(MsgAnswer::Yes);
        m_prompts->answerFile(m_dir.filePath(QStringLiteral("second.qvf")));
        QVERIFY(task->parentWidget()->close());
        QTRY_VERIFY(!task);
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("second.qvf"))));
    }

    void changeEditPasswordStoresTheDigest()
    {
        ProgramTaskDialogs dialogs;
        m_window->taskCommands().setDialogs(&dialogs);
        m_window->LoadNewJob();
        TabStep *task = activeTask();
        QString typed = QStringLiteral("s3cret");
        setModalRunner([&typed](QDialog &dialog) {
            auto *change = qobject_cast<frmChangePassword *>(&dialog);
            QVERIFY(change);
            QVERIFY(change->CanBeBlank);
            change->txtPasswordNew1->setText(typed);
            change->txtPasswordNew2->setText(typed);
            change->btnChangePassword->click();
        });
        m_window->taskCommands().mnuJobChangeEditPassword_Click();
        QCOMPARE(task->EditPPP, EditPasswordDigest(QStringLiteral("s3cret"), EditPasswordSuffix()));
        QVERIFY(task->JobChange);
        typed.clear(); // an empty password removes the protection
        m_window->taskCommands().mnuJobChangeEditPassword_Click();
        QCOMPARE(task->EditPPP, QString());
        setModalRunner({});
        m_window->taskCommands().setDialogs(nullptr);
    }

    void aNameTypedWithoutExtensionBecomesATaskFile()
    {
        m_window->LoadNewJob();
        QPointer<TabStep> task = activeTask();
        const QString typed = m_dir.filePath(QStringLiteral("Plan"));
        const QString file = typed + QStringLiteral(".qvf");
        m_prompts->answerSaveFile(typed, QStringLiteral("Quorvane File (*.qvf)"));
        m_window->commands().action(QStringLiteral("mnuFileSaveAs"))->trigger();
        QVERIFY(QFile::exists(file));
        QVERIFY(!QFile::exists(typed));
        QCOMPARE(task->JobFile, file);
        QCOMPARE(task->windowTitle(), QStringLiteral("Plan.qvf"));
        // Its extension decides how it opens: as a task again.
        task->close();
        QTRY_VERIFY(entryKeys().isEmpty());
        m_window->TOpen(file);
        QVERIFY(activeTask());
        QCOMPARE(entryKeys(), QStringList{file});
    }

    void aFailedFirstSaveLeavesTheTaskNoLongerNew()
    {
        m_window->LoadNewJob();
        TabStep *task = activeTask();
        task->Frame1->Text1->setText(QStringLiteral("a/b")); // no folder name: refused
        const QString file = m_dir.filePath(QStringLiteral("refused.qvf"));
        m_prompts->answerFile(file);
        m_window->commands().action(QStringLiteral("mnuFileSave"))->trigger();
        QVERIFY(!QFile::exists(file));
        // As with a document, a chosen path ends the window's being new, written or not.
        QVERIFY(!task->MyNew);
        QCOMPARE(task->JobFile, QString());
        // Save As names the file again.
        task->Frame1->Text1->setText(QStringLiteral("ab"));
        m_prompts->clear();
        m_prompts->answerFile(file);
        m_window->commands().action(QStringLiteral("mnuFileSaveAs"))->trigger();
        QCOMPARE(m_prompts->prompts().first().kind, test::RecordingPrompts::Kind::SaveFile);
        QVERIFY(QFile::exists(file));
        QCOMPARE(task->JobFile, file);
    }

    void saveAsRefusesAFileOpenElsewhere()
    {
        m_window->LoadNewJob();
        TabStep *first = activeTask();
        const QString file = m_dir.filePath(QStringLiteral("one.qvf"));
        m_prompts->answerFile(file);
        m_window->commands().action(QStringLiteral("mnuFileSaveAs"))->trigger();
        QCOMPARE(first->JobKey, file);
        m_window->LoadNewJob();
        TabStep *second = activeTask();
        QVERIFY(second != first);
        m_prompts->clear();
        m_prompts->answerFile(file);
        m_prompts->answerMessage(MsgAnswer::Yes); // replace it? yes
        m_window->commands().action(QStringLiteral("mnuFileSaveAs"))->trigger();
        QCOMPARE(m_prompts->messageTexts(),
                 (QStringList{QStringLiteral("one.qvf already exists.\nDo you want to replace it?"), "File Is Open"}));
        QVERIFY(second->MyNew);
        QCOMPARE(second->JobKey, QStringLiteral("Task2"));
    }
};

QTEST_MAIN(TestExploTaskWindows)
#include "test_explo_task_windows.moc"
