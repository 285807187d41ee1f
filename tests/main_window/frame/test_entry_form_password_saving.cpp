// A password that the scrambler cannot keep, typed on the task's entry form or into the
// value editor of its field editors, saved or submitted without leaving the box: every
// road refuses it, writes nothing and puts the caret back into the box. Closing the window
// by any means asks about saving first; only Yes checks the value.

#include "core/task_file.h"
#include "core/task_records.h"
#include "core/text_scramblers.h"
#include "fake_main_window_services.h"
#include "instant_poll_waiter.h"
#include "main_window/frame/explo.h"
#include "logged_on_main_window.h"
#include "main_window/frame/program_windows.h"
#include "recording_prompts.h"
#include "server_link/logon_session.h"
#include "task_controls/vor_field.h"
#include "task_editor/environment_settings_page.h"
#include "task_editor/field_designer.h"
#include "task_editor/field_rows_model.h"
#include "task_editor/general_page.h"
#include "task_editor/tab_step.h"
#include "task_editor/task_codec.h"
#include "temp_settings.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace qv;

namespace {

// Six letters, far below the limit of 127 characters, so it is the character set that gets this
// value refused and not its length.
const QString Unkeepable = QStringLiteral("\u043F\u0430\u0440\u043E\u043B\u044C");

// The whole message is compared, so it also pins down that the refused value stays hidden: the
// asterisks outnumber the six letters typed and show neither the text nor its length.
const QString Refusal = QStringLiteral(
    "A password value can have at most 127 characters, all of them from the Windows (ANSI) character set.\n\n"
    "Field Type: 0 - vText\n\nVariable Name: PW\n\nValue: ***************\n\n");

// A file that cannot be opened gives an empty array, so two failed reads would compare equal;
// savedPassword() tells an unreadable file from an unchanged one.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The plain password the task file holds.
QString savedPassword(const QString &path)
{
    GeneralRecord g;
    StepRecords steps;
    TaskFileRecords files;
    EnvironRecords environs;
    // The marker equals none of the passwords the tests expect, so a file that fails to load, or
    // holds more or fewer than one field, fails the comparison instead of passing as an empty
    // password.
    if (!LoadTask(path, g, steps, files, environs, true) || environs.size() != 1)
        return QStringLiteral("<unreadable>");
    // "D" undoes the "E" scrambling with which savedTaskOnItsEntryForm() stores the value.
    return ScrambleValue(environs.first().Value, u"D");
}

// Typed as the keyboard does, one character after the other.
void typeInto(QLineEdit *box, const QString &text)
{
    // The character travels as the event's text under Qt::Key_unknown, since a line edit inserts
    // that text whatever the key is. Unlike setText(), this counts as editing by the user, and it
    // replaces a selection.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A click on the close box of the child window's title bar, where its style draws it.
void clickCloseBox(QMdiSubWindow *sub)
{
    // The title bar is drawn by the style and has no button widget to click, so the option is
    // filled in here from the window's own flags and state for the style to work out the place.
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = sub->windowFlags();
    option.titleBarState = sub->windowState();
    option.state |= QStyle::State_Active;
    // With a border of 4, a window 400 wide gets a title bar starting at x = 4 and 392 wide, its
    // height reduced by 4; without a border it spans the full width.
    const int border = sub->style()->styleHint(QStyle::SH_TitleBar_NoBorder, &option, sub) ? 0 : 4;
    option.rect = QRect(border, border, sub->width() - 2 * border,
                        sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub) - border);
    const QPoint at =
        sub->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, sub).center();
    // Asks the style the other way round: the computed point must hit the close button, otherwise
    // the click would land elsewhere and a window left open would prove nothing.
    QVERIFY(sub->style()->hitTestComplexControl(QStyle::CC_TitleBar, &option, at, sub) ==
            QStyle::SC_TitleBarCloseButton);
    // The window learns which title bar control is under the pointer from its moves.
    QMouseEvent move(QEvent::MouseMove, at, sub->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Must come before the press, and sendEvent() delivers it at once, without waiting for the
    // event loop.
    QApplication::sendEvent(sub, &move);
    QTest::mousePress(sub, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(sub, Qt::LeftButton, Qt::NoModifier, at);
}

QToolButton *barButtonOf(QAction *action)
{
    // One action can sit in menus and on several tool bars; only a button visible now can take a
    // real mouse click. Null means there is none, which the caller has to check.
    for (QObject *o : action->associatedObjects()) {
        if (auto *button = qobject_cast<QToolButton *>(o); button && button->isVisible())
            return button;
    }
    return nullptr;
}

} // namespace

// Each test builds on the same steps: init() opens a logged-on main window,
// savedTaskOnItsEntryForm() saves a task whose password is "old", a bad value is typed, and one
// way of saving, submitting or closing is tried. The outcome is read from the recorded prompts,
// the bytes of the file, the page shown, the focus and JobChange.
class TestEntryFormPasswordSaving : public QObject
{
    Q_OBJECT

