// The explorer pane on a fake explorer control over a temporary folder: the address
// box, back, forward and up, the view modes, the file commands, new folder, rename
// extension, opening the selected files, find files and the network drive dialogs.

#include "fake_shelvix.h"
#include "main_window/explorer_pane/explorer_pane.h"
#include "main_window/explorer_pane/explorer_pane_host.h"
#include "main_window/explorer_pane/find_files_dialog.h"
#include "main_window/frame/command_state.h"
#include "main_window/frame/main_bars.h"
#include "recording_prompts.h"
#include "test_files.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QToolBar>
#include <QUrl>

using namespace qv;
using namespace qv::shelvix;

namespace {

// Stands in for the main window: it hands out the pointers and settings a test has put in, and
// records each request the pane makes so that the test can compare it afterwards.
class FakePaneHost final : public ExplorerPaneHost
{
public:
    // Not owned; init points it at the fake held by m_ex.
    DispatchControl *control = nullptr;
    QString desktop;
    // Each list keeps its arguments in the order of the calls, so comparing a whole list also
    // catches an extra call.
    QStringList jobs, docs, renamed, keys;
    int refreshes = 0;
    int options = 0;
    QStringList driveDialogs;
    QHash<QString, QString> settings;
    QWidget *window = nullptr;

    DispatchControl *ExV1() const override { return control; }
    QString DesktopPath() const override { return desktop; }
    void LoadNewJob(const QString &path) override { jobs << path; }
    void LoadNewDoc(const QString &path) override { docs << path; }
    void RefreshAll() override { ++refreshes; }
    void Toolbar5_ButtonClick(const QString &key) override { keys << key; }
    void showRenameTool(const QString &folder) override { renamed << folder; }
    void showOptions() override { ++options; }
    void showMapNetworkDrive() override { driveDialogs << QStringLiteral("map"); }
    void showDisconnectNetworkDrive() override { driveDialogs << QStringLiteral("disconnect"); }
    // The first argument is ignored, so a setting is found by its name alone. A name that was not
    // inserted gives the caller's default, which is how a test runs with no find tool set.
    QString regSetting(const QString &, const QString &name, const QString &defaultValue) const override
    {
        return settings.value(name, defaultValue);
    }
    QWidget *hostWindow() const override { return window; }
};

} // namespace

// Tests the pane by itself, between a fake control and a fake host, with a real toolbar from
// buildBar. Input comes through the buttons, the address box or the pane's own methods; results
// are read from the control's call lists, the host's records, the prompts and the disk. Navigation
// events go from the control through a sink to the pane, which is how the address box follows the
// folder. Each test starts in folder a with the fourth view mode checked.
class TestExplorerPane : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Parent of the address box, the mode actions and their group, which are deleted with it.
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<test::FakeExplorerView> m_ex;
    std::unique_ptr<ExplorerPane> m_pane;
    FakePaneHost m_host;
    // Filled by buildBar for the current window, so init replaces it whenever the window is new.
    CommandSet m_commands;
    // Belongs to m_window, so it is usable only from init to cleanup.
    QComboBox *m_box = nullptr;
    // The index is the mode number: 0 large icons, 1 small icons, 2 list, 3 details.
    QList<QAction *> m_modes;

    QString path(const QString &relative) const { return QDir(m_dir->path()).filePath(relative); }
    // A failed QVERIFY returns from this helper only: the test is marked as failed but goes on
    // with its next line.
    void write(const QString &relative, const QByteArray &bytes = "x")
    {
        QVERIFY(test::writeAll(path(relative), bytes));
    }
    QAction *button(const QString &key) const { return m_commands.action(QStringLiteral("tbToolBar:") + key); }
    // Goes through real key events, so the pane's handling of Return is tested too. The box is
    // cleared first, or the keys would be added to the folder it already shows.
    void typeAddress(const QString &text)
    {
        m_box->lineEdit()->clear();
        QTest::keyClicks(m_box->lineEdit(), text);
        QTest::keyClick(m_box->lineEdit(), Qt::Key_Return);
    }

