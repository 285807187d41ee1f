// Hold, Resume and Cancel of a job and Delete All Selected Connections, against the
// simulated queue server and its local automation object.

#include "../../server_link/server_link_fixture.h"
#include "core/settings_store.h"
#include "main_window/job_monitor/task_commands.h"
#include "server_link/job_list_model.h"
#include "server_link/job_loaders.h"
#include "server_link/job_monitor_view.h"
#include "server_link/job_tree_model.h"
#include "server_link/server_paths.h"
#include "test_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

using namespace qv;

namespace {

// Drives the job commands and the deletion of connections through `TaskCommands`, then checks what
// reaches the server and what the user is told. A command for another computer becomes a request
// file in the share's input queue, which the simulated server takes at its next tick; for this
// computer it becomes a call on an automation object. The job list is read from the server, so a
// new status shows only after the server has acted and the list has been refreshed. Hooks stand in
// for the job monitor's window: they hand out the row and server that a test sets and record the
// node clicks.
const QString Srv = QStringLiteral("SRV");
// The key is in upper case while the task is named "Nightly Backup". It must go with the domain,
// user and task of the job added in `init`, or the refresh would list nothing to act on.
const QString TaskKey = QStringLiteral("\\\\SRV\\$JQ\\CORP\\ANNA\\NIGHTLY BACKUP");
// The start of the message for a failed command. Tests append the error text to it, or compare
// only this start where the rest depends on the name that was refused.
const QString Unable = QStringLiteral("Error: Unable To Exectue The Command.\n\n");

// Every file below a folder, relative to it, sorted.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // Hidden files count too, so a leftover of a failed write would be seen. Folders are not
    // listed: an empty folder and a missing one both give an empty list.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

class TestTaskCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ServerLinkFixture> f;
    std::unique_ptr<JobMonitorState> jobs;
    std::unique_ptr<TaskCommands> commands;
    // This and `listServer` are read through the hooks at the moment a command runs, so a test may
    // change them after `init` has built `commands`.
    int selectedRow = -1;
    QString listServer;
    QStringList clicks;
    QString jobKey; // the job that the tests act on

    JobListModel &list() { return jobs->jobList(); }
    JobTreeModel &tree() { return jobs->jobTree(); }
    QString inQueue() const { return f->srvFolder() + QStringLiteral("/$InQ"); }

    // The job list as a refresh tick of the job monitor fills it.
    void refresh() { QVERIFY(ListJobsOfProject(*jobs, TaskKey)); }
    // Column 2 holds the status. The row is looked up by key at each call, so it does not matter
    // where a refresh puts the job.
    QString shownStatus() { return list().text(list().rowOfKey(jobKey), 2); }

    void selectJob(const QString &key)
    {
        // Only the number that the `selectedJobRow` hook hands out is set. It does not follow the
        // job if the list is later filled in another order.
        selectedRow = list().rowOfKey(key);
        QVERIFY(selectedRow >= 0);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::ServerLinkFixture>();
        jobs = std::make_unique<JobMonitorState>();
        // These two values are kept outside the fixture and would outlive it. They are emptied so
        // that a path left by one test cannot steer the next.
        setLastJobListFolder(QString());
        setCachedServPath(QString());
        selectedRow = -1;
        listServer = Srv;
        clicks.clear();

        TaskCommands::Hooks hooks;
        hooks.selectedJobRow = [this] { return selectedRow; };
        hooks.jobServer = [this] { return listServer; };
        // `selectNode` really moves the selection, as the commands may read it back from the
        // state, while `nodeClick` only notes the key, so a test can compare the clicks without
        // loading anything.
        hooks.selectNode = [this](const QString &key) { jobs->setSelectedNodeKey(key); };
        hooks.nodeClick = [this](const QString &key) { clicks << key; };
        commands = std::make_unique<TaskCommands>(*jobs, std::move(hooks));

        const QString id = f->server->addJob({QStringLiteral("CORP"), QStringLiteral("ANNA"),
                                              QStringLiteral("Nightly Backup"), QStringLiteral("Running"), 3, 1, {}});
        // The first job of a fresh server has the id 000001, which gives the key "000001-Nightly
        // Backup". The expected file names and requests below spell it out.
        jobKey = id + QStringLiteral("-Nightly Backup");
        // The list must be filled before `selectJob` can find the row in it.
        refresh();
        jobs->setSelectedNodeKey(TaskKey);
        selectJob(jobKey);
    }

