// The explorer pane inside the main window, on the fake explorer control: which
// menu items and explorer buttons are enabled for the tree's or the list's
// selection, and the menus and buttons that drive the control.

#include "explo_test.h"
#include "fake_shelvix.h"
#include "main_window/explorer_pane/explorer_pane.h"
#include "main_window/frame/explorer_host.h"
#include "main_window/frame/main_panes.h"
#include "recording_prompts.h"
#include "test_files.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::shelvix;

namespace {

// Menu items first, then the buttons that copy them, then the ones that never change.
const QStringList Items{
    "mnuFileNewFolder", "mnuFileProp", "mnuFileRen", "mnuFileMapNet", "mnuFileDiscNet", "mnuViewRefresh",
    "mnuToolsFind", "mnuEditSelAll", "mnuEditPaste", "mnuEditCut", "mnuEditCopy", "mnuEditClear",
    "tbToolBar:New", "tbToolBar:Delete", "tbToolBar:Properties", "tbToolBar:Paste", "tbToolBar:Cut", "tbToolBar:Copy",
    "tbToolBar:OpenTXT",
    "tbToolBar:Back", "tbToolBar:Forward", "tbToolBar:Up", "tbToolBar:Stop", "tbToolBar:Refresh", "tbToolBar:Views"};

} // namespace

// Each test runs a real main window over a temporary folder, with the explorer control supplied by
// the fake in m_library. Menu items, buttons and keys are triggered on the window, and the result
// is read back from the fake, from m_factory or from the disk. Qt Test calls init before and
// cleanup after each test function and each data row, so no test depends on another.
class TestExploExplorerPane : public test::ExploTest
{
    Q_OBJECT

    test::FakeShelvixLibrary m_library;
    std::unique_ptr<QTemporaryDir> m_dir;

