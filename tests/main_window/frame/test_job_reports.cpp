// The report tabs under the job list: which tabs a job row gets, what the viewer shows
// for each, and that names from a job's Info.pmi never lead outside its job folder.

#include "job_monitor_fixture.h"
#include "main_window/job_monitor/job_reports.h"
#include "main_window/frame/main_panes.h"
#include "main_window/job_monitor/report_view.h"
#include "server_link/job_list_model.h"
#include "test_files.h"

#include <QTabWidget>
#include <QTest>

#include <sys/stat.h>
#include <QTextEdit>
#include <QToolButton>

using namespace qv;

namespace {
// With the C++ escapes undone this is \\SRV\$JQ\CORP\ANNA\NIGHTLY. init() sets it as the current
// user folder and the expected report paths start with it, while the files themselves are written
// under f->taskFolder("Nightly").
const QString Folder = QStringLiteral("\\\\SRV\\$JQ\\CORP\\ANNA\\NIGHTLY");
}

// Each test puts a row in the job list with addRow(), calls the row click handler directly and
// reads the result back from the tabs and the RichTXT viewer. The reports a test needs are written
// first, because the click already reads the task report.
class TestJobReports : public test::JobMonitorTest
{
    Q_OBJECT

    JobReports &reports() { return f->window->reports(); }

    QStringList captions()
    {
        QStringList texts;
        for (int i = 0; i < reports().tabCount(); ++i)
            texts << reports().tabCaption(i);
        return texts;
    }

    // A row as the loader makes it from an Info.pmi; the job folder itself is made by
    // the test where it needs files in it.
    int addRow(const QString &taskId, const QString &progress, const QString &reportFile)
    {
        // The row's key is the task ID plus "-Nightly", such as "000004-Nightly". The returned
        // index is what ListView2_ItemClick() takes.
        const int row = list().addRow(taskId + QStringLiteral("-Nightly"), QStringLiteral("Nightly"), QStringLiteral("task"));
        // Column 1 is the task ID that names the job folder, column 3 the progress text that gives
        // the number of step tabs, and column 10 the report name without its ".txt".
        list().setText(row, 1, taskId);
        list().setText(row, 3, progress);
        list().setText(row, 10, reportFile);
        return row;
    }

    QString jobFolder(const QString &taskId) { return f->taskFolder(QStringLiteral("Nightly")) + u'/' + taskId; }

    void writeReport(const QString &taskId, const QString &name, const QByteArray &bytes)
    {
        // The folder is taken from the whole file path and not from the task ID alone, so a name
        // such as "Sub/Nested.txt" gets its subfolder too. A failed check leaves just this helper:
        // the calling test is marked as failed but runs on.
        QVERIFY(QDir().mkpath(QFileInfo(jobFolder(taskId) + u'/' + name).path()));
        QVERIFY(test::writeAll(jobFolder(taskId) + u'/' + name, bytes));
    }

private Q_SLOTS:
    // Every test runs on the mapped folders and again with the share reached only
    // through the backend's file calls, as a share over the network is.
    void initTestCase_data() { test::addShareAccessRows(); }

    void init()
    {
        // A new window for each test and data row, so that list rows and tabs from one cannot show
        // up in the next.
        f = std::make_unique<test::JobMonitorFixture>();
        f->load();
        w().setCurUser(Folder);
        QDir().mkpath(f->taskFolder(QStringLiteral("Nightly")));
    }
    void cleanup() { f.reset(); }

    // The count is the whole number after "Of", with blanks around it ignored. "Of" is matched
    // with its capital, and text that gives no usable number means no step tabs instead of an
    // error.
    void stepCount_data()
    {
        QTest::addColumn<QString>("progress");
        QTest::addColumn<int>("steps");
        QTest::newRow("running") << "Step 2 Of 5" << 5;
        QTest::newRow("blanks around") << "Step 1 Of  7 " << 7;
        QTest::newRow("no Of") << "Waiting" << 0;
        QTest::newRow("lower-case of") << "Step 1 of 5" << 0;
        QTest::newRow("not a number") << "Step 1 Of many" << 0;
        QTest::newRow("ends with Of") << "Step 1 Of " << 0;
        QTest::newRow("negative") << "Step 1 Of -4" << 0;
        // 2000000 fits an int and is cut to the cap. The next row's number fits no integer type,
        // so it counts as unreadable and gives 0, not the cap.
        QTest::newRow("capped") << "Step 1 Of 2000000" << MaxReportStepTabs;
        QTest::newRow("beyond any integer") << "Step 1 Of 99999999999999999999999" << 0;
    }
    void stepCount()
    {
        QFETCH(QString, progress);
        QFETCH(int, steps);
        QCOMPARE(ReportStepCount(progress), steps);
    }

