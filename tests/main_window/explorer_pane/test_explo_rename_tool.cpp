// File > Rename Extension and Tools > Options in the running main window: the
// explorer pane hands its folder to the rename tool, the options open from the menu.

#include "documents/dialogs/frm_options.h"
#include "documents/dialogs/rename.h"
#include "explo_test.h"
#include "fake_shelvix.h"
#include "main_window/auxiliary/dialog_commands.h"
#include "main_window/frame/explorer_host.h"
#include "recording_prompts.h"
#include "temp_settings.h"
#include "test_files.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

// Each test triggers a menu item of a real main window and checks which dialog was asked for. No
// dialog is really run: the runner installed by init only adds a line to m_shown, so a trigger
// returns at once. The settings, the folder and the window are made anew for each test.
class TestExploRenameTool : public test::ExploTest
{
    Q_OBJECT

    test::FakeShelvixLibrary m_library;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::TempSettings> m_settings;
    // Holds "Rename:" and the folder for the rename tool, and the object name for other dialogs.
    QStringList m_shown;

    QString path(const QString &relative) const { return QDir(m_dir->path()).filePath(relative); }
    QAction *action(const char *name) const { return m_window->commands().action(QString::fromLatin1(name)); }

private Q_SLOTS:
    // The temporary settings are made first and dropped last, so the window loads and unloads
    // while they are in place.
    void init()
    {
        m_settings = std::make_unique<test::TempSettings>();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(path(QStringLiteral("docs"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("empty"))));
        QVERIFY(test::writeAll(path(QStringLiteral("docs/a.dat")), "a"));
        m_library = test::FakeShelvixLibrary();
        m_services = std::make_unique<test::FakeMainWindowServices>();
        m_window = std::make_unique<Explo>(m_services.get());
        m_window->setChildWindowFactory(&m_factory);
        m_window->explorerHost().setLibraryProvider([this](const QString &) { return &m_library; });
        m_window->MDIForm_Load(QString());
        QVERIFY(m_library.explorer);
        m_shown.clear();
        // The runner is set through a static call and captures this test object, so it is not tied
        // to the window and cleanup has to take it away.
        DialogCommands::setDialogRunner([this](QDialog &dialog) {
            // The folder is recorded as well, since the object name alone would not show where the
            // tool was opened.
            if (auto *rename = qobject_cast<Rename *>(&dialog))
                m_shown << QStringLiteral("Rename:") + rename->CurF();
            else
                m_shown << dialog.objectName();
        });
    }
    void cleanup()
    {
        DialogCommands::setDialogRunner(nullptr);
        unloadWindow();
        m_dir.reset();
        m_settings.reset();
    }

    // Follows the folder from the explorer's navigation through the menu item to the CurF of the
    // dialog.
    void renameExtensionOpensTheToolOnTheExplorersFolder()
    {
        m_library.explorer->navigate(path(QStringLiteral("docs")));
        QVERIFY(action("mnuFileRen")->isEnabled());
        action("mnuFileRen")->trigger();
        QCOMPARE(m_shown.size(), 1);
        QVERIFY(m_shown.first().startsWith(QStringLiteral("Rename:")));
        // "Rename:" has 7 characters, so mid(7) leaves the folder. Canonical paths are compared
        // because the temporary folder may be reached through a symbolic link.
        QCOMPARE(QDir(m_shown.first().mid(7)).canonicalPath(), QDir(path(QStringLiteral("docs"))).canonicalPath());
    }

    // The folder made by init holds no file, so the user gets one message and the runner is not
    // called.
    void emptyFolderGetsNoTool()
    {
        test::RecordingPrompts prompts;
        m_library.explorer->navigate(path(QStringLiteral("empty")));
        action("mnuFileRen")->trigger();
        QVERIFY(m_shown.isEmpty());
        QCOMPARE(prompts.messages().size(), 1);
    }

    void optionsOpenFromTheToolsMenu()
    {
        action("mnuToolsOptions")->trigger();
        // Comparing the whole list also proves that just one dialog was opened.
        QCOMPARE(m_shown, QStringList{QStringLiteral("frmOptions")});
    }
};

QTEST_MAIN(TestExploRenameTool)
#include "test_explo_rename_tool.moc"
