// Which pane and which bar the user sees after each change of view.

#include "explo_test.h"
#include "main_window/frame/main_panes.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

using namespace qv;

// Drives the main window through changes of view and compares the panes, bars, help context and
// enabled commands that result. A fresh window is loaded for each test and unloaded after it, so a
// row starts from the same view whatever ran before. The data functions write a change as
// comma-separated steps, and the test replays them in order, because the result can depend on the
// view left behind. Windows come from a factory whose list shows when a closed one is really gone.
// The later tests cover focus, closing the last child, the Docs button and the task labels.
class TestExploViews : public test::ExploTest
{
    Q_OBJECT

private Q_SLOTS:
    void init() { loadWindow(true); }
    void cleanup() { unloadWindow(); }

    void viewChangesShowTheirPaneAndBar_data()
    {
        // A step is "doc" or "task" for activating a child view, a name starting with "mnu" for a
        // menu item, or otherwise the key of a side bar button.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("toolInt");
        // Visible after the change: FoldersPic, ExV1, Jobs, Frame1..Frame4 ('1' shown, '0' hidden).
        QTest::addColumn<QString>("visible");
        QTest::addColumn<int>("help");
        QTest::newRow("side bar Folders") << "Folders" << 1 << "1100001" << 1001;
        QTest::newRow("side bar Reports") << "Reports" << 3 << "1010010" << 1002;
        // Activating a document or a task leaves the help context alone: it stays 1001 here, but
        // is still 1002 in the row that goes through Reports first.
        QTest::newRow("document activated") << "doc" << 0 << "0101000" << 1001;
        QTest::newRow("task activated") << "task" << 2 << "0100100" << 1001;
        QTest::newRow("View > Reports") << "mnuViewReports" << 3 << "1010010" << 1002;
        QTest::newRow("View > Folders after Reports") << "Reports,mnuViewFolders" << 1 << "1100001" << 1001;
        QTest::newRow("Reports over a document") << "doc,Reports" << 3 << "1010010" << 1002;
        // The pane behind a document is the one shown before it. "0011000" has Jobs and Frame1 on,
        // whereas a document opened from the start gives "0101000" with ExV1 and Frame1.
        QTest::newRow("document after Reports keeps the job monitor behind") << "Reports,doc" << 0 << "0011000"
                                                                           << 1002;
    }
    void viewChangesShowTheirPaneAndBar()
    {
        QFETCH(QString, change);
        QFETCH(int, toolInt);
        QFETCH(QString, visible);
        QFETCH(int, help);
        for (const QString &step : change.split(QLatin1Char(','))) {
            if (step == QLatin1String("doc"))
                m_window->SETTOOL(false);
            else if (step == QLatin1String("task"))
                m_window->SETTOOL(true);
            else if (step.startsWith(QLatin1String("mnu")))
                m_window->menus().item(step)->trigger();
            else
                m_window->Toolbar5_ButtonClick(step);
        }
        QCOMPARE(int(m_window->ToolInt()), toolInt);
        MainPanes &p = m_window->panes();
        const QWidget *widgets[] = {p.FoldersPic, p.ExV1, p.Jobs, p.Frame1, p.Frame2, p.Frame3, p.Frame4};
        QString seen;
        // isHidden() reads the widget's own flag, so it works although the window was never shown
        // here; isVisible() would be false for all seven. It also lets ExV1 count as shown while
        // FoldersPic is hidden.
        for (const QWidget *w : widgets)
            seen += w->isHidden() ? QLatin1Char('0') : QLatin1Char('1');
        QCOMPARE(seen, visible);
        QCOMPARE(m_window->helpContext(), help);
        // Every switch refreshes the commands for the new view.
        const bool childView = toolInt == avDocument || toolInt == avTask;
        QCOMPARE(m_window->commands().isEnabled(QStringLiteral("mnuFileSave")), childView);
        QCOMPARE(m_window->commands().isEnabled(QStringLiteral("mnuJobHold")), toolInt == avJobs);
        // After every switch the top bar is 90 twips lower than the document bar frame.
        QCOMPARE(p.Picture1->height(), p.Frame1->height() - 6);
    }