    // Dereferences without a check, so it may be used only after init has verified the pointer
    // behind it.
    test::FakeExplorerView &ex() { return *m_library.explorer; }
    QString path(const QString &relative) const { return QDir(m_dir->path()).filePath(relative); }
    // Gives one digit per entry of Items, in the same order, 1 for enabled. The position of a
    // wrong digit therefore names the item: the eighth is mnuEditSelAll, the nineteenth
    // tbToolBar:OpenTXT.
    QString states() const
    {
        QString s;
        for (const QString &item : Items)
            s += m_window->commands().isEnabled(item) ? u'1' : u'0';
        return s;
    }

private Q_SLOTS:
    // The factory and the library provider are set before MDIForm_Load, because the explorer is
    // expected to exist as soon as that call returns.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(path(QStringLiteral("docs"))));
        QVERIFY(test::writeAll(path(QStringLiteral("docs/a.txt")), "a"));
        // The test object lives through all the tests, so a fresh fake is assigned to drop what
        // the last one recorded.
        m_library = test::FakeShelvixLibrary();
        m_services = std::make_unique<test::FakeMainWindowServices>();
        m_window = std::make_unique<Explo>(m_services.get());
        m_window->setChildWindowFactory(&m_factory);
        // The window gets a pointer to the member, so m_library has to outlive the window.
        m_window->explorerHost().setLibraryProvider([this](const QString &) { return &m_library; });
        m_window->MDIForm_Load(QString());
        // A failed check in init keeps the test itself from running, so no test meets a null
        // explorer.
        QVERIFY(m_library.explorer);
        ex().navigate(path(QStringLiteral("docs")));
    }
    // The window goes first, while the folder it shows still exists.
    void cleanup()
    {
        unloadWindow();
        m_dir.reset();
    }

    // The adjacent literals join into one string of 12 + 6 + 1 + 6 = 25 digits, the length of
    // Items. In the tree rows the two zeros are mnuEditSelAll and tbToolBar:OpenTXT.
    void enableTablePerSelection_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected");
        //                                                  menu items   follow  O fixed
        QTest::newRow("start: all on") << "" << "111111111111" "111111" "1" "111111";
        QTest::newRow("tree") << "tree" << "111111101111" "111111" "0" "111111";
        QTest::newRow("list") << "list" << "111111111111" "111111" "1" "111111";
        // This row and the next show that only the last focus counts, not the one before it.
        QTest::newRow("list, then tree") << "list,tree" << "111111101111" "111111" "0" "111111";
        QTest::newRow("tree, then list") << "tree,list" << "111111111111" "111111" "1" "111111";
        // Another view and back restores the explorer's menu column; the buttons keep
        // what the last focus gave them until the next focus change.
        QTest::newRow("tree, job monitor, explorer")
            << "tree,Reports,Folders" << "111111111111" "111111" "0" "111111";
        // The four that stay on are mnuFileMapNet, mnuFileDiscNet, mnuViewRefresh and
        // mnuToolsFind.
        QTest::newRow("job monitor: file commands off")
            << "list,Reports" << "000111100000" "111111" "1" "111111";
    }
    // A step is either a focus change on the fake or, for other words, the key of a view button
    // such as Reports.
    void enableTablePerSelection()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        // Skipping empty parts makes the empty steps of the first row mean no step; otherwise an
        // empty key would go to Toolbar5_ButtonClick.
        for (const QString &step : steps.split(u',', Qt::SkipEmptyParts)) {
            if (step == QLatin1String("tree"))
                ex().focusTree();
            else if (step == QLatin1String("list"))
                ex().focusList();
            else
                m_window->Toolbar5_ButtonClick(step);
        }
        QCOMPARE(states(), expected);
    }

    // Copies a.txt in docs, goes to out through the address box, pastes there and deletes, so one
    // selection is followed through menu, address box and toolbar.
    void editAndToolsMenusDriveTheExplorer()
    {
        ex().focusList();
        ex().select({QStringLiteral("a.txt")});
        m_window->commands().action(QStringLiteral("mnuEditCopy"))->trigger();
        QVERIFY(QDir().mkpath(path(QStringLiteral("out"))));
        m_window->panes().AddCombo->setEditText(path(QStringLiteral("out")));
        // Setting the text does not navigate; the Enter key in the line edit does.
        QTest::keyClick(m_window->panes().AddCombo->lineEdit(), Qt::Key_Enter);
        QCOMPARE(ex().current(), path(QStringLiteral("out")));
        QCOMPARE(m_window->panes().AddCombo->currentText(), path(QStringLiteral("out")));
        m_window->commands().action(QStringLiteral("mnuEditPaste"))->trigger();
        QVERIFY(QFile::exists(path(QStringLiteral("out/a.txt"))));
        m_window->commands().action(QStringLiteral("tbToolBar:Delete"))->trigger();
        // The fake notes each command by its caption, in order. The navigation between copy and
        // paste adds no entry.
        QCOMPARE(ex().exProcCalls, (QStringList{"&Copy", "&Paste", "&Delete"}));

        // Create New Folder from the Tools menu, into the folder shown.
        test::RecordingPrompts prompts;
        // The answer is set before the trigger, because the name is asked for while the trigger
        // runs.
        prompts.answerInput(QStringLiteral("made"));
        m_window->commands().action(QStringLiteral("mnuFileNewFolder"))->trigger();
        QVERIFY(QFileInfo(path(QStringLiteral("out/made"))).isDir());

        // In another view the Edit menu leaves the explorer alone.
        m_window->SETTOOL(false);
        // Cleared so that the check below sees only calls made after leaving the explorer view.
        ex().exProcCalls.clear();
        m_window->commands().action(QStringLiteral("mnuEditCopy"))->trigger();
        QVERIFY(ex().exProcCalls.isEmpty());
    }

    // One mixed selection is split by file type: a.txt ends in a document window and t.qvf in a
    // task window, each opened with its full path.
    void selectedFilesOpenInEditorWindows()
    {
        QVERIFY(test::writeAll(path(QStringLiteral("docs/t.qvf")), "task"));
        ex().navigate(path(QStringLiteral("docs")));
        ex().focusList();
        ex().select({QStringLiteral("a.txt"), QStringLiteral("t.qvf")});
        m_window->commands().action(QStringLiteral("tbToolBar:OpenTXT"))->trigger();
        QCOMPARE(m_factory.documents.size(), 1);
        QCOMPARE(m_factory.documents.first()->opened, QStringList{path(QStringLiteral("docs/a.txt"))});
        QCOMPARE(m_factory.tasks.size(), 1);
        QCOMPARE(m_factory.tasks.first()->opened, QStringList{path(QStringLiteral("docs/t.qvf"))});
        // A file already open is refused by the window, not opened twice.
        test::RecordingPrompts prompts;
        m_window->Toolbar5_ButtonClick(QStringLiteral("Folders"));
        m_window->OpenTXT();
        // The count is still 1, so the second OpenTXT added no document window.
        QCOMPARE(m_factory.documents.size(), 1);
    }

    // Picks List, changes the view behind the pane's back, then navigates: the control goes from
    // evList to evLargeIcons and back to evList.
    void everyNavigationAppliesTheCheckedMode()
    {
        m_window->menus().item(QStringLiteral("mnuViewL(2)"))->trigger();
        QCOMPARE(ex().view, int(evList));
        // Written straight to the control, so the menu still has List checked and the next
        // navigation has something to correct.
        ex().view = int(evLargeIcons);
        ex().navigate(path(QStringLiteral("docs")));
        QCOMPARE(ex().view, int(evList));
        QVERIFY(m_window->menus().item(QStringLiteral("mnuViewL(2)"))->isChecked());
    }
};

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestExploExplorerPane)
#include "test_explo_explorer_pane.moc"
