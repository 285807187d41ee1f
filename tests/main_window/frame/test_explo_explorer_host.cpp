// The explorer pane's controls: created by ProgID, driven by member id, absent without the library.

#include "fake_child_windows.h"
#include "fake_main_window_services.h"
#include "instant_poll_waiter.h"
#include "main_window/frame/edit_commands.h"
#include "main_window/frame/explo.h"
#include "main_window/frame/explorer_host.h"
#include "main_window/frame/main_panes.h"
#include "recording_prompts.h"
#include "server_link/job_submiter.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace qv;
using namespace qv::shelvix;

namespace {

// A control that records every call and answers Get with what was Let.
class FakeControl final : public DispatchControl
{
public:
    // The widget is created under the given parent, so Qt's parent ownership applies to it as well
    // as this object's destructor.
    FakeControl(QString progId, QWidget *parent)
        : m_progId(std::move(progId))
        , m_widget(new QWidget(parent))
    {
    }
    // If the parent pane has already deleted the widget, the QPointer is null and the delete does
    // nothing.
    ~FakeControl() override { delete m_widget; }

    QWidget *widget() override { return m_widget; }
    QString progId() const override { return m_progId; }
    // Gets and method calls share the path after the put branch: both succeed and answer with the
    // stored value, or with an invalid QVariant for a member that was never stored. Tests can
    // therefore seed an answer by writing to values directly, which leaves no trace in calls.
    DispResult invoke(DispId member, InvokeKind kind, const QVariantList &args, QVariant *result) override
    {
        // Each entry is the kind in decimal and the member in hex, so kind 1 with member 31
        // becomes "1:1f". Tests that search calls must build their strings the same way.
        calls << QStringLiteral("%1:%2").arg(int(kind)).arg(member, 0, 16);
        if (kind == InvokeKind::PropertyPut) {
            values.insert(member, args.value(0));
            return DispResult::Ok;
        }
        // A caller that does not want the answer may pass a null result.
        if (result)
            *result = values.value(member);
        return DispResult::Ok;
    }
    void advise(EventSink *s) override { sink = s; }
    // Every new control starts with this folder, whatever its ProgID; the load test expects to
    // find it in the address box.
    void initNewProperties() override { values.insert(ExplorerViewMember::SelectedFolder, QStringLiteral("Desktop")); }
    void readProperties(const QVariantMap &) override {}
    QVariantMap writeProperties() const override { return {}; }

    QStringList calls;
    QHash<DispId, QVariant> values;
    EventSink *sink = nullptr;

private:
    QString m_progId;
    QPointer<QWidget> m_widget;
};

// Hands out FakeControls and remembers each by ProgID, so that a test can inspect what the window
// did to it. The caller owns the control; created keeps plain pointers that are valid only while
// that owner keeps it alive. A second control with the same ProgID would replace the first in the
// hash.
class FakeLibrary final : public ControlLibrary
{
public:
    QStringList progIds() const override { return {ExplorerViewProgId, VorFolderViewProgId}; }
    std::unique_ptr<DispatchControl> createControl(const QString &progId, QWidget *parent) override
    {
        auto control = std::make_unique<FakeControl>(progId, parent);
        created.insert(progId, control.get());
        return control;
    }
    // Kept so that a test can call the hooks itself, in the place of a control.
    void setHostHooks(HostHooks h) override { hooks = std::move(h); }
    QHash<QString, FakeControl *> created;
    HostHooks hooks;
};

// The explorer's constituent browser: records the levels of its complete reloads.
class FakeBrowser final : public QObject
{
    Q_OBJECT
public:
    // Q_INVOKABLE makes the method callable by name through the meta-object, which is needed
    // because the window receives the browser as a plain QObject pointer.
    Q_INVOKABLE void Refresh2(int level) { levels << level; }
    QList<int> levels;
};

} // namespace

