// The task commands as the main window runs them: from the Task Controls menu and the
// job monitor and task editor bars, on the job the user selected in the job monitor.

#include "fake_child_windows.h"
#include "fake_local_server.h"
#include "job_monitor_fixture.h"
#include "main_window/frame/main_panes.h"
#include "main_window/job_monitor/task_commands.h"
#include "server_link/job_list_model.h"
#include "server_link/job_monitor_view.h"
#include "server_link/job_tree_model.h"
#include "test_files.h"

#include <QAction>
#include <QDir>
#include <QTest>

using namespace qv;

namespace {

// Fires commands of a main window at a fake server and checks what reaches it. init() builds a
// fixture with two Nightly jobs; a test then loads the tree, selects a node or a row and runs an
// action by name through trigger(). What was sent shows as a file in the server's $InQ folder or,
// for a server on this computer, in the call list of its object. A request file changes nothing
// until the server's tick() takes it, and the list shows the new state only after Timer2_Timer().
const QString Nightly = QStringLiteral("Nightly");

// Names come back sorted and hidden files count too, so comparing the whole list also catches an
// extra request. A folder that does not exist gives an empty list.
QStringList requestFiles(const QString &serverFolder)
{
    return QDir(serverFolder + QStringLiteral("/$InQ")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TestTaskCommandsExplo : public test::JobMonitorTest
{
    Q_OBJECT


    void trigger(const char *name)
    {
        QAction *action = w().commands().action(QLatin1String(name));
        QVERIFY2(action, name);
        QVERIFY2(action->isEnabled(), name);
        action->trigger();
    }

    // The row is looked up anew at each call, because a refresh may move it; column 2 holds the
    // status.
    QString statusOf(const QString &key) { return list().text(list().rowOfKey(key), 2); }

    // Anna's task folder "Nightly" on SRV listed, its newest job selected.
    void showNightly()
    {
        QVERIFY(RememberProfile(QStringLiteral("SRV/\\CORP/\\ANNA")));
        QCOMPARE(f->backend.connect(QStringLiteral("SRV"), QStringLiteral("secret"), QStringLiteral("CORP\\ANNA")), 0);
        f->load();
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        monitor().clickNode(f->taskKey(Nightly));
        QCOMPARE(list().rowCount(), 2);
        QCOMPARE(monitor().selectedRow(), 0);
        QCOMPARE(list().key(0), QStringLiteral("000002-Nightly"));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::JobMonitorFixture>();
        f->server->setNeedsConnection(true);
        // The order gives the numbers: the finished job becomes 000001 and the running one 000002.
        // The list puts the newest first, so row 0 is 000002-Nightly.
        f->addJob(Nightly, QStringLiteral("Finished"));
        f->addJob(Nightly, QStringLiteral("Running"));
    }

    void cleanup() { f.reset(); }

    void jobCommandsFromTheMenuAndTheJobBarReachTheServer_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("after");
        QTest::newRow("Hold menu") << QStringLiteral("mnuJobHold") << QStringLiteral("Held");
        QTest::newRow("Hold button") << QStringLiteral("Toolbar4:Hold") << QStringLiteral("Held");
        QTest::newRow("Resume menu") << QStringLiteral("mnuJobReady") << QStringLiteral("Waiting");
        QTest::newRow("Resume button") << QStringLiteral("Toolbar4:Resume") << QStringLiteral("Waiting");
        QTest::newRow("Cancel menu") << QStringLiteral("mnuJobCancel") << QStringLiteral("Cancelled - By User");
        QTest::newRow("Cancel button") << QStringLiteral("Toolbar4:Cancel") << QStringLiteral("Cancelled - By User");
    }

    void jobCommandsFromTheMenuAndTheJobBarReachTheServer()
    {
        QFETCH(QString, command);
        QFETCH(QString, after);
        showNightly();
        const QString key = QStringLiteral("000002-Nightly");
        // The answer is queued for every row of the table, but only Cancel asks: the last check
        // expects one message for Cancel and none for the other verbs.
        f->prompts.answerMessage(MsgAnswer::Yes);

        trigger(command.toLatin1().constData());

        const QStringList files = requestFiles(f->server->folder());
        QCOMPARE(files.size(), 1);
        // With Hold the file is Hold-000002-Nightly.urf, and the part before the first dash is the
        // verb. The content must repeat it: "Hold","000002-Nightly","","","" followed by CR LF.
        const QString verb = files[0].section(u'-', 0, 0);
        QCOMPARE(files[0], verb + QStringLiteral("-000002-Nightly.urf"));
        QCOMPARE(test::readAll(f->server->folder() + QStringLiteral("/$InQ/") + files[0]),
                 QByteArray("\"") + verb.toLatin1() + QByteArray("\",\"000002-Nightly\",\"\",\"\",\"\"\r\n"));
        // Writing the request leaves the list alone; the old status stays until the server has
        // acted and a refresh has run.
        QCOMPARE(statusOf(key), QStringLiteral("Running"));

        // The server takes the request; the next refresh tick shows the new state.
        QCOMPARE(f->server->tick(), 1);
        monitor().Timer2_Timer();
        QCOMPARE(statusOf(key), after);
        QCOMPARE(statusOf(QStringLiteral("000001-Nightly")), QStringLiteral("Finished"));
        QCOMPARE(f->prompts.messages().size(), verb == QLatin1String("Cancel") ? 1 : 0);
    }

    void theJobCommandGoesToTheClickedRow()
    {
        showNightly();
        // Row 1 is the older job, so the request must name 000001 and not the job of row 0, which
        // showNightly() left selected.
        monitor().clickRow(1);
        trigger("mnuJobHold");
        QCOMPARE(requestFiles(f->server->folder()), QStringList{QStringLiteral("Hold-000001-Nightly.urf")});
    }

    void aServerOnThisComputerIsToldThroughItsObject()
    {
        auto state = std::make_shared<peer::FakeLocalServerState>();
        // The state borrows the fixture's server by plain pointer. The registration is a local of
        // this test, so it ends before cleanup() destroys that server.
        state->server = f->server.get();
        peer::FakeLocalServerRegistration registration(state);
        QVERIFY(RememberProfile(QStringLiteral("WS1/\\CORP/\\ANNA")));
        f->load();
        const QString user = QStringLiteral("$LOCALSERVER$\\CORP\\ANNA\\");
        monitor().clickNode(user);
        const QString task = (f->server->localQueueRoot() + QStringLiteral("CORP\\ANNA\\Nightly")).toUpper();
        QVERIFY(tree().exists(task));
        monitor().clickNode(task);
        QCOMPARE(monitor().listServer(), QStringLiteral("WS1"));
        QCOMPARE(list().rowCount(), 2);
        // Listing the jobs may already have called the object; after this only the calls of the
        // Hold command are counted.
        state->calls.clear();

        trigger("Toolbar4:Hold");

        QCOMPARE(state->calls, QStringList{QStringLiteral("HoldTask 000002-Nightly")});
        QVERIFY(requestFiles(f->server->folder()).isEmpty());
        // No tick() comes first, unlike with a request file: the call on the object has already
        // changed the job, so the refresh alone shows Held.
        monitor().Timer2_Timer();
        QCOMPARE(statusOf(QStringLiteral("000002-Nightly")), QStringLiteral("Held"));
        QVERIFY(f->prompts.prompts().isEmpty());
    }

    void withTheFolderNodeButNoRowNothingIsSent()
    {
        QVERIFY(RememberProfile(QStringLiteral("SRV/\\CORP/\\ANNA")));
        QCOMPARE(f->backend.connect(QStringLiteral("SRV"), QStringLiteral("secret"), QStringLiteral("CORP\\ANNA")), 0);
        f->load();
        monitor().clickNode(test::JobMonitorFixture::UserKey); // a user node lists no jobs
        // trigger() insists that the action is enabled, so it is the command itself that does
        // nothing without a selected job. Cancel does not even ask its question.
        trigger("mnuJobHold");
        trigger("mnuJobCancel");
        QVERIFY(requestFiles(f->server->folder()).isEmpty());
        QVERIFY(f->prompts.prompts().isEmpty());
    }

    void deletingTheOnlyUserOfAServerRemovesTheServer()
    {
        QVERIFY(RememberProfile(QStringLiteral("SRV/\\CORP/\\ANNA")));
        QVERIFY(RememberProfile(QStringLiteral("OTHER/\\DEV/\\CARL")));
        f->load();
        const QString carl = QStringLiteral("\\\\OTHER\\$JQ\\DEV\\CARL\\");
        QVERIFY(monitor().selectNode(carl));

        trigger("mnuJobClear");

        QCOMPARE(GetAllRegSettings(RegSection::Profiles).size(), 1);
        QVERIFY(!tree().exists(carl));
        // The domain node goes as well, since CARL was the only user below it; ANNA's node on the
        // other server stays.
        QVERIFY(!tree().exists(QStringLiteral("\\\\OTHER\\$JQ\\DEV\\")));
        QVERIFY(tree().exists(test::JobMonitorFixture::UserKey));
        // The root is the node selected now, and its click ran.
        QCOMPARE(monitor().selectedNodeKey(), JobTreeModel::RootKey);
        QCOMPARE(w().CurUser(), QString());
        QVERIFY(f->prompts.prompts().isEmpty());
    }

    void changeLogonFromTheMenuAndTheTaskBar()
    {
        f->services.onLogon = [](QWidget *) { return true; };
        f->load();
        test::FakeChildFactory factory;
        w().setChildWindowFactory(&factory);
        MainWindowPort::setInstance(&w());
        w().LoadNewJob();
        QCOMPARE(factory.tasks.size(), 1);
        test::FakeTaskWindow *task = factory.tasks[0];
        QCOMPARE(w().ActiveForm(), task);
        // Opening the task may already have counted logons, so the later checks compare with this
        // number and not with zero.
        const int logonsAtOpen = task->logons;
        w().SETTOOL(true);

        int asked = 0;
        f->services.onLogon = [&asked](QWidget *) {
            ++asked;
            return true;
        };
        trigger("mnuJobChangeLogon");
        QCOMPARE(CurrentProfileKey(), QStringLiteral("SRV1/\\DOM/\\anna"));
        trigger("Toolbar3:logon");
        QCOMPARE(asked, 2);
        // The menu and the task bar each asked once and each passed the logon on to the open task,
        // hence two more than at the start.
        QCOMPARE(task->logons, logonsAtOpen + 2);
        QVERIFY(w().LOGOK());

        // A logon dialog closed without OK leaves the task's logon alone.
        f->services.onLogon = [](QWidget *) { return false; };
        trigger("mnuJobChangeLogon");
        QCOMPARE(task->logons, logonsAtOpen + 2);
        QVERIFY(!w().LOGOK());
        MainWindowPort::setInstance(nullptr);
    }
};

QTEST_MAIN(TestTaskCommandsExplo)
#include "test_task_commands_explo.moc"
