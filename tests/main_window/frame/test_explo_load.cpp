// What the user finds when the workstation has started, and what it remembers when it closes.

#include "core/common_helpers.h"
#include "fake_child_windows.h"
#include "fake_main_window_services.h"
#include "instant_poll_waiter.h"
#include "main_window/frame/explo.h"
#include "main_window/frame/main_layout.h"
#include "main_window/frame/main_panes.h"
#include "main_window/job_monitor/report_view.h"
#include "main_window/frame/main_window_services.h"
#include "desktop/twips.h"
#include "server_link/job_list_model.h"
#include "server_link/job_loaders.h"
#include "server_link/job_tree_model.h"
#include "core/settings_store.h"
#include "temp_settings.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

using namespace qv;

// Loads the main window against fake services and checks what the load leaves behind: fonts, job
// tree, placement, refresh timer, panes and commands. Later tests close the window and check what
// is stored. The fake takes the place of the settings and the system: a test fills its fields
// first, calls load(), then reads the window or the fake's recorded calls. init() and cleanup()
// give every test row its own services and window, so nothing stored in the fake passes from one
// row to the next.
class TestExploLoad : public QObject
{
    Q_OBJECT

private:
    // Runs MDIForm_Load with the splash texts written into the same list as the service calls, so
    // that one comparison can check the order of both. The sink is taken away afterwards because
    // it captures this fixture and would otherwise stay installed after the test.
    void load()
    {
        setSplashStatusSink([this](const QString &text) { m_services->calls << QStringLiteral("splash:") + text; });
        m_window->MDIForm_Load(QString());
        setSplashStatusSink(nullptr);
    }
    // Returns the captions of the direct children in the order the model gives them, so comparing
    // the result also checks the sorting.
    QStringList treeChildren(const QString &key) const
    {
        QStringList texts;
        const JobTreeModel &tree = m_window->jobMonitor().jobTree();
        for (const QString &child : tree.childKeys(key))
            texts << tree.text(child);
        return texts;
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row. The window is built but not
    // yet loaded, which leaves a test room to set up settings, fonts or connections before load().
    void init()
    {
        m_services = std::make_unique<test::FakeMainWindowServices>();
        m_window = std::make_unique<Explo>(m_services.get());
    }
    // The window goes first, since it was built with a bare pointer to the services.
    void cleanup()
    {
        m_window.reset();
        m_services.reset();
    }

    void loadRunsItsStepsInOrder()
    {
        load();
        // The whole list is compared, so an extra recorded call, a missing one or a swapped pair
        // fails as well.
        const QStringList expected{"splash:Creating Objects...", "registerTaskFileType", "applyFormFont", "screenFonts",
                                   "splash:Loading Settings...", "expJobs", "installRelay"};
        QCOMPARE(m_services->calls, expected);
        // Each splash text stays up for a moment.
        QCOMPARE(m_waiter.waits(), 2);
        // Two splash texts with a wait each add up to 400 ms. init() does not renew m_waiter, but
        // this is the first test slot, so no earlier load has added to the counts.
        QCOMPARE(m_waiter.totalMilliseconds(), 400);
    }

    void fontCombosListTheScreenFontsAndTheSizes()
    {
        load();
        QComboBox *names = m_window->panes().ImageCombo1;
        QStringList listed;
        for (int i = 0; i < names->count(); ++i)
            listed << names->itemText(i);
        // Alphabetical, ignoring case; a second "Arial" has a key that is taken.
        QCOMPARE(listed, (QStringList{"arial", "Courier New", "Tahoma", "Verdana"}));
        QCOMPARE(names->currentIndex(), 0);
        // The item data holds the font's key, which is spelled like its caption here.
        QCOMPARE(names->itemData(1).toString(), QStringLiteral("Courier New"));
        QComboBox *sizes = m_window->panes().ImageCombo2;
        QCOMPARE(sizes->count(), 18);
        QCOMPARE(sizes->itemText(0), QStringLiteral("6"));
        // A size's key is S and two digits, so 6 becomes S06 and has the same length as S40.
        QCOMPARE(sizes->itemData(0).toString(), QStringLiteral("S06"));
        QCOMPARE(sizes->itemText(17), QStringLiteral("40"));
        QCOMPARE(sizes->itemData(17).toString(), QStringLiteral("S40"));
        QCOMPARE(sizes->currentText(), QStringLiteral("12"));
        QCOMPARE(sizes->currentData().toString(), QStringLiteral("S12"));
    }

    // Each row lists the installed fonts and the one expected. Lucida Console is preferred and
    // shown at 12 points; the others are shown at 10.
    void reportViewerTakesTheFirstAvailableFont_data()
    {
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        QTest::newRow("Lucida Console") << QStringList{"Lucida Console", "Courier New"} << "Lucida Console" << 12;
        QTest::newRow("Fixedsys") << QStringList{"Fixedsys", "Courier New"} << "Fixedsys" << 10;
        QTest::newRow("Courier New") << QStringList{"Courier New"} << "Courier New" << 10;
        // With no candidate available the viewer still asks for Courier New. QFont::family()
        // returns the family asked for, so the row does not depend on the fonts of the test
        // machine.
        QTest::newRow("none of them") << QStringList{} << "Courier New" << 10;
    }
    void reportViewerTakesTheFirstAvailableFont()
    {
        QFETCH(QStringList, available);
        QFETCH(QString, family);
        QFETCH(int, points);
        // Has to be set before load(), which is when the viewer's font is chosen.
        m_services->availableFonts = available;
        load();
        QCOMPARE(m_window->panes().RichTXT->font().family(), family);
        QCOMPARE(m_window->panes().RichTXT->font().pointSize(), points);
    }

    void jobTreeHoldsMyTasksAndTheStoredConnections()
    {
        // Each entry is a server key, a server caption, a user key and a user caption. SRV2 is
        // given first on purpose: the tree must list SRV1 before it.
        m_services->connections = {{"\\\\SRV2\\$JQ\\DOM\\", "SRV2(DOM)", "\\\\SRV2\\$JQ\\DOM\\BEN\\", "BEN"},
                                   {"\\\\SRV1\\$JQ\\DOM\\", "SRV1(DOM)", "\\\\SRV1\\$JQ\\DOM\\ANNA\\", "ANNA"}};
        load();
        const JobTreeModel &tree = m_window->jobMonitor().jobTree();
        QCOMPARE(m_window->Nod(), QStringLiteral("Jobs"));
        QCOMPARE(tree.text(QStringLiteral("Jobs")), QStringLiteral(" My Tasks"));
        QCOMPARE(tree.image(QStringLiteral("Jobs")), QStringLiteral("task"));
        QCOMPARE(treeChildren(QStringLiteral("Jobs")), (QStringList{"SRV1(DOM)", "SRV2(DOM)"}));
        // The user hangs below its server, which is found by the server key and not by its
        // caption.
        QCOMPARE(treeChildren(QStringLiteral("\\\\SRV1\\$JQ\\DOM\\")), QStringList{"ANNA"});
        QVERIFY(m_window->panes().TreeView1->isExpanded(tree.indexOfKey(QStringLiteral("Jobs"))));
    }

    void storedConnectionsAreListedFromTheSettings()
    {
        // The program's own services against a temporary settings folder; test mode keeps
        // the file-type registration of the load out of the user's desktop folders.
        QStandardPaths::setTestModeEnabled(true);
        // The temporary store has to be in place before the profile is saved, and it outlives the
        // window declared further down.
        test::TempSettings settings;
        QVERIFY(settings.isValid());
        // The profile's name holds server, domain and user, parted by a slash and a backslash. The
        // load must split it: FARHOST and OFFICE become the server node FARHOST(OFFICE), with lisa
        // under it.
        SaveRegSetting(QStringLiteral("Profiles"), QStringLiteral("FARHOST/\\OFFICE/\\lisa"), QStringLiteral("1"));
        DefaultMainWindowServices services;
        Explo window(&services);
        window.MDIForm_Load(QString());
        const JobTreeModel &tree = window.jobMonitor().jobTree();
        QCOMPARE(tree.text(QStringLiteral("Jobs")), QStringLiteral(" My Tasks"));
        const QString server = JobServerKey(QStringLiteral("FARHOST"), QStringLiteral("OFFICE"));
        QVERIFY(tree.exists(server));
        QCOMPARE(tree.text(server), QStringLiteral("FARHOST(OFFICE)"));
        QVERIFY(tree.exists(JobUserKey(QStringLiteral("FARHOST"), QStringLiteral("OFFICE"), QStringLiteral("lisa"))));
    }

    void placementIsRestoredFromStartSet_data()
    {
        QTest::addColumn<QStringList>("stored"); // WinState, MainLeft, MainTop, MainWidth, MainHeight ("" = none)
        QTest::addColumn<QRect>("normal");       // twips
        QTest::addColumn<bool>("maximised");
        // The defaults that the load falls back on: left and top 1000, width 10000, height 8000,
        // not maximised.
        QTest::newRow("nothing stored") << QStringList{"", "", "", "", ""} << QRect(1000, 1000, 10000, 8000) << false;
        QTest::newRow("normal") << QStringList{"0", "1500", "1200", "12000", "9000"} << QRect(1500, 1200, 12000, 9000)
                                << false;
        // WinState 2 restores the window maximised, while the stored numbers still become its
        // normal geometry.
        QTest::newRow("maximised") << QStringList{"2", "1500", "1200", "12000", "9000"}
                                   << QRect(1500, 1200, 12000, 9000) << true;
        // A value that is not wholly a number, such as 9z, counts as none, so each field falls
        // back to its own default.
        QTest::newRow("not numbers") << QStringList{"x", "left", "", "wide", "9z"} << QRect(1000, 1000, 10000, 8000)
                                     << false;
    }
    void placementIsRestoredFromStartSet()
    {
        QFETCH(QStringList, stored);
        QFETCH(QRect, normal);
        QFETCH(bool, maximised);
        // Must stay in the order of the stored list in the rows, as the loop pairs the two by
        // index. Empty entries are not inserted, so the load finds no such setting.
        const char *names[] = {"WinState", "MainLeft", "MainTop", "MainWidth", "MainHeight"};
        for (int i = 0; i < 5; ++i)
            if (!stored[i].isEmpty())
                m_services->settings.insert(QStringLiteral("StartSet/") + QLatin1String(names[i]), stored[i]);
        load();
        const Twips t(m_window.get());
        QCOMPARE(m_window->isMaximized(), maximised);
        // While the window is maximised, geometry() would give the enlarged rectangle; the stored
        // size is then found in normalGeometry().
        const QRect geometry = maximised ? m_window->normalGeometry() : m_window->geometry();
        QCOMPARE(m_window->pos(), QPoint(t.toPixelsX(normal.left()), t.toPixelsY(normal.top())));
        // The window never is smaller than its least size.
        const QSize least = m_window->minimumSize();
        // The default width shows why: 10000 twips is about 667 pixels at 96 dpi, less than the
        // least width of 717, so 717 is expected.
        QCOMPARE(geometry.width(), qMax(least.width(), t.toPixelsX(normal.width())));
        QCOMPARE(geometry.height(), qMax(least.height(), t.toPixelsY(normal.height())));
    }

    // The setting is in seconds and the timer in milliseconds: 25 gives 25000. Text that is no
    // number gives the default of 10 seconds, but a stored 0 is a number and is kept as 0.
    void refreshIntervalComesFromTheSettings_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("interval");
        QTest::newRow("default") << QString() << 10000;
        QTest::newRow("25 seconds") << "25" << 25000;
        QTest::newRow("not a number") << "soon" << 10000;
        QTest::newRow("zero") << "0" << 0;
    }
    void refreshIntervalComesFromTheSettings()
    {
        QFETCH(QString, stored);
        QFETCH(int, interval);
        // The default row passes a null string, which leaves the setting out altogether instead of
        // storing an empty one.
        if (!stored.isNull())
            m_services->settings.insert(QStringLiteral("Settings/RefTimer"), stored);
        load();
        QCOMPARE(m_window->Timer2()->interval(), interval);
        // The load only sets the interval; the timer must not be running yet.
        QVERIFY(!m_window->Timer2()->isActive());
        QCOMPARE(int(m_window->RFTimer()), interval / 1000);
    }

