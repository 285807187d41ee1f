// A whole submission over a real SMB share: the credential and task-folder requests,
// the task folder made by the server, the task's file copied into it, and the task file
// queued in `$InQ` under its final name only, then taken by the server as a job.

#include "core/task_records.h"
#include "core/text_scramblers.h"
#include "fixed_clock.h"
#include "hand_over_records.h"
#include "platform/share_backend.h"
#include "platform/smb/smb_share_backend.h"
#include "server_link/job_submiter.h"
#include "server_link/submit_stages.h"
#include "share_folder_watch.h"
#include "smb_link_fixture.h"
#include "test_files.h"

#include <QDir>
#include <QLabel>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/inotify.h>

using namespace qv;

class TestSubmissionOverSmb : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::SmbLinkFixture> f;
    QTemporaryDir m_local;

    // The task Build as the task editor hands it over, with one file to copy.
    void handOver()
    {
        GeneralRecord g = test::buildTaskGeneral(
            test::SmbLinkFixture::User,
            handOverPasswordText(ScrambleText(test::SmbLinkFixture::Password.toLatin1(), u"E")), test::SmbLinkFixture::Domain);
        g.NumberSteps = 1;
        g.NumberTaskFiles = 1;
        g.NumberEnviron = 0;
        SubmitGeneral = g;
        const StepRecord s = test::buildTaskStep(QStringLiteral("Compile"), QStringLiteral("make all"),
                                                 QStringLiteral("C:\\Build"), QStringLiteral("4"), QStringLiteral("3"));
        SubmitSteps = {s};
        SubmitFiles = {{m_local.path() + QStringLiteral("/build.cfg"), QString(), QStringLiteral("1")}};
        SubmitEnviron.clear();
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::SmbLinkFixture>();
        QVERIFY2(f->started, qPrintable(f->why()));
        QVERIFY(test::writeAll(m_local.path() + QStringLiteral("/build.cfg"), QByteArray(150'000, 'c') + "end\n"));
        handOver();
    }
    void cleanup()
    {
        f.reset();
        SubmitGeneral = GeneralRecord();
        SubmitSteps.clear();
        SubmitFiles.clear();
        SubmitEnviron.clear();
    }

    void aWholeSubmissionOverSmb()
    {
        test::FixedClock clock(QDateTime(QDate(2026, 12, 17), QTime(8, 15, 30)));
        test::FixedRandom random(7);
        // What lies in $InQ at every wait, before the server takes it (seen on the
        // server's side, in the folder Samba shares).
        QSet<QString> seen;
        const QString inQ = f->srvFolder() + QStringLiteral("/$InQ");
        // How each name came to be there: a task file half written must never be seen
        // under its final name, not even for an instant between two waits.
        peer::ShareFolderWatch watch(inQ);
        QVERIFY2(watch.isWatching(), qPrintable(inQ));
        f->waiter.onWait = [&](int, int) {
            for (const QString &name : QDir(inQ).entryList(QDir::Files | QDir::Hidden))
                seen << name;
            f->server->tick();
        };

        JobSubmiter dialog;
        QVERIFY(dialog.Submit());
        QCOMPARE(f->prompts.messageTexts(), QStringList());
        // The server's next round takes the task file.
        f->waiter.onWait(0, 0);

        // The requests: credentials, then the task folder.
        const QString log = f->server->log().join(u'\n');
        QVERIFY2(log.contains(QStringLiteral("CREDENTIALS ") + test::SmbLinkFixture::User), qPrintable(log));
        QVERIFY2(log.contains(QLatin1String("DIRECTORY")), qPrintable(log));
        QVERIFY2(log.contains(QLatin1String("SUBMIT Build")), qPrintable(log));

        // The task folder on the share, with the copied file whole (seen on the server's
        // side: the submission ends its connection).
        QVERIFY(QFileInfo(f->server->taskFolder(test::SmbLinkFixture::Domain, test::SmbLinkFixture::User,
                                                QStringLiteral("Build")))
                    .isDir());
        QCOMPARE(ShareBackend::instance().connectionCount(QStringLiteral("SRV")), 0);
        QCOMPARE(test::readAll(f->server->taskFolder(test::SmbLinkFixture::Domain, test::SmbLinkFixture::User,
                                                     QStringLiteral("Build"))
                               + QStringLiteral("/build.cfg")),
                 test::readAll(m_local.path() + QStringLiteral("/build.cfg")));

        // The queued task file: only ever under its final name, and taken as a job.
        QStringList taskFiles;
        for (const QString &name : std::as_const(seen))
            if (!name.endsWith(QLatin1String(".urf"), Qt::CaseInsensitive))
                taskFiles << name;
        QCOMPARE(taskFiles.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^WS1-QVTEST-QVSMBTEST-Build-\\d+\\.qvf$"))
                     .match(taskFiles.first())
                     .hasMatch(),
                 qPrintable(taskFiles.first()));
        QVERIFY2(watch.arrivedByRename(taskFiles.first()), qPrintable(taskFiles.first()));
        QVERIFY2(watch.howNameAppeared(taskFiles.first()).isEmpty(),
                 qPrintable(watch.howNameAppeared(taskFiles.first())));
        QVERIFY(QFileInfo::exists(f->server->taskFolder(test::SmbLinkFixture::Domain, test::SmbLinkFixture::User,
                                                        QStringLiteral("Build"))
                                  + QStringLiteral("/000001/Info.pmi")));
        QVERIFY(QDir(inQ).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // The task file was moved into the queue and the answer to the move was lost: the
    // submission told the user the task could not be placed, and submitting it again
    // ran the job twice. It looks at the queue once the server answers and says what
    // it found.
    void aQueuedTaskWhoseAnswerWasLostIsReportedSubmittedOnce()
    {
        test::FixedClock clock(QDateTime(QDate(2026, 12, 17), QTime(8, 15, 30)));
        test::FixedRandom random(7);
        // The program's own SMB backend, whose helper loses the answer of the rename
        // onto the queued ".qvf" name.
        const QString fired = m_local.filePath(QStringLiteral("answer-lost"));
        SmbShareBackend backend(
            [this](const QString &) { return SmbLocation{f->samba.host(), f->samba.port()}; },
            {QStringLiteral(QV_FAULTY_SMB_HELPER), {QStringLiteral("rename-lost"), QStringLiteral(".qvf"), fired}});
        ShareBackend::setInstance(&backend);
        const auto restore = qScopeGuard([&backend] {
            for (const ShareConnection &c : backend.connections())
                backend.disconnect(c.server, true);
            ShareBackend::setInstance(nullptr);
        });
        const QString inQ = f->srvFolder() + QStringLiteral("/$InQ");
        peer::ShareFolderWatch watch(inQ);
        QVERIFY2(watch.isWatching(), qPrintable(inQ));

        JobSubmiter dialog;
        QVERIFY(dialog.Submit());
        QVERIFY2(QFile::exists(fired), "the answer of the move into the queue was not lost");
        QCOMPARE(f->prompts.messageTexts(), QStringList());
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("Label1"))->text(),
                 QStringLiteral("Task was submitted successfully!"));

        // One task file came into the queue, and the server takes it as one job.
        QStringList queued;
        for (const peer::ShareFolderWatch::Event &e : watch.events())
            if ((e.mask & IN_MOVED_TO) && e.name.endsWith(QLatin1String(".qvf")))
                queued << e.name;
        QCOMPARE(queued.size(), 1);
        f->waiter.onWait(0, 0);
        const QString taskFolder =
            f->server->taskFolder(test::SmbLinkFixture::Domain, test::SmbLinkFixture::User, QStringLiteral("Build"));
        QVERIFY(QFileInfo::exists(taskFolder + QStringLiteral("/000001/Info.pmi")));
        QVERIFY(!QFileInfo::exists(taskFolder + QStringLiteral("/000002")));
        QVERIFY(QDir(inQ).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
};

QTEST_MAIN(TestSubmissionOverSmb)
#include "test_submission_over_smb.moc"
