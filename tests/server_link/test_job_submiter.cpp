// The submission dialog: its lines and pictures, the queued task file byte for byte,
// the task folder's control file, the copy of the task's files and the local server.

#include "core/qv_error.h"
#include "core/text_scramblers.h"
#include "server_link/server_paths.h"
#include "server_link/submit_dialog.h"
#include "submit_fixture.h"
#include "waiting_share_backend.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace qv;

namespace {

// A share whose move into the queue loses its answer (the move itself is made or not),
// and whose listings fail as a server that does not answer for the first `silentLooks`.
class LostAnswerShareBackend final : public test::ForwardingShareBackend
{
public:
    // The previous backend is noted in the initialiser list, before the body installs this object
    // in its place. The inner backend must outlive this one.
    LostAnswerShareBackend(ShareBackend &inner, bool moves, int silentLooks)
        : ForwardingShareBackend(inner)
        , m_previous(&ShareBackend::instance())
        , m_moves(moves)
        , m_silentLooks(silentLooks)
    {
        ShareBackend::setInstance(this);
    }
    // Puts back whatever was installed before, so nested backends must be destroyed in the reverse
    // order of their creation.
    ~LostAnswerShareBackend() override { ShareBackend::setInstance(m_previous); }

    int looks = 0; // listings asked for after the lost answer

    // Listings pass straight through until the answer is lost. After that the first `silentLooks`
    // of them throw: with 2, looks 1 and 2 fail and look 3 gets the real listing.
    QList<ShareEntry> list(const QString &folder) override
    {
        if (m_lost) {
            ++looks;
            if (looks <= m_silentLooks)
                throw QvError(QStringLiteral("The semaphore timeout period has expired."), 68);
        }
        return inner().list(folder);
    }
    // Only a target ending in .qvf counts as the move into the queue; other renames go through
    // untouched. The caller gets the same unknown outcome whether or not the file was moved, so
    // only a look at the queue can tell the two cases apart.
    NoReplaceRenameResult renameNoReplace(const QString &from, const QString &to) override
    {
        if (!to.endsWith(QLatin1String(".qvf")))
            return inner().renameNoReplace(from, to);
        m_lost = true;
        // With `moves` set, a rename that really fails gives a default result instead of the
        // unknown outcome, so the test does not go on as if the file were in the queue.
        if (m_moves && inner().renameNoReplace(from, to).status != NoReplaceRenameResult::Status::Renamed)
            return {};
        return {NoReplaceRenameResult::Status::OutcomeUnknown,
                QStringLiteral("Connection reset by peer. The request may still take effect.")};
    }

private:
    ShareBackend *m_previous;
    bool m_moves;
    int m_silentLooks;
    bool m_lost = false;
};

} // namespace

// Each test builds a SubmitFixture first, then changes the global hand-over records
// (SubmitGeneral, SubmitFiles, SubmitEnviron, SubmitSteps) where it needs to, and then submits.
// Stage pictures are compared as numbers in places: 1 is in progress, 0 done, 2 failed and -1 no
// picture. So {0, 0, 2, -1} means that the third stage failed and the fourth never began.
class TestJobSubmiter : public QObject
{
    Q_OBJECT

    // The number the fixture's random source gives first.
    static int firstNumber()
    {
        // A new source on each call always gives the first draw. Seed and range must match those
        // of the submission, or the queue names expected below would be wrong.
        test::FixedRandom probe(7);
        return int(probe.bounded(SubmitNumberRange));
    }

    // The name must belong to a label of the dialog, because the pointer found is used at once.
    static QString text(const JobSubmiter &d, const char *name)
    {
        return d.findChild<QLabel *>(QLatin1String(name))->text();
    }

private Q_SLOTS:
    // Every test runs on the mapped folders and again with the share reached only
    // through the backend's file calls, as a share over the network is.
    void initTestCase_data() { test::addShareAccessRows(); }

    void loadShowsTheTaskAndStopsTheFolderTree()
    {
        test::SubmitFixture f;
        {
            JobSubmiter dialog;
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Quorvane Submitter"));
            QCOMPARE(text(dialog, "L1"), QStringLiteral("Task Name: Build"));
            QCOMPARE(text(dialog, "L3"), QStringLiteral("User: JOE"));
            QCOMPARE(text(dialog, "L2"), QStringLiteral("Server: SRV"));
            QCOMPARE(text(dialog, "P1_0"), QStringLiteral("Creating Connection And Validating Credentials..."));
            QCOMPARE(text(dialog, "P1_1"), QStringLiteral("Creating Directory Structure..."));
            QCOMPARE(text(dialog, "P1_2"), QStringLiteral("File Transfer..."));
            QCOMPARE(text(dialog, "P1_3"), QStringLiteral("Quorvane File Transfer..."));
            QCOMPARE(text(dialog, "Label1"), QStringLiteral("Status: Ready"));
            QCOMPARE(text(dialog, "Label3"), QStringLiteral("Submit Time: 0:00:00"));
            QCOMPARE(f.pictures(dialog), QList<int>(4, JobSubmiter::NoPicture));
            // The constructor has already switched the tree's updating off. Leaving the scope
            // destroys the dialog, which adds the `true` checked after it.
            QCOMPARE(f.folderTreeSwitches, QList<bool>{false});
        }
        QCOMPARE(f.folderTreeSwitches, (QList<bool>{false, true}));
    }