    test::InstantPollWaiter m_waiter;
    std::unique_ptr<test::TempSettings> m_settings;
    std::unique_ptr<test::RecordingPrompts> m_prompts;
    std::unique_ptr<test::FakeMainWindowServices> m_services;
    ProgramChildWindows m_factory;
    // Works with pointers to m_services and m_factory, so it has to be destroyed before either of
    // them; cleanup() resets it first.
    std::unique_ptr<Explo> m_window;
    QTemporaryDir m_dir;
    QString m_file;

    // Null when no child window is active or the active one is not a task window.
    TabStep *activeTask() const { return qobject_cast<TabStep *>(m_window->ActiveForm()); }

    // Where the password is typed: the entry form's field or the field editors' Value box.
    static constexpr int EntryForm = 4;
    // Both constants are page numbers as shownPage() returns them. The actions of Toolbar2 count
    // from 0, so page 3 is opened by action 2 and page 1 by the first action.
    static constexpr int ValueBox = 3;

    // A saved task with one password field ("old"), its entry form shown.
    TabStep *savedTaskOnItsEntryForm()
    {
        m_window->LoadNewJob();
        TabStep *task = activeTask();
        if (!task)
            return nullptr;
        task->Frame1->Text1->setText(QStringLiteral("Pw"));
        // Variable PW and type "0 - vText" appear again in the text of Refusal; changing them here
        // means changing them there.
        EnvironRecord pw;
        pw.Step = QStringLiteral("01");
        pw.Caption = QStringLiteral("Password:");
        pw.Variable = QStringLiteral("PW");
        pw.Type = QStringLiteral("0 - vText");
        pw.Value = ScrambleValue(QStringLiteral("old"), u"E");
        pw.Format = QStringLiteral("*");
        task->EF->addRow(FromEnvironRecord(pw));
        // The answer has to be queued before the save is triggered: the new task has no file yet,
        // so saving asks for one while trigger() is still running.
        m_prompts->answerFile(m_file);
        m_window->commands().action(QStringLiteral("mnuFileSave"))->trigger();
        // Drops what the preparation recorded, so that the tests see only the messages of their
        // own steps.
        m_prompts->clear();
        // Exactly one field is required because the callers take fields().first() without a check
        // of their own.
        if (!task->ShowPage(4) || task->Frame5->fields().size() != 1)
            return nullptr;
        return task;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("pw.qvf"));
        // The temporary folder is shared by all data rows, so the file of the row before is
        // removed and each row starts without a saved task.
        QFile::remove(m_file);
        m_settings = std::make_unique<test::TempSettings>();
        m_prompts = std::make_unique<test::RecordingPrompts>();
        m_services = std::make_unique<test::FakeMainWindowServices>();
        m_window = test::openLoggedOnMainWindow(*m_services, m_factory);
        m_window->show();
        // Widgets get the keyboard focus only in an active window, and the tests both type into
        // the focused box and check where the focus ends up.
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    void cleanup()
    {
        // The window goes first because it still uses the services; the settings go last.
        m_window.reset();
        m_services.reset();
        m_prompts.reset();
        m_settings.reset();
        // These globals outlive the window. A field left in SubmitEnviron would make the next
        // row's check that nothing was submitted fail.
        SubmitGeneral = {};
        SubmitEnviron.clear();
    }