    void leastWindowSizeIsSet()
    {
        load();
        const Twips t(m_window.get());
        // Worked out from the window's own scale, so the test holds at any screen resolution.
        QCOMPARE(m_window->minimumSize(), minimumWindowPixels(t.perPixelX(), t.perPixelY()));
    }

    // The job monitor's second status panel holds the design text until the load empties
    // it (its step 3): empty, it tells the server folder commands that no folder is selected.
    void secondStatusPanelIsEmptiedByTheLoad()
    {
        // Checked before the load as well, which proves that it is the load that empties the
        // panel.
        QCOMPARE(m_window->panes().StatusPanel2->text(), QStringLiteral("No User Profile Selected"));
        load();
        QCOMPARE(m_window->panes().StatusPanel2->text(), QString());
    }

    void firstIdleState()
    {
        load();
        MainPanes &p = m_window->panes();
        QCOMPARE(int(m_window->ToolInt()), int(avExplorer));
        // isHidden() is asked and not isVisible(), because the window is never shown here and
        // isVisible() would be false for all its children.
        QVERIFY(!p.FoldersPic->isHidden());
        QVERIFY(!p.ExV1->isHidden());
        QVERIFY(p.Jobs->isHidden());
        QVERIFY(!p.Frame4->isHidden());
        QVERIFY(p.Frame1->isHidden() && p.Frame2->isHidden() && p.Frame3->isHidden());
        QCOMPARE(p.ListView3->topLevelItemCount(), 0);
        QCOMPARE(m_window->jobMonitor().jobList().rowCount(), 0);
        QCOMPARE(p.ListV1Text->text(), QStringLiteral("There are no items to show in this view."));
        QCOMPARE(p.JobTab->count(), 0);
        QVERIFY(p.RichTXT->toPlainText().isEmpty());
        QVERIFY(!m_window->Timer2()->isActive());
        QVERIFY(m_window->menus().item(QStringLiteral("mnuToolsOptions"))->isEnabled());
        QCOMPARE(m_window->menus().item(QStringLiteral("mnuHelpSupport"))->text(), QStringLiteral("Quorvane Support"));
        QCOMPARE(m_window->DesktopPath(), QStringLiteral("/special/16"));
        QCOMPARE(LastDialogFolder(), QStringLiteral("/special/5")); // where the file dialogs start
        QCOMPARE(m_window->helpContext(), 1001);
        // The cast gives both sides the same pointer type, which QCOMPARE needs. Closing the
        // window clears this instance again, as placementIsStoredOnClose checks.
        QCOMPARE(MainWindowPort::instance(), static_cast<MainWindowPort *>(m_window.get()));
        QVERIFY(m_services->relay);
        // The explorer view's commands are those of the explorer.
        QVERIFY(m_window->commands().isEnabled(QStringLiteral("mnuFileNewFolder")));
        QVERIFY(!m_window->commands().isEnabled(QStringLiteral("mnuFileSave")));
        // The job list starts with its design columns and widths.
        const Twips t(m_window.get());
        const QStringList captions{"Task Name",      "Task ID",   "Task Status", "Progress",
                                   "Next Run Time",  "Task Repetition", "Peak Mem Usage", "I/O Count",
                                   "CPU Time",       "System Units",    "Report File"};
        // Twips, one for each caption above and in the same order: 2250 is 150 pixels at 96 dpi,
        // 1440 is 96. The loop below reads this array by column without a bounds check, so a new
        // column needs an entry in both lists.
        const int widths[] = {2250, 1440, 1440, 1700, 1440, 1440, 1440, 1440, 1440, 1440, 1440};
        QHeaderView *header = p.ListView2->header();
        QCOMPARE(header->count(), int(captions.size()));
        for (int column = 0; column < header->count(); ++column) {
            QCOMPARE(p.ListView2->model()->headerData(column, Qt::Horizontal).toString(), captions.at(column));
            QCOMPARE(header->sectionSize(column), t.toPixelsX(widths[column]));
        }
        // The split is clamped into the job monitor.
        const int jobsHeight = t.fromPixelsY(p.Jobs->height());
        // The expected split goes to pixels and back because the splitter rests on a whole pixel.
        // In a monitor 6000 high the clamp gives 4000 twips, which is 266.67 pixels at 96 dpi and
        // so cannot be read back as exactly 4000.
        QCOMPARE(m_window->panes().splitterTop(t), t.fromPixelsY(t.toPixelsY(clampSplit(10000, jobsHeight))));
    }

