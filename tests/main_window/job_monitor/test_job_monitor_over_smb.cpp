// The job monitor over a real SMB share: a refresh that removes the shown job while its
// long report loads, and the connection check of a user node without stored credentials.

#include "job_monitor_harness.h"
#include "samba_server.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qv;

namespace {

// The job monitor harness with SRV served by a Samba server of the test's own: the
// simulated queue server plays on the folder smbd shares, `ShareMap` sends SRV there and
// the program's own backend serves every share call. ANNA of CORP is the Samba account.
struct SmbJobMonitor : test::JobMonitorHarness
{
    static inline const QString Password = QStringLiteral("Secret-42");
    static inline const QString Logon = QStringLiteral("CORP\\ANNA");

    peer::SambaServer samba;
    bool started = false;

    SmbJobMonitor()
    {
        started = samba.start(QStringLiteral("anna"), Password, QStringLiteral("CORP"));
        if (!started)
            return;
        backend.setLogonGuard(nullptr);
        server = std::make_unique<peer::SimServer>(samba.shareFolder());
        server->setUp();
        server->addAccount({QStringLiteral("ANNA"), QStringLiteral("CORP"), Password, true});
        SaveRegSetting(QStringLiteral("ShareMap"), QStringLiteral("SRV"), samba.location());
        ShareBackend::setInstance(nullptr);
    }

    ~SmbJobMonitor() override
    {
        samba.freeze(false);
        for (const ShareConnection &c : ShareBackend::instance().connections())
            ShareBackend::instance().disconnect(c.server, true);
    }

    QString why() const { return QStringLiteral("the Samba server could not be started: ") + samba.error(); }
};

// A report of `lines` numbered lines, as a step that logs every file it touched writes.
QByteArray longReport(int lines)
{
    QByteArray bytes;
    for (int i = 1; i <= lines; ++i)
        bytes += "Copied file " + QByteArray::number(i).rightJustified(8, '0') + "\r\n";
    return bytes;
}

} // namespace

class TestJobMonitorOverSmb : public QObject
{
    Q_OBJECT

    std::unique_ptr<SmbJobMonitor> h;

private Q_SLOTS:
    void init()
    {
        h = std::make_unique<SmbJobMonitor>();
        QVERIFY2(h->started, qPrintable(h->why()));
    }
    void cleanup() { h.reset(); }

    void theShownJobRemovedWhileItsLongReportLoadsShowsTheNextJob()
    {
        // Two jobs of one task; the older one's report is long enough to load in slices.
        const QString older = h->addJob(QStringLiteral("Nightly"), QStringLiteral("Completed"));
        const QString newer = h->addJob(QStringLiteral("Nightly"), QStringLiteral("Completed"));
        const QString taskFolder =
            h->server->taskFolder(QStringLiteral("CORP"), QStringLiteral("ANNA"), QStringLiteral("Nightly"));
        QFile report(taskFolder + u'/' + older + QStringLiteral("/Nightly.txt"));
        QVERIFY(report.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(report.write(longReport(300000)) > ReportView::AtOnceBytes);
        report.close();

        RememberProfile(QStringLiteral("SRV/\\CORP/\\ANNA"));
        QCOMPARE(ShareBackend::instance().connect(QStringLiteral("SRV"), SmbJobMonitor::Password, SmbJobMonitor::Logon),
                 0);
        h->buildTree();
        h->monitor->clickNode(test::JobMonitorHarness::UserKey);
        const QString task = h->taskKey(QStringLiteral("Nightly"));
        h->monitor->clickNode(task);
        JobListModel &list = h->state->jobList();
        QCOMPARE(list.rowCount(), 2);
        const int olderRow = list.text(0, 1) == older ? 0 : 1;
        h->monitor->clickRow(olderRow);
        ReportView *viewer = h->controls.RichTXT;
        QVERIFY(viewer->isLoading());
        QVERIFY(viewer->toPlainText().endsWith(QStringLiteral("Copied file 00300000\n")));

        // The next slice's read waits for a server that does not answer; meanwhile the
        // job goes on the server and the refresh tick lists the task folder again.
        int ticks = 0;
        QTimer::singleShot(0, h->monitor, [&] {
            h->samba.freeze(false);
            QVERIFY(QDir(taskFolder + u'/' + older).removeRecursively());
            h->monitor->Timer2_Timer();
            ++ticks;
        });
        h->samba.freeze(true);
        viewer->loadNextSlice();
        QTRY_COMPARE(ticks, 1);
        QTRY_VERIFY(!viewer->isLoading());

        // The remaining job is the current row and its report is shown, whole.
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.text(0, 1), newer);
        QCOMPARE(h->monitor->selectedRow(), 0);
        QCOMPARE(viewer->toPlainText(),
                 QStringLiteral("Task Nightly (%1)\nStatus: Completed\n").arg(newer));
        QVERIFY(h->prompts.messages().isEmpty());
    }

    void theConnectionCheckWithoutStoredCredentialsOpensThePasswordDialog()
    {
        h->addJob(QStringLiteral("Nightly"), QStringLiteral("Completed"));
        // A fresh start: ANNA's connection is remembered, the share is not connected.
        RememberProfile(QStringLiteral("SRV/\\CORP/\\ANNA"));
        h->buildTree();
        QCOMPARE(ShareBackend::instance().connectionCount(QStringLiteral("SRV")), 0);

        QStringList dialogs;
        h->monitor->setDialogRunner([&](QDialog &dialog) {
            dialogs << dialog.objectName();
            auto *user = dialog.findChild<QLineEdit *>(QStringLiteral("Text1"));
            auto *password = dialog.findChild<QLineEdit *>(QStringLiteral("Text2"));
            QVERIFY(user && password);
            QCOMPARE(user->text(), SmbJobMonitor::Logon);
            password->setText(SmbJobMonitor::Password);
            dialog.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        });
        h->monitor->clickNode(test::JobMonitorHarness::UserKey);

        // The server refused the logon without a password: the dialog asked for it, and
        // the password typed there connected the share.
        QCOMPARE(h->prompts.messageTexts(), QStringList());
        QCOMPARE(dialogs, QStringList{QStringLiteral("QVServPassRequest")});
        QVERIFY(h->ServerShareConnected());
        QCOMPARE(ShareBackend::instance().connectionCount(QStringLiteral("SRV")), 1);
        QCOMPARE(h->state->jobTree().childKeys(test::JobMonitorHarness::UserKey),
                 QStringList{h->taskKey(QStringLiteral("Nightly"))});
    }
};

QTEST_MAIN(TestJobMonitorOverSmb)
#include "test_job_monitor_over_smb.moc"