    // Close unloads the dialog: the folder tree updates itself again at once, not only
    // when whoever showed the dialog destroys it.
    void closingLetsTheFolderTreeUpdateAgain_data()
    {
        QTest::addColumn<bool>("submitFirst");
        QTest::newRow("unused") << false;
        QTest::newRow("after a submission") << true;
    }
    void closingLetsTheFolderTreeUpdateAgain()
    {
        QFETCH(bool, submitFirst);
        test::SubmitFixture f;
        {
            JobSubmiter dialog;
            dialog.show();
            if (submitFirst)
                dialog.findChild<QPushButton *>(QStringLiteral("Command2"))->click();
            QCOMPARE(f.folderTreeSwitches, QList<bool>{false});
            dialog.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
            QVERIFY(!dialog.isVisible());
            QCOMPARE(f.folderTreeSwitches, (QList<bool>{false, true}));
        }
        // Destroying a dialog that was already closed must not switch the tree a second time.
        QCOMPARE(f.folderTreeSwitches, (QList<bool>{false, true}));
    }

    void submitRunsTheFourStagesOnce()
    {
        test::SubmitFixture f;
        JobSubmiter dialog;
        f.follow(dialog);
        QList<QPair<int, int>> changes;
        QStringList during;
        // The submission runs entirely within the click, so a handler of this signal is the place
        // to see the dialog while it works. The second stage is used for that.
        connect(&dialog, &JobSubmiter::pictureChanged, &dialog, [&](int k, int state) {
            changes << qMakePair(k, state);
            if (k == 1 && state == JobSubmiter::InProgress) {
                during << QVariant(dialog.findChild<QPushButton *>(QStringLiteral("Command1"))->isEnabled()).toString();
                // close() returns false while a submission runs, recorded as "0": the dialog
                // refuses to go away.
                during << QString::number(dialog.close());
                during << text(dialog, "Label1") << text(dialog, "Label3");
            }
        });
        auto *submit = dialog.findChild<QPushButton *>(QStringLiteral("Command2"));
        auto *close = dialog.findChild<QPushButton *>(QStringLiteral("Command1"));
        dialog.show();
        // The clock moves on 65 seconds when the last stage is reported done. The elapsed time is
        // worked out after that signal, which gives 0:01:05.
        connect(&dialog, &JobSubmiter::pictureChanged, &dialog, [&](int k, int state) {
            if (k == 3 && state == JobSubmiter::Done)
                f.clock.advanceSeconds(65);
        });
        submit->click();

        using P = QPair<int, int>;
        // Each pair is a stage and its state. Every stage goes to in progress and then to done
        // before the next one starts, and none is reported twice.
        QCOMPARE(changes, (QList<P>{P(0, 1), P(0, 0), P(1, 1), P(1, 0), P(2, 1), P(2, 0), P(3, 1), P(3, 0)}));
        QCOMPARE(during, (QStringList{"false", "0", "Status: Submitting Task...", "Submit Time: 8:15:30"}));
        QCOMPARE(text(dialog, "Label1"), QStringLiteral("Task was submitted successfully!"));
        QCOMPARE(text(dialog, "Label3"), QStringLiteral("Elapsed Time: 0:01:05"));
        QVERIFY(!submit->isEnabled());
        QVERIFY(close->isEnabled());
        QVERIFY(close->isDefault());
        QVERIFY(f.prompts.messages().isEmpty());

        // The server took the task: its job is there with its Info.pmi.
        QCOMPARE(f.jobs(), QStringList{QStringLiteral("000001")});
        QVERIFY(QFile::exists(f.taskFolder() + QStringLiteral("/000001/Info.pmi")));
        QVERIFY(f.server->log().contains(QStringLiteral("SUBMIT Build")));
        QVERIFY(f.inQueue().isEmpty());

        // What the submission leaves in the hand-over records.
        QCOMPARE(SubmitGeneral.ServerPath, f.server->queueRoot());
        QCOMPARE(SubmitGeneral.Password, f.password);
        QCOMPARE(SubmitGeneral.SubServer, QStringLiteral("WS1"));
        QCOMPARE(SubmitSteps[0].Environment.count(QChar(2)), 3);

        // One submission per dialog; Close unloads it.
        submit->click();
        QCOMPARE(f.jobs().size(), 1);
        close->click();
        QVERIFY(!dialog.isVisible());
    }

