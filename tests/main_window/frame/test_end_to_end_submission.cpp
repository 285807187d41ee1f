// A task's road from the logon to a held and resumed job, against the simulated server:
// logon, a task composed in a real task window, the main window's Submit Task with the
// submission dialog, the job folder on the server, the job list at its next refresh tick,
// Hold and Resume.

#include "core/task_records.h"
#include "job_monitor_fixture.h"
#include "main_window/frame/main_menus.h"
#include "main_window/frame/program_windows.h"
#include "main_window/job_monitor/task_commands.h"
#include "platform/ansi_codec.h"
#include "server_link/job_submiter.h"
#include "server_link/logon_dialog.h"
#include "server_link/submit_dialog.h"
#include "task_controls/vor_step.h"
#include "task_editor/general_page.h"
#include "task_editor/steps_page.h"
#include "task_editor/tab_step.h"
#include "task_editor/task_files_list.h"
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

class TestEndToEndSubmission : public test::JobMonitorTest
{
    Q_OBJECT

    ProgramChildWindows m_windows;
    ProgramTaskDialogs m_dialogs;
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

private Q_SLOTS:
    // Every test runs on the mapped folders and again with the share reached only
    // through the backend's file calls, as a share over the network is.
    void initTestCase_data() { test::addShareAccessRows(); }

    void init()
    {
        f = std::make_unique<test::JobMonitorFixture>();
        f->load();
        w().setChildWindowFactory(&m_windows);
        w().taskCommands().setDialogs(&m_dialogs);
        QVERIFY(test::writeAll(m_local.filePath(QStringLiteral("deploy.cmd")), "xcopy build out\r\n"));
    }

    void cleanup()
    {
        setSubmitDialogRunner({});
        f.reset();
        SubmitGeneral = GeneralRecord();
        SubmitSteps.clear();
        SubmitFiles.clear();
    }

    void fromLogonToResume()
    {
        // ---- logon and a new task window ------------------------------------------------
        f->services.onLogon = [this](QWidget *owner) { return logOn(owner); };
        w().LoadNewJob();
        auto *task = qobject_cast<TabStep *>(w().ActiveForm());
        QVERIFY(task);
        QCOMPARE(task->UserName, QStringLiteral("ANNA"));

        // ---- the task: one step that runs a file copied with it --------------------------
        task->Frame1->Text1->setText(QStringLiteral("Deploy"));
        task->Frame2->stepAt(0)->setStepName(QStringLiteral("Copy"));
        task->Frame2->stepAt(0)->setPMCommand(QStringLiteral("deploy.cmd"));
        task->Frame2->stepAt(0)->setPMExecute(3);
        QVERIFY(task->Frame2->files->addFiles({m_local.filePath(QStringLiteral("deploy.cmd"))}));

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
        // The hand-over keeps the queue path found and the password's scrambled form.
        QCOMPARE(SubmitGeneral.ServerPath, f->server->queueRoot());
        QCOMPARE(AnsiCodec::instance().encode(SubmitGeneral.Password), task->Password);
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
