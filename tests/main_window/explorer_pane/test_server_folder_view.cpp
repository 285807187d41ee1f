// The server folder view in the job monitor with a real folder view over the simulated
// server's share: the task folder shown as the share's local folder, the view kept to
// the user's folders, its buttons only while it is shown, and the way back to the list.

#include "job_monitor_fixture.h"

#include "explorer_controls/control_factory.h"
#include "main_window/frame/explorer_host.h"

#include <QAction>
#include <QTreeView>
#include <QDir>
#include <QTest>

using namespace qv;
using namespace qv::shelvix;

namespace {

class LinkedLibrary final : public ControlLibrary
{
public:
    QStringList progIds() const override { return ControlProgIds(); }
    std::unique_ptr<DispatchControl> createControl(const QString &progId, QWidget *parent) override
    {
        return CreateControl(progId, parent);
    }
};

} // namespace

class TestServerFolderView : public test::JobMonitorTest
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::JobMonitorFixture>();
        f->server->setNeedsConnection(true);
        f->addJob(QStringLiteral("Nightly"), QStringLiteral("Finished"), 1, 1);
        QDir().mkpath(f->server->taskFolder(QStringLiteral("CORP"), QStringLiteral("ANNABEL"), QStringLiteral("Other")));
        QVERIFY(RememberProfile(QStringLiteral("SRV/\\CORP/\\ANNA")));
        QCOMPARE(f->backend.connect(QStringLiteral("SRV"), QStringLiteral("secret"), QStringLiteral("CORP\\ANNA")), 0);
        f->window = std::make_unique<Explo>(&f->services);
        f->window->explorerHost().setLibraryProvider([this](const QString &) { return &m_library; });
        f->window->resize(1000, 700);
        f->window->MDIForm_Load(QString());
        f->window->Toolbar5_ButtonClick(QStringLiteral("Reports"));
        QVERIFY(w().VorFolderView1());
    }
    void cleanup() { f.reset(); }

    void buttonsWaitForTheFolderView()
    {
        for (const char *name : {"Toolbar4:ViewFolders", "Toolbar4:GoUp", "Toolbar4:GoBack", "Toolbar4:GoForward"})
            QVERIFY2(!w().commands().isEnabled(QLatin1String(name)), name);
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        QVERIFY(w().commands().isEnabled(QStringLiteral("Toolbar4:ViewFolders")));
        QVERIFY(!w().commands().isEnabled(QStringLiteral("Toolbar4:GoUp")));
    }

    void theTaskFolderIsShownAndTheViewStaysInTheUsersFolders()
    {
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        monitor().clickNode(f->taskKey(QStringLiteral("Nightly")));
        w().setLastTree(true);
        w().commands().action(QStringLiteral("Toolbar4:ViewFolders"))->trigger();
        DispatchControl *view = w().VorFolderView1();
        const QString taskFolder = QDir::cleanPath(f->taskFolder(QStringLiteral("Nightly")));
        QCOMPARE(ExplorerHost::get(view, VorFolderViewMember::FolderPath).toString(), taskFolder);
        QCOMPARE(ExplorerHost::get(view, VorFolderViewMember::View).toInt(), int(evDetails));
        QVERIFY(monitor().folderViewVisible());
        for (const char *name : {"Toolbar4:GoUp", "Toolbar4:GoBack", "Toolbar4:GoForward"})
            QVERIFY2(w().commands().isEnabled(QLatin1String(name)), name);

        // Up to the user's folder is inside; above it, or into a user whose name begins
        // alike, is refused.
        w().commands().action(QStringLiteral("Toolbar4:GoUp"))->trigger();
        const QString userFolder = QFileInfo(taskFolder).absolutePath();
        QCOMPARE(ExplorerHost::get(view, VorFolderViewMember::FolderPath).toString(), userFolder);
        w().commands().action(QStringLiteral("Toolbar4:GoUp"))->trigger();
        QCOMPARE(ExplorerHost::get(view, VorFolderViewMember::FolderPath).toString(), userFolder);
        const QString other = QDir::cleanPath(f->server->taskFolder(QStringLiteral("CORP"), QStringLiteral("ANNABEL"), QStringLiteral("Other")));
        ExplorerHost::put(view, VorFolderViewMember::FolderPath, other);
        QCOMPARE(ExplorerHost::get(view, VorFolderViewMember::FolderPath).toString(), userFolder);
        w().commands().action(QStringLiteral("Toolbar4:GoBack"))->trigger();
        QCOMPARE(ExplorerHost::get(view, VorFolderViewMember::FolderPath).toString(), taskFolder);

        w().commands().action(QStringLiteral("Toolbar4:ViewTasks"))->trigger();
        QVERIFY(!monitor().folderViewVisible());
        QVERIFY(!p().ListView2->isHidden());
        QVERIFY(!w().commands().isEnabled(QStringLiteral("Toolbar4:GoUp")));
    }

    void aJobRowShowsItsOwnFolder()
    {
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        monitor().clickNode(f->taskKey(QStringLiteral("Nightly")));
        QVERIFY(list().rowCount() > 0);
        w().setLastTree(false);
        w().commands().action(QStringLiteral("Toolbar4:ViewFolders"))->trigger();
        const QString taskId = list().text(0, 1);
        QCOMPARE(ExplorerHost::get(w().VorFolderView1(), VorFolderViewMember::FolderPath).toString(),
                 QDir::cleanPath(f->taskFolder(QStringLiteral("Nightly"))) + u'/' + taskId);
    }

private:
    LinkedLibrary m_library;
};

QTEST_MAIN(TestServerFolderView)
#include "test_server_folder_view.moc"