// Each test builds its own window on fake services and, apart from the one without a library, sets
// the library provider before MDIForm_Load, because the controls are created during the load.
// Tests then look the controls up by ProgID and either read what the window stored in them or
// drive them through their event sink.
class TestExploExplorerHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlsAreCreatedByProgIdAndSetUpAtLoad()
    {
        test::FakeMainWindowServices services;
        Explo window(&services);
        // Declared after the window, so destroyed before it; the fake controls hold no reference
        // back to the library for that reason.
        FakeLibrary library;
        window.explorerHost().setLibraryProvider([&](const QString &) { return &library; });
        window.MDIForm_Load(QString());
        // value() gives null for a ProgID that was never requested, hence the check before either
        // pointer is used.
        FakeControl *ex = library.created.value(QLatin1String(ExplorerViewProgId));
        FakeControl *fv = library.created.value(QLatin1String(VorFolderViewProgId));
        QVERIFY(ex && fv);
        QCOMPARE(ex->values.value(ExplorerViewMember::View).toInt(), int(evDetails));
        QCOMPARE(ex->values.value(ExplorerViewMember::SplitPercent).toInt(), 35);
        QCOMPARE(fv->values.value(VorFolderViewMember::View).toInt(), int(evDetails));
        QCOMPARE(fv->values.value(VorFolderViewMember::FolderPath).toString(), QStringLiteral("about:blank"));
        // The address box shows the selected folder; the controls sit in their panes.
        QCOMPARE(window.panes().AddCombo->currentText(), QStringLiteral("Desktop"));
        QCOMPARE(ex->widget()->parentWidget(), window.panes().ExV1);
        QCOMPARE(fv->widget()->parentWidget(), window.panes().VorFolderView1);
        // The folder view is created and set up at load, but its pane starts hidden.
        QVERIFY(window.panes().VorFolderView1->isHidden());

        // Focus events of the explorer switch the file commands.
        QVERIFY(ex->sink);
        // With the focus in the tree there is no list to select from, so Select All is expected to
        // be off until the list takes the focus.
        ex->sink->fire(ExplorerViewEvent::TreeGotFocus, {});
        QVERIFY(!window.commands().isEnabled(QStringLiteral("mnuEditSelAll")));
        ex->sink->fire(ExplorerViewEvent::ListGotFocus, {});
        QVERIFY(window.commands().isEnabled(QStringLiteral("mnuEditSelAll")));
        // The event carries a display name and a path; the address box must show the second,
        // "/home/lisa" and not "Home".
        ex->sink->fire(ExplorerViewEvent::NavigateComplete, {QStringLiteral("Home"), QStringLiteral("/home/lisa")});
        QCOMPARE(window.panes().AddCombo->currentText(), QStringLiteral("/home/lisa"));
    }

    void refreshInTheExplorerView_data()
    {
        QTest::addColumn<bool>("inWebView");
        QTest::newRow("folder") << false;
        QTest::newRow("document") << true;
    }

    // View > Refresh reloads a folder through the control, a document through its browser.
    void refreshInTheExplorerView()
    {
        QFETCH(bool, inWebView);
        test::FakeMainWindowServices services;
        Explo window(&services);
        FakeLibrary library;
        window.explorerHost().setLibraryProvider([&](const QString &) { return &library; });
        window.MDIForm_Load(QString());
        FakeControl *ex = library.created.value(QLatin1String(ExplorerViewProgId));
        QVERIFY(ex);
        FakeBrowser browser;
        ex->values.insert(ExplorerViewMember::InWebView, inWebView);
        ex->values.insert(ExplorerViewMember::WebBrowser, QVariant::fromValue<QObject *>(&browser));
        // Loading has already made calls on the control; dropping them leaves just those that
        // RefreshAll causes.
        ex->calls.clear();
        // Guards the precondition: what is refreshed depends on the active view, and this test is
        // about the explorer's.
        QCOMPARE(window.ToolInt(), quint8(avExplorer));
        window.RefreshAll();
        const QString refresh = QStringLiteral("%1:%2").arg(int(InvokeKind::Method)).arg(ExplorerViewMember::Refresh, 0, 16);
        QCOMPARE(ex->calls.contains(refresh), !inWebView);
        // Exactly one reload with level 3 is expected for a document, and none for a folder, so
        // the two ways never run together.
        QCOMPARE(browser.levels, inWebView ? QList<int>{3} : QList<int>{});
    }

    // In the explorer view the Edit commands are the explorer's, whether the menu item
    // or the main window's public handler runs them, and each reaches it once.
    void editCommandsReachTheExplorerOnce()
    {
        test::FakeMainWindowServices services;
        Explo window(&services);
        FakeLibrary library;
        window.explorerHost().setLibraryProvider([&](const QString &) { return &library; });
        window.MDIForm_Load(QString());
        FakeControl *ex = library.created.value(QLatin1String(ExplorerViewProgId));
        QVERIFY(ex);
        QCOMPARE(window.ToolInt(), quint8(avExplorer));
        const QString selectAll =
            QStringLiteral("%1:%2").arg(int(InvokeKind::Method)).arg(ExplorerViewMember::LVSelectAll, 0, 16);
        ex->calls.clear();
        window.commands().action(QStringLiteral("mnuEditSelAll"))->trigger();
        // calls is not cleared between the two routes, so the count goes from 1 to 2; a command
        // sent twice by either route would overshoot.
        QCOMPARE(ex->calls.count(selectAll), 1);
        window.editCommands().mnuEditSelAll_Click();
        QCOMPARE(ex->calls.count(selectAll), 2);
    }

    void theSubmissionDialogHoldsTheFolderTreeStillWhileLoaded()
    {
        // The tree stands outside the inner scope so that it outlives the window and can be
        // checked again afterwards. AutoUpdate is a dynamic property here, as a plain QObject does
        // not declare it.
        QObject tree;
        tree.setProperty("AutoUpdate", true);
        {
            test::FakeMainWindowServices services;
            Explo window(&services);
            FakeLibrary library;
            window.explorerHost().setLibraryProvider([&](const QString &) { return &library; });
            window.MDIForm_Load(QString());
            FakeControl *ex = library.created.value(QLatin1String(ExplorerViewProgId));
            QVERIFY(ex);
            ex->values.insert(ExplorerViewMember::FolderTreeview, QVariant::fromValue<QObject *>(&tree));
            {
                // The dialog is given no window or tree; its constructor is expected to switch
                // AutoUpdate off, and its destruction at the end of this scope to switch it back
                // on.
                JobSubmiter dialog;
                QCOMPARE(tree.property("AutoUpdate").toBool(), false);
            }
            QCOMPARE(tree.property("AutoUpdate").toBool(), true);
        }
        // A window that is gone leaves no hook behind.
        tree.setProperty("AutoUpdate", true);
        {
            JobSubmiter dialog;
        }
        QCOMPARE(tree.property("AutoUpdate").toBool(), true);
    }

    void withoutTheLibraryThePanesStayEmptyAndQuiet()
    {
        test::RecordingPrompts prompts;
        test::FakeMainWindowServices services;
        QTemporaryDir empty;
        Explo window(&services);
        // Covers both ways of finding nothing: a folder that exists but is empty, and one that
        // does not exist.
        window.explorerHost().setSearchPaths({empty.path(), empty.path() + QStringLiteral("/missing")});
        window.MDIForm_Load(QString());
        QVERIFY(window.ExV1() == nullptr);
        QVERIFY(window.VorFolderView1() == nullptr);
        QVERIFY(prompts.prompts().isEmpty());
        QVERIFY(!window.panes().ExV1->isHidden());
        // A missing control is passed on as null, so get must answer with a null value and put
        // with false instead of dereferencing it.
        QVERIFY(ExplorerHost::get(nullptr, ExplorerViewMember::SelectedFolder).isNull());
        QVERIFY(!ExplorerHost::put(nullptr, ExplorerViewMember::View, 1));
    }

    // A task file opened in the explorer (a double-click in its list) opens in the task
    // editor of this program, as the desktop's registration of the type opens it; other
    // documents go to the desktop's opener.
    void aTaskFileOpenedInTheExplorerOpensInTheTaskEditor()
    {
        test::FakeMainWindowServices services;
        test::FakeChildFactory factory;
        Explo window(&services);
        // The factory is set before the load, so that any child window the main window opens is a
        // fake recorded there.
        window.setChildWindowFactory(&factory);
        FakeLibrary library;
        window.explorerHost().setLibraryProvider([&](const QString &) { return &library; });
        window.MDIForm_Load(QString());
        QVERIFY2(library.hooks.openDocument, "the main window hands the controls no document opener");
        QTemporaryDir dir;
        // The mixed case checks that the extension is recognised whatever its spelling.
        const QString task = dir.filePath(QStringLiteral("Nightly.QvF"));
        const QString text = dir.filePath(QStringLiteral("notes.txt"));
        for (const QString &path : {task, text}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The hook returns true for both files, so the result alone does not tell who opened them;
        // the factory and desktopOpened do.
        QVERIFY(library.hooks.openDocument(QUrl::fromLocalFile(task)));
        QCOMPARE(factory.tasks.size(), 1);
        QCOMPARE(factory.tasks.first()->opened, QStringList{task});
        QVERIFY(services.desktopOpened.isEmpty());
        QVERIFY(library.hooks.openDocument(QUrl::fromLocalFile(text)));
        QCOMPARE(services.desktopOpened, QStringList{text});
        // Still one task from the first call, so the text file reached the desktop's opener and
        // nothing else.
        QCOMPARE(factory.tasks.size(), 1);
        QVERIFY(factory.documents.isEmpty());
    }

private:
    test::InstantPollWaiter m_waiter;
};

// Supplies main() with the application object that widgets need. The .moc include below it is
// required because classes with Q_OBJECT are defined in this .cpp.
QTEST_MAIN(TestExploExplorerHost)
#include "test_explo_explorer_host.moc"
