/*
 * Checks the text colour the job list model gives a row, following a job's status from an Info.pmi
 * file on disk through ReadJobInfoFile into the model. A test writes the file with a chosen
 * status, has it read into the single row and asks for the foreground role. Failed and cancelled
 * jobs must be red, the other statuses tried here must take the palette's button text colour, and
 * only the first three columns carry a colour. The fixture and the monitor state are new for each
 * test, but the palette belongs to the whole application, so the test that changes it must put it
 * back.
 */
#include "server_link/job_list_model.h"
#include "server_link/job_loaders.h"
#include "server_link/job_monitor_view.h"
#include "server_link_fixture.h"
#include "test_files.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QScopeGuard>
#include <QTest>

using namespace qv;

namespace {

// The share path of the folder that readJob creates under the fixture's server folder. The letter
// case differs between the two, so both must lead to the same file regardless of case.
const QString JobFolder = QStringLiteral("\\\\SRV\\$JQ\\CORP\\ANNA\\NIGHTLY BACKUP\\000001\\");

// Only the status varies, so a difference in colour can come from nothing else. It must fit
// Latin-1.
QByteArray infoFile(const QString &status)
{
    return QByteArrayLiteral("Task Name....................: Nightly Backup\r\n"
                             "Task ID......................: 000001\r\n"
                             "Task Status..................: ") +
           status.toLatin1() +
           QByteArrayLiteral("\r\n"
                             "Progress.....................: Step 1 Of 3\r\n"
                             "Next Run Time................: \r\n"
                             "Task Repetition..............: 0\r\n");
}

} // namespace

// The text colour of the job rows as the view draws them, with the system's palette
// of a GUI application.
class TestJobRowColours : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ServerLinkFixture> f;
    std::unique_ptr<JobMonitorState> monitor;

    JobListModel &list() { return monitor->jobList(); }

    // Can be called again within a test: the file is overwritten, and the row count of 1 then
    // shows that the existing row was updated and no second one added.
    void readJob(const QString &status)
    {
        const QString folder = f->srvFolder() + QStringLiteral("/Corp/Anna/Nightly Backup/000001");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(test::writeAll(folder + QStringLiteral("/Info.pmi"), infoFile(status)));
        ReadJobInfoFile(*monitor, JobFolder + QStringLiteral("Info.pmi"));
        QCOMPARE(list().rowCount(), 1);
    }

    // A cell without a colour gives an invalid QColor, which equals none of the expected ones.
    QColor colour(int column) { return list().data(list().index(0, column), Qt::ForegroundRole).value<QColor>(); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::ServerLinkFixture>();
        monitor = std::make_unique<JobMonitorState>();
    }
    void cleanup()
    {
        monitor.reset();
        f.reset();
    }

    void ordinaryRowsTakeTheButtonTextColour_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("red");
        // The red statuses carry further text after the first word, so a match on the bare word
        // would not be enough.
        QTest::newRow("failed") << "Failed > RC 8" << true;
        QTest::newRow("cancelled") << "Cancelled - By User" << true;
        QTest::newRow("completed") << "Completed" << false;
        QTest::newRow("waiting") << "Waiting" << false;
    }

    void ordinaryRowsTakeTheButtonTextColour()
    {
        QFETCH(QString, status);
        QFETCH(bool, red);
        const QPalette original = QApplication::palette();
        // The guard also runs when a failed check leaves the test early, so the next test still
        // gets the original palette.
        const auto restore = qScopeGuard([&] { QApplication::setPalette(original); });
        QPalette palette = original;
        // The two roles get different colours, so a model that used Text instead of ButtonText
        // would fail. The palette is set before the file is read and so holds whether the colour
        // is chosen on reading or on asking.
        palette.setColor(QPalette::ButtonText, QColor(0x12, 0x34, 0x56));
        palette.setColor(QPalette::Text, QColor(0x65, 0x43, 0x21));
        QApplication::setPalette(palette);

        readJob(status);
        const QColor expected = red ? QColor(255, 0, 0) : QColor(0x12, 0x34, 0x56);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(colour(c), expected);
        // The columns after the third keep the view's own colour.
        for (int c = 3; c < list().columnCount(); ++c)
            QVERIFY(!list().data(list().index(0, c), Qt::ForegroundRole).isValid());
    }

    void aRowThatStopsBeingRedTakesTheButtonTextColourAgain()
    {
        readJob(QStringLiteral("Failed > RC 8"));
        QCOMPARE(colour(0), QColor(255, 0, 0));
        // The same job is read into the same row, so a red left over from the first reading would
        // show here.
        readJob(QStringLiteral("Completed"));
        QCOMPARE(colour(0), QApplication::palette().color(QPalette::ButtonText));
        QCOMPARE(colour(2), QApplication::palette().color(QPalette::ButtonText));
    }
};

QTEST_MAIN(TestJobRowColours)
#include "test_job_row_colours.moc"
