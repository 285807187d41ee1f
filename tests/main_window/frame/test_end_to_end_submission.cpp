// A task's road from the logon to a held and resumed job, against the simulated server:
// logon, the main window's Submit Task with the real submission dialog, the job folder on
// the server, the job list at its next refresh tick, Hold and Resume.

#include "core/ports/task_command_dialogs.h"
#include "core/task_records.h"
#include "fake_child_windows.h"
#include "job_monitor_fixture.h"
#include "main_window/frame/main_menus.h"
#include "main_window/job_monitor/task_commands.h"
#include "server_link/job_submiter.h"
#include "server_link/logon_dialog.h"
#include "server_link/submit_dialog.h"
#include "server_link/submit_stages.h"
#include "test_files.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace qv;

namespace {

// The main window's task dialogs as the program wires them: Submit Task shows the
// submission dialog through its two free functions.
class SubmitterDialogs final : public TaskCommandDialogs
{
public:
    std::optional<QString> changeEditPassword(QWidget *, bool) override { return std::nullopt; }
    void unloadSubmitDialog() override { UnloadSubmitDialog(); }
    void showSubmitDialog(QWidget *owner) override { ShowSubmitDialog(owner); }
};

} // namespace

class TestEndToEndSubmission : public test::JobMonitorTest
{
    Q_OBJECT

    test::FakeChildFactory m_factory;
    SubmitterDialogs m_dialogs;
    QTemporaryDir m_local;

    bool logOn(QWidget *owner)
    {
        frmLogin dialog(owner);
        dialog.show();
        dialog.findChild<QComboBox *>(QStringLiteral("ImageCombo1"))->setEditText(QStringLiteral("anna"));
        dialog.findChild<QComboBox *>(QStringLiteral("ImageCombo2"))->setEditText(QStringLiteral("corp"));
        dialog.findChild<QComboBox *>(QStringLiteral("ImageCombo3"))->setEditText(QStringLiteral("SRV"));
        dialog.findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("secret"));
        dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        return dialog.LoginSucceeded();
    }

    // What the task window hands over: the task Deploy with one step that uses a file
    // copied with it, run as the user of the current logon.
    bool handOver()
    {
        const LogonSession &logon = LogonSession::current();
        GeneralRecord g;
        g.TaskName = QStringLiteral("Deploy");
        g.User = logon.LogonUser;
        g.Password = handOverPasswordText(logon.LogonPassword);
        g.Domain = logon.LogonDomain;
        g.Server = logon.LogonServer;
        g.ServerPath = logon.LogonServerRoot;
        g.CpuPriority = QStringLiteral("22");
        g.QueuePriority = QStringLiteral("3");
        g.MaxRC = QStringLiteral("0");
        g.TaskReportFile = QStringLiteral("Deploy");
        g.TaskClass = QStringLiteral("A");
        g.NumberSteps = 1;
        g.NumberTaskFiles = 1;
        SubmitGeneral = g;
        StepRecord step;
        step.StepName = QStringLiteral("Copy");
        step.Command = QStringLiteral("deploy.cmd");
        step.Execute = QStringLiteral("3");
        SubmitSteps = {step};
        SubmitFiles = {{m_local.filePath(QStringLiteral("deploy.cmd")), QString(), QStringLiteral("1")}};
        SubmitEnviron.clear();
        return true;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::JobMonitorFixture>();
        f->load();
        w().setChildWindowFactory(&m_factory);
        m_factory.configureTask = [this](test::FakeTaskWindow *task) {
            task->exSubmit = [this] { return handOver(); };
        };
        w().taskCommands().setDialogs(&m_dialogs);
        QVERIFY(test::writeAll(m_local.filePath(QStringLiteral("deploy.cmd")), "xcopy build out\r\n"));
    }

    void cleanup()
    {
        setSubmitDialogRunner({});
        f.reset();
        m_factory = test::FakeChildFactory();
        SubmitGeneral = GeneralRecord();
        SubmitSteps.clear();
        SubmitFiles.clear();
    }

    void fromLogonToResume()
    {
        // ---- logon and a new task window ------------------------------------------------
        f->services.onLogon = [this](QWidget *owner) { return logOn(owner); };
        w().LoadNewJob();
        QCOMPARE(m_factory.tasks.size(), 1);
        QVERIFY(w().ActiveForm() == m_factory.tasks.first().data());

        // ---- Submit Task: the dialog submits and is closed -------------------------------
        QStringList seen;
        setSubmitDialogRunner([&](JobSubmiter &dialog) {
            seen << dialog.findChild<QLabel *>(QStringLiteral("L1"))->text();
            // The server does not take the queued task before the user looks at the list.
            connect(&dialog, &JobSubmiter::pictureChanged, &dialog, [&](int k, int state) {
                if (k == 3 && state == JobSubmiter::InProgress)
                    f->serverTicks = false;
            });
            dialog.findChild<QPushButton *>(QStringLiteral("Command2"))->click();
            seen << dialog.findChild<QLabel *>(QStringLiteral("Label1"))->text();
            dialog.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        });
        w().menus().item(QStringLiteral("mnuJobSubmit"))->trigger();
        QCOMPARE(seen, (QStringList{"Task Name: Deploy", "Task was submitted successfully!"}));
        QVERIFY(!LoadedSubmitDialog());
        QVERIFY(f->prompts.messages().isEmpty());
        const QString folder = f->taskFolder(QStringLiteral("Deploy"));
        QCOMPARE(test::readAll(folder + QStringLiteral("/deploy.cmd")), QByteArrayLiteral("xcopy build out\r\n"));

        // ---- the task folder in the job monitor; the job at the next tick ---------------
        w().Toolbar5_ButtonClick(QStringLiteral("Reports"));
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        const QString deploy = f->taskKey(QStringLiteral("Deploy"));
        QVERIFY(tree().childKeys(test::JobMonitorFixture::UserKey).contains(deploy));
        monitor().clickNode(deploy);
        QCOMPARE(list().rowCount(), 0);
        QVERIFY(w().Timer2()->isActive());

        f->server->tick(); // the server takes the queued task
        QVERIFY(f->server->log().contains(QStringLiteral("SUBMIT Deploy")));
        QVERIFY(QFile::exists(folder + QStringLiteral("/000001/Info.pmi")));
        monitor().Timer2_Timer();
        QCOMPARE(column(0), QStringList{"Deploy"});
        QCOMPARE(column(1), QStringList{"000001"});
        QCOMPARE(column(2), QStringList{"Waiting"});

        // ---- Hold, then Resume --------------------------------------------------------------
        monitor().clickRow(0);
        w().menus().item(QStringLiteral("mnuJobHold"))->trigger();
        f->server->tick();
        QVERIFY(f->server->log().contains(QStringLiteral("Hold 000001-Deploy")));
        monitor().Timer2_Timer();
        QCOMPARE(column(2), QStringList{"Held"});

        monitor().clickRow(0);
        w().menus().item(QStringLiteral("mnuJobReady"))->trigger();
        f->server->tick();
        QVERIFY(f->server->log().contains(QStringLiteral("Resume 000001-Deploy")));
        monitor().Timer2_Timer();
        QCOMPARE(column(2), QStringList{"Waiting"});
    }
};

QTEST_MAIN(TestEndToEndSubmission)
#include "test_end_to_end_submission.moc"
