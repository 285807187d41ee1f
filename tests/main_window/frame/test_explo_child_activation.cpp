// Which child window is active, and where the focus is, after a task window opened
// behind a modal dialog (the logon dialog, the edit-password prompt) while a document
// window had the focus.

#include "fake_main_window_services.h"
#include "instant_poll_waiter.h"
#include "main_window/frame/active_view.h"
#include "main_window/frame/explo.h"
#include "main_window/frame/main_panes.h"
#include "logged_on_main_window.h"
#include "main_window/frame/program_windows.h"
#include "recording_prompts.h"
#include "server_link/logon_session.h"
#include "task_editor/general_page.h"
#include "task_editor/password_check.h"
#include "task_editor/tab_step.h"
#include "temp_settings.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWindow>

using namespace qv;

namespace {

// A modal dialog as the user meets it: it takes the activation from the main window
// and gives it back when it closes.
void showAndCloseModalStandIn(QWidget *owner)
{
    QDialog dialog(owner ? owner->window() : nullptr);
    dialog.setModal(true);
    auto *box = new QLineEdit(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QCoreApplication::processEvents(); // the window system's own news of the activation
    box->setFocus();
    QVERIFY(box->hasFocus());
    dialog.hide();
}

} // namespace

class TestExploChildActivation : public QObject
{
    Q_OBJECT

    test::InstantPollWaiter m_waiter;
    std::unique_ptr<test::TempSettings> m_settings;
    std::unique_ptr<test::RecordingPrompts> m_prompts;
    std::unique_ptr<test::FakeMainWindowServices> m_services;
    ProgramChildWindows m_factory;
    std::unique_ptr<Explo> m_window;
    QTemporaryDir m_dir;

    QMdiArea *area() const { return m_window->panes().mdiArea; }
    TabStep *activeTask() const { return qobject_cast<TabStep *>(m_window->ActiveForm()); }

    // A document window active, its text box holding the focus, the main window active.
    QWidget *openFocusedDocument()
    {
        m_window->LoadNewDoc();
        QWidget *document = m_window->ActiveForm();
        if (!document)
            return nullptr;
        auto *box = document->findChild<QTextEdit *>(QStringLiteral("RichTXT"));
        if (!box)
            return nullptr;
        box->setFocus();
        QCoreApplication::processEvents();
        return box->hasFocus() ? document : nullptr;
    }

    // The window system hands the activation back to the main window once the dialog
    // has gone.
    void mainWindowActivatedAgain()
    {
        QApplication::setActiveWindow(m_window.get());
        QCoreApplication::processEvents();
    }

    // How the program loses the activation to another program's window and gets it back.
    // The third road: the window system hands the focus back into the child window lying
    // behind the pane (where it was when the program lost the activation).
    enum class Road { SetActiveWindow, Platform, FocusBackInChild };

    // Another top-level window takes the activation and gives it back to the main window,
    // either as the widgets layer is told or as the window system reports it.
    void activateElsewhereAndBack(Road road)
    {
        QWidget other;
        other.setWindowTitle(QStringLiteral("another program"));
        other.resize(200, 100);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        if (road == Road::SetActiveWindow) {
            QApplication::setActiveWindow(&other);
            QCoreApplication::processEvents();
        } else {
            other.windowHandle()->requestActivate();
            QTRY_VERIFY(other.isActiveWindow());
        }
        QVERIFY(!m_window->isActiveWindow());
        if (road == Road::FocusBackInChild) {
            QMdiSubWindow *sub = area()->currentSubWindow();
            QVERIFY(sub);
            QWidget *control = nullptr;
            for (QWidget *w : sub->widget()->findChildren<QWidget *>())
                if (!control && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(sub))
                    control = w;
            QVERIFY(control);
            control->setFocus(Qt::ActiveWindowFocusReason);
        }
        if (road != Road::Platform) {
            QApplication::setActiveWindow(m_window.get());
            QCoreApplication::processEvents();
        } else {
            m_window->windowHandle()->requestActivate();
            QTRY_VERIFY(m_window->isActiveWindow());
        }
        QVERIFY(m_window->isActiveWindow());
        other.hide();
        QCoreApplication::processEvents();
    }

    void verifyTaskActiveWithFocus(TabStep *task)
    {
        QVERIFY(task);
        QCOMPARE(m_window->ActiveForm(), static_cast<QWidget *>(task));
        QCOMPARE(int(m_window->ToolInt()), int(avTask));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus && task->isAncestorOf(focus),
                 qPrintable(QStringLiteral("focus on %1").arg(focus ? focus->objectName() : QStringLiteral("nothing"))));
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_settings = std::make_unique<test::TempSettings>();
        m_prompts = std::make_unique<test::RecordingPrompts>();
        m_services = std::make_unique<test::FakeMainWindowServices>();
        m_window = test::openLoggedOnMainWindow(*m_services, m_factory);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QCoreApplication::processEvents();
        QVERIFY(m_window->isActiveWindow());
    }
    void cleanup()
    {
        setPasswordPromptHook({});
        m_window.reset();
        m_services.reset();
        m_prompts.reset();
        m_settings.reset();
    }