private Q_SLOTS:
    // Builds the parts in the order they need each other: folder, window, address box and bar,
    // modes, control, host, pane and last the event sink. The first navigation comes after all of
    // them.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(path(QStringLiteral("a/b"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("c"))));
        write(QStringLiteral("a/notes.txt"), "notes");
        // The upper-case extension lets the tests show that a task is recognised whatever its
        // case.
        write(QStringLiteral("a/job.QVF"), "task");

        m_window = std::make_unique<QWidget>();
        m_box = new QComboBox(m_window.get());
        // An uneditable combo box has no line edit, and typeAddress needs one.
        m_box->setEditable(true);
        m_commands = CommandSet();
        QToolBar *bar = buildBar(QStringLiteral("tbToolBar"), m_window.get(), m_commands);
        // An action group is exclusive by default, so checking one mode unchecks the one before.
        auto *group = new QActionGroup(m_window.get());
        m_modes.clear();
        for (int i = 0; i < 4; ++i) {
            auto *mode = new QAction(m_window.get());
            mode->setCheckable(true);
            mode->setChecked(i == 3);
            group->addAction(mode);
            m_modes << mode;
        }
        m_ex = std::make_unique<test::FakeExplorerView>(m_window.get());
        // Clears the counters, lists and settings left by the last test.
        m_host = FakePaneHost();
        m_host.control = m_ex.get();
        m_host.window = m_window.get();
        // The Views button brings its own menu from buildBar, so the bar has to exist before the
        // controls are gathered.
        ExplorerPaneControls controls{m_box, bar, button(QStringLiteral("Views"))->menu(), m_modes};
        // The host already has its control and window here, so the pane finds them whenever it
        // asks.
        m_pane = std::make_unique<ExplorerPane>(m_host, controls);
        // An empty runner returns at once, so Find_Click does not wait for a user. The tests then
        // fetch the dialog with findDialog.
        m_pane->setFindDialogRunner([](FindFilesDialog &) {});
        // The events reach the pane as the window hands them on.
        struct Sink final : EventSink
        {
            ExplorerPane *pane;
            // Passes on the one event these tests need and drops the others. A missing argument
            // becomes an empty string, since value() on a list is safe beyond its end.
            void fire(DispId event, const QVariantList &args) override
            {
                if (event == ExplorerViewEvent::NavigateComplete)
                    pane->ExV1_NavigateComplete(args.value(0).toString(), args.value(1).toString());
            }
        };
        // Static, because the control keeps using the sink after init has returned. Its pane
        // pointer has to be renewed for each test, as each has a new pane.
        static Sink sink;
        sink.pane = m_pane.get();
        // Attached before the navigation below, so that the pane hears of the first folder too.
        m_ex->advise(&sink);
        m_ex->navigate(path(QStringLiteral("a")));
    }

    // Takes things down in the reverse order of init: the pane uses the control, the control was
    // built on the window, and the folder has to outlast them all.
    void cleanup()
    {
        m_pane.reset();
        m_ex.reset();
        m_window.reset();
        m_dir.reset();
    }

    // Goes to c by Return, then checks that typing without Return and a missing folder both leave
    // the explorer in c.
    void enterInTheAddressBoxNavigatesThere()
    {
        // Drops the calls made by init, so the first two entries checked below belong to this
        // navigation.
        m_ex->calls.clear();
        typeAddress(path(QStringLiteral("c")));
        QCOMPARE(m_ex->current(), path(QStringLiteral("c")));
        // The running navigation is stopped first.
        QCOMPARE(m_ex->calls.mid(0, 2), (QStringList{"NavigateStop", "NavigateTo"}));
        QCOMPARE(m_box->currentText(), path(QStringLiteral("c")));
        // The list of the box stays empty.
        QCOMPARE(m_box->count(), 0);

        // Typing alone navigates nothing; a path that does not exist is the control's
        // business, and the window says nothing.
        test::RecordingPrompts prompts;
        QTest::keyClicks(m_box->lineEdit(), QStringLiteral("/x"));
        QCOMPARE(m_ex->current(), path(QStringLiteral("c")));
        typeAddress(path(QStringLiteral("missing")));
        QCOMPARE(m_ex->current(), path(QStringLiteral("c")));
        // The recorder was set up before the typing, so a message about the missing folder would
        // appear here.
        QVERIFY(prompts.prompts().isEmpty());
    }

    // Of the two dropped folders only the first, c, reaches the box, and the explorer stays in a.
    // Plain text without a file list leaves the box as it was.
    void droppedFileListFillsTheAddressBoxOnly()
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path(QStringLiteral("c"))), QUrl::fromLocalFile(path(QStringLiteral("a/b")))});
        m_pane->AddCombo_OLEDragDrop(&data);
        QCOMPARE(m_box->currentText(), path(QStringLiteral("c")));
        QCOMPARE(m_ex->current(), path(QStringLiteral("a")));
        QMimeData text;
        text.setText(QStringLiteral("plain"));
        m_pane->AddCombo_OLEDragDrop(&text);
        QCOMPARE(m_box->currentText(), path(QStringLiteral("c")));
    }

    // The folders run a, a/b, then Back to a, Forward to a/b and Up to a. The address box is
    // compared along the way, since it has to follow moves that were not typed into it.
    void backForwardAndUp()
    {
        typeAddress(path(QStringLiteral("a/b")));
        button(QStringLiteral("Back"))->trigger();
        QCOMPARE(m_ex->current(), path(QStringLiteral("a")));
        QCOMPARE(m_box->currentText(), path(QStringLiteral("a")));
        button(QStringLiteral("Forward"))->trigger();
        QCOMPARE(m_ex->current(), path(QStringLiteral("a/b")));
        // Up selects the parent folder in the tree, and the explorer follows its tree.
        button(QStringLiteral("Up"))->trigger();
        QCOMPARE(m_ex->tree.SelectedFolder(), path(QStringLiteral("a")));
        QCOMPARE(m_ex->current(), path(QStringLiteral("a")));
        QCOMPARE(m_box->currentText(), path(QStringLiteral("a")));
        // The top folder has no parent: nothing happens.
        m_ex->navigate(QStringLiteral("/"));
        button(QStringLiteral("Up"))->trigger();
        QCOMPARE(m_ex->current(), QStringLiteral("/"));
        // Stop and Refresh go to the control and the window.
        m_ex->calls.clear();
        button(QStringLiteral("Stop"))->trigger();
        QCOMPARE(m_ex->calls, QStringList{"NavigateStop"});
        button(QStringLiteral("Refresh"))->trigger();
        // The refresh is counted on the host, as the whole window refreshes and not just the
        // control.
        QCOMPARE(m_host.refreshes, 1);
    }

    // Each click adds one and wraps after 3: from 3 the first click gives (3 + 1) % 4 = 0, and the
    // fourth is back at 3.
    void viewsButtonCyclesTheModes_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("view");
        // Report (3) is checked at start.
        QTest::newRow("once") << 1 << 0 << int(evLargeIcons);
        QTest::newRow("twice") << 2 << 1 << int(evSmallIcons);
        QTest::newRow("three times") << 3 << 2 << int(evList);
        QTest::newRow("four times: back to the start") << 4 << 3 << int(evDetails);
    }
    void viewsButtonCyclesTheModes()
    {
        QFETCH(int, clicks);
        QFETCH(int, mode);
        QFETCH(int, view);
        for (int i = 0; i < clicks; ++i)
            button(QStringLiteral("Views"))->trigger();
        // The mode is held in three places that must agree: the pane's answer, the control's view
        // and the checked action. The loop at the end also proves that no second action is
        // checked.
        QCOMPARE(m_pane->checkedViewMode(), mode);
        QCOMPARE(m_ex->view, view);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(m_modes.at(i)->isChecked(), i == mode);
    }

    // The item column counts from 1 as in the drop-down, so its mode number is one less: List is
    // item 3 and mode 2.
    void dropDownAndMenuPickAMode_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("view");
        QTest::newRow("Large Icons") << 1 << int(evLargeIcons);
        QTest::newRow("Small Icons") << 2 << int(evSmallIcons);
        QTest::newRow("List") << 3 << int(evList);
        QTest::newRow("Details") << 4 << int(evDetails);
    }
    // Picks a mode from the drop-down, overwrites the control's view, and expects the next
    // navigation to restore the picked one. At the end it picks another mode through the menu
    // actions.
    void dropDownAndMenuPickAMode()
    {
        QFETCH(int, item);
        QFETCH(int, view);
        QMenu *menu = button(QStringLiteral("Views"))->menu();
        menu->actions().at(item - 1)->trigger();
        QCOMPARE(m_pane->checkedViewMode(), item - 1);
        QCOMPARE(m_ex->view, view);
        // The mode stays through navigations: each new folder gets it again.
        m_ex->view = 0x8000;
        typeAddress(path(QStringLiteral("c")));
        QCOMPARE(m_ex->view, view);
        // The View menu picks a mode too.
        m_modes.at((item) % 4)->trigger();
        // The action picked is the one after the current mode, so each row really changes
        // something. For item 4 the mode goes from 3 to 4 % 4 = 0.
        QCOMPARE(m_pane->checkedViewMode(), item % 4);
    }

    // Follows notes.txt from a by copy to c, by cut to a/b, and there to its deletion. Each step
    // needs the file the step before has left.
    void copyAndPasteAFileThroughTheShellMenu()
    {
        m_ex->focusList();
        m_ex->select({QStringLiteral("notes.txt")});
        button(QStringLiteral("Copy"))->trigger();
        QCOMPARE(m_ex->exProcCalls, QStringList{"&Copy"});
        typeAddress(path(QStringLiteral("c")));
        button(QStringLiteral("Paste"))->trigger();
        QCOMPARE(test::readAll(path(QStringLiteral("c/notes.txt"))), QByteArray("notes"));
        // A copy must leave the source in place, unlike the cut further down.
        QVERIFY(QFile::exists(path(QStringLiteral("a/notes.txt"))));

        // Cut and paste moves.
        m_ex->select({QStringLiteral("notes.txt")});
        m_pane->Cut_Click();
        typeAddress(path(QStringLiteral("a/b")));
        m_pane->Paste_Click();
        QVERIFY(QFile::exists(path(QStringLiteral("a/b/notes.txt"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("c/notes.txt"))));

        // Delete and Properties act on the selection.
        m_ex->select({QStringLiteral("notes.txt")});
        m_pane->Prop_Click();
        QCOMPARE(m_ex->propertiesOf, QStringList{path(QStringLiteral("a/b/notes.txt"))});
        button(QStringLiteral("Delete"))->trigger();
        QVERIFY(!QFile::exists(path(QStringLiteral("a/b/notes.txt"))));
        // The whole history is compared, so each command reached the control once and in order.
        // The captions carry their ampersands, as the commands are looked up by the menu text.
        QCOMPARE(m_ex->exProcCalls,
                 (QStringList{"&Copy", "&Paste", "Cu&t", "&Paste", "P&roperties", "&Delete"}));
    }

    void fileCommandsDoNothingWithoutTheirCaption_data()
    {
        QTest::addColumn<bool>("webView");
        QTest::newRow("shell in another language") << false;
        QTest::newRow("a document in the pane") << true;
    }
    // The file is selected and every command is called, yet it must stay and no message may
    // appear. With foreign captions the control is still asked, so its call list is not empty;
    // with a document in the pane it must be empty.
    void fileCommandsDoNothingWithoutTheirCaption()
    {
        QFETCH(bool, webView);
        test::RecordingPrompts prompts;
        m_ex->inWebView = webView;
        // None of these matches the captions the pane looks for, such as "&Copy" or "Cu&t".
        m_ex->captions = {QStringLiteral("&Ausschneiden"), QStringLiteral("&Kopieren"), QStringLiteral("&Einfügen"),
                          QStringLiteral("&Löschen"), QStringLiteral("&Eigenschaften")};
        m_ex->focusList();
        m_ex->select({QStringLiteral("notes.txt")});
        m_pane->Cut_Click();
        m_pane->Copy_Click();
        m_pane->Paste_Click();
        m_pane->Del_Click();
        m_pane->Prop_Click();
        QVERIFY(QFile::exists(path(QStringLiteral("a/notes.txt"))));
        QVERIFY(prompts.prompts().isEmpty());
        // A document shown in the pane asks the shell nothing at all.
        QCOMPARE(m_ex->exProcCalls.isEmpty(), webView);
        // Another command word is no command.
        m_ex->inWebView = false;
        // The first row has left calls here, so the list is emptied before the next command is
        // judged.
        m_ex->exProcCalls.clear();
        m_pane->PMComm(QString(), QStringLiteral("Rename"));
        QVERIFY(m_ex->exProcCalls.isEmpty());
    }

    // One text goes through the box: selected, copied, cut and pasted back. While the box has the
    // focus the control must get no file command, or a cut meant for the text would act on the
    // selected files.
    void clipboardCommandsActOnTheFocusedAddressBox()
    {
        m_window->show();
        // A widget gets the keyboard focus only in the active window, so the window is activated
        // before setFocus.
        QApplication::setActiveWindow(m_window.get());
        m_box->setFocus();
        QVERIFY(m_pane->isAddressBoxActive());
        m_box->setEditText(QStringLiteral("/srv/share"));
        m_pane->SelectAll_Click();
        QCOMPARE(m_box->lineEdit()->selectedText(), QStringLiteral("/srv/share"));
        m_pane->Copy_Click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("/srv/share"));
        // Works on the selection made by SelectAll_Click above, which copying leaves in place.
        m_pane->Cut_Click();
        QCOMPARE(m_box->currentText(), QString());
        m_pane->Paste_Click();
        QCOMPARE(m_box->currentText(), QStringLiteral("/srv/share"));
        // Even with a document in the pane the address box keeps its clipboard.
        m_ex->inWebView = true;
        m_pane->SelectAll_Click();
        m_pane->Cut_Click();
        QCOMPARE(m_box->currentText(), QString());
        // Covers all the commands so far, both with and without a document in the pane.
        QVERIFY(m_ex->exProcCalls.isEmpty());
        // Select All elsewhere selects every item of the list.
        m_window->setFocus();
        // The focus is now on the window itself, so the same method takes its other path.
        // inWebView is still true, so selecting the list does not depend on it.
        QVERIFY(!m_pane->isAddressBoxActive());
        m_pane->SelectAll_Click();
        QVERIFY(m_ex->calls.contains(QStringLiteral("LVSelectAll")));
    }

    // An answer without a value is Cancel, and an empty string is OK on an empty box; both end
    // without a folder or a message. The existing column names an entry already in a, and it also
    // decides which icon the test expects.
    void newFolder_data()
    {
        QTest::addColumn<QString>("existing"); // made before, "" for none
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("created");
        const QString exists = QStringLiteral("Folder \"%1\" Already Exist!\n\nPlease Specify A Different Name.");
        QTest::newRow("new") << "" << std::optional<QString>(QStringLiteral("New Folder")) << "" << true;
        QTest::newRow("cancel") << "" << std::optional<QString>() << "" << false;
        QTest::newRow("empty answer") << "" << std::optional<QString>(QString()) << "" << false;
        QTest::newRow("folder exists") << "b" << std::optional<QString>(QStringLiteral("b")) << exists.arg("b") << false;
        // A file blocks the name just as a folder does.
        QTest::newRow("file exists") << "notes.txt" << std::optional<QString>(QStringLiteral("notes.txt"))
                                     << exists.arg("notes.txt") << false;
        // Hidden entries are missing from a normal listing, so this row shows that they are
        // checked too.
        QTest::newRow("hidden one exists") << ".cache" << std::optional<QString>(QStringLiteral(".cache"))
                                           << exists.arg(".cache") << false;
        // x/y would be a path and not one name, so it is refused and no folder is made at either
        // level.
        QTest::newRow("not one name") << "" << std::optional<QString>(QStringLiteral("x/y"))
                                      << "Error: Bad file name or number (52)\n\nNew Folder Was Not Created!" << false;
        QTest::newRow("parent folder") << "" << std::optional<QString>(QStringLiteral(".."))
                                       << "Error: Bad file name or number (52)\n\nNew Folder Was Not Created!" << false;
    }
    // Answers the name prompt, then compares messages, icon, folder contents and refresh with the
    // row.
    void newFolder()
    {
        QFETCH(QString, existing);
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, message);
        QFETCH(bool, created);
        // b and notes.txt come from init; only the hidden folder has to be made here.
        if (existing == QLatin1String(".cache"))
            QVERIFY(QDir().mkpath(path(QStringLiteral("a/.cache"))));
        test::RecordingPrompts prompts;
        prompts.answerInput(answer);
        // Hidden entries are listed here and again below, so that .cache counts on both sides.
        const QStringList before = QDir(path(QStringLiteral("a"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        m_ex->calls.clear();
        button(QStringLiteral("New"))->trigger();
        // The name prompt has to come first and show the current folder, whatever the answer is.
        QCOMPARE(prompts.prompts().first().kind, test::RecordingPrompts::Kind::InputBox);
        QCOMPARE(prompts.prompts().first().text, QStringLiteral("\nCurrent Folder:\n\n") + path(QStringLiteral("a")));
        QCOMPARE(prompts.prompts().first().title, QStringLiteral("New Folder"));
        const QStringList texts = prompts.messageTexts();
        QCOMPARE(texts, message.isEmpty() ? QStringList() : QStringList{message});
        // A name already taken gives an exclamation; a name that cannot be used gives the critical
        // icon.
        if (!message.isEmpty())
            QCOMPARE(prompts.messages().first().icon, existing.isEmpty() ? MsgIcon::Critical : MsgIcon::Exclamation);
        const QStringList after = QDir(path(QStringLiteral("a"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Comparing sizes also catches an entry made under an unexpected name.
        QCOMPARE(after.size(), before.size() + (created ? 1 : 0));
        if (created)
            QVERIFY(QFileInfo(path(QStringLiteral("a/New Folder"))).isDir());
        // The explorer is refreshed only when a folder was really made.
        QCOMPARE(m_ex->calls.contains(QStringLiteral("Refresh")), created);
    }

    // The tree shows a name that is no path. Taken as a relative path it would lead into the
    // current directory, which is why the test looks there for a stray folder.
    void newFolderInAVirtualFolderCreatesNothingElsewhere()
    {
        test::RecordingPrompts prompts;
        prompts.answerInput(QStringLiteral("made"));
        m_ex->tree.follow(QStringLiteral("Home Folder"));
        const QString cwd = QDir::currentPath();
        m_pane->NewFolder_Click();
        QVERIFY(!QFileInfo::exists(QDir(cwd).filePath(QStringLiteral("Home Folder/made"))));
        QCOMPARE(prompts.messageTexts(),
                 QStringList{QStringLiteral("Error: Path not found (76)\n\nNew Folder Was Not Created!")});
    }

    // The folder gone was never made, which to the pane looks the same as one removed after it was
    // shown.
    void newFolderInAFolderRemovedMeanwhileSaysPathNotFound()
    {
        test::RecordingPrompts prompts;
        prompts.answerInput(QStringLiteral("made"));
        m_ex->tree.follow(path(QStringLiteral("gone")));
        m_ex->calls.clear();
        m_pane->NewFolder_Click();
        QCOMPARE(prompts.messageTexts(),
                 QStringList{QStringLiteral("Error: Path not found (76)\n\nNew Folder Was Not Created!")});
        QCOMPARE(prompts.messages().first().icon, MsgIcon::Critical);
        // The missing folder must not come back as the parent of the new one.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("gone"))));
        QVERIFY(!m_ex->calls.contains(QStringLiteral("Refresh")));
    }

    // A value starting with = is given to the tree as a bare name; other values become paths in
    // the temporary folder.
    void renameExtension_data()
    {
        QTest::addColumn<QString>("selected"); // relative to the temporary folder, or a name
        QTest::addColumn<QString>("tool");     // the folder the tool gets, "" for the message
        QTest::newRow("folder with files") << "a" << "a";
        QTest::newRow("empty folder") << "c" << "";
        QTest::newRow("virtual folder") << "=Network" << "";
        QTest::newRow("desktop") << "=Desktop" << "a/b";
        // The tree's own top entry stands for the home folder.
        QTest::newRow("home folder entry") << "=Home Folder" << "a";
    }
    // For "=Desktop" the tree gets "Desktop", the host's desktop is a/b, so the tool must open on
    // a/b. For "=Home Folder" it is the HOME set below, which is a. An empty tool column means the
    // message appears and the tool does not.
    void renameExtension()
    {
        QFETCH(QString, selected);
        QFETCH(QString, tool);
        // Gives a/b a file, as the desktop row would otherwise end at an empty folder and get the
        // message.
        write(QStringLiteral("a/b/x.txt"));
        m_host.desktop = path(QStringLiteral("a/b"));
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(path(QStringLiteral("a"))));
        // A failed check returns early from the test, and the guard restores HOME in that case
        // too. Without it later tests would run with a deleted folder as home.
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
        m_ex->tree.follow(selected.startsWith(u'=') ? selected.mid(1) : path(selected));
        test::RecordingPrompts prompts;
        m_pane->Rename_Click();
        if (tool.isEmpty()) {
            QVERIFY(m_host.renamed.isEmpty());
            // Empty and virtual folders share one message, so both kinds of row can be compared
            // with the same text.
            QCOMPARE(prompts.messageTexts(), QStringList{QStringLiteral("Current Folder Is Empty Or Is Virtual Folder.")});
            QCOMPARE(prompts.messages().first().icon, MsgIcon::Information);
        } else {
            QCOMPARE(m_host.renamed, QStringList{path(tool)});
            QVERIFY(prompts.prompts().isEmpty());
        }
    }

    void openTXTOpensEverySelectedFile()
    {
        // Folders among the selected items are skipped; a task opens as a task.
        m_ex->focusList();
        m_ex->select({QStringLiteral("b"), QStringLiteral("notes.txt"), QStringLiteral("job.QVF")});
        button(QStringLiteral("OpenTXT"))->trigger();
        // The lists are compared whole, so the folder b is shown to be in neither of them.
        QCOMPARE(m_host.jobs, QStringList{path(QStringLiteral("a/job.QVF"))});
        QCOMPARE(m_host.docs, QStringList{path(QStringLiteral("a/notes.txt"))});
    }

    // The argument text is split first and filled in as a list: "--path=%1" gets the folder, and
    // the quotes around "--start" are removed. The folder holds blanks and a semicolon, yet the
    // program receives exactly two arguments.
    void findFilesUsesTheNamedToolWithAnArgumentList()
    {
        QStringList started;
        // Replaces the real start of a process, and returning true reports that the tool is
        // running.
        m_pane->setProcessStarter([&](const QString &program, const QStringList &arguments) {
            started << program << arguments;
            return true;
        });
        m_host.settings.insert(QStringLiteral("FindTool"), QStringLiteral("/usr/bin/catfish"));
        m_host.settings.insert(QStringLiteral("FindToolArgs"), QStringLiteral("--path=%1 \"--start\""));
        // A folder whose name holds blanks and shell characters stays one argument.
        QVERIFY(QDir().mkpath(path(QStringLiteral("a/x; rm -rf ~"))));
        m_ex->navigate(path(QStringLiteral("a/x; rm -rf ~")));
        m_pane->Find_Click();
        QCOMPARE(started, (QStringList{"/usr/bin/catfish", "--path=" + path(QStringLiteral("a/x; rm -rf ~")), "--start"}));
        // The tool has started, so the pane's own search dialog was not made.
        QVERIFY(!m_pane->findDialog());
    }

    // First runs with no FindTool setting, then with one that fails to start; both times the
    // pane's own dialog has to serve.
    void findFilesWithoutAToolSearchesTheFolder()
    {
        bool started = false;
        // The assignment is also the return value: the flag is set and success is reported if the
        // starter is ever called.
        m_pane->setProcessStarter([&](const QString &, const QStringList &) { return started = true; });
        write(QStringLiteral("a/b/deep.TXT"));
        write(QStringLiteral("c/other.txt"));
        m_pane->Find_Click();
        QVERIFY(!started);
        FindFilesDialog *dialog = m_pane->findDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->folder(), path(QStringLiteral("a")));
        dialog->setPattern(QStringLiteral("*.txt"));
        // The two hits are notes.txt in a and deep.TXT one level down, so subfolders are searched
        // and case is ignored. other.txt lies in c, outside the folder.
        QCOMPARE(dialog->search(), 2);
        QStringList found = dialog->results();
        // Sorted because the test makes no demand on the order of the results.
        found.sort();
        QCOMPARE(found, (QStringList{path(QStringLiteral("a/b/deep.TXT")), path(QStringLiteral("a/notes.txt"))}));
        // A found file opens in its editor.
        Q_EMIT dialog->openRequested(path(QStringLiteral("a/job.QVF")));
        QCOMPARE(m_host.jobs, QStringList{path(QStringLiteral("a/job.QVF"))});

        // A tool that cannot be started leaves the search to the window's own dialog.
        m_host.settings.insert(QStringLiteral("FindTool"), QStringLiteral("/nonexistent/finder"));
        m_pane->setProcessStarter([](const QString &, const QStringList &) { return false; });
        m_pane->Find_Click();
        // The same pointer as before: the pane reuses its dialog and does not make a second one.
        QCOMPARE(m_pane->findDialog(), dialog);
    }

    // Five files match, but a limit of 3 returns three.
    void findEntriesStopsAtItsLimit()
    {
        for (int i = 0; i < 5; ++i)
            write(QStringLiteral("c/f%1.log").arg(i));
        QCOMPARE(FindFilesDialog::findEntries(path(QStringLiteral("c")), QStringLiteral("*.*"), true, 3).size(), 3);
        // f1.log fits both patterns yet is counted once, so the result is 5 and not 6.
        QCOMPARE(FindFilesDialog::findEntries(path(QStringLiteral("c")), QStringLiteral("*.log;f1*"), false, 100).size(), 5);
        // A folder that does not exist gives an empty list.
        QVERIFY(FindFilesDialog::findEntries(path(QStringLiteral("missing")), QStringLiteral("*"), true, 100).isEmpty());
    }

    // The host only records the request and returns, so the tree's refresh count rises by one
    // after each command, from 0 to 1 to 2.
    void networkDrivesOpenTheirDialogsThenRefreshTheTree()
    {
        test::RecordingPrompts prompts;
        m_pane->MapNet_Click();
        QCOMPARE(m_host.driveDialogs, QStringList{QStringLiteral("map")});
        QCOMPARE(m_ex->tree.refreshes, 1);
        m_pane->DiscNet_Click();
        QCOMPARE(m_host.driveDialogs, (QStringList{QStringLiteral("map"), QStringLiteral("disconnect")}));
        // The tree is refreshed afterwards, by name; nothing else is said.
        QCOMPARE(m_ex->tree.refreshes, 2);
        QVERIFY(prompts.messages().isEmpty());
    }

    void optionsGoToTheWindow()
    {
        m_pane->mnuToolsOptions_Click();
        QCOMPARE(m_host.options, 1);
    }
};

// Supplies main() with the application object that the widgets and the clipboard in these tests
// need.
QTEST_MAIN(TestExplorerPane)
#include "test_explorer_pane.moc"