    void queuedTaskFileMatchesTheHandWrittenOne()
    {
        test::SubmitFixture f;
        // The password set next is made of bytes picked for their values and belongs to no
        // account, so the server must take any. Its literal is split before AZ because A is a hex
        // digit and would otherwise be read as part of the \xFF escape.
        f.server->setAcceptAnyPassword(true);
        // Any byte of the scrambled block travels as two hex digits.
        SubmitGeneral.Password = handOverPasswordText(QByteArray("\x01\x7F\x80\xFF" "AZ", 6));
        JobSubmiter dialog;
        QVERIFY(dialog.Submit());

        // A queue name is made of the submitting machine, domain, user, task and a drawn number.
        const QString name = QStringLiteral("WS1-ACME-JOE-Build-%1.qvf").arg(firstNumber());
        QCOMPARE(f.queued.keys(), QStringList{name});
        QByteArray expected = test::readAll(test::dataPath(QStringLiteral("submitted_task.qvf")));
        // The fixture's local folder is not fixed in the stored file, which holds a placeholder
        // for it. Everything else must match to the byte, line ends included.
        expected.replace("@LOCAL@", QFile::encodeName(f.local));
        QCOMPARE(f.queued.value(name), expected);
        // The password goes back to its scrambled form afterwards.
        QCOMPARE(SubmitGeneral.Password, handOverPasswordText(QByteArray("\x01\x7F\x80\xFF" "AZ", 6)));

        // The copies in the task folder; a field of a step that does not run is not copied.
        QCOMPARE(test::readAll(f.taskFolder() + QStringLiteral("/build.cfg")), QByteArrayLiteral("jobs=4\n"));
        QCOMPARE(test::readAll(f.taskFolder() + QStringLiteral("/input.dat")).size(), 200'000);
        QVERIFY(!QFile::exists(f.taskFolder() + QStringLiteral("/target.bin")));
    }

    void controlFileIsPolledFifteenTimesAtMost_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("polls");
        QTest::addColumn<bool>("submitted");
        // A mode of -1 means that the folder and its control file exist before the submission, so
        // no poll is needed.
        QTest::newRow("present at once") << -1 << 0 << 0 << true;
        QTest::newRow("made at the first poll") << int(peer::FolderPlan::Mode::Make) << 0 << 1 << true;
        // With Late, `delay` polls find nothing and the next one succeeds: 3 gives 4 polls. A
        // delay of 14 gives 15, the last poll that can still succeed.
        QTest::newRow("after some polls") << int(peer::FolderPlan::Mode::Late) << 3 << 4 << true;
        QTest::newRow("at the fifteenth poll") << int(peer::FolderPlan::Mode::Late) << 14 << 15 << true;
        QTest::newRow("never") << int(peer::FolderPlan::Mode::Never) << 0 << 15 << false;
    }

    void controlFileIsPolledFifteenTimesAtMost()
    {
        QFETCH(int, mode);
        QFETCH(int, delay);
        QFETCH(int, polls);
        QFETCH(bool, submitted);
        test::SubmitFixture f;
        if (mode < 0)
            QVERIFY(f.server->makeTaskFolder(f.server->queueRoot() + QStringLiteral("ACME\\JOE\\Build"),
                                             QStringLiteral("3")));
        else
            f.server->setFolderPlan({peer::FolderPlan::Mode(mode), delay});

        JobSubmiter dialog;
        f.follow(dialog);
        QCOMPARE(dialog.Submit(), submitted);
        QCOMPARE(f.secondPolls.value(1), polls);
        // The server is asked to make the folder only when it is not there yet.
        QCOMPARE(f.server->log().contains(QStringLiteral("DIRECTORY 3")), mode >= 0);
        QVERIFY(f.prompts.messages().isEmpty()); // a folder that never appears fails silently
        const auto S = JobSubmiter::Done;
        if (submitted) {
            QCOMPARE(f.pictures(dialog), QList<int>(4, S));
            QCOMPARE(f.jobs().size(), 1);
        } else {
            // The second stage fails and the two after it keep no picture, so no file is copied
            // and nothing is queued.
            QCOMPARE(f.pictures(dialog), (QList<int>{S, JobSubmiter::Failed, JobSubmiter::NoPicture,
                                                     JobSubmiter::NoPicture}));
            QCOMPARE(text(dialog, "Label1"), QStringLiteral("Task was not submitted successfully!"));
            QVERIFY(f.queued.isEmpty());
            QVERIFY(!QDir(f.taskFolder()).exists());
        }
    }

    void missingTaskFilesAreListed()
    {
        test::SubmitFixture f;
        SubmitFiles[0].LocalPath = f.local + QStringLiteral("/gone.cfg");
        SubmitEnviron[3].Value = f.local; // a folder is no file
        // The entry is copied first and its step changed afterwards, so entry 4 keeps its own step
        // and only the copy belongs to the whole task.
        SubmitEnviron[0] = SubmitEnviron[4]; // a file field of the whole task is neither checked nor copied
        SubmitEnviron[0].Step = QStringLiteral("00");
        JobSubmiter dialog;
        QVERIFY(!dialog.Submit());
        // Both missing files come in one message, the task files before the file fields, with a
        // line break between them and none at the end.
        QCOMPARE(f.prompts.messageTexts(),
                 QStringList{QStringLiteral("Error: Following files do not exist:\r\n") + f.local +
                             QStringLiteral("/gone.cfg\r\n") + f.local});
        QCOMPARE(f.prompts.messages().first().icon, MsgIcon::Exclamation);
        // The files are checked in the third stage, when the task folder has already been made.
        QCOMPARE(f.pictures(dialog), (QList<int>{0, 0, 2, -1}));
        QVERIFY(f.queued.isEmpty());
        QVERIFY(f.jobs().isEmpty());
    }

    void aCopyThatFailsHalfWayQueuesNoTask()
    {
        test::SubmitFixture f;
        // The failure is set for the second file, so that one copy has already succeeded when it
        // strikes.
        f.server->setCopyFailure(QStringLiteral("input.dat"));
        JobSubmiter dialog;
        QVERIFY(!dialog.Submit());
        QCOMPARE(f.pictures(dialog), (QList<int>{0, 0, 2, -1}));
        QCOMPARE(f.prompts.messageTexts().size(), 1);
        // Only the start is compared. The reason after the blank line is left open, and the whole
        // text is printed if the check fails.
        QVERIFY2(f.prompts.messageTexts().first().startsWith(
                     QStringLiteral("Error: The file could not be copied to the server:\r\n") + f.local +
                     QStringLiteral("/input.dat\r\n\r\n")),
                 qPrintable(f.prompts.messageTexts().first()));
        // A failed submission does not take back the copies it has made. They stay in the task
        // folder, but without a queue file no job comes of them.
        QVERIFY(QFile::exists(f.taskFolder() + QStringLiteral("/build.cfg"))); // the copy before it
        QVERIFY(f.queued.isEmpty());
        QVERIFY(f.inQueue().isEmpty());
        QVERIFY(f.jobs().isEmpty());
    }

