/*
 * Feeds request and task files to the simulated server and checks the folders, job files and log
 * entries that come out. The test sets the pace: tick() handles what lies in $InQ, advanceJobs()
 * moves the jobs on, and controlJob() acts on a single job. Jobs are read back through the
 * client's own ListJobsOfProject(), so both sides must agree on the format of the job files.
 */
#include "server_link/job_list_model.h"
#include "server_link/job_loaders.h"
#include "server_link/job_monitor_view.h"
#include "server_link/request_files.h"
#include "server_link/server_paths.h"
#include "server_link_fixture.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace qv;

// The simulated server itself: what the workstation's end-to-end tests rely on.
class TestSimulatedServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void directoryRequestMakesTheTaskFolderWithItsControlFile()
    {
        test::ServerLinkFixture f;
        WriteDirectoryRequest(ShareRoot(QStringLiteral("SRV")), f.server->queueRoot(), QStringLiteral("Build"),
                              QStringLiteral("JOE"), QStringLiteral("ACME"));
        // tick() returns the number of files it handled.
        QCOMPARE(f.server->tick(), 1);
        // The folders nest the other way round from the request's name: Dir-Build-JOE-ACME becomes
        // ACME/JOE/Build.
        QVERIFY(QFile::exists(f.srvFolder() + QStringLiteral("/ACME/JOE/Build/Quorvane.ctf")));
        QVERIFY(!QFile::exists(f.srvFolder() + QStringLiteral("/$InQ/Dir-Build-JOE-ACME.urf"))); // consumed
        QCOMPARE(f.server->log(), (QStringList{QStringLiteral("DIRECTORY 1"), QStringLiteral("DIRECTORY 2"),
                                               QStringLiteral("DIRECTORY 3")}));
    }

    void directoryOutsideTheQueueIsRefused()
    {
        test::ServerLinkFixture f;
        // This path begins with a queue folder, but its two upward steps end at D:\x. A check of
        // the beginning alone would let it through.
        QVERIFY(!f.server->makeTaskFolder(QStringLiteral("D:\\QUORVANE\\JQ\\..\\..\\x"), QStringLiteral("1")));
        QVERIFY(!f.server->makeTaskFolder(QStringLiteral("E:\\Other\\x"), QStringLiteral("1")));
        QVERIFY(!QDir(f.dir.path() + QStringLiteral("/x")).exists());
    }

    void submittedTaskBecomesAListedJob()
    {
        test::ServerLinkFixture f;
        // The task's fields decide which files the job gets: two steps give Step1.txt and
        // Step2.txt, and the report name gives BuildReport.txt.
        const QByteArray task = "Quorvane File Version 1.0\r\n<QUORVANE>\r\n<GENERAL>\r\n"
                                "\t<TASKNAME>Build</TASKNAME>\r\n\t<USER>JOE</USER>\r\n\t<PASSWORD>00</PASSWORD>\r\n"
                                "\t<DOMAIN>ACME</DOMAIN>\r\n\t<TASKREPORTFILE>BuildReport</TASKREPORTFILE>\r\n"
                                "\t<NUMBERSTEPS>2</NUMBERSTEPS>\r\n</GENERAL>\r\n</QUORVANE>\r\n";
        QVERIFY(test::writeAll(f.srvFolder() + QStringLiteral("/$InQ/WS1-ACME-JOE-Build-17.qvf"), task));
        QCOMPARE(f.server->tick(), 1);
        const QString job = f.srvFolder() + QStringLiteral("/ACME/JOE/Build/000001");
        for (const char *name : {"Info.pmi", "BuildReport.txt", "Diag1.txt", "Step1.txt", "Step2.txt"})
            QVERIFY2(QFile::exists(job + u'/' + QLatin1String(name)), name);

        JobMonitorState monitor;
        // The last listed folder is kept outside the monitor, so it is cleared to start without a
        // trace of earlier listings.
        setLastJobListFolder(QString());
        // The path says BUILD while the folder on disk is Build, so the lookup must ignore case
        // even on a file system that does not.
        QVERIFY(ListJobsOfProject(monitor, QStringLiteral("\\\\SRV\\$JQ\\ACME\\JOE\\BUILD")));
        QCOMPARE(monitor.jobList().rowCount(), 1);
        // The key joins the job number and the task name; controlJob() below takes it in the same
        // form.
        QCOMPARE(monitor.jobList().key(0), QStringLiteral("000001-Build"));
        QCOMPARE(monitor.jobList().text(0, 2), QStringLiteral("Waiting"));
        QCOMPARE(monitor.jobList().text(0, 3), QStringLiteral("Step 0 Of 2"));
        QCOMPARE(monitor.jobList().text(0, 10), QStringLiteral("BuildReport"));

        // The job moves on by one step before it is held, which is why the list then shows both
        // Held and Step 1 Of 2.
        f.server->advanceJobs();
        QVERIFY(f.server->controlJob(QStringLiteral("Hold"), QStringLiteral("000001-Build")));
        // The monitor shows the state of its last listing, so the jobs are listed again after the
        // change.
        QVERIFY(ListJobsOfProject(monitor, QStringLiteral("\\\\SRV\\$JQ\\ACME\\JOE\\BUILD")));
        QCOMPARE(monitor.jobList().text(0, 2), QStringLiteral("Held"));
        QCOMPARE(monitor.jobList().text(0, 3), QStringLiteral("Step 1 Of 2"));
        // The task name is right but there is no job with this number, so the command is refused.
        QVERIFY(!f.server->controlJob(QStringLiteral("Hold"), QStringLiteral("000009-Build")));
    }

    void requestsAreConsumedAndOddOnesLogged()
    {
        test::ServerLinkFixture f;
        // This record has two fields, where the client writes five. It is logged as bad, yet still
        // counted and removed, so the next tick does not meet it again.
        QVERIFY(test::writeAll(f.srvFolder() + QStringLiteral("/$InQ/x.urf"), QByteArrayLiteral("\"Hold\",\"1-T\"\r\n")));
        QCOMPARE(f.server->tick(), 1);
        QCOMPARE(f.server->log(), QStringList{QStringLiteral("BAD x.urf")});
        QVERIFY(QDir(f.srvFolder() + QStringLiteral("/$InQ")).entryList(QDir::Files).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSimulatedServer)
#include "test_simulated_server.moc"
