// The job monitor from logon to refresh against the simulated server on a temporary
// share: the logon's request and what it leaves behind, the tree, the job list, the
// report tabs, refresh ticks and the password-required dialog.

#include "core/common_helpers.h"
#include "core/settings_store.h"
#include "core/text_scramblers.h"
#include "job_monitor_fixture.h"
#include "main_window/job_monitor/job_reports.h"
#include "main_window/frame/main_panes.h"
#include "main_window/job_monitor/report_view.h"
#include "platform/ansi_codec.h"
#include "server_link/job_list_model.h"
#include "server_link/job_tree_model.h"
#include "server_link/logon_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using namespace qv;

class TestEndToEndJobMonitor : public test::JobMonitorTest
{
    Q_OBJECT

    QStringList nodeTexts(const QString &key)
    {
        QStringList texts;
        for (const QString &child : tree().childKeys(key))
            texts << tree().text(child);
        return texts;
    }
    QString viewerAtTab(int index)
    {
        p().JobTab->setCurrentIndex(index); // as the user's click on the tab
        return p().RichTXT->toPlainText();
    }

    // The logon dialog as the main window shows it before a new task: the user types
    // anna, corp, SRV and the password, the server checks the credentials.
    bool logOn(QWidget *owner)
    {
        frmLogin dialog(owner);
        dialog.show();
        dialog.findChild<QComboBox *>(QStringLiteral("ImageCombo1"))->setEditText(QStringLiteral("anna"));
        dialog.findChild<QComboBox *>(QStringLiteral("ImageCombo2"))->setEditText(QStringLiteral("corp"));
        dialog.findChild<QComboBox *>(QStringLiteral("ImageCombo3"))->setEditText(QStringLiteral("SRV"));
        dialog.findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("secret"));
        if (!dialog.findChild<QCheckBox *>(QStringLiteral("Check1"))->isChecked())
            return false;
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
        f->addJob(QStringLiteral("Nightly"), QStringLiteral("Finished"), 2, 2);
        f->addJob(QStringLiteral("Nightly"), QStringLiteral("Failed - RC 8"), 2, 1);
        f->addJob(QStringLiteral("Weekly"), QStringLiteral("Waiting"), 1, 0);
        f->load();
    }
    void cleanup() { f.reset(); }

    void fromLogonToRefresh()
    {
        // ---- logon: the credential request as the server reads it ------------------------
        QByteArray request;
        f->waiter.onWait = [&](int, int) {
            QDirIterator in(f->server->folder() + QStringLiteral("/$InQ"), {QStringLiteral("*.urf")}, QDir::Files);
            if (request.isEmpty() && in.hasNext()) {
                QFile file(in.next());
                QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("CORP-WS1-ANNA.urf"));
                QVERIFY(file.open(QIODevice::ReadOnly));
                request = file.readAll();
            }
            f->server->tick();
        };
        f->services.onLogon = [this](QWidget *owner) { return logOn(owner); };
        QVERIFY(f->services.showLogonDialog(&w()));
        QVERIFY(w().LOGOK());

        const QRegularExpression line(QStringLiteral(
            "^\"CREDENTIALS\",\"ANNA\",\"([0-9A-F]+)\",\"CORP\",\"CORP-WS1-ANNA\\.urr\"\r\n$"));
        const QRegularExpressionMatch m = line.match(QString::fromLatin1(request));
        QVERIFY2(m.hasMatch(), request.constData());
        // The password travels scrambled, never plain.
        QVERIFY(!request.contains("secret"));
        QCOMPARE(AnsiCodec::instance().decode(ScrambleText(HexDecode(m.captured(1)), u"D")),
                 QStringLiteral("secret"));

        const LogonSession &session = LogonSession::current();
        QCOMPARE(session.LogonUser, QStringLiteral("ANNA"));
        QCOMPARE(session.LogonDomain, QStringLiteral("CORP"));
        QCOMPARE(session.LogonServer, QStringLiteral("SRV"));
        QCOMPARE(session.LogonServerRoot, f->server->queueRoot());
        QCOMPARE(AnsiCodec::instance().decode(ScrambleText(session.LogonPassword, u"D")), QStringLiteral("secret"));
        QStringList profiles;
        for (const RegValue &v : GetAllRegSettings(RegSection::Profiles))
            profiles << v.name;
        QCOMPARE(profiles, QStringList{QStringLiteral("SRV/\\CORP/\\ANNA")});

        // ---- the tree: server, user and task folders ------------------------------------
        monitor().clickNode(JobTreeModel::RootKey);
        QCOMPARE(nodeTexts(JobTreeModel::RootKey), QStringList{QStringLiteral("SRV(CORP)")});
        QCOMPARE(nodeTexts(test::JobMonitorFixture::ServerKey), QStringList{QStringLiteral("ANNA")});
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        QCOMPARE(nodeTexts(test::JobMonitorFixture::UserKey), (QStringList{"Nightly", "Weekly"}));

        // ---- the jobs of a task folder ---------------------------------------------------
        const QString nightly = f->taskKey(QStringLiteral("Nightly"));
        monitor().clickNode(nightly);
        QCOMPARE(column(1), (QStringList{"000002", "000001"}));
        QCOMPARE(column(0), (QStringList{"Nightly", "Nightly"}));
        QCOMPARE(column(2), (QStringList{"Failed - RC 8", "Finished"}));
        QCOMPARE(list().key(0), QStringLiteral("000002-Nightly"));
        QVERIFY(list().isRed(0));
        QVERIFY(!list().isRed(1));
        QCOMPARE(list().headerText(2), QStringLiteral("Task Status"));
        QCOMPARE(p().StatusPanel1->text(), QStringLiteral("2 object(s)"));
        QCOMPARE(p().StatusPanel2->text(), nightly);
        QCOMPARE(p().Label9->text(), QStringLiteral("Quorvane Server: SRV"));
        QVERIFY(w().Timer2()->isActive());

        // ---- the report tabs of the first job --------------------------------------------
        QStringList captions;
        for (int i = 0; i < w().reports().tabCount(); ++i)
            captions << w().reports().tabCaption(i);
        QCOMPARE(captions, (QStringList{"Task Report", "Diagnostic", "Step 1", "Step 2"}));
        QCOMPARE(p().RichTXT->toPlainText(), QStringLiteral("Task Nightly (000002)\nStatus: Failed - RC 8\n"));
        QCOMPARE(viewerAtTab(1), QStringLiteral("No diagnostics.\n"));
        QCOMPARE(viewerAtTab(3), QStringLiteral("Output of step 2\n"));
        monitor().clickRow(1);
        QCOMPARE(p().RichTXT->toPlainText(), QStringLiteral("Task Nightly (000001)\nStatus: Finished\n"));

        // ---- a refresh tick follows added, changed and vanished jobs ---------------------
        const QString added = f->addJob(QStringLiteral("Nightly"), QStringLiteral("Running"), 2, 1);
        QCOMPARE(added, QStringLiteral("000004"));
        QVERIFY(f->server->setJobStatus(QStringLiteral("000001-Nightly"), QStringLiteral("Held")));
        QVERIFY(QDir(f->taskFolder(QStringLiteral("Nightly")) + QStringLiteral("/000002")).removeRecursively());
        monitor().Timer2_Timer();
        QCOMPARE(column(1), (QStringList{"000004", "000001"}));
        QCOMPARE(column(2), (QStringList{"Running", "Held"}));
        QVERIFY(!list().isRed(0) && !list().isRed(1));
        QCOMPARE(p().StatusPanel1->text(), QStringLiteral("2 object(s)"));
        QVERIFY(w().Timer2()->isActive());
        // The tick leaves the tabs of the row last clicked alone.
        QCOMPARE(p().RichTXT->toPlainText(), QStringLiteral("Task Nightly (000001)\nStatus: Finished\n"));
        QCOMPARE(w().reports().tabKey(0), nightly + QStringLiteral("\\000001\\Nightly.txt"));

        // ---- Hold of the selected job: the next tick shows its new state ------------------
        monitor().clickRow(0); // 000004, running
        w().menus().item(QStringLiteral("mnuJobHold"))->trigger();
        QCOMPARE(column(2), (QStringList{"Running", "Held"})); // the list waits for its tick
        f->server->tick();
        QVERIFY(f->server->log().contains(QStringLiteral("Hold 000004-Nightly")));
        monitor().Timer2_Timer();
        QCOMPARE(column(2), (QStringList{"Held", "Held"}));

        // ---- a refused share logon asks for the password ---------------------------------
        f->server->setNeedsConnection(true);
        DisconnectServerShare(QStringLiteral("SRV"), true);
        QStringList dialogSteps;
        monitor().setDialogRunner([&](QDialog &dialog) {
            dialogSteps << dialog.findChild<QLineEdit *>(QStringLiteral("Text1"))->text();
            auto *password = dialog.findChild<QLineEdit *>(QStringLiteral("Text2"));
            auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("Command1"));
            password->setText(QStringLiteral("wrong"));
            ok->click();
            dialogSteps << (dialog.result() == QDialog::Accepted ? QStringLiteral("accepted") : QStringLiteral("open"));
            password->setText(QStringLiteral("secret"));
            ok->click();
            dialogSteps << (dialog.result() == QDialog::Accepted ? QStringLiteral("accepted") : QStringLiteral("open"));
        });
        f->prompts.clear();
        monitor().clickNode(f->taskKey(QStringLiteral("Weekly")));
        QCOMPARE(dialogSteps, (QStringList{"CORP\\ANNA", "open", "accepted"}));
        QCOMPARE(f->prompts.messageTexts(), QStringList{GetSystemErrorText(1326)});
        QVERIFY(w().ServerShareConnected());
        QCOMPARE(f->backend.connectionCount(QStringLiteral("SRV")), 1);
        QCOMPARE(column(0), QStringList{"Weekly"});
        QCOMPARE(p().RichTXT->toPlainText(), QStringLiteral("Task Weekly (000003)\nStatus: Waiting\n"));
    }
};

QTEST_MAIN(TestEndToEndJobMonitor)
#include "test_end_to_end_job_monitor.moc"
