// The explorer pane over a real explorer control on a temporary folder: the address box,
// back, forward and up, the four view modes with the View menu's check mark, the file
// commands through the control's shell menu, new folder and open in editor.

#include "explo_test.h"

#include "explorer_controls/control_factory.h"
#include "explorer_controls/explorer_view.h"
#include "explorer_controls/explorer_view_dispatch.h"
#include "explorer_controls/folder_list_view.h"
#include "explorer_controls/library_hooks.h"
#include "explorer_controls/web_browser.h"
#include "main_window/explorer_pane/explorer_pane.h"
#include "main_window/frame/explorer_host.h"
#include "main_window/frame/main_panes.h"
#include "recording_prompts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::shelvix;

namespace {

// The control library linked in: the same controls the plugin hands out.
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

class TestExplorerPane : public test::ExploTest
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_prompts.clear();
        m_dir = std::make_unique<QTemporaryDir>(QDir::currentPath() + QStringLiteral("/pane-XXXXXX"));
        m_root = QDir(m_dir->path()).canonicalPath();
        QDir().mkpath(m_root + QStringLiteral("/Docs/Old"));
        for (const char *name : {"Docs/a.txt", "Docs/b.qvf", "Docs/c.txt"}) {
            QFile f(m_root + u'/' + QLatin1String(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        // The library's questions come to the recording prompts.
        HostHooks hooks;
        hooks.prompt = [this](const QString &text, int style, const QString &title) {
            return int(m_prompts.message(text, MsgIcon(style & 0x70), MsgButtons(style & 0x0F), title, 0));
        };
        hooks.openDocument = [](const QUrl &) { return true; };
        LibraryHooks::set(hooks);
        m_services = std::make_unique<test::FakeMainWindowServices>();
        m_window = std::make_unique<Explo>(m_services.get());
        m_window->setChildWindowFactory(&m_factory);
        m_window->explorerHost().setLibraryProvider([this](const QString &) { return &m_library; });
        m_window->resize(1000, 700);
        m_window->MDIForm_Load(QString());
        m_window->show();
        QVERIFY(ex());
        navigate(m_root + QStringLiteral("/Docs"));
    }
    void cleanup()
    {
        unloadWindow();
        LibraryHooks::set({});
        m_dir.reset();
    }

    void addressBoxNavigatesOnEnter()
    {
        QCOMPARE(address(), m_root + QStringLiteral("/Docs"));
        QCOMPARE(selected(), m_root + QStringLiteral("/Docs"));
        m_window->panes().AddCombo->setEditText(m_root + QStringLiteral("/Docs/Old"));
        QCOMPARE(selected(), m_root + QStringLiteral("/Docs")); // typing alone goes nowhere
        QTest::keyClick(m_window->panes().AddCombo->lineEdit(), Qt::Key_Return);
        QCOMPARE(selected(), m_root + QStringLiteral("/Docs/Old"));
        QCOMPARE(address(), m_root + QStringLiteral("/Docs/Old"));
    }

    void backForwardAndUp()
    {
        navigate(m_root + QStringLiteral("/Docs/Old"));
        click(QStringLiteral("tbToolBar:Back"));
        QCOMPARE(address(), m_root + QStringLiteral("/Docs"));
        click(QStringLiteral("tbToolBar:Forward"));
        QCOMPARE(address(), m_root + QStringLiteral("/Docs/Old"));
        click(QStringLiteral("tbToolBar:Up"));
        QCOMPARE(selected(), m_root + QStringLiteral("/Docs"));
        QCOMPARE(address(), m_root + QStringLiteral("/Docs"));
    }

    void viewModes_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("view");
        QTest::newRow("&Large Icons") << 0 << int(evLargeIcons);
        QTest::newRow("&Small Icons") << 1 << int(evSmallIcons);
        QTest::newRow("L&ist") << 2 << int(evList);
        QTest::newRow("&Report") << 3 << int(evDetails);
    }
    void viewModes()
    {
        QFETCH(int, item);
        QFETCH(int, view);
        click(QStringLiteral("mnuViewL(%1)").arg(item));
        QCOMPARE(viewOf(), view);
        QCOMPARE(m_window->explorerPane().checkedViewMode(), item);
        // The mode survives a navigation.
        navigate(m_root + QStringLiteral("/Docs/Old"));
        QCOMPARE(viewOf(), view);
        // The Views drop-down picks the same modes, counted from 1.
        m_window->explorerPane().tbToolBar_ButtonMenuClick(item + 1);
        QCOMPARE(m_window->explorerPane().checkedViewMode(), item);
    }

    void theViewsButtonCyclesThroughTheModes()
    {
        QCOMPARE(m_window->explorerPane().checkedViewMode(), 3);
        QList<int> seen;
        for (int i = 0; i < 4; ++i) {
            click(QStringLiteral("tbToolBar:Views"));
            seen << viewOf();
        }
        QCOMPARE(seen, QList<int>({evLargeIcons, evSmallIcons, evList, evDetails}));
        QCOMPARE(m_window->explorerPane().checkedViewMode(), 3);
    }

    void fileCommandsRunTheShellsMenuItems()
    {
        list()->setItemFocus(list()->model()->rowOfName(QStringLiteral("a.txt")), true);
        Q_EMIT ex()->WebBrowserControl()->GotFocus();
        click(QStringLiteral("tbToolBar:Copy"));
        navigate(m_root + QStringLiteral("/Docs/Old"));
        click(QStringLiteral("tbToolBar:Paste"));
        QVERIFY(QFile::exists(m_root + QStringLiteral("/Docs/Old/a.txt")));
        list()->setItemFocus(list()->model()->rowOfName(QStringLiteral("a.txt")), true);
        m_prompts.answerMessage(MsgAnswer::Yes);
        click(QStringLiteral("tbToolBar:Delete"));
        QCOMPARE(m_prompts.messageTexts(), QStringList{"Are you sure you want to move \"a.txt\" to the Trash?"});
        QVERIFY(!QFile::exists(m_root + QStringLiteral("/Docs/Old/a.txt")));
        QVERIFY(QFile::exists(m_root + QStringLiteral("/Docs/a.txt")));
    }

    void shellCaptions()
    {
        QCOMPARE(ExplorerPane::shellCaption(QStringLiteral("Cut")), QStringLiteral("Cu&t"));
        QCOMPARE(ExplorerPane::shellCaption(QStringLiteral("Copy")), QStringLiteral("&Copy"));
        QCOMPARE(ExplorerPane::shellCaption(QStringLiteral("Paste")), QStringLiteral("&Paste"));
        QCOMPARE(ExplorerPane::shellCaption(QStringLiteral("Properties")), QStringLiteral("P&roperties"));
        QCOMPARE(ExplorerPane::shellCaption(QStringLiteral("Delete")), QStringLiteral("&Delete"));
        QCOMPARE(ExplorerPane::shellCaption(QStringLiteral("Rename")), QString());
    }

    void fileCommandsDoNothingOnADocument()
    {
        navigate(m_root + QStringLiteral("/Docs/a.txt"));
        QVERIFY(ExplorerHost::call(m_window->ExV1(), ExplorerViewMember::InWebView).toBool());
        m_window->explorerPane().Del_Click();
        m_window->explorerPane().Prop_Click();
        QVERIFY(m_prompts.prompts().isEmpty());
        QVERIFY(QFile::exists(m_root + QStringLiteral("/Docs/a.txt")));
    }

    void newFolder()
    {
        m_prompts.answerInput(QStringLiteral("Fresh"));
        click(QStringLiteral("tbToolBar:New"));
        QCOMPARE(m_prompts.prompts().first().text, QStringLiteral("\nCurrent Folder:\n\n") + m_root + QStringLiteral("/Docs"));
        QCOMPARE(m_prompts.prompts().first().title, QStringLiteral("New Folder"));
        QVERIFY(QFileInfo(m_root + QStringLiteral("/Docs/Fresh")).isDir());
        // The folder view follows the change on its own, as the shell's view does.
        QTRY_VERIFY(list()->model()->rowOfName(QStringLiteral("Fresh")) >= 0);

        m_prompts.clear();
        m_prompts.answerInput(QStringLiteral("a.txt"));
        click(QStringLiteral("tbToolBar:New"));
        QCOMPARE(m_prompts.messageTexts(), QStringList{"Folder \"a.txt\" Already Exist!\n\nPlease Specify A Different Name."});

        m_prompts.clear();
        m_prompts.answerInput(std::nullopt);
        click(QStringLiteral("tbToolBar:New"));
        QVERIFY(m_prompts.messageTexts().isEmpty());

        m_prompts.answerInput(QStringLiteral("../Outside"));
        click(QStringLiteral("tbToolBar:New"));
        QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/Outside")));
    }

    void openSelectedFilesInEditors()
    {
        ex()->LVSelectAll();
        click(QStringLiteral("tbToolBar:OpenTXT"));
        QStringList documents, tasks;
        for (const auto &w : m_factory.documents)
            documents << w->opened;
        for (const auto &w : m_factory.tasks)
            tasks << w->opened;
        // The folder among the selection is skipped; the task file opens in a task window.
        QCOMPARE(documents, QStringList({m_root + "/Docs/a.txt", m_root + "/Docs/c.txt"}));
        QCOMPARE(tasks, QStringList({m_root + "/Docs/b.qvf"}));
    }

    // The server folder view comes up in details after every navigation.
    void theFolderViewShowsDetails()
    {
        DispatchControl *fv = m_window->VorFolderView1();
        QVERIFY(fv);
        ExplorerHost::put(fv, VorFolderViewMember::WebFilter, QString());
        ExplorerHost::put(fv, VorFolderViewMember::FolderPath, m_root);
        ExplorerHost::put(fv, VorFolderViewMember::View, int(evList));
        ExplorerHost::put(fv, VorFolderViewMember::FolderPath, m_root + QStringLiteral("/Docs"));
        QCOMPARE(ExplorerHost::get(fv, VorFolderViewMember::View).toInt(), int(evDetails));
    }

private:
    ExplorerView *ex() const { return static_cast<ExplorerViewDispatch *>(m_window->ExV1())->view(); }
    FolderListView *list() const { return ex()->listWindow(); }
    QString address() const { return m_window->panes().AddCombo->currentText(); }
    QString selected() const { return ExplorerHost::get(m_window->ExV1(), ExplorerViewMember::SelectedFolder).toString(); }
    int viewOf() const { return ExplorerHost::get(m_window->ExV1(), ExplorerViewMember::View).toInt(); }
    void navigate(const QString &path) { ExplorerHost::call(m_window->ExV1(), ExplorerViewMember::NavigateTo, {path}); }
    void click(const QString &name)
    {
        QAction *action = m_window->commands().action(name);
        QVERIFY2(action, qPrintable(name));
        action->setEnabled(true);
        action->trigger();
    }

    test::RecordingPrompts m_prompts;
    LinkedLibrary m_library;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

QTEST_MAIN(TestExplorerPane)
#include "test_explorer_pane.moc"
