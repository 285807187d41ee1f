// The task commands that act on the active task window (its logon, its edit password,
// its submission) against fake editor windows and dialogs.

#include "core/ports/child_windows.h"
#include "platform/qv_error.h"
#include "core/task_records.h"
#include "fake_child_windows.h"
#include "main_window/job_monitor/task_commands.h"
#include "recording_prompts.h"
#include "server_link/job_monitor_view.h"
#include "server_link/logon_session.h"
#include "temp_settings.h"

#include <QPointer>
#include <QTest>
#include <QWidget>

using namespace qv;

namespace {

// Editor windows that record what the commands asked of them.
template<typename Interface>
class RecordingWindow : public test::FakeChildBase<Interface>
{
public:
    // Sets the state a command finds when it looks at the window: its path, whether it has unsaved
    // changes, and whether it was never saved to disk.
    RecordingWindow(QString key, bool changed, bool isNew = false)
    {
        // The base depends on the template parameter, so its members are only found through
        // this->; a bare m_key would not compile here.
        this->m_key = std::move(key);
        this->m_changed = changed;
        this->m_new = isNew;
    }
    void Form_Activate() override {}

    QStringList calls;
    // The two ways a save can go wrong: saveResult = false makes it return failure quietly,
    // throwOnSave makes it raise an error.
    bool saveResult = true;
    bool throwOnSave = false;

protected:
    // Shared body of SaveDat and SaveJob. It leaves m_changed alone even on success, so a test
    // that sees hasChanges() turn false is seeing the work of the command, not of this fake.
    bool save(const QString &name, const QString &path)
    {
        calls << name + u' ' + path;
        if (throwOnSave)
            throw QvError(QStringLiteral("Disk full"), 61);
        return saveResult;
    }
};

// A plain document window. Its path comes from m_key and setStrFile ignores its argument, so the
// path stays the one given at construction.
class DocWindow final : public RecordingWindow<DocumentWindow>
{
public:
    using RecordingWindow::RecordingWindow;
    QString strFile() const override { return m_key; }
    void setStrFile(const QString &) override {}
    bool OpenDat(const QString &) override { return true; }
    bool SaveDat(const QString &path) override { return save(QStringLiteral("SaveDat"), path); }
};

// A task window whose logon data and validation result a test can set. editPPPOK() is always true,
// so the edit password never stands in the way of a command.
class TaskWin final : public RecordingWindow<TaskWindow>
{
public:
    using RecordingWindow::RecordingWindow;
    // These three values make up the profile key the logon tests expect: Srv1/\Corp/\anna.
    QString serverName = QStringLiteral("Srv1");
    QString user = QStringLiteral("anna");
    QString domainName = QStringLiteral("Corp");
    bool submitResult = true;

    QString jobFile() const override { return m_key; }
    void setJobFile(const QString &) override {}
    bool editPPPOK() const override { return true; }
    QString server() const override { return serverName; }
    QString userName() const override { return user; }
    QString domain() const override { return domainName; }
    bool OpenJob(const QString &) override { return true; }
    bool SaveJob(const QString &path) override { return save(QStringLiteral("SaveJob"), path); }
    void InitNewJob() override {}
    bool ExSubmit() override
    {
        calls << QStringLiteral("ExSubmit");
        return submitResult;
    }
    void AddLogonInf() override { calls << QStringLiteral("AddLogonInf"); }
    // A blank password is logged as "ChangegEditPPP " with its trailing space, which keeps it
    // distinct from no call at all.
    void ChangegEditPPP(const QString &newPPP) override { calls << QStringLiteral("ChangegEditPPP ") + newPPP; }
    void RefreshServRoot() override { calls << QStringLiteral("RefreshServRoot"); }
};

// Stands in for the password and submission dialogs: it answers at once and logs the calls in
// order, so tests can check both what was shown and in which sequence.
class FakeDialogs final : public TaskCommandDialogs
{
public:
    // Without a value the dialog counts as cancelled; a value holding an empty string is a real
    // answer, the blank password.
    std::optional<QString> newPassword;
    QStringList calls;
    QWidget *lastOwner = nullptr;