    void theShownPaneGetsTheFocus_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("pane");
        QTest::newRow("side bar Folders") << "Reports,Folders" << "ExV1";
        QTest::newRow("side bar Reports") << "Reports" << "Jobs";
        QTest::newRow("last child closed, job monitor before") << "Reports,close" << "Jobs";
        QTest::newRow("last child closed, explorer before") << "Folders,close" << "ExV1";
    }
    void theShownPaneGetsTheFocus()
    {
        QFETCH(QString, change);
        QFETCH(QString, pane);
        m_window->show();
        // QApplication::focusWidget() is null unless a window of the application is active, so the
        // window has to be shown and active before the steps run.
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        for (const QString &step : change.split(QLatin1Char(','))) {
            if (step == QLatin1String("close")) {
                m_window->LoadNewDoc();
                m_window->panes().mdiArea->closeAllSubWindows();
                // The closed window is deleted later from the event loop. Waiting for the pointer
                // to become null makes sure the return to the earlier pane has been triggered
                // before focus is read.
                QTRY_VERIFY(m_factory.documents.first().isNull());
            } else {
                m_window->Toolbar5_ButtonClick(step);
            }
        }
        MainPanes &p = m_window->panes();
        QWidget *expected = pane == QLatin1String("Jobs") ? p.Jobs : p.ExV1;
        QWidget *focus = QApplication::focusWidget();
        // Focus may sit on the pane itself or on a widget inside it, so both are accepted.
        QVERIFY2(focus && (focus == expected || expected->isAncestorOf(focus)),
                 qPrintable(focus ? focus->objectName() : QStringLiteral("no focus")));
    }

    void closingTheLastChildReturnsToThePaneShownBefore_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<int>("toolInt");
        QTest::newRow("explorer") << "Folders" << int(avExplorer);
        QTest::newRow("job monitor") << "Reports" << int(avJobs);
    }
    void closingTheLastChildReturnsToThePaneShownBefore()
    {
        QFETCH(QString, pane);
        QFETCH(int, toolInt);
        m_window->Toolbar5_ButtonClick(pane);
        m_window->LoadNewDoc();
        // The folder pane has to be hidden in between, otherwise finding it shown at the end would
        // prove nothing.
        QCOMPARE(m_window->panes().FoldersPic->isHidden(), true);
        QCOMPARE(int(m_window->ToolInt()), int(avDocument));
        m_window->panes().mdiArea->closeAllSubWindows();
        QTRY_VERIFY(m_factory.documents.first().isNull());
        QCOMPARE(int(m_window->ToolInt()), toolInt);
        QCOMPARE(m_window->panes().FoldersPic->isHidden(), false);
        // Jobs is expected hidden for the explorer row and shown for the job monitor row.
        QCOMPARE(m_window->panes().Jobs->isHidden(), toolInt != avJobs);
    }

    void docsButtonSwitchesToTheDocumentBarsFirst()
    {
        // Starting from Reports puts Frame3 on screen, so the test can see it replaced by Frame1.
        // No document exists yet, and Docs opens one.
        m_window->Toolbar5_ButtonClick(QStringLiteral("Reports"));
        m_window->Toolbar5_ButtonClick(QStringLiteral("Docs"));
        QCOMPARE(m_factory.documents.size(), 1);
        QCOMPARE(int(m_window->ToolInt()), int(avDocument));
        QVERIFY(!m_window->panes().Frame1->isHidden());
        QVERIFY(m_window->panes().Frame3->isHidden());
    }

    void taskBarLabelsComeFromTheActiveTaskWindow()
    {
        m_window->LoadNewJob();
        QCOMPARE(m_window->panes().Label4->text(), QStringLiteral("Quorvane Server: SRV1"));
        QCOMPARE(m_window->panes().Label5->text(), QStringLiteral("User Name: anna"));
        QCOMPARE(m_window->panes().Label6->text(), QStringLiteral("Domain: DOM"));
        // With a document window active the labels keep their text.
        m_window->LoadNewDoc();
        // Calls the update directly while a document is active, so the label is checked after an
        // explicit refresh and not just after the switch.
        m_window->UpdateTaskD();
        QCOMPARE(m_window->panes().Label4->text(), QStringLiteral("Quorvane Server: SRV1"));
    }
};

QTEST_MAIN(TestExploViews)
#include "test_explo_views.moc"
