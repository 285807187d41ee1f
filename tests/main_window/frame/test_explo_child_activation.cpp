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