    void aDialogClosedWhileAShareCallWaitsEndsTheSubmission_data()
    {
        QTest::addColumn<QByteArray>("call");
        QTest::addColumn<bool>("queued");
        // A file copied in: the task is not queued; the rename into the queue: it is.
        QTest::newRow("a file copied") << QByteArray("copyIn") << false;
        QTest::newRow("the task renamed into the queue") << QByteArray("renameNoReplace") << true;
    }
    void aDialogClosedWhileAShareCallWaitsEndsTheSubmission()
    {
        QFETCH(QByteArray, call);
        QFETCH(bool, queued);
        test::SubmitFixture f;
        // The owner is on the heap because the test deletes it during the submission. The dialog
        // is its child and goes with it, which the QPointer shows by becoming null.
        auto *owner = new QWidget;
        const QPointer<JobSubmiter> dialog = new JobSubmiter(owner);
        test::WaitingShareBackend share(ShareBackend::instance());
        // The owner is deleted inside the first call of the named share function, while Submit is
        // still running. After such a call Submit must not touch the dialog's members, yet it must
        // still return the right result and end its connection.
        share.waitAt(1, [&] { delete owner; }, call.constData());
        QCOMPARE(dialog->Submit(), queued);
        QVERIFY(share.waited());
        QVERIFY(!dialog);
        // A queued task may still be a file or already be a job, so either count is enough.
        QCOMPARE(f.queued.size() + f.jobs().size() > 0, queued);
        // The connection the submission made ends with it.
        QCOMPARE(ShareBackend::instance().connectionCount(QStringLiteral("SRV")), 0);
    }

