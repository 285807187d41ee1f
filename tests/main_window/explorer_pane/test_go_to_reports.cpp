// The task bar's Go To Reports: from a task window to its task folder in the job monitor,
// over the simulated server.

#include "fake_child_windows.h"
#include "job_monitor_fixture.h"

#include "main_window/frame/active_view.h"

#include <QAction>
#include <QDir>
#include <QTest>
#include <QTreeView>

using namespace qv;

class TestGoToReports : public test::JobMonitorTest
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::JobMonitorFixture>();
        f->server->setNeedsConnection(true);
        f->addJob(QStringLiteral("Nightly"), QStringLiteral("Finished"), 1, 1);
        f->addJob(QStringLiteral("Nightly"), QStringLiteral("Running"), 2, 1);
        QVERIFY(RememberProfile(QStringLiteral("SRV/\\CORP/\\ANNA")));
        QCOMPARE(f->backend.connect(QStringLiteral("SRV"), QStringLiteral("secret"), QStringLiteral("CORP\\ANNA")), 0);
        f->window = std::make_unique<Explo>(&f->services);
        f->window->setChildWindowFactory(&m_factory);
        f->window->resize(1000, 700);
        f->window->MDIForm_Load(QString());
        f->window->show();
        QCOMPARE(w().ToolInt(), quint8(avExplorer));
    }
    void cleanup()
    {
        f.reset();
        m_factory = test::FakeChildFactory();
    }

    void goToReports_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("selected"); // "" when nothing happens
        QTest::newRow("the task's folder") << "ANNA" << "Nightly" << "task";
        QTest::newRow("a task never submitted: the user") << "anna" << "Weekly" << "user";
        QTest::newRow("a name that is no folder: the user") << "ANNA" << "..\\Other" << "user";
        QTest::newRow("a logon not stored: nothing") << "BOB" << "Nightly" << "";
    }
    void goToReports()
    {
        QFETCH(QString, user);
        QFETCH(QString, task);
        QFETCH(QString, selected);
        m_factory.configureTask = [&](test::FakeTaskWindow *window) {
            window->serverName = QStringLiteral("SRV");
            window->domainName = QStringLiteral("CORP");
            window->user = user;
            window->task = task;
        };
        w().LoadNewJob(QDir::currentPath() + QStringLiteral("/nightly.qvf"));
        QTRY_VERIFY(w().ActiveForm() != nullptr);
        w().commands().action(QStringLiteral("Toolbar3:JobView"))->setEnabled(true);
        w().commands().action(QStringLiteral("Toolbar3:JobView"))->trigger();
        if (selected.isEmpty()) {
            QVERIFY(monitor().selectedNodeKey().isEmpty() || monitor().selectedNodeKey() == w().Nod());
            QVERIFY(w().ToolInt() != quint8(avJobs));
            return;
        }
        QCOMPARE(w().ToolInt(), quint8(avJobs));
        if (selected == QLatin1String("task")) {
            QCOMPARE(monitor().selectedNodeKey(), f->taskKey(QStringLiteral("Nightly")));
            QCOMPARE(w().CurUser(), f->taskKey(QStringLiteral("Nightly")));
            QCOMPARE(list().rowCount(), 2);
        } else {
            QCOMPARE(monitor().selectedNodeKey(), test::JobMonitorFixture::UserKey);
            QVERIFY(tree().exists(f->taskKey(QStringLiteral("Nightly"))));
        }
    }

private:
    test::FakeChildFactory m_factory;
};

QTEST_MAIN(TestGoToReports)
#include "test_go_to_reports.moc"