    // The password box on the page `where`, the saved password's row loaded there, the
    // value the scrambler cannot keep typed into it after clearing it (so that the row
    // holds "").
    QLineEdit *typeUnkeepablePassword(TabStep *task, int where)
    {
        QLineEdit *box = task->Frame5->fields().first()->textBox();
        // On the field editors' page the box is filled from the selected row, so the page is
        // opened and row 0 selected before ET1[3] is used.
        if (where == ValueBox) {
            task->Toolbar2->actions().at(2)->trigger();
            task->Frame3->selectRow(0, true);
            box = task->Frame3->ET1[3];
        }
        box->setFocus();
        // Without the focus, the later checks on leaving the box and on the caret's return would
        // mean nothing, so the caller gets null and fails.
        if (QApplication::focusWidget() != box)
            return nullptr;
        box->selectAll();
        // With the row now empty, a save that skipped the check would write "" over "old", which
        // the comparison with the file shows.
        QTest::keyClick(box, Qt::Key_Backspace);
        typeInto(box, Unkeepable);
        return box;
    }

    void unkeepablePasswordIsNeverSavedAsEmpty_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("fromAnotherPage");
        QTest::addColumn<int>("where");
        // Two boxes with six roads each give twelve rows, named such as "Value box, Ctrl+S".
        for (const auto &[where, name] : {std::pair{EntryForm, "entry form"}, std::pair{ValueBox, "Value box"}}) {
            const auto row = [name](const char *road) -> QTestData & { return QTest::addRow("%s, %s", name, road); };
            row("Ctrl+S") << "Ctrl+S" << false << where;
            row("Save button") << "Save button" << false << where;
            row("Submit (Ctrl+L)") << "Submit" << false << where;
            row("Submit button") << "Submit button" << false << where;
            row("closing, Yes to save") << "close" << false << where;
            row("Ctrl+S from the general page") << "Ctrl+S" << true << where;
        }
    }
    void unkeepablePasswordIsNeverSavedAsEmpty()
    {
        QFETCH(QString, road);
        QFETCH(bool, fromAnotherPage);
        QFETCH(int, where);
        QPointer<TabStep> task = savedTaskOnItsEntryForm();
        QVERIFY(task);
        const QByteArray before = fileBytes(m_file);
        QCOMPARE(savedPassword(m_file), QStringLiteral("old"));

        QLineEdit *box = typeUnkeepablePassword(task, where);
        QVERIFY(box);
        QCOMPARE(box->text(), Unkeepable);
        // The task has to count as changed, otherwise closing would have nothing to ask about.
        QVERIFY(task->JobChange);
        m_prompts->clear();
        if (fromAnotherPage) {
            // Hiding the page moves the focus on, which checks the box as leaving it does.
            task->Toolbar2->actions().first()->trigger();
            QCOMPARE(task->shownPage(), 1);
            // Leaving the page may already have reported the value; cleared here, the single
            // refusal counted below belongs to the save itself.
            m_prompts->clear();
        }
        // Keys go to the widget that has the focus, so the box is not left before the shortcut
        // runs and the save itself has to check it. The task window stands in when nothing has the
        // focus.
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            focus = task;

        if (road == QLatin1String("Ctrl+S")) {
            QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
        } else if (road == QLatin1String("Save button") || road == QLatin1String("Submit button")) {
            const QString key = road == QLatin1String("Submit button") ? QStringLiteral("Toolbar3:Submit")
                                                                       : QStringLiteral("Toolbar3:Save");
            QToolButton *button = barButtonOf(m_window->commands().action(key));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (road == QLatin1String("Submit")) {
            QTest::keyClick(focus, Qt::Key_L, Qt::ControlModifier);
        } else {
            // The question comes up inside close(), so its answer is queued first; close() returns
            // false because the refused value keeps the window open.
            m_prompts->answerMessage(MsgAnswer::Yes);
            QVERIFY(!task->parentWidget()->close());
        }

        QVERIFY(task);
        // The refusal must be the last message and appear once; on the closing road the question
        // about saving comes before it.
        QVERIFY(m_prompts->messageTexts().endsWith(Refusal));
        QCOMPARE(m_prompts->messageTexts().count(Refusal), 1);
        QCOMPARE(fileBytes(m_file), before);
        QCOMPARE(savedPassword(m_file), QStringLiteral("old"));
        // Submitting hands the fields over through this global, so it stays empty when the
        // submission is refused in time.
        QVERIFY(SubmitEnviron.isEmpty());
        // Also holds for the save from the general page: the entry form went from page 4 to page
        // 1, and the refusal brings page 4 back.
        QCOMPARE(task->shownPage(), where);
        QCOMPARE(box->text(), Unkeepable);
        QCOMPARE(QApplication::focusWidget(), box);
        QVERIFY(task->JobChange);
    }

    // With a refused value in a box, every way of closing the window asks about saving
    // first, before any check of the box: No closes it without saving, Yes refuses the
    // value and keeps the window (and the main window) open.
    void aRefusedValueLetsEveryCloseAskFirst_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("where");
        QTest::addColumn<bool>("yes");
        const char *roads[] = {"close box", "File > Close", "Window > Close", "Window > Close All",
                               "main window closed", "File > Exit"};
        // Two boxes, six ways of closing and two answers give 24 rows.
        for (const auto &[where, name] : {std::pair{EntryForm, "entry form"}, std::pair{ValueBox, "Value box"}})
            for (const char *road : roads)
                for (const bool yes : {false, true})
                    QTest::addRow("%s, %s, %s", name, road, yes ? "Yes" : "No") << road << where << yes;
    }
    void aRefusedValueLetsEveryCloseAskFirst()
    {
        QFETCH(QString, road);
        QFETCH(int, where);
        QFETCH(bool, yes);
        QPointer<TabStep> task = savedTaskOnItsEntryForm();
        QVERIFY(task);
        const QByteArray before = fileBytes(m_file);
        // Watched apart from the task, as both pointers must become null once the window is really
        // gone.
        QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(task->parentWidget());
        QVERIFY(sub);
        QLineEdit *box = typeUnkeepablePassword(task, where);
        QVERIFY(box);
        m_prompts->clear();
        m_prompts->answerMessage(yes ? MsgAnswer::Yes : MsgAnswer::No);

        const auto run = [this](const char *command) { m_window->commands().action(QString::fromLatin1(command))->trigger(); };
        if (road == QLatin1String("close box"))
            clickCloseBox(sub);
        else if (road == QLatin1String("File > Close"))
            run("mnuFileClose");
        else if (road == QLatin1String("Window > Close"))
            run("mnuWindowClose");
        else if (road == QLatin1String("Window > Close All"))
            run("mnuWindowCloseAll");
        else if (road == QLatin1String("main window closed"))
            m_window->close();
        else
            run("mnuFileExit");

        const QString question = QStringLiteral("Do you want to save the changes you made to \n\npw.qvf?");
        // Guards first() below, which must not be called on an empty list.
        QVERIFY(!m_prompts->messageTexts().isEmpty());
        QCOMPARE(m_prompts->messageTexts().first(), question);
        // Holds for both answers: No discards the change, and Yes is stopped by the refusal before
        // anything is written.
        QCOMPARE(fileBytes(m_file), before);
        if (!yes) {
            // A window closed by its close box goes once the events run.
            QTRY_VERIFY_WITH_TIMEOUT(!sub && !task, 30000);
            // The question is the only message, so answering No never led to a check of the box.
            QCOMPARE(m_prompts->messageTexts(), QStringList{question});
            QCOMPARE(fileBytes(m_file), before);
            return;
        }
        // The order matters: the question first, the refusal only after Yes.
        QCOMPARE(m_prompts->messageTexts(), (QStringList{question, Refusal}));
        QVERIFY(task);
        // For "main window closed" and "File > Exit", one task that refuses to close has to stop
        // the whole program from closing.
        QVERIFY(m_window->isVisible());
        QCOMPARE(task->shownPage(), where);
        QCOMPARE(box->text(), Unkeepable);
        QCOMPARE(QApplication::focusWidget(), box);
        QVERIFY(task->JobChange);
    }