    // A normal window stores its place and WinState 0, a maximised one only WinState 2, and a
    // minimised one neither, so the next start never restores a minimised window.
    void placementIsStoredOnClose_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("placementStored");
        QTest::addColumn<QString>("winState"); // "" when not stored
        QTest::newRow("normal") << "normal" << true << "0";
        QTest::newRow("maximised") << "maximised" << false << "2";
        QTest::newRow("minimised") << "minimised" << false << "";
    }
    void placementIsStoredOnClose()
    {
        QFETCH(QString, state);
        QFETCH(bool, placementStored);
        QFETCH(QString, winState);
        load();
        m_window->move(100, 80);
        m_window->resize(900, 700);
        // Emptied after the load, so whatever is found below was written by the close.
        m_services->settings.clear();
        if (state == QLatin1String("maximised"))
            m_window->setWindowState(Qt::WindowMaximized);
        else if (state == QLatin1String("minimised"))
            m_window->setWindowState(Qt::WindowMinimized);
        QVERIFY(m_window->close());
        const Twips t(m_window.get());
        const QHash<QString, QString> &s = m_services->settings;
        QCOMPARE(s.contains(QStringLiteral("StartSet/MainLeft")), placementStored);
        if (placementStored) {
            // Stored in twips: at 96 dpi the move to 100, 80 becomes 1500 and 1200, and the size
            // 900 by 700 becomes 13500 and 10500.
            QCOMPARE(s.value(QStringLiteral("StartSet/MainLeft")), QString::number(t.fromPixelsX(100)));
            QCOMPARE(s.value(QStringLiteral("StartSet/MainTop")), QString::number(t.fromPixelsY(80)));
            QCOMPARE(s.value(QStringLiteral("StartSet/MainWidth")), QString::number(t.fromPixelsX(900)));
            QCOMPARE(s.value(QStringLiteral("StartSet/MainHeight")), QString::number(t.fromPixelsY(700)));
        }
        // A missing key reads as a null QString, which compares equal to the empty text of the
        // minimised row.
        QCOMPARE(s.value(QStringLiteral("StartSet/WinState")), winState);
        // The relay is removed and the instance cleared whatever the window state was.
        QVERIFY(m_services->calls.contains(QStringLiteral("removeRelay")));
        QVERIFY(MainWindowPort::instance() == nullptr);
    }

    void aChildThatRefusesToCloseKeepsTheWindowOpen()
    {
        test::FakeChildFactory factory;
        // Set before LoadNewDoc(), so that the new document comes from this factory and can be
        // reached through its documents list.
        m_window->setChildWindowFactory(&factory);
        load();
        m_window->LoadNewDoc();
        // A window with unsaved changes whose owner cancels the close.
        struct Refuser : QObject
        {
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Close) {
                    // A close event starts out accepted, so swallowing it is not enough: without
                    // ignore(), close() would take the window as willing to close.
                    e->ignore();
                    return true;
                }
                return false;
            }
        } refuser;
        factory.documents.first()->parentWidget()->installEventFilter(&refuser);
        factory.documents.first()->parentWidget()->show();
        QVERIFY(!m_window->close());
        // The refusal has to come before anything is stored; a WinState written here would mean
        // that the settings were saved for a window that stays open.
        QVERIFY(!m_services->settings.contains(QStringLiteral("StartSet/WinState")));
        factory.documents.first()->parentWidget()->removeEventFilter(&refuser);
    }

private:
    // Kept for the whole run, while the two below are renewed for each test row. The window is
    // declared last, so that it is also destroyed before the services it points to.
    test::InstantPollWaiter m_waiter;
    std::unique_ptr<test::FakeMainWindowServices> m_services;
    std::unique_ptr<Explo> m_window;
};

QTEST_MAIN(TestExploLoad)
#include "test_explo_load.moc"