    // The answer to the move into the queue was lost: the submission told the user the
    // task could not be placed although it was queued, and a second submission ran the
    // job twice. It looks at the queue until the server answers and says what it found.
    void aLostAnswerToTheMoveIntoTheQueueIsLookedInto_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::addColumn<int>("silentLooks");
        QTest::addColumn<bool>("submitted");
        QTest::addColumn<QString>("message"); // the start of the one message, or empty
        // Looking stops at the first answer, so 0 silent looks need one look and 2 need three.
        QTest::newRow("moved, the queue answers at once") << true << 0 << true << QString();
        QTest::newRow("moved, the queue answers at the third look") << true << 2 << true << QString();
        // The queue answers and the file is not there, so the task surely was not placed. The user
        // gets the error text of the lost answer.
        QTest::newRow("not moved") << false << 0 << false
                                   << QStringLiteral("The task could not be placed in the server's queue.\n\n"
                                                     "Connection reset by peer. The request may still take effect.");
        // Every look fails, so the result is false although the file was moved. The message must
        // therefore say that the outcome is unknown and not that the task was not placed.
        QTest::newRow("moved, the queue never answers") << true << QueueLookCount << false << QueuePlacementUnknownText;
    }

    void aLostAnswerToTheMoveIntoTheQueueIsLookedInto()
    {
        QFETCH(bool, moved);
        QFETCH(int, silentLooks);
        QFETCH(bool, submitted);
        QFETCH(QString, message);
        test::SubmitFixture f;
        // Declared after the fixture, so it wraps the fixture's backend and is removed before the
        // fixture is.
        LostAnswerShareBackend share(ShareBackend::instance(), moved, silentLooks);
        JobSubmiter dialog;
        QCOMPARE(dialog.Submit(), submitted);
        QCOMPARE(f.prompts.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(text(dialog, "Label1"), submitted ? QStringLiteral("Task was submitted successfully!")
                                                   : QStringLiteral("Task was not submitted successfully!"));
        // One look more than the silent ones, but never more than QueueLookCount: with 2 silent
        // looks it is 3, and when all are silent the limit applies.
        QCOMPARE(share.looks, std::min(silentLooks + 1, QueueLookCount));
        // The server takes what was queued: one job, or none.
        f.waiter.onWait(0, 0);
        // The job count follows what really happened and not what Submit returned. In the row
        // where the queue never answers, Submit gives false and one job still runs.
        QCOMPARE(f.jobs().size(), moved ? 1 : 0);
        QVERIFY2(f.inQueue().isEmpty() || !moved, qPrintable(f.inQueue().join(u' ')));
        if (!moved) // its temporary file went with the failure
            QCOMPARE(f.inQueue(), QStringList());
    }

    void aResubmissionReplacesEarlierCopies()
    {
        test::SubmitFixture f;
        QVERIFY(f.server->makeTaskFolder(f.server->queueRoot() + QStringLiteral("ACME\\JOE\\Build"), QStringLiteral("3")));
        // The folder has to exist before an old copy can be put into it. The old text is longer
        // than the new one, so an overwrite that did not shorten the file would leave a remainder
        // and fail.
        QVERIFY(test::writeAll(f.taskFolder() + QStringLiteral("/build.cfg"), QByteArrayLiteral("jobs=1, an old copy\n")));
        JobSubmiter dialog;
        QVERIFY(dialog.Submit());
        QCOMPARE(test::readAll(f.taskFolder() + QStringLiteral("/build.cfg")), QByteArrayLiteral("jobs=4\n"));
    }

    void replacingAnEarlierCopyIsConfirmed_data()
    {
        QTest::addColumn<QList<MsgAnswer>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("submitted");
        QTest::addColumn<bool>("cfgReplaced");
        QTest::addColumn<bool>("datReplaced");
        // Two files are already in the folder, so two single answers mean two questions, while Yes
        // to all settles both with the first.
        QTest::newRow("yes, yes") << QList<MsgAnswer>{MsgAnswer::Yes, MsgAnswer::Yes} << 2 << true << true << true;
        QTest::newRow("yes to all") << QList<MsgAnswer>{MsgAnswer::YesToAll} << 1 << true << true << true;
        // No keeps the server's older copy but does not stop the submission, so the job then runs
        // with that file.
        QTest::newRow("no, yes") << QList<MsgAnswer>{MsgAnswer::No, MsgAnswer::Yes} << 2 << true << false << true;
        QTest::newRow("no, no") << QList<MsgAnswer>{MsgAnswer::No, MsgAnswer::No} << 2 << true << false << false;
        // Cancel ends the submission, but the file replaced before it stays replaced.
        QTest::newRow("yes, cancel") << QList<MsgAnswer>{MsgAnswer::Yes, MsgAnswer::Cancel} << 2 << false << true
                                     << false;
        QTest::newRow("cancel") << QList<MsgAnswer>{MsgAnswer::Cancel} << 1 << false << false << false;
    }

    void replacingAnEarlierCopyIsConfirmed()
    {
        QFETCH(QList<MsgAnswer>, answers);
        QFETCH(int, questions);
        QFETCH(bool, submitted);
        QFETCH(bool, cfgReplaced);
        QFETCH(bool, datReplaced);
        test::SubmitFixture f;
        QVERIFY(f.server->makeTaskFolder(f.server->queueRoot() + QStringLiteral("ACME\\JOE\\Build"), QStringLiteral("3")));
        const QByteArray oldCfg = QByteArrayLiteral("jobs=1, an old copy\n");
        const QByteArray oldDat = QByteArrayLiteral("old input");
        QVERIFY(test::writeAll(f.taskFolder() + QStringLiteral("/build.cfg"), oldCfg));
        QVERIFY(test::writeAll(f.taskFolder() + QStringLiteral("/input.dat"), oldDat));
        // The answers are set up in the order of the questions: build.cfg first, then input.dat.
        for (MsgAnswer a : answers)
            f.prompts.answerMessage(a);
        JobSubmiter dialog;
        QCOMPARE(dialog.Submit(), submitted);

        const QList<test::RecordingPrompts::Prompt> asked = f.prompts.messages();
        QCOMPARE(asked.size(), questions);
        const test::RecordingPrompts::Prompt &first = asked.first();
        QCOMPARE(first.title, QStringLiteral("Confirm File Replace"));
        QCOMPARE(first.buttons, MsgButtons::YesYesToAllNoCancel);
        // The message gives the size of the old copy, 20 bytes here, and then that of the new one:
        // "jobs=4" and a line feed make 7.
        QVERIFY2(first.text.startsWith(QStringLiteral("This folder already contains a file named 'build.cfg'.\n\n"
                                                      "Would you like to replace the existing file\n\n    %1 bytes")
                                           .arg(oldCfg.size())),
                 qPrintable(first.text));
        QVERIFY(first.text.contains(QStringLiteral("\n\nwith this one?\n\n    7 bytes")));
        if (questions > 1)
            QVERIFY(asked.at(1).text.startsWith(QStringLiteral("This folder already contains a file named 'input.dat'.")));

        QCOMPARE(test::readAll(f.taskFolder() + QStringLiteral("/build.cfg")),
                 cfgReplaced ? QByteArrayLiteral("jobs=4\n") : oldCfg);
        QCOMPARE(test::readAll(f.taskFolder() + QStringLiteral("/input.dat")),
                 datReplaced ? QByteArray(200'000, 'x') : oldDat);
        // A file kept by No still counts as a finished stage; only Cancel makes the third stage
        // fail.
        QCOMPARE(f.pictures(dialog), submitted ? (QList<int>{0, 0, 0, 0}) : (QList<int>{0, 0, 2, -1}));
        QCOMPARE(f.queued.size(), submitted ? 1 : 0);
    }

    void filesWhoseNamesDifferOnlyInCaseFailBeforeAnyCopy()
    {
        test::SubmitFixture f;
        // The second file needs a folder of its own, because on a file system that ignores case
        // BUILD.CFG and build.cfg in one folder would be the same file.
        QVERIFY(QDir(f.local).mkdir(QStringLiteral("other")));
        const QString other = f.local + QStringLiteral("/other/BUILD.CFG");
        QVERIFY(test::writeAll(other, QByteArrayLiteral("another file")));
        SubmitFiles.append({other, QString(), QStringLiteral("1")});
        // The number of task files is held apart from the list and has to be raised along with it.
        SubmitGeneral.NumberTaskFiles = 3;
        JobSubmiter dialog;
        QVERIFY(!dialog.Submit());
        QCOMPARE(f.pictures(dialog), (QList<int>{0, 0, 2, -1}));
        QCOMPARE(f.prompts.messageTexts(),
                 QStringList{QStringLiteral("Error: Following files have the same name and cannot be copied to the "
                                            "same task folder:\r\n") +
                             f.local + QStringLiteral("/build.cfg\r\n") + other});
        // Only the control file is there. The names are compared before the first copy, so not
        // even build.cfg arrived.
        QCOMPARE(QDir(f.taskFolder()).entryList(QDir::Files), QStringList{QStringLiteral("Quorvane.ctf")});
        QVERIFY(f.queued.isEmpty());
    }

    void aFileListedTwiceIsCopiedOnce()
    {
        test::SubmitFixture f;
        QVERIFY(f.server->makeTaskFolder(f.server->queueRoot() + QStringLiteral("ACME\\JOE\\Build"), QStringLiteral("3")));
        QVERIFY(test::writeAll(f.taskFolder() + QStringLiteral("/build.cfg"), QByteArrayLiteral("old")));
        // The same file as a task file and as a file field.
        SubmitEnviron[3].Value = f.local + QStringLiteral("/build.cfg");
        JobSubmiter dialog;
        QVERIFY(dialog.Submit());
        // One question for the one copy: a second copy would have asked again.
        QCOMPARE(f.prompts.messages().size(), 1);
        QCOMPARE(test::readAll(f.taskFolder() + QStringLiteral("/build.cfg")), QByteArrayLiteral("jobs=4\n"));
        // The field that named input.dat now names build.cfg, so nothing asks for input.dat any
        // more.
        QVERIFY(!QFile::exists(f.taskFolder() + QStringLiteral("/input.dat")));
    }

    void aTakenQueueNameDrawsANewNumber()
    {
        test::SubmitFixture f;
        const QString taken = QStringLiteral("WS1-ACME-JOE-Build-%1.qvf").arg(firstNumber());
        JobSubmiter dialog;
        // A task of the same name that the server has not taken yet.
        connect(&dialog, &JobSubmiter::pictureChanged, &dialog, [&](int k, int state) {
            // The file is written when the last stage begins, before the submission's own file
            // reaches the queue. The first number drawn is known, so the names are sure to
            // collide.
            if (k == 3 && state == JobSubmiter::InProgress)
                QVERIFY(test::writeAll(f.srvFolder() + QStringLiteral("/$InQ/") + taken, QByteArrayLiteral("earlier")));
        });
        QVERIFY(dialog.Submit());
        QCOMPARE(f.queued.size(), 2);
        // The earlier task keeps its content: a name that is taken is never overwritten.
        QCOMPARE(f.queued.value(taken), QByteArrayLiteral("earlier"));
        const QStringList names = f.queued.keys();
        // The second number is not known in advance, so the other of the two names must be the one
        // this submission made.
        const QString ours = names.first() == taken ? names.last() : names.first();
        QVERIFY(ours.startsWith(QStringLiteral("WS1-ACME-JOE-Build-")) && ours.endsWith(QStringLiteral(".qvf")));
        QVERIFY(f.queued.value(ours).startsWith("Quorvane File Version 1.0\r\n"));
        // No temporary file is left behind.
        QVERIFY(f.inQueue().isEmpty());
    }

    void aTaskThatCannotBeWrittenLeavesNothingInTheQueue()
    {
        test::SubmitFixture f;
        SubmitSteps[0].Command = QStringLiteral("echo \u0101"); // not in the code page
        JobSubmiter dialog;
        QVERIFY(!dialog.Submit());
        // The first three stages succeed, since the text is converted only when the task file is
        // written in the last one.
        QCOMPARE(f.pictures(dialog), (QList<int>{0, 0, 0, 2}));
        QCOMPARE(f.prompts.messages().size(), 1);
        QVERIFY(f.prompts.messageTexts().first().startsWith(QStringLiteral("SAVETASK ERROR:\n\n\t")));
        QCOMPARE(f.prompts.messages().first().icon, MsgIcon::Critical);
        QVERIFY(f.queued.isEmpty());
        QVERIFY(f.inQueue().isEmpty()); // the temporary file is gone too
        // The password is changed for the time of writing and must be back in its hand-over form
        // after a failure too.
        QCOMPARE(SubmitGeneral.Password, f.password);
    }

    // The task file is written by the task-file writer, which reports a queue folder
    // that is gone like any other write failure.
    void aMissingQueueFolderIsReportedByTheTaskFileWriter()
    {
        test::SubmitFixture f;
        JobSubmiter dialog;
        // The folder is removed only as the last stage begins, so that the earlier stages pass and
        // the writer is the first to miss it.
        connect(&dialog, &JobSubmiter::pictureChanged, &dialog, [&](int k, int state) {
            if (k == 3 && state == JobSubmiter::InProgress)
                QVERIFY(QDir(f.srvFolder() + QStringLiteral("/$InQ")).removeRecursively());
        });
        QVERIFY(!dialog.Submit());
        QCOMPARE(f.pictures(dialog), (QList<int>{0, 0, 0, 2}));
        QCOMPARE(f.prompts.messageTexts(), QStringList{QStringLiteral("SAVETASK ERROR:\n\n\tPath not found")});
        QCOMPARE(f.prompts.messages().first().icon, MsgIcon::Critical);
        QCOMPARE(text(dialog, "Label1"), QStringLiteral("Task was not submitted successfully!"));
        QCOMPARE(SubmitGeneral.Password, f.password);
        QVERIFY(f.queued.isEmpty());
    }

    void namesMustBeOnePathComponent_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "Build" << "JOE" << "ACME" << true;
        // A dollar sign and an at sign are allowed in names, as this row and the next need them.
        QTest::newRow("local account marker") << "Build" << "JOE" << "$LOCALS$" << true;
        QTest::newRow("user@domain") << "Build" << "joe@acme.org" << "$ADS$" << true;
        QTest::newRow("task with a separator") << "..\\..\\Evil" << "JOE" << "ACME" << false;
        QTest::newRow("task dot-dot") << ".." << "JOE" << "ACME" << false;
        QTest::newRow("user with a slash") << "Build" << "JOE/X" << "ACME" << false;
        QTest::newRow("domain with a colon") << "Build" << "JOE" << "C:" << false;
        QTest::newRow("empty task") << "" << "JOE" << "ACME" << false;
        // Windows drops trailing dots and blanks from a name, so such a task would end up in the
        // folder of another one, here Build.
        QTest::newRow("task with a trailing dot") << "Build." << "JOE" << "ACME" << false;
        QTest::newRow("task with a trailing blank") << "Build " << "JOE" << "ACME" << false;
        // Windows reserves device names even when an extension follows, so NUL.txt is refused like
        // NUL.
        QTest::newRow("task named after a device") << "NUL.txt" << "JOE" << "ACME" << false;
        QTest::newRow("user named after a device") << "Build" << "COM1" << "ACME" << false;
    }

    void namesMustBeOnePathComponent()
    {
        QFETCH(QString, task);
        QFETCH(QString, user);
        QFETCH(QString, domain);
        QFETCH(bool, accepted);
        test::SubmitFixture f;
        // The names in the table need not have accounts. Any password is accepted so that only the
        // name can cause a refusal.
        f.server->setAcceptAnyPassword(true);
        SubmitGeneral.TaskName = task;
        SubmitGeneral.User = user;
        SubmitGeneral.Domain = domain;
        JobSubmiter dialog;
        QCOMPARE(dialog.Submit(), accepted);
        if (accepted) {
            QVERIFY(QFile::exists(f.server->taskFolder(domain, user, task) + QStringLiteral("/Quorvane.ctf")));
            // Job folders have numbers with leading zeros, such as 000001, so the filter counts
            // the jobs and leaves out everything else.
            QCOMPARE(QDir(f.server->taskFolder(domain, user, task)).entryList({QStringLiteral("0*")}, QDir::Dirs).size(), 1);
        } else {
            // The names are refused in the second stage, before even the first folder level is
            // asked for, as the missing DIRECTORY 1 entry shows.
            QCOMPARE(f.pictures(dialog), (QList<int>{0, 2, -1, -1}));
            QCOMPARE(f.prompts.messageTexts().size(), 1);
            QVERIFY(f.prompts.messageTexts().first().contains(QStringLiteral("cannot be used as a folder or file name")));
            QVERIFY(!f.server->log().contains(QStringLiteral("DIRECTORY 1")));
            // The fixture's folder still holds nothing but the server folder, so a name like
            // "..\..\Evil" has made nothing outside it.
            QCOMPARE(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"srv"});
        }
    }

    void aFileNameTheServerCannotHoldCopiesNothing()
    {
        test::SubmitFixture f;
        // A colon is an ordinary character in file names on Linux but not allowed in them on
        // Windows.
        const QString odd = f.local + QStringLiteral("/a:b.txt");
        QVERIFY(test::writeAll(odd, "x"));
        SubmitFiles[1] = {odd, QString(), QStringLiteral("1")};
        JobSubmiter dialog;
        QVERIFY(!dialog.Submit());
        QCOMPARE(f.pictures(dialog), (QList<int>{0, 0, 2, -1}));
        QCOMPARE(f.prompts.messageTexts(), QStringList{QStringLiteral("The file name \"a:b.txt\" cannot be used on the server:\r\n") + odd});
        // build.cfg stands before the odd file in the list and was still not copied, so all names
        // are checked before the first copy.
        QVERIFY(!QFile::exists(f.taskFolder() + QStringLiteral("/build.cfg")));
    }

    void theJobMonitorsConnectionSurvivesASubmission()
    {
        test::SubmitFixture f;
        f.server->setNeedsConnection(true);
        // The job monitor's connection to the same server.
        QCOMPARE(f.backend.connect(QStringLiteral("SRV"), QStringLiteral("secret"), QStringLiteral("ACME\\JOE")), 0);
        JobSubmiter dialog;
        QVERIFY(dialog.Submit());
        // The count is one before the submission and one after it: the submission gives up only
        // its own use of the connection. The folder check that follows needs the connection to be
        // alive still.
        QCOMPARE(f.backend.connectionCount(QStringLiteral("SRV")), 1);
        QVERIFY(FolderAccessible(QStringLiteral("\\\\SRV\\$JQ\\ACME\\JOE\\Build\\")));
    }

    void theSubmissionEndsTheConnectionItMade()
    {
        test::SubmitFixture f;
        f.server->setNeedsConnection(true);
        f.server->addAccount({QStringLiteral("JOE"), QString(), QStringLiteral("secret"), true});
        // Starts at -1, so the test fails if the third stage is never reported.
        int during = -1;
        JobSubmiter dialog;
        connect(&dialog, &JobSubmiter::pictureChanged, &dialog, [&](int k, int) {
            if (k == 2)
                during = f.backend.connectionCount(QStringLiteral("SRV"));
        });
        QVERIFY(dialog.Submit());
        QCOMPARE(during, 1);
        // No one else was connected, so the count of one seen during the copying must be back at
        // zero.
        QCOMPARE(f.backend.connectionCount(QStringLiteral("SRV")), 0);
        QCOMPARE(f.jobs().size(), 1);
    }

    void localServerTakesTheTaskAfterItIsInPlace()
    {
        test::SubmitFixture f;
        auto state = std::make_shared<peer::FakeLocalServerState>();
        state->server = f.server.get();
        peer::FakeLocalServerRegistration registration(state);
        f.serverTicks = false; // the local object does the server's work itself
        // In lower case, while the machine calls itself WS1: the local server must be recognised
        // whatever the case of its name.
        SubmitGeneral.Server = QStringLiteral("ws1");
        JobSubmiter dialog;
        f.follow(dialog);
        QVERIFY(dialog.Submit());

        const QString root = f.server->localQueueRoot();
        QCOMPARE(SubmitGeneral.ServerPath, root);
        const QString name = QStringLiteral("WS1-ACME-JOE-Build-%1.qvf").arg(firstNumber());
        // The order matters. The credentials come before any folder, each folder level before the
        // one below it, and the task is handed over last, when its file is complete in the queue.
        QCOMPARE(state->calls,
                 (QStringList{QStringLiteral("QueueLocation"),
                              QStringLiteral("ValidateCredentials JOE|secret|ACME|CORP-WS1-ANNA"),
                              QStringLiteral("MkPMDir JOE|ACME|") + root + QStringLiteral("ACME|1"),
                              QStringLiteral("MkPMDir JOE|ACME|") + root + QStringLiteral("ACME\\JOE|2"),
                              QStringLiteral("MkPMDir JOE|ACME|") + root + QStringLiteral("ACME\\JOE\\Build|3"),
                              QStringLiteral("SubmitTask ") + name}));
        // The folder is made by direct calls, so there is no control file to wait for.
        QCOMPARE(f.secondPolls.value(1), 0);
        QVERIFY(f.server->log().contains(QStringLiteral("SUBMIT Build"))); // the file was complete when it was taken
        QCOMPARE(f.jobs().size(), 1);
        QVERIFY(QFile::exists(f.taskFolder() + QStringLiteral("/input.dat")));
        // The submission must have let go of the local server object by the time it returns.
        QCOMPARE(state->alive, 0);
        QCOMPARE(f.backend.connectionCount(QStringLiteral("ws1")), 0);
    }

    void aRefusedLocalSubmissionFailsTheLastStage()
    {
        test::SubmitFixture f;
        auto state = std::make_shared<peer::FakeLocalServerState>();
        state->server = nullptr; // answers, but takes nothing
        state->queueLocation = f.server->localQueueRoot();
        state->credentialsAnswer = QStringLiteral("Granted");
        peer::FakeLocalServerRegistration registration(state);
        f.serverTicks = false;
        // The folder is made beforehand because this local server would not make one, and the
        // submission would fail before the last stage.
        QVERIFY(f.server->makeTaskFolder(f.server->localQueueRoot() + QStringLiteral("ACME\\JOE\\Build"),
                                         QStringLiteral("3")));
        SubmitGeneral.Server = QStringLiteral("WS1");
        JobSubmiter dialog;
        QVERIFY(!dialog.Submit());
        QCOMPARE(f.pictures(dialog), (QList<int>{0, 0, 0, 2}));
        // A refusal by the local server shows only in the picture of the last stage; no message
        // appears.
        QVERIFY(f.prompts.messages().isEmpty());
        QVERIFY(!state->calls.join(u',').contains(QStringLiteral("MkPMDir"))); // the folder was there
    }

    void showAndUnloadThroughTheFreeFunctions()
    {
        test::SubmitFixture f;
        QStringList steps;
        // The runner stands in for the modal loop. It gets the dialog as ShowSubmitDialog prepared
        // it and presses the buttons itself, so the call returns without a user.
        setSubmitDialogRunner([&](JobSubmiter &dialog) {
            steps << QString::number(dialog.isModal() || dialog.windowModality() != Qt::NonModal);
            dialog.findChild<QPushButton *>(QStringLiteral("Command2"))->click();
            steps << dialog.findChild<QLabel *>(QStringLiteral("Label1"))->text();
            dialog.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        });
        QWidget owner;
        ShowSubmitDialog(&owner);
        QCOMPARE(steps, (QStringList{"1", "Task was submitted successfully!"}));
        QVERIFY(!LoadedSubmitDialog()); // closed, so unloaded
        QCOMPARE(f.folderTreeSwitches, (QList<bool>{false, true}));

        // A dialog left open is unloaded before the next one, or on request.
        setSubmitDialogRunner([](JobSubmiter &dialog) { dialog.show(); });
        // This runner returns with the dialog still open, so the dialog stays loaded after the
        // call.
        ShowSubmitDialog(&owner);
        QPointer<JobSubmiter> first = LoadedSubmitDialog();
        QVERIFY(first);
        ShowSubmitDialog(&owner);
        // Showing the second dialog has destroyed the first, which the QPointer reports by
        // becoming null.
        QVERIFY(!first);
        QVERIFY(LoadedSubmitDialog());
        UnloadSubmitDialog();
        QVERIFY(!LoadedSubmitDialog());
        // Three dialogs give three pairs. Each `true` comes before the next `false`, so the old
        // dialog is unloaded before the new one is built.
        QCOMPARE(f.folderTreeSwitches, (QList<bool>{false, true, false, true, false, true}));
        // The runner is shared by the whole program and has to be cleared, or it would still be in
        // use after this test.
        setSubmitDialogRunner({});
    }
};

QTEST_MAIN(TestJobSubmiter)
#include "test_job_submiter.moc"
