// Where the focus goes when a pane of the job monitor hides the widget that has it: a
// file double-clicked in the server folder view (the real folder view control) is shown
// inside the view, and the child window lying under the job monitor takes nothing.

#include "job_monitor_fixture.h"
#include "main_window/frame/active_view.h"
#include "main_window/frame/explorer_host.h"
#include "main_window/frame/program_windows.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTextBrowser>

using namespace qv;

class TestServerFolderFocus : public test::JobMonitorTest
{
    Q_OBJECT

    ProgramChildWindows m_children;

    QString focusName() const
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? QString::fromLatin1(focus->metaObject()->className()) + u' ' + focus->objectName()
                     : QStringLiteral("nothing");
    }
    bool focusInside(QWidget *pane) const
    {
        QWidget *focus = QApplication::focusWidget();
        return focus && pane->isAncestorOf(focus);
    }

    // The main window shown and active in the job monitor, a document window lying
    // under it, the task folder of Nightly shown in the folder view.
    void load()
    {
        QVERIFY(RememberProfile(QStringLiteral("SRV/\\CORP/\\ANNA")));
        QCOMPARE(f->backend.connect(QStringLiteral("SRV"), QStringLiteral("secret"), QStringLiteral("CORP\\ANNA")), 0);
        f->window = std::make_unique<Explo>(&f->services);
        f->window->resize(1000, 700);
#ifdef QV_SHELVIX_PLUGIN_DIR
        f->window->explorerHost().setSearchPaths({QStringLiteral(QV_SHELVIX_PLUGIN_DIR)});
#else
        QFAIL("built without the explorer control library, which this test drives");
#endif
        f->window->setChildWindowFactory(&m_children);
        f->window->MDIForm_Load(QString());
        QVERIFY2(f->window->VorFolderView1(), "the folder view control could not be created from the library");
        f->window->show();
        QApplication::setActiveWindow(f->window.get());
        QVERIFY(QTest::qWaitForWindowActive(f->window.get()));

        w().LoadNewDoc();
        QVERIFY(w().ActiveForm());
        w().Toolbar5_ButtonClick(QStringLiteral("Reports"));
        QCOMPARE(int(w().ToolInt()), int(avJobs));
        monitor().clickNode(test::JobMonitorFixture::UserKey);
        monitor().clickNode(f->taskKey(QStringLiteral("Nightly")));
        w().setLastTree(true);
        w().commands().action(QStringLiteral("mnuJobViewFolder"))->trigger();
        QVERIFY(monitor().folderViewVisible());
    }

    // The folder view's visible list and the row of `name` in it.
    QAbstractItemView *listShowing(const QString &name, QModelIndex &row)
    {
        for (QAbstractItemView *view : p().VorFolderView1->findChildren<QAbstractItemView *>()) {
            if (!view->isVisible() || !view->model())
                continue;
            const QModelIndexList found =
                view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
            if (!found.isEmpty()) {
                row = found.first();
                return view;
            }
        }
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::JobMonitorFixture>();
        f->server->setNeedsConnection(true);
        f->addJob(QStringLiteral("Nightly"), QStringLiteral("Finished"), 1, 1);
    }
    void cleanup() { f.reset(); }

    void aFileDoubleClickedInTheFolderViewLeavesTheChildWindowsAlone()
    {
        QFile notes(f->taskFolder(QStringLiteral("Nightly")) + QStringLiteral("/notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("step one done\n");
        notes.close();
        load();
        if (QTest::currentTestFailed())
            return;

        QModelIndex row;
        QAbstractItemView *list = listShowing(QStringLiteral("notes.txt"), row);
        QVERIFY2(list, "the folder view lists no notes.txt");
        list->setFocus();
        QVERIFY(list->hasFocus());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());

        // The file is shown in the folder view ...
        auto *page = p().VorFolderView1->findChild<QTextBrowser *>();
        QVERIFY(page && page->isVisible());
        QVERIFY(page->toPlainText().contains(QStringLiteral("step one done")));
        // ... and nothing else happened: the job monitor stays, no child window woke up.
        QCOMPARE(int(w().ToolInt()), int(avJobs));
        QVERIFY(!p().FoldersPic->isHidden());
        QVERIFY2(focusInside(p().VorFolderView1), qPrintable(focusName()));
    }

    void theJobListHiddenByTheFolderViewLeavesTheChildWindowsAlone()
    {
        load();
        if (QTest::currentTestFailed())
            return;
        w().commands().action(QStringLiteral("Toolbar4:ViewTasks"))->trigger();
        QVERIFY(!monitor().folderViewVisible());
        // View Task Folder On Server from the focused job list hides the list.
        p().ListView2->setFocus();
        QVERIFY(p().ListView2->hasFocus());
        w().setLastTree(false);
        w().commands().action(QStringLiteral("mnuJobViewFolder"))->trigger();
        QVERIFY(monitor().folderViewVisible());
        QCOMPARE(int(w().ToolInt()), int(avJobs));
        QVERIFY(!p().FoldersPic->isHidden());
        QVERIFY2(focusInside(p().Jobs), qPrintable(focusName()));
        // And back: the folder view, holding the focus, is hidden by View Tasks.
        p().VorFolderView1->setFocus();
        QModelIndex row;
        if (QAbstractItemView *list = listShowing(QStringLiteral("Info.pmi"), row))
            list->setFocus();
        w().commands().action(QStringLiteral("Toolbar4:ViewTasks"))->trigger();
        QCOMPARE(int(w().ToolInt()), int(avJobs));
        QVERIFY(!p().FoldersPic->isHidden());
        QVERIFY2(focusInside(p().Jobs), qPrintable(focusName()));
    }
};

QTEST_MAIN(TestServerFolderFocus)
#include "test_server_folder_focus.moc"