    // The task name is checked on leaving its box too; the close box still asks first.
    void aBadTaskNameLetsTheCloseBoxAskFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void aBadTaskNameLetsTheCloseBoxAskFirst()
    {
        QFETCH(bool, yes);
        QPointer<TabStep> task = savedTaskOnItsEntryForm();
        QVERIFY(task);
        const QByteArray before = fileBytes(m_file);
        QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(task->parentWidget());
        QVERIFY(sub);
        task->Toolbar2->actions().first()->trigger();
        QLineEdit *name = task->Frame1->Text1;
        name->setFocus();
        QCOMPARE(QApplication::focusWidget(), name);
        name->selectAll();
        typeInto(name, QStringLiteral("a/b"));
        // The expected text comes from the function that judges the name, so the test does not
        // depend on its wording; a text that is not empty proves that "a/b" is refused.
        const QString problem = TaskNameProblem(name->text());
        QVERIFY(!problem.isEmpty());
        m_prompts->clear();
        m_prompts->answerMessage(yes ? MsgAnswer::Yes : MsgAnswer::No);

        clickCloseBox(sub);

        const QString question = QStringLiteral("Do you want to save the changes you made to \n\npw.qvf?");
        QCOMPARE(fileBytes(m_file), before);
        if (!yes) {
            QTRY_VERIFY_WITH_TIMEOUT(!sub && !task, 30000);
            QCOMPARE(m_prompts->messageTexts(), QStringList{question});
            return;
        }
        // As with the password, the name is judged only after Yes, and the window stays with the
        // name as typed.
        QCOMPARE(m_prompts->messageTexts(), (QStringList{question, problem}));
        QVERIFY(task);
        QCOMPARE(name->text(), QStringLiteral("a/b"));
    }

    // Corrected in the same field, the next save writes the new value.
    void aCorrectedPasswordIsSaved()
    {
        QPointer<TabStep> task = savedTaskOnItsEntryForm();
        QVERIFY(task);
        QLineEdit *box = task->Frame5->fields().first()->textBox();
        box->setFocus();
        box->selectAll();
        typeInto(box, Unkeepable);
        QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
        // No question and no file dialog message comes with it, as the task already has its file.
        QCOMPARE(m_prompts->messageTexts(), QStringList{Refusal});

        // The refused text is still in the box, so it is selected whole for the first character
        // typed to replace it.
        box->selectAll();
        typeInto(box, QStringLiteral("new"));
        m_prompts->clear();
        QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(m_prompts->messages().isEmpty());
        QCOMPARE(savedPassword(m_file), QStringLiteral("new"));
        // Only a save that succeeded clears the mark; after the refusals in the other tests it is
        // still set.
        QVERIFY(!task->JobChange);
    }
};

QTEST_MAIN(TestEntryFormPasswordSaving)
#include "test_entry_form_password_saving.moc"
