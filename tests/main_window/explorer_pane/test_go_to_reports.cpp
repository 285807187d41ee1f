// Go To Reports of the task bar: from the active task window to its task folder in
// the job monitor, against the simulated server.

#include "fake_child_windows.h"
#include "job_monitor_fixture.h"
#include "main_window/frame/main_panes.h"
#include "main_window/job_monitor/go_to_reports.h"

#include <QAction>
#include <QDir>
#include <QTest>
#include <QTreeView>

using namespace qv;

namespace {

// A task window of a submitted task: its logon and its name.
class NamedTaskWindow final : public test::FakeChildBase<TaskWindow>
{
public:
    QString serverName, user, domainName, name;

    QString jobFile() const override { return {}; }
    void setJobFile(const QString &) override {}
    bool editPPPOK() const override { return true; }
    QString server() const override { return serverName; }
    QString userName() const override { return user; }
    QString domain() const override { return domainName; }
    QString taskName() const override { return name; }
    bool OpenJob(const QString &) override { return true; }
    bool SaveJob(const QString &) override { return true; }
    void InitNewJob() override {}
    void Form_Activate() override
    {
        if (MainWindowPort *w = MainWindowPort::instance())
            w->SETTOOL(true);
    }
    bool ExSubmit() override { return false; }
    void AddLogonInf() override {}
    void ChangegEditPPP(const QString &) override {}
    void RefreshServRoot() override {}
};

// Hands the main window a NamedTaskWindow for each task window it asks for. Document windows are
// answered with null, so a test using this factory must open task windows only.
class NamedTaskFactory final : public ChildWindowFactory
{
public:
    // Runs on a new window before the main window sees it. While it is empty, the window keeps an
    // empty logon and an empty name.
    std::function<void(NamedTaskWindow *)> configure;
    DocumentWindow *createDocumentWindow() override { return nullptr; }
    TaskWindow *createTaskWindow() override
    {
        auto *w = new NamedTaskWindow;
        if (configure)
            configure(w);
        return w;
    }
};

} // namespace

// Opens a task window with a given logon and task name, triggers the task bar's JobView action and
// compares the node the job monitor ends on. The fixture is rebuilt for each row, while the
// factory is a member and outlives the main window that uses it.
class TestGoToReports : public test::JobMonitorTest
{
    Q_OBJECT

    NamedTaskFactory m_factory;

private Q_SLOTS:
    // Every test runs on the mapped folders and again with the share reached only
    // through the backend's file calls, as a share over the network is.
    void initTestCase_data() { test::addShareAccessRows(); }

    void init()
    {
        f = std::make_unique<test::JobMonitorFixture>();
        f->server->setNeedsConnection(true);
        // Two jobs under one task name, so the Nightly folder must list two rows.
        f->addJob(QStringLiteral("Nightly"), QStringLiteral("Finished"), 3, 3);
        f->addJob(QStringLiteral("Nightly"), QStringLiteral("Running"), 3, 1);
        // Server, domain and user are joined by a slash and a backslash here, while the connect
        // call below takes the server apart and the user as CORP\ANNA.
        QVERIFY(RememberProfile(QStringLiteral("SRV/\\CORP/\\ANNA")));
        QCOMPARE(f->backend.connect(QStringLiteral("SRV"), QStringLiteral("secret"), QStringLiteral("CORP\\ANNA")), 0);
        f->services.onLogon = [](QWidget *) { return true; };
        f->load();
        f->window->setChildWindowFactory(&m_factory);
    }
    void cleanup() { f.reset(); }

    void fromTheTaskWindowToItsFolder_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("selected"); // "task", "user" or "" (nothing happens)
        QTest::addColumn<int>("rows");
        QTest::newRow("submitted task") << "SRV" << "ANNA" << "Nightly" << "task" << 2;
        // Neither the logon nor the task name may be compared by case: srv, anna and nightly must
        // reach the same node as the row above.
        QTest::newRow("logon in lower case") << "srv" << "anna" << "nightly" << "task" << 2;
        // The logon is known but Weekly has no jobs, so the user node is selected instead and the
        // job list is empty.
        QTest::newRow("task without a folder yet") << "SRV" << "ANNA" << "Weekly" << "user" << 0;
        // The backslash makes TaskFolderKey return an empty key, so this also ends on the user
        // node and not on Nightly.
        QTest::newRow("name that is no folder name") << "SRV" << "ANNA" << "..\\Nightly" << "user" << 0;
        // Only ANNA's profile was stored in init(), so BERT has no node to go to and the task
        // window stays in front.
        QTest::newRow("logon not stored") << "SRV" << "BERT" << "Nightly" << "" << 0;
    }
    void fromTheTaskWindowToItsFolder()
    {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, task);
        QFETCH(QString, selected);
        QFETCH(int, rows);
        // The lambda refers to locals of this call, so each row sets it anew before LoadNewJob
        // creates the window.
        m_factory.configure = [&](NamedTaskWindow *w) {
            w->serverName = server;
            w->user = user;
            w->domainName = QStringLiteral("CORP");
            w->name = task;
        };
        w().LoadNewJob();
        QVERIFY(dynamic_cast<TaskWindow *>(w().ActiveForm()));
        QCOMPARE(w().ToolInt(), quint8(avTask));

        w().commands().action(QStringLiteral("Toolbar3:JobView"))->trigger();

        if (selected.isEmpty()) {
            QCOMPARE(w().ToolInt(), quint8(avTask));
            QCOMPARE(w().CurUser(), QString());
            return;
        }
        const QString userKey = test::JobMonitorFixture::UserKey;
        // A task row always expects the key built from Nightly, even where the window calls its
        // task nightly.
        const QString key = selected == QLatin1String("task") ? f->taskKey(QStringLiteral("Nightly")) : userKey;
        QCOMPARE(w().ToolInt(), quint8(avJobs));
        QCOMPARE(monitor().selectedNodeKey(), key);
        QCOMPARE(w().CurUser(), key);
        QCOMPARE(list().rowCount(), rows);
        // The user node was expanded: its task folders are in the tree and shown.
        QVERIFY(tree().exists(f->taskKey(QStringLiteral("Nightly"))));
        QVERIFY(p().TreeView1->isExpanded(tree().indexOfKey(userKey)));
        // A folder with jobs comes up with its first row selected. With no rows there is nothing
        // to select, so nothing is compared.
        if (rows > 0)
            QCOMPARE(monitor().selectedRow(), 0);
    }

    void taskFolderKeyOfItsName()
    {
        const QString user = test::JobMonitorFixture::UserKey;
        // The name is upper-cased and appended to the user key, so Nightly and nightly give one
        // key.
        QCOMPARE(TaskFolderKey(user, QStringLiteral("Nightly")), user + QStringLiteral("NIGHTLY"));
        QCOMPARE(TaskFolderKey(user, QStringLiteral("a\\b")), QString());
        // An empty name must give an empty key and not the bare user key, which would pass for the
        // user node.
        QCOMPARE(TaskFolderKey(user, QString()), QString());
    }
};

QTEST_MAIN(TestGoToReports)
#include "test_go_to_reports.moc"
