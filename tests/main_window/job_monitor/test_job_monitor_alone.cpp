// The job monitor on its own: built on a plain window through JobMonitorHost, with no
// main window class linked in.

#include "job_monitor_harness.h"

#include <QTest>

using namespace qv;

class TestJobMonitorAlone : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::JobMonitorHarness> h;

private Q_SLOTS:
    void init() { h = std::make_unique<test::JobMonitorHarness>(); }
    void cleanup() { h.reset(); }

    void aTaskFolderListsItsJobsAndARowItsReports()
    {
        h->addJob(QStringLiteral("Nightly"), QStringLiteral("Running"), 2, 1);
        h->connectAnna();
        QVERIFY(h->state->jobTree().exists(test::JobMonitorHarness::UserKey));

        h->monitor->clickNode(test::JobMonitorHarness::UserKey);
        QVERIFY(h->ServerShareConnected());
        QCOMPARE(h->controls.Label8->text(), QStringLiteral("User Name: ANNA"));
        const QString task = h->taskKey(QStringLiteral("Nightly"));
        QVERIFY(h->state->jobTree().exists(task));

        h->monitor->clickNode(task);
        QCOMPARE(h->CurUser(), task);
        QCOMPARE(h->state->jobList().rowCount(), 1);
        QVERIFY(h->monitor->isTimerEnabled());

        h->monitor->clickRow(0);
        QCOMPARE(h->reports->tabCount(), 4);
        QCOMPARE(h->reports->tabCaption(0), QStringLiteral("Task Report"));
    }

    void thePopUpRunnerBelongsToOneMonitor()
    {
        h->connectAnna();
        int popups = 0;
        h->monitor->setPopupRunner([&](QMenu &menu) {
            ++popups;
            QCOMPARE(&menu, h->taskMenu);
        });
        h->monitor->ListView2_MouseDown(Qt::RightButton);
        QCOMPARE(popups, 1);
    }
};

QTEST_MAIN(TestJobMonitorAlone)
#include "test_job_monitor_alone.moc"