    void cleanup()
    {
        // The reverse of the order in `init`: `commands` was built on `*jobs`, so it goes first,
        // and the fixture with the server goes last.
        commands.reset();
        jobs.reset();
        f.reset();
        setCachedServPath(QString());
    }

    // ---- a server on another computer: request files -------------------------------

    void jobCommandWritesTheRequestFileAndTheNextRefreshShowsIt_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("after");
        // A request is one line of five quoted fields, namely the command, the job key and three
        // empty ones, ended by CRLF. The last column is the status after the server has taken it;
        // a resumed job shows as Waiting, not as Running.
        QTest::newRow("hold") << QStringLiteral("Hold") << QStringLiteral("Running")
                              << QByteArray("\"Hold\",\"000001-Nightly Backup\",\"\",\"\",\"\"\r\n")
                              << QStringLiteral("Held");
        QTest::newRow("resume") << QStringLiteral("Resume") << QStringLiteral("Held")
                                << QByteArray("\"Resume\",\"000001-Nightly Backup\",\"\",\"\",\"\"\r\n")
                                << QStringLiteral("Waiting");
        QTest::newRow("cancel") << QStringLiteral("Cancel") << QStringLiteral("Running")
                                << QByteArray("\"Cancel\",\"000001-Nightly Backup\",\"\",\"\",\"\"\r\n")
                                << QStringLiteral("Cancelled - By User");
    }

    void jobCommandWritesTheRequestFileAndTheNextRefreshShowsIt()
    {
        QFETCH(QString, command);
        QFETCH(QString, before);
        QFETCH(QByteArray, request);
        QFETCH(QString, after);
        // `init` listed the job as Running, so the list is read again to show the starting status
        // of this row. The selected row stays right because the list holds just this one job.
        QVERIFY(f->server->setJobStatus(jobKey, before));
        refresh();
        f->prompts.answerMessage(MsgAnswer::Yes); // the question before a cancel

        commands->TCom(command);

        const QString name = command + QStringLiteral("-000001-Nightly Backup.urf");
        QCOMPARE(filesBelow(inQueue()), QStringList{name});
        QCOMPARE(test::readAll(inQueue() + u'/' + name), request);
        // The list is left alone until the refresh timer ticks.
        QCOMPARE(shownStatus(), before);

        // One request is waiting, so the tick reports 1. The server logs it and removes its file,
        // but the list still holds the old status until the refresh below.
        QCOMPARE(f->server->tick(), 1);
        QCOMPARE(f->server->log(), QStringList{command + u' ' + jobKey});
        QVERIFY(filesBelow(inQueue()).isEmpty());
        refresh();
        QCOMPARE(shownStatus(), after);
        // Hold and Resume show no message at all; the Yes prepared above is used up only by
        // Cancel.
        const int cancelQuestions = command == QLatin1String("Cancel") ? 1 : 0;
        QCOMPARE(f->prompts.messages().size(), cancelQuestions);
    }

    void menuHandlersSendTheirCommands()
    {
        // The server does not tick in between, so all three requests lie in the queue together.
        // Their names begin with the command, which keeps them from replacing one another. The
        // "Ready" handler is the one that sends Resume, and Cancel comes first below only because
        // the names are sorted.
        commands->mnuJobHold_Click();
        commands->mnuJobReady_Click();
        f->prompts.answerMessage(MsgAnswer::Yes);
        commands->mnuJobCancel_Click();
        QCOMPARE(filesBelow(inQueue()), (QStringList{QStringLiteral("Cancel-000001-Nightly Backup.urf"),
                                                     QStringLiteral("Hold-000001-Nightly Backup.urf"),
                                                     QStringLiteral("Resume-000001-Nightly Backup.urf")}));
    }

    void aRequestFileOfTheSameNameIsReplaced()
    {
        const QString path = inQueue() + QStringLiteral("/Hold-000001-Nightly Backup.urf");
        // The older text has 52 bytes and the new request 41, so writing over it without cutting
        // the file would leave 11 old bytes at the end, and the comparison would fail.
        QVERIFY(test::writeAll(path, QByteArray("an older request that the server has not taken yet\r\n")));
        commands->TCom(QStringLiteral("Hold"));
        QCOMPARE(test::readAll(path), QByteArray("\"Hold\",\"000001-Nightly Backup\",\"\",\"\",\"\"\r\n"));
        QVERIFY(f->prompts.messages().isEmpty());
    }

    void cancelAsksFirstAndNoSendsNothing()
    {
        f->prompts.answerMessage(MsgAnswer::No);
        commands->TCom(QStringLiteral("Cancel"));
        QCOMPARE(f->prompts.messages().size(), 1);
        const auto question = f->prompts.messages().at(0);
        // The question quotes the job key with its number, not just the task name, so that two
        // jobs of one task can be told apart.
        QCOMPARE(question.text, QStringLiteral("Are you sure that you want to cancel \"000001-Nightly Backup\" task?"));
        QCOMPARE(question.icon, MsgIcon::Question);
        QCOMPARE(question.buttons, MsgButtons::YesNo);
        QVERIFY(filesBelow(inQueue()).isEmpty());
    }

    void withoutASelectionNothingHappensAndNothingIsShown_data()
    {
        QTest::addColumn<int>("what");
        QTest::newRow("empty job list") << 0;
        QTest::newRow("no selected row") << 1;
        QTest::newRow("no selected tree node") << 2;
        QTest::newRow("row out of range") << 3;
    }

    void withoutASelectionNothingHappensAndNothingIsShown()
    {
        QFETCH(int, what);
        // The object is registered so that the rounds for WS1 would have something to call. The
        // checks at the end then prove that it was not even created, not merely that no call was
        // made.
        auto state = std::make_shared<peer::FakeLocalServerState>();
        state->server = f->server.get();
        peer::FakeLocalServerRegistration registration(state);
        switch (what) {
        case 0:
            // The selected row stays 0, so here a row number is given but the list has no such
            // row.
            list().clear();
            break;
        case 1:
            selectedRow = -1;
            break;
        case 2:
            jobs->setSelectedNodeKey(QString());
            break;
        default:
            // With one job in the list the only valid row is 0; this gives 1, the first number
            // past the end.
            selectedRow = list().rowCount();
            break;
        }
        // Both ways are tried, the request file for SRV and the object for this computer. No
        // answer is prepared, and the prompts must stay empty, so Cancel has to notice the missing
        // selection before it asks its question.
        for (const QString &server : {Srv, QStringLiteral("WS1")}) {
            listServer = server;
            for (const QString &command : {QStringLiteral("Hold"), QStringLiteral("Resume"), QStringLiteral("Cancel")})
                commands->TCom(command);
        }
        QVERIFY(f->prompts.prompts().isEmpty());
        QVERIFY(filesBelow(inQueue()).isEmpty());
        QVERIFY(state->calls.isEmpty());
        QCOMPARE(state->created, 0);
    }

    // ---- failures ------------------------------------------------------------------------

    void aShareThatIsNotConnectedGivesTheMessageAndWritesNothing()
    {
        f->server->setNeedsConnection(true);
        // The whole share is compared before and after, not just the queue, so a file written to a
        // wrong folder would be noticed as well.
        const QStringList before = filesBelow(f->srvFolder());
        commands->TCom(QStringLiteral("Hold"));
        QCOMPARE(f->prompts.messageTexts(), QStringList{Unable + QStringLiteral("Path/File access error")});
        QCOMPARE(f->prompts.messages().at(0).icon, MsgIcon::Exclamation);
        QCOMPARE(filesBelow(f->srvFolder()), before);

        // Once connected, the same command goes through.
        f->server->addAccount({QStringLiteral("ANNA"), QStringLiteral("CORP"), QStringLiteral("secret")});
        // The same `commands` object is used again: the failure must not be remembered, and
        // connecting the share is all that the second try needs.
        QCOMPARE(f->backend.connect(Srv, QStringLiteral("secret"), QStringLiteral("CORP\\ANNA")), 0);
        commands->TCom(QStringLiteral("Hold"));
        QCOMPARE(filesBelow(inQueue()), QStringList{QStringLiteral("Hold-000001-Nightly Backup.urf")});
    }

    void anUnknownServerGivesTheMessage()
    {
        // A server that does not exist gives the same text as a share that is not connected.
        listServer = QStringLiteral("NOSUCH");
        commands->TCom(QStringLiteral("Resume"));
        QCOMPARE(f->prompts.messageTexts(), QStringList{Unable + QStringLiteral("Path/File access error")});
    }

    void aFailedWriteLeavesNoFileBehind()
    {
        // The input queue cannot take a file: it is missing and a plain file stands in its place.
        QVERIFY(QDir(inQueue()).removeRecursively());
        // With a plain file under the queue's name, no request can be created below it, and
        // creating the folder first would fail too. Its content is compared at the end to show
        // that the command did not write into it.
        QVERIFY(test::writeAll(inQueue(), QByteArray("not a folder")));
        const QStringList before = filesBelow(f->srvFolder());
        commands->TCom(QStringLiteral("Hold"));
        QCOMPARE(f->prompts.messageTexts(), QStringList{Unable + QStringLiteral("Path/File access error")});
        QCOMPARE(filesBelow(f->srvFolder()), before);
        QCOMPARE(test::readAll(inQueue()), QByteArray("not a folder"));
    }

    void jobKeysThatCannotBeAFileNameAreRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("parent folder") << QStringLiteral("..");
        // The keys from here on hold characters that Windows does not take in a file name. The
        // separators would also lead into another folder, the quote would close its field of the
        // request early, and the line break would start a second line in it.
        QTest::newRow("backslash") << QStringLiteral("000009-..\\..\\$JobQ\\QPath");
        QTest::newRow("slash") << QStringLiteral("000009-a/b");
        QTest::newRow("quote") << QStringLiteral("000009-say \"hi\"");
        QTest::newRow("line break") << QStringLiteral("000009-a\r\n\"Cancel\"");
        QTest::newRow("colon") << QStringLiteral("000009-C:x");
        QTest::newRow("wildcard") << QStringLiteral("000009-*");
    }

    void jobKeysThatCannotBeAFileNameAreRefused()
    {
        QFETCH(QString, key);
        // The key comes from the job's Info.pmi on the server.
        list().addRow(key, QStringLiteral("x"), QStringLiteral("task"));
        // The added row is the second one, so the selection must move to it from the job of
        // `init`. The row was put straight into the list; the server has no such job.
        selectJob(key);
        const QStringList before = filesBelow(f->srvFolder());
        f->prompts.answerMessage(MsgAnswer::Yes);
        commands->TCom(QStringLiteral("Hold"));
        // Exactly one message, which carries the reason. The full text is not compared because the
        // key differs from row to row.
        QCOMPARE(f->prompts.messages().size(), 1);
        QVERIFY2(f->prompts.messageTexts().at(0).startsWith(Unable), qPrintable(f->prompts.messageTexts().at(0)));
        QVERIFY(f->prompts.messageTexts().at(0).contains(QStringLiteral("cannot be used as a folder or file name")));
        QCOMPARE(filesBelow(f->srvFolder()), before);
    }

    void aServerNameThatCannotBeAFolderIsRefused()
    {
        listServer = QStringLiteral("SRV\\$JQ\\..");
        const QStringList before = filesBelow(f->srvFolder());
        commands->TCom(QStringLiteral("Hold"));
        QCOMPARE(f->prompts.messages().size(), 1);
        // The text goes on with "Server ", which shows that the server's name was refused and not
        // the job key, which is a valid one here.
        QVERIFY(f->prompts.messageTexts().at(0).startsWith(Unable + QStringLiteral("Server ")));
        QCOMPARE(filesBelow(f->srvFolder()), before);
    }

    // ---- the server on this computer: its automation object ----------------------------

    void onThisComputerTheObjectTakesTheCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("after");
        // Each command has its own method on the object. The resulting statuses are the same as
        // with a request file, so the user sees no difference between the two ways.
        QTest::newRow("hold") << QStringLiteral("Hold") << QStringLiteral("HoldTask") << QStringLiteral("Held");
        QTest::newRow("resume") << QStringLiteral("Resume") << QStringLiteral("ResumeTask") << QStringLiteral("Waiting");
        QTest::newRow("cancel") << QStringLiteral("Cancel") << QStringLiteral("CancelTask")
                                << QStringLiteral("Cancelled - By User");
    }

    void onThisComputerTheObjectTakesTheCommand()
    {
        QFETCH(QString, command);
        QFETCH(QString, call);
        QFETCH(QString, after);
        auto state = std::make_shared<peer::FakeLocalServerState>();
        state->server = f->server.get();
        peer::FakeLocalServerRegistration registration(state);
        listServer = QStringLiteral("ws1"); // this computer, in any case
        f->prompts.answerMessage(MsgAnswer::Yes);

        commands->TCom(command);

        QCOMPARE(state->calls, QStringList{call + u' ' + jobKey});
        QCOMPARE(state->alive, 0); // released after the call
        QVERIFY(filesBelow(inQueue()).isEmpty());
        // No tick of the server is needed here: the object changes the job during the call, and a
        // refresh is enough to show it.
        refresh();
        QCOMPARE(shownStatus(), after);
        QCOMPARE(f->prompts.messages().size(), command == QLatin1String("Cancel") ? 1 : 0);
    }

    void aFailingObjectCallGivesTheMessage()
    {
        auto state = std::make_shared<peer::FakeLocalServerState>();
        state->server = f->server.get();
        // The object can be created but its call fails. That ends the command with a message; the
        // request is not put into the queue instead, as it is when there is no object at all.
        state->failCalls = true;
        peer::FakeLocalServerRegistration registration(state);
        listServer = QStringLiteral("WS1");
        commands->TCom(QStringLiteral("Hold"));
        QCOMPARE(f->prompts.messageTexts(), QStringList{Unable + QStringLiteral("Automation error")});
        QCOMPARE(f->prompts.messages().at(0).icon, MsgIcon::Exclamation);
        QVERIFY(filesBelow(inQueue()).isEmpty());
    }

    void withoutTheObjectTheRequestGoesIntoTheLocalQueue()
    {
        // No automation object is registered on this computer; its queue path is known.
        setCachedServPath(f->srvFolder());
        listServer = QStringLiteral("WS1");
        commands->TCom(QStringLiteral("Hold"));
        // The message does not stop the command. The user is told once that the local server is
        // unavailable, and the request is still written, to be taken by a later tick like one from
        // another computer.
        QCOMPARE(f->prompts.messages().size(), 1);
        QVERIFY(f->prompts.messageTexts().at(0).startsWith(QStringLiteral("Local Quorvane Server Is Unavailable.\n\n")));
        const QString name = QStringLiteral("Hold-000001-Nightly Backup.urf");
        QCOMPARE(filesBelow(inQueue()), QStringList{name});
        QCOMPARE(test::readAll(inQueue() + u'/' + name),
                 QByteArray("\"Hold\",\"000001-Nightly Backup\",\"\",\"\",\"\"\r\n"));
        f->server->tick();
        refresh();
        QCOMPARE(shownStatus(), QStringLiteral("Held"));
    }

    // ---- Delete All Selected Connections -------------------------------------------------

    void deleteConnections_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("profilesLeft");
        QTest::addColumn<QStringList>("nodesLeft");
        QTest::addColumn<QString>("clicked");

        // A connection is stored as server, domain and user, and the tree shows it on two levels:
        // "SRV/\CORP/\ANNA" gives the node "\\SRV\$JQ\CORP\" and below it "\\SRV\$JQ\CORP\ANNA\".
        // A server node therefore stands for one domain on that server.
        const QString srvCorp = QStringLiteral("\\\\SRV\\$JQ\\CORP\\");
        const QString srvCorpAnna = srvCorp + QStringLiteral("ANNA\\");
        const QString srvCorpBen = srvCorp + QStringLiteral("BEN\\");
        const QString otherDev = QStringLiteral("\\\\OTHER\\$JQ\\DEV\\");
        const QString otherDevCarl = otherDev + QStringLiteral("CARL\\");
        const QString root = JobTreeModel::RootKey;

        // The last column is the node clicked afterwards: the parent if it is still there,
        // otherwise the root. Removing ANNA clicks SRV's node because BEN keeps it, while removing
        // CARL empties OTHER and clicks the root. The profiles must be given here in sorted order,
        // since the test sorts only the nodes of a row.
        QTest::newRow("root: every connection") << root << QStringList() << QStringList{root} << root;
        QTest::newRow("server: its users and then itself")
            << srvCorp << QStringList{QStringLiteral("OTHER/\\DEV/\\CARL")}
            << QStringList{root, otherDev, otherDevCarl} << root;
        QTest::newRow("one of two users: the server stays")
            << srvCorpAnna << QStringList{QStringLiteral("OTHER/\\DEV/\\CARL"), QStringLiteral("SRV/\\CORP/\\BEN")}
            << QStringList{root, otherDev, otherDevCarl, srvCorp, srvCorpBen} << srvCorp;
        QTest::newRow("the only user: its server goes too")
            << otherDevCarl << QStringList{QStringLiteral("SRV/\\CORP/\\ANNA"), QStringLiteral("SRV/\\CORP/\\BEN")}
            << QStringList{root, srvCorp, srvCorpAnna, srvCorpAnna + QStringLiteral("NIGHTLY BACKUP"), srvCorpBen}
            << root;
        QTest::newRow("task folder: nothing")
            << srvCorpAnna + QStringLiteral("NIGHTLY BACKUP")
            << QStringList{QStringLiteral("OTHER/\\DEV/\\CARL"), QStringLiteral("SRV/\\CORP/\\ANNA"),
                           QStringLiteral("SRV/\\CORP/\\BEN")}
            << QStringList{root, otherDev, otherDevCarl, srvCorp, srvCorpAnna, srvCorpAnna + QStringLiteral("NIGHTLY BACKUP"),
                           srvCorpBen}
            << srvCorpAnna + QStringLiteral("NIGHTLY BACKUP");
    }

    void deleteConnections()
    {
        QFETCH(QString, selected);
        QFETCH(QStringList, profilesLeft);
        QFETCH(QStringList, nodesLeft);
        QFETCH(QString, clicked);
        for (const char *p : {"SRV/\\CORP/\\ANNA", "SRV/\\CORP/\\BEN", "OTHER/\\DEV/\\CARL"})
            QCOMPARE(SaveRegSetting(RegSection::Profiles, QString::fromLatin1(p), QString()), 0);
        // The connections are saved first because `ExpJobs` builds the server and user nodes from
        // them, below the root added here. The task node is added by hand under ANNA, so a row
        // that removes ANNA also shows that her tasks go with her.
        tree().addRoot();
        QVERIFY(ExpJobs(*jobs));
        const QString anna = QStringLiteral("\\\\SRV\\$JQ\\CORP\\ANNA\\");
        QVERIFY(tree().addNode(anna, anna + QStringLiteral("NIGHTLY BACKUP"), QStringLiteral("Nightly Backup"),
                               QStringLiteral("task")));
        tree().setTag(anna + QStringLiteral("NIGHTLY BACKUP"), QStringLiteral("TaskProject"));
        jobs->setSelectedNodeKey(selected);

        commands->mnuJobClear_Click();

        QStringList profiles;
        for (const RegValue &v : GetAllRegSettings(RegSection::Profiles))
            profiles << v.name;
        profiles.sort();
        QCOMPARE(profiles, profilesLeft);
        QStringList nodes{JobTreeModel::RootKey};
        // The list grows while it is walked: the children of each node are appended and visited in
        // turn, until the whole tree has been collected. The index stays valid when the list
        // reallocates, which an iterator would not.
        for (qsizetype i = 0; i < nodes.size(); ++i)
            nodes << tree().childKeys(nodes[i]);
        nodes.sort();
        nodesLeft.sort();
        QCOMPARE(nodes, nodesLeft);
        QCOMPARE(clicks, QStringList{clicked});
        QVERIFY(f->prompts.prompts().isEmpty());
    }

    void deletingWithoutASelectedNodeIsAnError()
    {
        QCOMPARE(SaveRegSetting(RegSection::Profiles, QStringLiteral("SRV/\\CORP/\\ANNA"), QString()), 0);
        tree().addRoot();
        QVERIFY(ExpJobs(*jobs));
        // A job command without a selection does nothing and says nothing; the deletion reports an
        // error instead. The stored connection must survive it, and no node is clicked.
        jobs->setSelectedNodeKey(QString());
        commands->mnuJobClear_Click();
        QCOMPARE(f->prompts.messageTexts(), QStringList{QStringLiteral("Error occurred while deleting connections!")});
        QCOMPARE(f->prompts.messages().at(0).icon, MsgIcon::Critical);
        QCOMPARE(GetAllRegSettings(RegSection::Profiles).size(), 1);
        QVERIFY(clicks.isEmpty());
    }
};

// No widget is created, since the hooks take the place of the window, so the tests run without a
// GUI application object. A test that makes a widget would need `QTEST_MAIN`.
QTEST_GUILESS_MAIN(TestTaskCommands)
#include "test_task_commands.moc"
