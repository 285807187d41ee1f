// The menu bar as the user sees it and the routines that switch its commands.

#include "explo_test.h"
#include "fake_child_windows.h"
#include "fake_main_window_services.h"
#include "main_window/frame/command_state.h"
#include "main_window/frame/explo.h"
#include "main_window/frame/main_panes.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>

using namespace qv;

namespace {

// Checks the main window's menus and toolbars against tables of expected values, and the routines
// that switch commands on and off. The tables feed data-driven tests, one row per item or per item
// and view. Most tests share one window made in initTestCase(), so they set the commands they look
// at before calling UpdateMainCommands() or applyExplorerFocus(), often to the opposite of what
// they expect. Tests that need child windows or the start-up build a window of their own. Menu
// items and toolbar buttons are reached through one CommandSet, a button under its bar and key,
// such as "Toolbar3:logon".
struct Item
{
    // Key of the drop-down that directly holds the item. For the two items under New that is the
    // submenu "mnuFileNewM", itself an item of "mnuFile".
    const char *menu;
    // Members of an indexed group carry the index in brackets, as in "mnuViewL(2)". The action's
    // object name lacks that part.
    const char *name;
    const char *caption;
    // Compared as a key sequence, not as text, so the spelling need only parse to the same keys.
    const char *shortcut;
    // State straight after construction, before a view has been applied. That is why document,
    // explorer and task items are on together here, which no column of the view table would give.
    bool enabled;
    // True for "mnuViewL(3)" alone, the view mode the program begins with.
    bool checked;
};

// The menu bar, top to bottom, as the user's documentation lists it.
const Item MenuItems[] = {
    {"mnuFile", "mnuFileNewM", "&New", "", true, false},
    {"mnuFileNewM", "mnuFileNewJob", "&Task", "Ctrl+T", true, false},
    {"mnuFileNewM", "mnuFileNew", "&Document", "Ctrl+N", true, false},
    {"mnuFile", "mnuFileOpen", "&Open", "Ctrl+O", true, false},
    {"mnuFile", "mnuFileOpenRecent", "Open Recen&t", "F8", true, false},
    {"mnuFile", "mnuFileReopen", "&Revert", "", true, false},
    {"mnuFile", "mnuFileClose", "&Close", "", true, false},
    {"mnuFile", "mnuFileSave", "&Save", "Ctrl+S", true, false},
    {"mnuFile", "mnuFileSaveAs", "Save &As", "", true, false},
    {"mnuFile", "mnuFileSaveAsText", "&Export As Text", "", true, false},
    {"mnuFile", "mnuFileSaveAll", "Save &Changed Documents", "", true, false},
    {"mnuFile", "mnuFilePrint", "&Print", "Ctrl+P", true, false},
    {"mnuFile", "mnuFileExit", "&Exit", "", true, false},
    {"mnuEdit", "mnuEditUndo", "&Undo", "Ctrl+Z", true, false},
    {"mnuEdit", "mnuEditCut", "Cu&t", "Ctrl+X", true, false},
    {"mnuEdit", "mnuEditCopy", "&Copy", "Ctrl+C", true, false},
    {"mnuEdit", "mnuEditPaste", "&Paste", "Ctrl+V", true, false},
    {"mnuEdit", "mnuEditClear", "&Delete", "Del", true, false},
    {"mnuEdit", "mnuEditSetFont", "&Set Current Font As Default", "Ctrl+J", true, false},
    {"mnuEdit", "mnuEditSelAll", "Select &All", "Ctrl+A", true, false},
    {"mnuEdit", "mnuEditFind", "&Find...", "", true, false},
    {"mnuEdit", "mnuEditReplace", "&Replace...", "", true, false},
    {"mnuView", "mnuViewRefresh", "&Refresh", "F5", true, false},
    {"mnuView", "mnuViewL(0)", "&Large Icons", "", true, false},
    {"mnuView", "mnuViewL(1)", "&Small Icons", "", true, false},
    {"mnuView", "mnuViewL(2)", "L&ist", "", true, false},
    {"mnuView", "mnuViewL(3)", "&Report", "", true, true},
    {"mnuView", "mnuViewFolders", "&Folders", "F6", true, false},
    {"mnuView", "mnuViewReports", "&Reports", "F7", true, false},
    {"mnuJOb", "mnuJobSubmit", "&Submit Task", "Ctrl+L", true, false},
    {"mnuJOb", "mnuJobChangeLogon", "Change &Logon Information", "Ctrl+I", true, false},
    {"mnuJOb", "mnuJobChangeEditPassword", "Change Task &Edit Password", "Ctrl+U", true, false},
    {"mnuJOb", "mnuJobReady", "&Resume Task", "", true, false},
    {"mnuJOb", "mnuJobHold", "&Hold Task", "", true, false},
    {"mnuJOb", "mnuJobCancel", "&Cancel Task", "", true, false},
    {"mnuJOb", "mnuJobViewFolder", "View Task &Folder On Server", "", false, false},
    {"mnuJOb", "mnuJobClear", "Delete &All Selected Connections", "", true, false},
    {"mnuTools", "mnuToolsFind", "&Find Files or Folders...", "", true, false},
    {"mnuTools", "mnuFileMapNet", "Map &Network Drive...", "Ctrl+E", true, false},
    {"mnuTools", "mnuFileDiscNet", "Disconnect &Network Drive...", "Ctrl+D", true, false},
    {"mnuTools", "mnuFileNewFolder", "Create New &Folder", "Ctrl+F", true, false},
    {"mnuTools", "mnuFileRen", "&Rename Extension", "Ctrl+R", true, false},
    {"mnuTools", "mnuFileProp", "&Properties", "", true, false},
    {"mnuTools", "mnuToolsOptions", "&Options...", "", true, false},
    {"mnuWindow", "mnuWindowTileHorizontal", "Tile &Horizontally", "Ctrl+H", true, false},
    {"mnuWindow", "mnuWindowTileVertical", "Tile &Vertically", "Ctrl+G", true, false},
    {"mnuWindow", "mnuWindowCascade", "&Cascade", "", true, false},
    {"mnuWindow", "mnuWindowOpen", "&Open", "", true, false},
    {"mnuWindow", "mnuWindowPaste", "&Paste Files From Cliboard", "", true, false},
    {"mnuWindow", "mnuWindowClose", "&Close", "", true, false},
    {"mnuWindow", "mnuWindowCloseAll", "Close &All Windows", "", true, false},
    {"mnuHelp", "mnuHelpContents", "&Contents", "F1", true, false},
    {"mnuHelp", "mnuHelpSupport", "Quorvane &Support", "", true, false},
    {"mnuHelp", "mnuHelpAbout", "&About Quorvane Workstation", "", true, false},
};

// The enable table: on in avDocument, avExplorer, avTask, avJobs ('T': the task rule).
struct Row
{
    // Name as the CommandSet knows it, index included.
    const char *item;
    // Indexed directly by the view number, so the order of the characters must match the
    // ActiveView values. "1011" for mnuFilePrint reads: on for a document, off in the explorer, on
    // for a task and on for the jobs. 'T' occurs in the task column alone.
    const char *states; // four characters: '1' on, '0' off, 'T' task rule
};
// Serves two tests: the one that applies each column through UpdateMainCommands(), and the
// start-up test, which expects the explorer column to be in force.
const Row ViewRows[] = {
    {"mnuFileClose", "1010"},       {"mnuFileSave", "1010"},         {"mnuFileSaveAs", "1010"},
    {"mnuFileReopen", "1010"},      {"mnuFilePrint", "1011"},        {"mnuFileSaveAsText", "1011"},
    {"mnuFileNewFolder", "0100"},   {"mnuFileProp", "0100"},         {"mnuFileRen", "0100"},
    {"mnuFileMapNet", "1111"},      {"mnuFileDiscNet", "1111"},      {"mnuToolsFind", "1111"},
    {"mnuEditCut", "1100"},         {"mnuEditCopy", "1100"},         {"mnuEditPaste", "1100"},
    {"mnuEditClear", "1100"},       {"mnuEditSelAll", "1100"},       {"mnuEditUndo", "1000"},
    {"mnuEditFind", "1000"},        {"mnuEditReplace", "1000"},      {"mnuEditSetFont", "1000"},
    {"mnuJobSubmit", "0010"},       {"mnuJobChangeLogon", "00T0"},   {"mnuJobChangeEditPassword", "00T0"},
    {"mnuJobReady", "0001"},        {"mnuJobHold", "0001"},          {"mnuJobCancel", "0001"},
    {"mnuJobViewFolder", "0001"},   {"mnuJobClear", "0001"},         {"mnuViewRefresh", "0101"},
    {"mnuViewL(0)", "0100"},        {"mnuViewL(1)", "0100"},         {"mnuViewL(2)", "0100"},
    {"mnuViewL(3)", "0100"},
};

// Items that UpdateMainCommands() must leave as they are. One test switches them off and expects
// them to stay off in each view; the start-up test expects them all to be on, so a change in
// either direction shows up.
const char *const Untouched[] = {"mnuFileNewM",    "mnuFileNewJob",  "mnuFileNew",     "mnuFileOpen",
                                 "mnuFileOpenRecent", "mnuFileSaveAll", "mnuFileExit",  "mnuViewFolders",
                                 "mnuViewReports", "mnuToolsOptions", "mnuWindowOpen", "mnuWindowCascade",
                                 "mnuWindowCloseAll", "mnuHelpContents", "mnuHelpAbout"};

} // namespace