    void aNewTaskAfterTheLogonDialogStaysActiveOverTheFocusedDocument()
    {
        QWidget *document = openFocusedDocument();
        QVERIFY2(document, "no document window with the focus in its text box");
        m_services->duringLogon = showAndCloseModalStandIn;
        m_window->LoadNewJob();
        mainWindowActivatedAgain();
        verifyTaskActiveWithFocus(activeTask());
    }

    void paneStaysWhenTheProgramIsActivatedAgain_data()
    {
        QTest::addColumn<QString>("child");
        QTest::addColumn<QString>("pane");
        QTest::addColumn<int>("road");
        for (const char *child : {"task", "document", "task over document"})
            for (const char *pane : {"Reports", "Folders"})
                for (const Road road : {Road::SetActiveWindow, Road::Platform, Road::FocusBackInChild})
                    QTest::addRow("%s behind %s, %s", child, pane,
                                  road == Road::SetActiveWindow ? "setActiveWindow"
                                  : road == Road::Platform      ? "platform activation"
                                                                : "focus back in the child")
                        << QString::fromLatin1(child) << QString::fromLatin1(pane) << int(road);
    }
    // Regression: giving the focus to another program and back switched the main pane
    // from the job monitor to the task window lying behind it.
    void paneStaysWhenTheProgramIsActivatedAgain()
    {
        QFETCH(QString, child);
        QFETCH(QString, pane);
        QFETCH(int, road);
        if (child.endsWith(QLatin1String("document")))
            QVERIFY(openFocusedDocument());
        if (child.startsWith(QLatin1String("task"))) {
            m_window->LoadNewJob();
            QVERIFY(activeTask());
        }
        QCoreApplication::processEvents();
        const ActiveView childView = child.startsWith(QLatin1String("task")) ? avTask : avDocument;
        QCOMPARE(int(m_window->ToolInt()), int(childView));

        m_window->Toolbar5_ButtonClick(pane);
        QCoreApplication::processEvents();
        const ActiveView paneView = pane == QLatin1String("Reports") ? avJobs : avExplorer;
        QCOMPARE(int(m_window->ToolInt()), int(paneView));

        for (int round = 0; round < 2; ++round) {
            activateElsewhereAndBack(Road(road));
            QCOMPARE(int(m_window->ToolInt()), int(paneView));
            QVERIFY(m_window->panes().FoldersPic->isVisible());
            QCOMPARE(m_window->panes().Jobs->isVisible(), paneView == avJobs);
            QCOMPARE(m_window->panes().Frame3->isVisible(), paneView == avJobs);
            QVERIFY(!m_window->panes().Frame2->isVisible());
            QVERIFY(!m_window->panes().Frame1->isVisible());
        }

        // Coming back to the child through its entry in the opened-files list is still a
        // change of view, and the child stays when the program is activated again.
        if (auto *sub = area()->currentSubWindow()) {
            QTreeWidget *list = m_window->panes().ListView3;
            QTreeWidgetItem *entry = nullptr;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(0) == sub->widget()->windowTitle())
                    entry = list->topLevelItem(i);
            QVERIFY(entry);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(entry).center());
            QCOMPARE(int(m_window->ToolInt()), int(childView));
            activateElsewhereAndBack(Road(road));
            QCOMPARE(int(m_window->ToolInt()), int(childView));
            QCOMPARE(area()->currentSubWindow(), sub);
        }
    }

    // Another child window becoming active inside the program still switches the view.
    void activatingAnotherChildSwitchesTheView()
    {
        QWidget *document = openFocusedDocument();
        QVERIFY(document);
        m_window->LoadNewJob();
        QVERIFY(activeTask());
        m_window->Toolbar5_ButtonClick(QStringLiteral("Reports"));
        QCOMPARE(int(m_window->ToolInt()), int(avJobs));
        activateElsewhereAndBack(Road::SetActiveWindow);
        QCOMPARE(int(m_window->ToolInt()), int(avJobs));
        for (QMdiSubWindow *sub : area()->subWindowList())
            if (sub->widget() == document)
                area()->setActiveSubWindow(sub);
        QCOMPARE(m_window->ActiveForm(), document);
        QCOMPARE(int(m_window->ToolInt()), int(avDocument));
    }

    void anEncipheredTaskOpenedAfterThePasswordPromptStaysActive()
    {
        // A task with an edit password, saved and closed.
        m_window->LoadNewJob();
        QPointer<TabStep> task = activeTask();
        QVERIFY(task);
        task->ChangegEditPPP(QStringLiteral("pw"));
        const QString file = m_dir.filePath(QStringLiteral("locked.qvf"));
        m_prompts->answerFile(file);
        m_window->commands().action(QStringLiteral("mnuFileSaveAs"))->trigger();
        QCOMPARE(task->JobFile, file);
        task->parentWidget()->close();
        QTRY_VERIFY(!task);

        QWidget *document = openFocusedDocument();
        QVERIFY2(document, "no document window with the focus in its text box");
        setPasswordPromptHook([this](const PasswordPromptSetup &) -> std::optional<QString> {
            showAndCloseModalStandIn(m_window.get());
            return QStringLiteral("pw");
        });
        m_window->LoadNewJob(file);
        mainWindowActivatedAgain();
        TabStep *opened = activeTask();
        QVERIFY(opened);
        QCOMPARE(opened->JobFile, file);
        verifyTaskActiveWithFocus(opened);
    }
};

QTEST_MAIN(TestExploChildActivation)
#include "test_explo_child_activation.moc"
