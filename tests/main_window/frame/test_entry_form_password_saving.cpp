// A password typed on the task's entry form that the scrambler cannot keep, saved or
// submitted without leaving the field: every road refuses it, writes nothing and puts
// the caret back into the field.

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
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace qv;

namespace {

const QString Unkeepable = QStringLiteral("\u043F\u0430\u0440\u043E\u043B\u044C");

const QString Refusal = QStringLiteral(
    "A password value can have at most 127 characters, all of them from the Windows (ANSI) character set.\n\n"
    "Field Type: 0 - vText\n\nVariable Name: PW\n\nValue: ***************\n\n");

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
    if (!LoadTask(path, g, steps, files, environs, true) || environs.size() != 1)
        return QStringLiteral("<unreadable>");
    return ScrambleValue(environs.first().Value, u"D");
}

// Typed as the keyboard does, one character after the other.
void typeInto(QLineEdit *box, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QToolButton *barButtonOf(QAction *action)
{
    for (QObject *o : action->associatedObjects()) {
        if (auto *button = qobject_cast<QToolButton *>(o); button && button->isVisible())
            return button;
    }
    return nullptr;
}

} // namespace

class TestEntryFormPasswordSaving : public QObject
{
    Q_OBJECT

    test::InstantPollWaiter m_waiter;
    std::unique_ptr<test::TempSettings> m_settings;
    std::unique_ptr<test::RecordingPrompts> m_prompts;
    std::unique_ptr<test::FakeMainWindowServices> m_services;
    ProgramChildWindows m_factory;
    std::unique_ptr<Explo> m_window;
    QTemporaryDir m_dir;
    QString m_file;

    TabStep *activeTask() const { return qobject_cast<TabStep *>(m_window->ActiveForm()); }

    // A saved task with one password field ("old"), its entry form shown.
    TabStep *savedTaskOnItsEntryForm()
    {
        m_window->LoadNewJob();
        TabStep *task = activeTask();
        if (!task)
            return nullptr;
        task->Frame1->Text1->setText(QStringLiteral("Pw"));
        EnvironRecord pw;
        pw.Step = QStringLiteral("01");
        pw.Caption = QStringLiteral("Password:");
        pw.Variable = QStringLiteral("PW");
        pw.Type = QStringLiteral("0 - vText");
        pw.Value = ScrambleValue(QStringLiteral("old"), u"E");
        pw.Format = QStringLiteral("*");
        task->EF->addRow(FromEnvironRecord(pw));
        m_prompts->answerFile(m_file);
        m_window->commands().action(QStringLiteral("mnuFileSave"))->trigger();
        m_prompts->clear();
        if (!task->ShowPage(4) || task->Frame5->fields().size() != 1)
            return nullptr;
        return task;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("pw.qvf"));
        QFile::remove(m_file);
        m_settings = std::make_unique<test::TempSettings>();
        m_prompts = std::make_unique<test::RecordingPrompts>();
        m_services = std::make_unique<test::FakeMainWindowServices>();
        m_window = test::openLoggedOnMainWindow(*m_services, m_factory);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    void cleanup()
    {
        m_window.reset();
        m_services.reset();
        m_prompts.reset();
        m_settings.reset();
        SubmitGeneral = {};
        SubmitEnviron.clear();
    }

    void unkeepablePasswordIsNeverSavedAsEmpty_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("fromAnotherPage");
        QTest::newRow("Ctrl+S") << "Ctrl+S" << false;
        QTest::newRow("Save button") << "Save button" << false;
        QTest::newRow("Submit (Ctrl+L)") << "Submit" << false;
        QTest::newRow("Submit button") << "Submit button" << false;
        QTest::newRow("closing, Yes to save") << "close" << false;
        QTest::newRow("Ctrl+S from the general page") << "Ctrl+S" << true;
    }
    void unkeepablePasswordIsNeverSavedAsEmpty()
    {
        QFETCH(QString, road);
        QFETCH(bool, fromAnotherPage);
        QPointer<TabStep> task = savedTaskOnItsEntryForm();
        QVERIFY(task);
        const QByteArray before = fileBytes(m_file);
        QCOMPARE(savedPassword(m_file), QStringLiteral("old"));

        QLineEdit *box = task->Frame5->fields().first()->textBox();
        box->setFocus();
        QCOMPARE(QApplication::focusWidget(), box);
        // Cleared first, the row holds ""; then the value the scrambler cannot keep.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        typeInto(box, Unkeepable);
        QCOMPARE(box->text(), Unkeepable);
        QVERIFY(task->JobChange);
        if (fromAnotherPage) {
            // Hiding the form moves the focus on, which checks the field as leaving it does.
            task->Toolbar2->actions().first()->trigger();
            QCOMPARE(task->shownPage(), 1);
            m_prompts->clear();
        }

        if (road == QLatin1String("Ctrl+S")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        } else if (road == QLatin1String("Save button") || road == QLatin1String("Submit button")) {
            const QString key = road == QLatin1String("Submit button") ? QStringLiteral("Toolbar3:Submit")
                                                                       : QStringLiteral("Toolbar3:Save");
            QToolButton *button = barButtonOf(m_window->commands().action(key));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (road == QLatin1String("Submit")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
        } else {
            m_prompts->answerMessage(MsgAnswer::Yes);
            QVERIFY(!task->parentWidget()->close());
        }

        QVERIFY(task);
        QVERIFY(m_prompts->messageTexts().endsWith(Refusal));
        QCOMPARE(m_prompts->messageTexts().count(Refusal), 1);
        QCOMPARE(fileBytes(m_file), before);
        QCOMPARE(savedPassword(m_file), QStringLiteral("old"));
        QVERIFY(SubmitEnviron.isEmpty());
        QCOMPARE(task->shownPage(), 4);
        QCOMPARE(box->text(), Unkeepable);
        QCOMPARE(QApplication::focusWidget(), box);
        QVERIFY(task->JobChange);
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
        QCOMPARE(m_prompts->messageTexts(), QStringList{Refusal});

        box->selectAll();
        typeInto(box, QStringLiteral("new"));
        m_prompts->clear();
        QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(m_prompts->messages().isEmpty());
        QCOMPARE(savedPassword(m_file), QStringLiteral("new"));
        QVERIFY(!task->JobChange);
    }
};

QTEST_MAIN(TestEntryFormPasswordSaving)
#include "test_entry_form_password_saving.moc"