    std::optional<QString> changeEditPassword(QWidget *owner, bool canBeBlank) override
    {
        lastOwner = owner;
        // The flag becomes the last character, so "changeEditPassword 1" means that a blank
        // password was allowed.
        calls << QStringLiteral("changeEditPassword ") + (canBeBlank ? u'1' : u'0');
        return newPassword;
    }
    void unloadSubmitDialog() override { calls << QStringLiteral("unloadSubmitDialog"); }
    void showSubmitDialog(QWidget *owner) override
    {
        lastOwner = owner;
        calls << QStringLiteral("showSubmitDialog");
    }
};

// Builds one environment record for SubmitEnviron. Step is the same in each record; the tests vary
// only type, value and format.
EnvironRecord field(const QString &type, const QString &value, const QString &format)
{
    EnvironRecord r;
    r.Step = QStringLiteral("00");
    r.Type = type;
    r.Value = value;
    r.Format = format;
    return r;
}

} // namespace

// Each test opens fake windows, sets the answers of the logon, the dialogs and the prompts,
// triggers one of the TaskCommands, and then compares the recorded calls.
class TestTaskCommandsEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TempSettings> settings;
    std::unique_ptr<test::RecordingPrompts> prompts;
    std::unique_ptr<JobMonitorState> jobs;
    std::unique_ptr<TaskCommands> commands;
    FakeDialogs dialogs;
    QWidget owner;
    // QPointer turns null when its window is destroyed, so a test may delete a window midway and
    // cleanup() can still walk the list without deleting it twice.
    QList<QPointer<QWidget>> windows; // first opened first; the last is active
    std::function<bool()> logon;
    QStringList logonProfiles; // CurrentProfileKey as the logon dialog saw it

    // Appends the window, which makes it the active one, and returns it with its concrete type so
    // that the test can read its calls. cleanup() deletes it.
    template<typename W>
    W *open(W *window)
    {
        windows << window;
        return window;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so no row sees windows,
    // answers or calls left by another.
    void init()
    {
        settings = std::make_unique<test::TempSettings>();
        prompts = std::make_unique<test::RecordingPrompts>();
        jobs = std::make_unique<JobMonitorState>();
        dialogs = FakeDialogs();
        windows.clear();
        logonProfiles.clear();
        logon = [] { return true; };
        // The profile key and the three Submit records are globals, not members of this object, so
        // they have to be emptied by hand or they would carry over into the next test.
        setCurrentProfileKey(QString());
        SubmitGeneral = GeneralRecord();
        SubmitFiles.clear();
        SubmitEnviron.clear();

        TaskCommands::Hooks hooks;
        // Null both when nothing was opened and when the last window has been destroyed; it does
        // not fall back to the window opened before it.
        hooks.activeForm = [this]() -> QWidget * { return windows.isEmpty() ? nullptr : windows.last().data(); };
        hooks.childWindows = [this] {
            QList<QWidget *> list;
            // Destroyed windows stay in the list as null entries and are left out here, so the
            // commands only get live windows.
            for (const auto &w : std::as_const(windows))
                if (w)
                    list << w;
            return list;
        };
        hooks.logon = [this] {
            // The key is noted before the logon runs, which shows that it was already selected
            // when the dialog opened. The logon member is read at call time, so a test can replace
            // it after init().
            logonProfiles << CurrentProfileKey();
            return logon();
        };
        hooks.dialogOwner = [this] { return &owner; };
        commands = std::make_unique<TaskCommands>(*jobs, std::move(hooks));
        commands->setDialogs(&dialogs);
    }

    void cleanup()
    {
        // The commands were built on *jobs and on hooks that read windows, so they go before
        // either of them.
        commands.reset();
        for (const auto &w : std::as_const(windows))
            delete w.data();
        windows.clear();
        jobs.reset();
        prompts.reset();
        settings.reset();
        setCurrentProfileKey(QString());
    }

    // ---- Change Logon Information --------------------------------------------------------

    void changeLogonPreselectsTheTasksLogon_data()
    {
        QTest::addColumn<bool>("logonOk");
        QTest::addColumn<QStringList>("calls");
        // RefreshServRoot is expected in both rows, while AddLogonInf is expected only when the
        // logon succeeded.
        QTest::newRow("logon given") << true << QStringList{QStringLiteral("AddLogonInf"), QStringLiteral("RefreshServRoot")};
        QTest::newRow("logon cancelled") << false << QStringList{QStringLiteral("RefreshServRoot")};
    }

    void changeLogonPreselectsTheTasksLogon()
    {
        QFETCH(bool, logonOk);
        QFETCH(QStringList, calls);
        auto *task = open(new TaskWin(QStringLiteral("/tasks/a.qvf"), false));
        logon = [logonOk] { return logonOk; };
        commands->mnuJobChangeLogon_Click();
        // The window's own server, domain and user, as they stand.
        QCOMPARE(logonProfiles, QStringList{QStringLiteral("Srv1/\\Corp/\\anna")});
        // Checked for both rows: the key stays selected even when the logon was cancelled.
        QCOMPARE(CurrentProfileKey(), QStringLiteral("Srv1/\\Corp/\\anna"));
        QCOMPARE(task->calls, calls);
        QVERIFY(prompts->prompts().isEmpty());
    }

    void changeLogonNeedsAnActiveTaskWindow()
    {
        // First with no window at all, then with a document in front; neither may reach the logon
        // or change the profile key.
        commands->mnuJobChangeLogon_Click();
        auto *doc = open(new DocWindow(QStringLiteral("/docs/a.txt"), true));
        commands->mnuJobChangeLogon_Click();
        QVERIFY(logonProfiles.isEmpty());
        QVERIFY(doc->calls.isEmpty());
        QCOMPARE(CurrentProfileKey(), QString());
    }

    void aTaskWindowClosedDuringTheLogonIsLeftAlone()
    {
        open(new TaskWin(QStringLiteral("/tasks/a.qvf"), false));
        // Deletes the task window from inside the logon and still reports success, so the command
        // returns to a window that is gone. It must notice this before calling AddLogonInf or
        // RefreshServRoot on it.
        logon = [this] {
            delete windows.last().data();
            return true;
        };
        commands->mnuJobChangeLogon_Click();
        QCOMPARE(logonProfiles.size(), 1);
        QVERIFY(windows.last().isNull());
    }

    // ---- Change Task Edit Password ------------------------------------------------------

    void changeEditPassword_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("new password") << std::optional<QString>(QStringLiteral("s3cret"))
                                      << QStringList{QStringLiteral("ChangegEditPPP s3cret")};
        // The optional holds an empty string here, so the call is still made; in the cancelled row
        // the optional itself is empty and the window gets no call.
        QTest::newRow("blank removes the protection") << std::optional<QString>(QString())
                                                      << QStringList{QStringLiteral("ChangegEditPPP ")};
        QTest::newRow("cancelled") << std::optional<QString>() << QStringList();
    }

    void changeEditPassword()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QStringList, calls);
        auto *task = open(new TaskWin(QStringLiteral("/tasks/a.qvf"), false));
        dialogs.newPassword = answer;
        commands->mnuJobChangeEditPassword_Click();
        QCOMPARE(dialogs.calls, QStringList{QStringLiteral("changeEditPassword 1")});
        QCOMPARE(dialogs.lastOwner, &owner);
        QCOMPARE(task->calls, calls);
    }

    void changeEditPasswordNeedsATaskWindowAndTheDialog()
    {
        auto *doc = open(new DocWindow(QStringLiteral("/docs/a.txt"), true));
        // An answer is ready, so the missing calls below come from the document being active and
        // not from a cancelled dialog.
        dialogs.newPassword = QStringLiteral("x");
        commands->mnuJobChangeEditPassword_Click();
        QVERIFY(dialogs.calls.isEmpty());
        QVERIFY(doc->calls.isEmpty());

        auto *task = open(new TaskWin(QStringLiteral("/tasks/a.qvf"), false));
        // The task window opened last is now active, which leaves the absent dialogs as the only
        // reason for the command to do nothing.
        commands->setDialogs(nullptr);
        commands->mnuJobChangeEditPassword_Click();
        QVERIFY(task->calls.isEmpty());
    }

    // ---- Submit Task ---------------------------------------------------------------------

    void submitClosesAnOldSubmissionDialogFirst()
    {
        // The old dialog is unloaded even when there is no task to submit, first with no window
        // open and then with a document active.
        commands->mnuJobSubmit_Click();
        QCOMPARE(dialogs.calls, QStringList{QStringLiteral("unloadSubmitDialog")});

        dialogs.calls.clear();
        open(new DocWindow(QStringLiteral("/docs/a.txt"), true));
        commands->mnuJobSubmit_Click();
        QCOMPARE(dialogs.calls, QStringList{QStringLiteral("unloadSubmitDialog")});
    }

    void aTaskThatFailsItsValidationIsNotSubmitted()
    {
        auto *task = open(new TaskWin(QStringLiteral("/tasks/a.qvf"), false));
        // ExSubmit returning false ends the command: the old dialog has been unloaded by then, but
        // no new one is shown.
        task->submitResult = false;
        commands->mnuJobSubmit_Click();
        QCOMPARE(task->calls, QStringList{QStringLiteral("ExSubmit")});
        QCOMPARE(dialogs.calls, QStringList{QStringLiteral("unloadSubmitDialog")});
    }

    void aTaskWithoutFilesGoesStraightToTheSubmissionDialog()
    {
        // The task itself has unsaved changes, yet no question appears, because SubmitFiles and
        // SubmitEnviron are empty and only documents listed there are asked about.
        auto *task = open(new TaskWin(QStringLiteral("/tasks/a.qvf"), true));
        commands->mnuJobSubmit_Click();
        QCOMPARE(task->calls, QStringList{QStringLiteral("ExSubmit")});
        QCOMPARE(dialogs.calls, (QStringList{QStringLiteral("unloadSubmitDialog"), QStringLiteral("showSubmitDialog")}));
        QCOMPARE(dialogs.lastOwner, &owner);
        QVERIFY(prompts->prompts().isEmpty());
    }

    void submitOffersToSaveTheTasksChangedOpenFiles_data()
    {
        QTest::addColumn<MsgAnswer>("answer");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("submitted");
        QTest::newRow("yes") << MsgAnswer::Yes << true << true;
        // No still submits, just without saving; only Cancel stops the submission.
        QTest::newRow("no") << MsgAnswer::No << false << true;
        QTest::newRow("cancel") << MsgAnswer::Cancel << false << false;
    }

    void submitOffersToSaveTheTasksChangedOpenFiles()
    {
        QFETCH(MsgAnswer, answer);
        QFETCH(bool, saved);
        QFETCH(bool, submitted);

        // Each window differs in one respect that decides whether it is offered for saving. The
        // submitted task is opened last because the last window is the active one.
        auto *notes = open(new DocWindow(QStringLiteral("/docs/notes.txt"), true));
        auto *kept = open(new DocWindow(QStringLiteral("/docs/not-copied.txt"), true));
        auto *unchanged = open(new DocWindow(QStringLiteral("/docs/unchanged.txt"), false));
        auto *fieldTask = open(new TaskWin(QStringLiteral("/docs/field.qvf"), true));
        auto *neverSaved = open(new DocWindow(QStringLiteral("/docs/draft.txt"), true, true));
        auto *task = open(new TaskWin(QStringLiteral("/tasks/a.qvf"), true));

        // Only notes.txt qualifies here: it has "1", is open, changed and saved before.
        // not-copied.txt has "0", unchanged.txt has no changes, closed.txt has no window, and
        // draft.txt was never saved.
        SubmitFiles = {{QStringLiteral("/docs/notes.txt"), QString(), QStringLiteral("1")},
                       {QStringLiteral("/docs/not-copied.txt"), QString(), QStringLiteral("0")},
                       {QStringLiteral("/docs/unchanged.txt"), QString(), QStringLiteral("1")},
                       {QStringLiteral("/docs/closed.txt"), QString(), QStringLiteral("1")},
                       {QStringLiteral("/docs/draft.txt"), QString(), QStringLiteral("1")}};
        // Only the first record counts. The second has another type and the third has no "True"
        // format, so not-copied.txt stays out by this route as well.
        SubmitEnviron = {field(QStringLiteral("2 - vFile"), QStringLiteral("/docs/field.qvf"), QStringLiteral("True")),
                         field(QStringLiteral("0 - vText"), QStringLiteral("/docs/not-copied.txt"), QStringLiteral("True")),
                         field(QStringLiteral("2 - vFile"), QStringLiteral("/docs/not-copied.txt"), QString())};
        SubmitGeneral.NumberTaskFiles = 5;
        SubmitGeneral.NumberEnviron = 3;
        prompts->answerMessage(answer);

        commands->mnuJobSubmit_Click();

        QCOMPARE(prompts->messages().size(), 1);
        const auto question = prompts->messages().at(0);
        // The exact text also fixes the order of the paths and proves that the task's own file,
        // changed but not listed, is not mentioned.
        QCOMPARE(question.text, QStringLiteral("Task contains some unsaved open documents:\n\n"
                                               "/docs/field.qvf\n\n"
                                               "/docs/notes.txt\n\n"
                                               "Do you want to save these documents?"));
        QCOMPARE(question.icon, MsgIcon::Question);
        QCOMPARE(question.buttons, MsgButtons::YesNoCancel);

        const QStringList noCalls;
        QCOMPARE(notes->calls, saved ? QStringList{QStringLiteral("SaveDat /docs/notes.txt")} : noCalls);
        QCOMPARE(fieldTask->calls, saved ? QStringList{QStringLiteral("SaveJob /docs/field.qvf")} : noCalls);
        // After Yes the change marks are gone; after No or Cancel they must remain, since nothing
        // was written.
        QCOMPARE(notes->hasChanges(), !saved);
        QCOMPARE(fieldTask->hasChanges(), !saved);
        QVERIFY(kept->calls.isEmpty() && unchanged->calls.isEmpty() && neverSaved->calls.isEmpty());
        QVERIFY(kept->hasChanges() && neverSaved->hasChanges());
        // ExSubmit runs in all three rows, so cancelling the question comes too late to prevent
        // the validation but still keeps the submission dialog away.
        QCOMPARE(task->calls, QStringList{QStringLiteral("ExSubmit")});
        QCOMPARE(dialogs.calls.contains(QStringLiteral("showSubmitDialog")), submitted);
    }

    void countsBeyondTheHandedOverRecordsAreIgnored()
    {
        open(new DocWindow(QStringLiteral("/docs/notes.txt"), true));
        open(new TaskWin(QStringLiteral("/tasks/a.qvf"), true));
        SubmitFiles = {{QStringLiteral("/docs/notes.txt"), QString(), QStringLiteral("1")}};
        // The counts claim 40 files and 12 environment records while the lists hold one and none.
        // Reading must stop at the end of the lists, and the one real file is still offered.
        SubmitGeneral.NumberTaskFiles = 40;
        SubmitGeneral.NumberEnviron = 12;
        prompts->answerMessage(MsgAnswer::No);
        commands->mnuJobSubmit_Click();
        QCOMPARE(prompts->messageTexts(),
                 QStringList{QStringLiteral("Task contains some unsaved open documents:\n\n/docs/notes.txt\n\n"
                                            "Do you want to save these documents?")});
        QVERIFY(dialogs.calls.contains(QStringLiteral("showSubmitDialog")));
    }

    // ---- saving listed documents ------------------------------------------------------------

    void aFailedSaveKeepsTheChangesMark()
    {
        auto *doc = open(new DocWindow(QStringLiteral("/docs/a.txt"), true));
        auto *task = open(new TaskWin(QStringLiteral("/tasks/b.qvf"), true));
        doc->saveResult = false;
        // gone.txt has no open window and is passed over without a message. A save that returns
        // false is equally quiet, but that document keeps its change mark while b.qvf loses its
        // own.
        commands->SaveListedDocuments({QStringLiteral("/docs/a.txt"), QStringLiteral("/docs/gone.txt"),
                                       QStringLiteral("/tasks/b.qvf")});
        QCOMPARE(doc->calls, QStringList{QStringLiteral("SaveDat /docs/a.txt")});
        QVERIFY(doc->hasChanges());
        QCOMPARE(task->calls, QStringList{QStringLiteral("SaveJob /tasks/b.qvf")});
        QVERIFY(!task->hasChanges());
        QVERIFY(prompts->prompts().isEmpty());
    }

    void anErrorWhileSavingStopsWithTheMessage()
    {
        auto *first = open(new DocWindow(QStringLiteral("/docs/a.txt"), true));
        auto *failing = open(new DocWindow(QStringLiteral("/docs/b.txt"), true));
        // b.txt throws "Disk full", which ends the whole run: a.txt is never attempted, both
        // documents stay marked as changed, and the error text is appended to the message.
        failing->throwOnSave = true;
        // The last path is saved first.
        commands->SaveListedDocuments({QStringLiteral("/docs/a.txt"), QStringLiteral("/docs/b.txt")});
        QCOMPARE(prompts->messageTexts(), QStringList{QStringLiteral("Cannot save files.\n\nDisk full")});
        QCOMPARE(prompts->messages().at(0).icon, MsgIcon::Exclamation);
        QVERIFY(first->calls.isEmpty());
        QVERIFY(first->hasChanges() && failing->hasChanges());
    }
};

// Creates the application object before the test object, which the QWidget member owner needs. The
// moc file is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestTaskCommandsEditor)
#include "test_task_commands_editor.moc"