// The shared window keeps its state from test to test, and Qt Test runs the slots in the order
// they are declared. The test of the initial states therefore has to stay ahead of those that
// switch commands or views.
class TestExploCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One window serves every row: each row sets what it checks first.
    void initTestCase()
    {
        // The services come first because the window is given a bare pointer to them. They must
        // outlive it, hence the reverse order in cleanupTestCase().
        m_services = std::make_unique<test::FakeMainWindowServices>();
        m_window = std::make_unique<Explo>(m_services.get());
    }
    void cleanupTestCase()
    {
        m_window.reset();
        m_services.reset();
    }

    void everyItemHasItsCaptionShortcutAndState_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("checked");
        for (const Item &i : MenuItems)
            QTest::newRow(i.name) << QString::fromLatin1(i.menu) << QString::fromLatin1(i.name)
                                  << QString::fromLatin1(i.caption) << QString::fromLatin1(i.shortcut) << i.enabled
                                  << i.checked;
    }
    void everyItemHasItsCaptionShortcutAndState()
    {
        QFETCH(QString, menu);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        QFETCH(bool, enabled);
        QFETCH(bool, checked);
        // Looked up by the full name, so "mnuViewL(0)" to "mnuViewL(3)" give four different
        // actions.
        QAction *action = m_window->menus().item(name);
        QVERIFY2(action, qPrintable(name));
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->shortcut(), QKeySequence(shortcut));
        QCOMPARE(action->isEnabled(), enabled);
        QCOMPARE(action->isChecked(), checked);
        QCOMPARE(action->isVisible(), true);
        // The item sits in its own menu and carries its control name.
        QMenu *owner = m_window->menus().menus.value(menu);
        QVERIFY(owner);
        QVERIFY(owner->actions().contains(action));
        // Cuts the name at the first bracket: "mnuViewL(2)" becomes "mnuViewL". A name without a
        // bracket is compared whole.
        QCOMPARE(action->objectName(), name.section(QLatin1Char('('), 0, 0));
    }

    void menuBarHoldsSevenMenusFramedBySeparators()
    {
        const QList<QAction *> top = m_window->menuBar()->actions();
        QStringList captions;
        for (QAction *a : top)
            captions << a->text();
        QCOMPARE(captions, (QStringList{"&File", "&Edit", "&View", "&Task Controls", "&Tools", "&Window", "&Help"}));
        for (QAction *a : top) {
            QMenu *menu = a->menu();
            const QList<QAction *> items = menu->actions();
            // Assumes that each drop-down has actions, since first() and last() may not be called
            // on an empty list.
            QVERIFY2(items.first()->isSeparator() && items.last()->isSeparator(), qPrintable(a->text()));
            // ... and the frame is seen: the menu gives both lines a place of their own.
            menu->ensurePolished();
            (void)menu->sizeHint();
            // QMenu by default hides separators at its top and bottom, which leaves them without
            // height. Having them in the action list is therefore not enough; the geometry shows
            // that they are drawn. The size hint asked for above makes the menu work out its
            // layout without being opened.
            QVERIFY2(menu->actionGeometry(items.first()).height() > 0, qPrintable(a->text()));
            QVERIFY2(menu->actionGeometry(items.last()).height() > 0, qPrintable(a->text()));
            QVERIFY(menu->actionGeometry(items.first()).bottom() < menu->actionGeometry(items.at(1)).top());
        }
        // One check mark among the view modes.
        int checkedModes = 0;
        // Counts the checked modes instead of testing a particular one, so the check holds
        // whichever mode is chosen.
        for (QAction *mode : m_window->menus().viewModes)
            checkedModes += mode->isChecked() ? 1 : 0;
        QCOMPARE(checkedModes, 1);
    }

    // Each drop-down top to bottom, "-" for a separator line.
    void everyMenuHoldsItsItemsInOrder_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("File") << "mnuFile"
                              << QStringList{"-", "mnuFileNewM", "mnuFileOpen", "mnuFileOpenRecent", "mnuFileReopen", "-",
                                             "mnuFileClose", "-", "mnuFileSave", "mnuFileSaveAs", "mnuFileSaveAsText",
                                             "mnuFileSaveAll", "-", "mnuFilePrint", "-", "mnuFileExit", "-"};
        // The New submenu has no separator frame, unlike the seven menus of the bar, so its list
        // has no "-".
        QTest::newRow("File New") << "mnuFileNewM" << QStringList{"mnuFileNewJob", "mnuFileNew"};
        QTest::newRow("Edit") << "mnuEdit"
                              << QStringList{"-", "mnuEditUndo", "-", "mnuEditCut", "mnuEditCopy", "mnuEditPaste", "-",
                                             "mnuEditClear", "-", "mnuEditSetFont", "-", "mnuEditSelAll", "-",
                                             "mnuEditFind", "mnuEditReplace", "-"};
        // The four view modes share one object name, so the list cannot tell them apart. Their
        // order is checked through the "index" property in the test body.
        QTest::newRow("View") << "mnuView"
                              << QStringList{"-", "mnuViewRefresh", "-", "mnuViewL", "mnuViewL", "mnuViewL", "mnuViewL",
                                             "-", "mnuViewFolders", "mnuViewReports", "-"};
        QTest::newRow("Task Controls") << "mnuJOb"
                                       << QStringList{"-", "mnuJobSubmit", "-", "mnuJobChangeLogon",
                                                      "mnuJobChangeEditPassword", "-", "mnuJobReady", "mnuJobHold",
                                                      "mnuJobCancel", "-", "mnuJobViewFolder", "mnuJobClear", "-"};
        QTest::newRow("Tools") << "mnuTools"
                               << QStringList{"-", "mnuToolsFind", "-", "mnuFileMapNet", "mnuFileDiscNet", "-",
                                              "mnuFileNewFolder", "mnuFileRen", "mnuFileProp", "-", "mnuToolsOptions",
                                              "-"};
        QTest::newRow("Window") << "mnuWindow"
                                << QStringList{"-", "mnuWindowTileHorizontal", "mnuWindowTileVertical",
                                               "mnuWindowCascade", "-", "mnuWindowOpen", "mnuWindowPaste",
                                               "mnuWindowClose", "mnuWindowCloseAll", "-"};
        QTest::newRow("Help") << "mnuHelp"
                              << QStringList{"-", "mnuHelpContents", "mnuHelpSupport", "-", "mnuHelpAbout", "-"};
    }
    void everyMenuHoldsItsItemsInOrder()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, items);
        QMenu *owner = m_window->menus().menus.value(menu);
        QVERIFY(owner);
        QStringList found;
        // Separators become "-" and so count as places: a missing, extra or moved line fails the
        // comparison just as an item would.
        for (QAction *a : owner->actions())
            found << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        QCOMPARE(found, items);
        // The view modes in index order.
        if (menu == QLatin1String("mnuView"))
            for (int i = 0; i < 4; ++i)
                QCOMPARE(m_window->menus().viewModes.at(i)->property("index").toInt(), i);
    }

    // Choosing a view mode moves the one check mark.
    void viewModesCarryOneCheckMark()
    {
        const QList<QAction *> modes = m_window->menus().viewModes;
        // Checked before the modes are picked by position, because at() needs a valid index.
        QCOMPARE(modes.size(), 4);
        // The second 3 triggers the mode that is already checked. It has to stay checked; a plain
        // checkable action would switch itself off and leave no mark at all.
        for (int pick : {0, 2, 3, 3, 1}) {
            modes.at(pick)->trigger();
            for (int i = 0; i < 4; ++i)
                QVERIFY2(modes.at(i)->isChecked() == (i == pick), qPrintable(QString::number(i)));
        }
        // Puts the initial mode back, as the window is shared with the tests that follow.
        modes.at(3)->trigger();
    }

    void updateMainCommandsFollowsTheTable_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("on");
        const char *views[] = {"document", "explorer", "task", "jobs"};
        // Each of the 34 table rows is tried in each of the 4 views, which makes 136 rows with
        // tags such as "task mnuJobSubmit".
        for (int view = 0; view < 4; ++view)
            for (const Row &row : ViewRows) {
                const char state = row.states[view];
                // The task rule with an editable task window turns the items on.
                const bool on = state == '1' || state == 'T';
                QTest::addRow("%s %s", views[view], row.item) << view << QString::fromLatin1(row.item) << on;
            }
    }
    void updateMainCommandsFollowsTheTable()
    {
        QFETCH(int, view);
        QFETCH(QString, item);
        QFETCH(bool, on);
        const CommandSet &commands = m_window->commands();
        // Start from the opposite state so that every item must be set.
        commands.setEnabled(item, !on);
        // The last argument answers the task rule. It matters in the task view, the one column
        // that holds a 'T'.
        qv::UpdateMainCommands(commands, view, true);
        QCOMPARE(commands.isEnabled(item), on);
    }

    void itemsOutsideTheTableAreNotTouched()
    {
        const CommandSet &commands = m_window->commands();
        // Off is the telling start value: these items are on after construction, so one that the
        // routine switches on by mistake stands out.
        for (const char *name : Untouched)
            commands.setEnabled(QLatin1String(name), false);
        for (int view = 0; view < 4; ++view) {
            qv::UpdateMainCommands(commands, view, true);
            for (const char *name : Untouched)
                QVERIFY2(!commands.isEnabled(QLatin1String(name)), name);
        }
    }

    void aViewOutsideTheRangeChangesNothing()
    {
        const CommandSet &commands = m_window->commands();
        // Starts from a known column, so the comparison does not depend on what earlier tests left
        // behind.
        qv::UpdateMainCommands(commands, avJobs, std::nullopt);
        QMap<QString, bool> before;
        for (const QString &name : commands.names())
            before.insert(name, commands.isEnabled(name));
        // Without names both loops would have nothing to compare, and the test would pass for no
        // reason.
        QVERIFY(!before.isEmpty());
        // The views run from 0 to 3, so 4 is the first number past the table, and 255 is the
        // largest that the quint8 given by ToolInt() can hold. Neither may be used as an index
        // into the four columns.
        qv::UpdateMainCommands(commands, 4, true);
        qv::UpdateMainCommands(commands, 255, true);
        for (const QString &name : commands.names())
            QCOMPARE(commands.isEnabled(name), before.value(name));
    }

    void taskViewItemsFollowTheActiveTaskWindow_data()
    {
        QTest::addColumn<int>("child"); // 0 none, 1 editable task, 2 value-entry task, 3 document
        QTest::addColumn<bool>("on");
        QTest::newRow("new task window") << 1 << true;
        QTest::newRow("value entry only") << 2 << false;
        QTest::newRow("no active child") << 0 << false;
        QTest::newRow("document window active") << 3 << false;
    }
    // Uses a window of its own, because it opens children and switches the view, which would
    // disturb the shared one.
    void taskViewItemsFollowTheActiveTaskWindow()
    {
        QFETCH(int, child);
        QFETCH(bool, on);
        test::FakeMainWindowServices services;
        // A new task asks for a logon first, and a refused one creates no window. The task rows
        // need it to succeed.
        services.logonResult = true;
        Explo window(&services);
        test::FakeChildFactory factory;
        // Set before LoadNewJob(), which makes the fake. Child 1 becomes editable and child 2 does
        // not; that difference alone decides the task rule between the two rows.
        factory.configureTask = [child](test::FakeTaskWindow *w) { w->editable = child == 1; };
        window.setChildWindowFactory(&factory);
        // The port is a global pointer, here to a local window. It is cleared at the end of the
        // test so that it does not point to a destroyed object.
        MainWindowPort::setInstance(&window);
        if (child == 1 || child == 2)
            window.LoadNewJob();
        else if (child == 3)
            window.LoadNewDoc();
        // The opposite of the expected state, so SETTOOL() has to change all three. The task bar's
        // logon button follows the same rule as the two menu items.
        for (const char *name : {"mnuJobChangeEditPassword", "mnuJobChangeLogon", "Toolbar3:logon"})
            window.commands().setEnabled(QLatin1String(name), !on);
        window.SETTOOL(true);
        // The task view is selected in all four rows, even with no child or with a document
        // active. Only the items under the task rule depend on the child.
        QCOMPARE(window.ToolInt(), quint8(avTask));
        for (const char *name : {"mnuJobChangeEditPassword", "mnuJobChangeLogon", "Toolbar3:logon"})
            QVERIFY2(window.commands().isEnabled(QLatin1String(name)) == on, name);
        // mnuJobSubmit has a plain '1' in the task column, so it is on even where the task rule
        // says off.
        QVERIFY(window.commands().isEnabled(QStringLiteral("mnuJobSubmit")));
        MainWindowPort::setInstance(nullptr);
    }

    void explorerFocusSetsFileCommandsAndButtons_data()
    {
        QTest::addColumn<bool>("tree");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QStringList>("on");
        QTest::addColumn<QStringList>("off");
        // On in all four rows, whichever part of the explorer has the focus and whether or not an
        // error occurred.
        const QStringList always{"mnuFileMapNet", "mnuFileDiscNet", "mnuViewRefresh"};
        // The tree differs from the list in two commands: Select All and opening files in the
        // editor are off, since they are on only while the list has the focus.
        QTest::newRow("tree (ExpChk)") << true << false
            << (always + QStringList{"mnuFileNewFolder", "mnuFileProp", "mnuFileRen", "mnuToolsFind", "mnuEditPaste",
                                     "mnuEditCut", "mnuEditCopy", "tbToolBar:New", "tbToolBar:Properties",
                                     "tbToolBar:Paste", "tbToolBar:Cut", "tbToolBar:Copy", "mnuEditClear",
                                     "tbToolBar:Delete"})
            << QStringList{"mnuEditSelAll", "tbToolBar:OpenTXT"};
        QTest::newRow("list (FolChk)") << false << false
            << (always + QStringList{"mnuFileNewFolder", "mnuFileProp", "mnuFileRen", "mnuToolsFind", "mnuEditSelAll",
                                     "mnuEditPaste", "mnuEditCut", "mnuEditCopy", "tbToolBar:OpenTXT",
                                     "tbToolBar:New", "tbToolBar:Properties", "tbToolBar:Paste", "tbToolBar:Cut",
                                     "tbToolBar:Copy", "mnuEditClear", "tbToolBar:Delete"})
            << QStringList{};
        // After an error the file commands go off and Delete stays on.
        QTest::newRow("tree after an error") << true << true << always + QStringList{"mnuEditClear", "tbToolBar:Delete"}
            << QStringList{"mnuFileNewFolder", "mnuFileProp", "mnuFileRen", "mnuToolsFind", "mnuEditSelAll",
                           "mnuEditPaste", "mnuEditCut", "mnuEditCopy", "tbToolBar:OpenTXT", "tbToolBar:New",
                           "tbToolBar:Properties", "tbToolBar:Paste", "tbToolBar:Cut", "tbToolBar:Copy"};
        // The list keeps Paste after an error as well, which the tree does not.
        QTest::newRow("list after an error") << false << true
            << always + QStringList{"mnuEditPaste", "tbToolBar:Paste", "mnuEditClear", "tbToolBar:Delete"}
            << QStringList{"mnuFileNewFolder", "mnuFileProp", "mnuFileRen", "mnuToolsFind", "mnuEditSelAll",
                           "mnuEditCut", "mnuEditCopy", "tbToolBar:OpenTXT", "tbToolBar:New", "tbToolBar:Properties",
                           "tbToolBar:Cut", "tbToolBar:Copy"};
    }
    void explorerFocusSetsFileCommandsAndButtons()
    {
        QFETCH(bool, tree);
        QFETCH(bool, failed);
        QFETCH(QStringList, on);
        QFETCH(QStringList, off);
        const CommandSet &commands = m_window->commands();
        // Starts from the explorer column, the view in which the focus moves between tree and
        // list.
        qv::UpdateMainCommands(commands, avExplorer, std::nullopt);
        // Reverses the row's expectation: names that should end on start off, and the other way
        // round. The routine has to set each of them.
        for (const QString &name : on + off)
            commands.setEnabled(name, off.contains(name) ? true : false);
        // The exception to the reversed start: mnuEditClear begins on, so its check shows that the
        // routine does not switch it off. The button tbToolBar:Delete still begins off and has to
        // be switched on.
        commands.setEnabled(QStringLiteral("mnuEditClear"), true);
        applyExplorerFocus(commands, tree ? ExplorerFocus::Tree : ExplorerFocus::List, failed);
        for (const QString &name : on)
            QVERIFY2(commands.isEnabled(name), qPrintable(name));
        for (const QString &name : off)
            QVERIFY2(!commands.isEnabled(name), qPrintable(name));
    }

    void movingTheFocusBetweenTreeAndListSwitchesSelectAll()
    {
        m_window->Toolbar5_ButtonClick(QStringLiteral("Folders"));
        // FolChk() stands for the focus in the list and ExpChk() for the focus in the tree.
        m_window->FolChk();
        QVERIFY(m_window->commands().isEnabled(QStringLiteral("mnuEditSelAll")));
        QVERIFY(m_window->commands().isEnabled(QStringLiteral("tbToolBar:OpenTXT")));
        m_window->ExpChk();
        QVERIFY(!m_window->commands().isEnabled(QStringLiteral("mnuEditSelAll")));
        QVERIFY(!m_window->commands().isEnabled(QStringLiteral("tbToolBar:OpenTXT")));
        // Switching views restores the explorer column whatever had the focus.
        m_window->Toolbar5_ButtonClick(QStringLiteral("Reports"));
        // ExpChk() had switched Select All off. Coming back to the folders applies the explorer
        // column, where mnuEditSelAll is "1100" and therefore on, without another FolChk().
        m_window->Toolbar5_ButtonClick(QStringLiteral("Folders"));
        QVERIFY(m_window->commands().isEnabled(QStringLiteral("mnuEditSelAll")));
    }

    // The start-up selects the explorer view: its column of the table is applied, and
    // the explorer bar stays wholly enabled until its tree or list first has the focus.
    void startUpAppliesTheExplorerColumnAndLeavesTheExplorerBarEnabled()
    {
        test::InstantPollWaiter waiter;
        test::FakeMainWindowServices services;
        test::FakeChildFactory factory;
        Explo window(&services);
        window.setChildWindowFactory(&factory);
        // The constructor alone does not apply a view. This call runs the start-up that selects
        // the explorer, and the factory has to be set before it.
        window.MDIForm_Load(QString());
        QCOMPARE(window.ToolInt(), quint8(avExplorer));
        // Only '1' counts as on. The explorer column has no 'T', so the task rule plays no part
        // here.
        for (const Row &row : ViewRows)
            QVERIFY2(window.commands().isEnabled(QLatin1String(row.item)) == (row.states[avExplorer] == '1'), row.item);
        for (const char *name : Untouched)
            QVERIFY2(window.commands().isEnabled(QLatin1String(name)), name);
        auto *bar = window.findChild<QToolBar *>(QStringLiteral("tbToolBar"));
        QVERIFY(bar);
        // Looks at the bar's actions themselves instead of a list of names, so a button added
        // later is covered as well.
        for (QAction *a : bar->actions())
            QVERIFY2(a->isSeparator() || a->isEnabled(), qPrintable(a->objectName()));
        // The first focus in the tree ends the start-up state: from here on the bar follows
        // applyExplorerFocus(), which switches OpenTXT off for the tree.
        window.ExpChk();
        QVERIFY(!window.commands().isEnabled(QStringLiteral("tbToolBar:OpenTXT")));
    }

    // The explorer bar's navigation buttons, the task bar (but its "logon" button) and
    // the side bar are never disabled, whatever the view and the explorer's focus.
    void buttonsThatAreNeverDisabled()
    {
        test::InstantPollWaiter waiter;
        test::FakeMainWindowServices services;
        test::FakeChildFactory factory;
        Explo window(&services);
        window.setChildWindowFactory(&factory);
        window.MDIForm_Load(QString());
        // Full command names, bar and key joined by a colon, as the CommandSet expects them.
        QStringList always;
        for (const char *key : {"Back", "Forward", "Up", "Stop", "Refresh", "Views"})
            always << QStringLiteral("tbToolBar:") + QLatin1String(key);
        for (const char *key : {"Submit", "New", "Open", "Save", "Print", "Find", "JobView"})
            always << QStringLiteral("Toolbar3:") + QLatin1String(key);
        for (const char *key : {"Folders", "Reports", "Tasks", "Docs", "Open"})
            always << QStringLiteral("Toolbar5:") + QLatin1String(key);
        // The steps run in this order on one window and build on each other, so a button must
        // survive the whole sequence and not just a single change. They cover both focus places,
        // with and without an error, and the changes of view.
        const std::function<void()> steps[] = {
            [&] { window.ExpChk(); },
            [&] { window.FolChk(); },
            [&] { applyExplorerFocus(window.commands(), ExplorerFocus::Tree, true); },
            [&] { applyExplorerFocus(window.commands(), ExplorerFocus::List, true); },
            [&] { window.Toolbar5_ButtonClick(QStringLiteral("Reports")); },
            [&] { window.SETTOOL(true); },
            [&] { window.SETTOOL(false); },
            [&] { window.Toolbar5_ButtonClick(QStringLiteral("Folders")); },
        };
        // Counted from 0 for the failure message: "step 4" is the click on Reports.
        int step = 0;
        for (const auto &run : steps) {
            run();
            for (const QString &name : always)
                QVERIFY2(window.commands().isEnabled(name), qPrintable(QStringLiteral("step %1: %2").arg(step).arg(name)));
            ++step;
        }
    }

    void toolBarsCarryTheirButtons_data()
    {
        // Object name of the bar. The keys in the next column are the object names of its buttons,
        // the same text that follows the colon in a command name.
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("explorer") << "tbToolBar"
                                  << QStringList{"Back", "Forward", "Up", "Stop", "Refresh", "New", "Cut", "Copy",
                                                 "Paste", "Delete", "Properties", "OpenTXT", "Views"};
        QTest::newRow("edit") << "Toolbar1"
                              << QStringList{"New", "Open", "Save", "Print", "Cut", "Copy", "Paste", "Find", "Wrap"};
        QTest::newRow("format") << "Toolbar2"
                                << QStringList{"Bold", "Italic", "Underline", "Uppercase", "Lowercase", "Outdent",
                                               "Indent", "Left", "Center", "Right"};
        QTest::newRow("task") << "Toolbar3"
                              << QStringList{"Submit", "New", "Open", "Save", "logon", "Print", "Find", "JobView"};
        QTest::newRow("job monitor") << "Toolbar4"
                                     << QStringList{"New", "Open", "Save", "Print", "Resume", "Hold", "Cancel",
                                                    "ViewTasks", "ViewFolders", "GoUp", "GoBack", "GoForward"};
        QTest::newRow("side bar") << "Toolbar5" << QStringList{"Folders", "Reports", "Tasks", "Docs", "Open"};
    }
    void toolBarsCarryTheirButtons()
    {
        QFETCH(QString, bar);
        QFETCH(QStringList, keys);
        auto *toolBar = m_window->findChild<QToolBar *>(bar);
        QVERIFY(toolBar);
        QStringList found;
        // Separators are passed over, so the test fixes the order of the buttons but not how they
        // are grouped.
        for (QAction *a : toolBar->actions())
            if (!a->isSeparator())
                found << a->objectName();
        QCOMPARE(found, keys);
    }

    void sideBarAndTaskBarCaptions()
    {
        QStringList side;
        // Takes each action of the bar without skipping separators, so a line added to the side
        // bar would appear as an extra entry and fail the comparison.
        for (QAction *a : m_window->findChild<QToolBar *>(QStringLiteral("Toolbar5"))->actions())
            side << a->text();
        // Captions differ from the keys, as with "Task Reports" for the key Reports. The
        // comparison is exact, including the space in front of "New Document".
        QCOMPARE(side, (QStringList{"Folders", "Task Reports", "New Task", " New Document", "Open Recent"}));
        QCOMPARE(m_window->commands().action(QStringLiteral("Toolbar3:logon"))->text(), QStringLiteral("Ch Logon"));
        QCOMPARE(m_window->commands().action(QStringLiteral("Toolbar3:JobView"))->toolTip(),
                 QStringLiteral("Go To Reports"));
        QCOMPARE(m_window->commands().action(QStringLiteral("tbToolBar:OpenTXT"))->toolTip(),
                 QStringLiteral("Open Selected Files In Editor"));
    }

    // Buttons without captions always have a picture, the style having none of these:
    // the desktop's icon theme's, or one drawn by the program.
    void editButtonsHaveAPictureAndNoCaption_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *command : {"tbToolBar:Cut", "tbToolBar:Copy", "tbToolBar:Paste", "Toolbar1:Print",
                                    "Toolbar1:Cut", "Toolbar1:Copy", "Toolbar1:Paste", "Toolbar4:Print"})
            QTest::newRow(command) << QString::fromLatin1(command);
    }
    void editButtonsHaveAPictureAndNoCaption()
    {
        QFETCH(QString, command);
        QAction *action = m_window->commands().action(command);
        QVERIFY(action);
        QVERIFY(action->text().isEmpty());
        QVERIFY(!action->icon().isNull());
        // An icon that is not null can still have no picture to give, for instance when its file
        // cannot be read. Asking for a 16 by 16 pixmap shows that something can be drawn.
        QVERIFY(!action->icon().pixmap(16, 16).isNull());
        // The part before the colon names the bar: "Toolbar1:Cut" gives "Toolbar1".
        auto *bar = m_window->findChild<QToolBar *>(command.section(QLatin1Char(':'), 0, 0));
        // The bar makes the button for an action itself. Asking for that widget tests the style in
        // force on this button, which may differ from that of the bar.
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
        QVERIFY(button);
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }

private:
    // Declared ahead of the window, so that even without cleanupTestCase() the members are
    // destroyed in the right order, the window first.
    std::unique_ptr<test::FakeMainWindowServices> m_services;
    std::unique_ptr<Explo> m_window;
};

QTEST_MAIN(TestExploCommands)
#include "test_explo_commands.moc"