    void tabsAndPaths()
    {
        const QList<ReportTab> tabs = JobReportTabs(Folder, QStringLiteral("000007"), QStringLiteral("Nightly"), 2);
        // Two fixed tabs come before the steps, so 2 steps make 4 tabs and step n sits at index n
        // + 1: "Step 1" at 2, "Step 2" at 3.
        QCOMPARE(tabs.size(), 4);
        const QString job = Folder + QStringLiteral("\\000007\\");
        QCOMPARE(tabs[0].caption, QStringLiteral("Task Report"));
        QCOMPARE(tabs[0].path, job + QStringLiteral("Nightly.txt"));
        QCOMPARE(tabs[1].caption, QStringLiteral("Diagnostic"));
        QCOMPARE(tabs[1].path, job + QStringLiteral("Diag1.txt"));
        QCOMPARE(tabs[2].caption, QStringLiteral("Step 1"));
        QCOMPARE(tabs[3].path, job + QStringLiteral("Step2.txt"));
        for (const ReportTab &t : tabs)
            QVERIFY(t.readable);
    }

    void namesFromInfoFileMustBeOneComponent_data()
    {
        QTest::addColumn<QString>("taskId");
        QTest::addColumn<QString>("reportFile");
        QTest::addColumn<QList<bool>>("readable"); // task report, diagnostic, step 1
        QTest::newRow("plain") << "000001" << "Nightly" << QList<bool>{true, true, true};
        // An empty report name stays readable: the file is then ".txt", which is still one name
        // inside the job folder.
        QTest::newRow("empty report name") << "000001" << "" << QList<bool>{true, true, true};
        // A bad report name bars the task report alone, since the names of the diagnostic and step
        // files do not come from the row.
        QTest::newRow("report name climbs") << "000001" << "..\\..\\Secret" << QList<bool>{false, true, true};
        QTest::newRow("report name with slash") << "000001" << "Sub/Nested" << QList<bool>{false, true, true};
        // The task ID is a part of each path, so a bad one bars all the tabs.
        QTest::newRow("Task ID climbs") << ".." << "Nightly" << QList<bool>{false, false, false};
        QTest::newRow("Task ID with separator") << "000001\\..\\.." << "Nightly" << QList<bool>{false, false, false};
        QTest::newRow("empty Task ID") << "" << "Nightly" << QList<bool>{false, false, false};
        // "C:" has no separator and does not climb, yet it is refused as well.
        QTest::newRow("Task ID with drive") << "C:" << "Nightly" << QList<bool>{false, false, false};
    }
    void namesFromInfoFileMustBeOneComponent()
    {
        QFETCH(QString, taskId);
        QFETCH(QString, reportFile);
        QFETCH(QList<bool>, readable);
        const QList<ReportTab> tabs = JobReportTabs(Folder, taskId, reportFile, 1);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QList<bool>{tabs[0].readable, tabs[1].readable, tabs[2].readable}), readable);
    }

    void rowClickBuildsTabsAndShowsTheEndOfTheTaskReport()
    {
        writeReport(QStringLiteral("000004"), QStringLiteral("Nightly.txt"), "line one\r\nline two\r\n");
        // The tabs follow the total and not the running step: "Step 3 Of 5" gives five step tabs.
        const int row = addRow(QStringLiteral("000004"), QStringLiteral("Step 3 Of 5"), QStringLiteral("Nightly"));
        reports().ListView2_ItemClick(row);

        QCOMPARE(captions(), (QStringList{"Task Report", "Diagnostic", "Step 1", "Step 2", "Step 3", "Step 4", "Step 5"}));
        // Index 6 is the last of the seven tabs, 2 fixed + 5 steps, and its key is the full share
        // path of the file.
        QCOMPARE(reports().tabKey(6), Folder + QStringLiteral("\\000004\\Step5.txt"));
        QCOMPARE(p().JobTab->currentIndex(), 0);
        // The CR LF pairs of the file arrive as single line feeds, so the text is 18 characters
        // long and the caret starts at 18.
        QCOMPARE(p().RichTXT->toPlainText(), QStringLiteral("line one\nline two\n"));
        QCOMPARE(p().RichTXT->caretPosition(), p().RichTXT->toPlainText().size());

        // One click goes the whole way, from 18 to 0, and not line by line. The buttons are found
        // by their object names.
        p().UpDown1->findChild<QToolButton *>(QStringLiteral("Up"))->click();
        QCOMPARE(p().RichTXT->caretPosition(), 0);
        p().UpDown1->findChild<QToolButton *>(QStringLiteral("Down"))->click();
        QCOMPARE(p().RichTXT->caretPosition(), p().RichTXT->toPlainText().size());
    }

    void missingReportIsNotAvailable()
    {
        // "Waiting" has no "Of" and so adds no step tabs.
        const int row = addRow(QStringLiteral("000004"), QStringLiteral("Waiting"), QString());
        reports().ListView2_ItemClick(row);
        QCOMPARE(captions(), (QStringList{"Task Report", "Diagnostic"}));
        // An empty report name leaves ".txt" right after the job folder.
        QCOMPARE(p().RichTXT->toPlainText(), QStringLiteral("File ") + Folder +
                                                 QStringLiteral("\\000004\\.txt needed for screen diagnostic is not available!"));
        // Changing the index is enough to load the other report; the test does not call
        // JobTab_Click() itself.
        p().JobTab->setCurrentIndex(1); // the user clicks Diagnostic
        QCOMPARE(p().RichTXT->toPlainText(), QStringLiteral("File ") + Folder +
                                                 QStringLiteral("\\000004\\Diag1.txt needed for screen diagnostic is not available!"));
    }

    void reportNamedOutsideItsJobFolderIsNeverRead()
    {
        // Without the check the name would reach Sub/Nested.txt inside the job folder,
        // and a Task ID of "000001/Other" another job's folder.
        writeReport(QStringLiteral("000001"), QStringLiteral("Sub/Nested.txt"), "must not be shown\r\n");
        writeReport(QStringLiteral("000001"), QStringLiteral("Other/Diag1.txt"), "must not be shown\r\n");
        // The file exists at this very path, so the message below can come from the refused name
        // and not from a missing file.
        int row = addRow(QStringLiteral("000001"), QStringLiteral("Waiting"), QStringLiteral("Sub/Nested"));
        reports().ListView2_ItemClick(row);
        QCOMPARE(p().RichTXT->toPlainText(),
                 ReportNotAvailableText(Folder + QStringLiteral("\\000001\\Sub/Nested.txt")));

        row = addRow(QStringLiteral("000001/Other"), QStringLiteral("Waiting"), QStringLiteral("Nightly"));
        reports().ListView2_ItemClick(row);
        // The diagnostic tab is the one to look at here, because Diag1.txt is the file that was
        // written under 000001/Other. The task report would be missing there anyway.
        p().JobTab->setCurrentIndex(1);
        QCOMPARE(p().RichTXT->toPlainText(),
                 ReportNotAvailableText(Folder + QStringLiteral("\\000001/Other\\Diag1.txt")));
    }

    void hugeStepCountIsCapped()
    {
        // This is the largest 32-bit int, so adding the two fixed tabs before applying the cap
        // would overflow.
        const int row = addRow(QStringLiteral("000002"), QStringLiteral("Step 1 Of 2147483647"), QStringLiteral("Nightly"));
        reports().ListView2_ItemClick(row);
        QCOMPARE(reports().tabCount(), 2 + MaxReportStepTabs);
        // With the cap at 99 there are 101 tabs, and the last one carries the highest step number.
        QCOMPARE(reports().tabCaption(reports().tabCount() - 1), QStringLiteral("Step 99"));
    }

    void emptyListKeepsOnlyTheFixedTabs()
    {
        // -1 means that no row is selected.
        reports().ListView2_ItemClick(-1);
        QCOMPARE(captions(), (QStringList{"Task Report", "Diagnostic"}));
        // Without a job there is no path to build, so the key is the caption itself.
        QCOMPARE(reports().tabKey(0), QStringLiteral("Task Report"));
        QVERIFY(p().RichTXT->toPlainText().isEmpty());

        // Tabs left from a job whose row has gone: a tab click trims them.
        const int row = addRow(QStringLiteral("000002"), QStringLiteral("Step 1 Of 3"), QStringLiteral("Nightly"));
        reports().ListView2_ItemClick(row);
        QCOMPARE(reports().tabCount(), 5);
        list().clear();
        reports().JobTab_Click();
        QCOMPARE(captions(), (QStringList{"Task Report", "Diagnostic"}));
        QVERIFY(p().RichTXT->toPlainText().isEmpty());
        // The up-down buttons on an empty viewer change nothing.
        p().UpDown1->findChild<QToolButton *>(QStringLiteral("Down"))->click();
        QCOMPARE(p().RichTXT->caretPosition(), 0);
    }

    void aLongReportShowsItsEndAtOnceAndLoadsTheRestWhileTheWindowRuns()
    {
        QByteArray bytes;
        // About 5.9 MB, enough that the report is not loaded in one go.
        for (int i = 0; i < 300000; ++i)
            bytes += "copied file " + QByteArray::number(i) + "\r\n";
        writeReport(QStringLiteral("000005"), QStringLiteral("Step1.txt"), bytes);
        const int row = addRow(QStringLiteral("000005"), QStringLiteral("Step 1 Of 1"), QStringLiteral("Nightly"));
        reports().ListView2_ItemClick(row);
        p().JobTab->setCurrentIndex(2);

        ReportView *viewer = p().RichTXT;
        QVERIFY(viewer->isLoading());
        QVERIFY(viewer->toPlainText().endsWith(QStringLiteral("copied file 299999\n")));
        QCOMPARE(viewer->caretPosition(), viewer->toPlainText().size());
        // The rest comes in as the event loop turns, a slice at a time.
        int turns = 0;
        // The limit of 100 turns makes a load that never ends fail the check below instead of
        // hanging the test.
        while (viewer->isLoading() && turns < 100) {
            QCoreApplication::processEvents();
            ++turns;
        }
        QVERIFY(!viewer->isLoading());
        // More than one turn shows that the rest came in slices and did not hold up the event loop
        // once for the whole file.
        QVERIFY(turns > 1);
        // 300000 lines, plus the empty one after the last line end.
        QCOMPARE(viewer->lineCount(), qsizetype(300001));
        QVERIFY(viewer->toPlainText().startsWith(QStringLiteral("copied file 0\ncopied file 1\n")));
        // Text was put in before the caret, which has to move along to stay at the end.
        QCOMPARE(viewer->caretPosition(), viewer->toPlainText().size());
    }

    void aReportThatIsNoRegularFileIsNotAvailable()
    {
        // A named pipe would block the window until someone wrote to it.
        QVERIFY(QDir().mkpath(jobFolder(QStringLiteral("000006"))));
        const QString pipe = jobFolder(QStringLiteral("000006")) + QStringLiteral("/Nightly.txt");
        // mkfifo() wants the name as file system bytes and returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const int row = addRow(QStringLiteral("000006"), QStringLiteral("Waiting"), QStringLiteral("Nightly"));
        reports().ListView2_ItemClick(row);
        QCOMPARE(p().RichTXT->toPlainText(), ReportNotAvailableText(Folder + QStringLiteral("\\000006\\Nightly.txt")));
    }

    void reportIsReadInTheAnsiCodePage()
    {
        // The literal is split after \xdf because the "e" is a hex digit and would be read as part
        // of the escape. In Windows-1252 the bytes FC, DF and 80 are ü, ß and €; Latin-1 has no
        // euro sign at 80, and as UTF-8 the bytes are invalid.
        writeReport(QStringLiteral("000003"), QStringLiteral("Nightly.txt"), "Gr\xfc\xdf" "e \x80\r\n");
        const int row = addRow(QStringLiteral("000003"), QStringLiteral("Waiting"), QStringLiteral("Nightly"));
        reports().ListView2_ItemClick(row);
        QCOMPARE(p().RichTXT->toPlainText(), QStringLiteral(u"Grüße €\n"));
    }
};

QTEST_MAIN(TestJobReports)
#include "test_job_reports.moc"
