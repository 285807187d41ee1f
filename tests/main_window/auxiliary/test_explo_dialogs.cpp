// The auxiliary dialogs as the running main window opens them: options, recent files
// and the rename tool.

#include "core/settings_store.h"
#include "documents/dialogs/frm_options.h"
#include "documents/dialogs/recent.h"
#include "documents/dialogs/rename.h"
#include "explo_test.h"
#include "main_window/auxiliary/dialog_commands.h"
#include "recording_prompts.h"
#include "temp_settings.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace qv;

// Runs commands of a loaded main window and works the dialogs they open from code. Each test first
// installs a dialog runner, which receives the dialog, checks or operates it and leaves a note in
// m_shown. The test compares m_shown after the command, so a command that opened no dialog fails
// too. Settings are made anew for each test and enclose the window's lifetime.
class TestExploDialogs : public test::ExploTest
{
    Q_OBJECT

private:
    std::unique_ptr<test::TempSettings> m_settings;
    QTemporaryDir m_dir;
    QStringList m_shown;

    QAction *action(const char *name) const { return m_window->commands().action(QString::fromLatin1(name)); }
    QString makeFile(const QString &name)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_unique<test::TempSettings>();
        m_shown.clear();
        loadWindow(true);
    }
    void cleanup()
    {
        DialogCommands::setDialogRunner(nullptr);
        // The reverse of init: the window goes while the temporary settings it ran on still exist.
        unloadWindow();
        m_settings.reset();
    }

    void optionsHandTheRefreshRateToTheMainWindow()
    {
        QCOMPARE(m_window->RFTimer(), quint8(10));
        // A failed check in here leaves the lambda and not the test, so OK would stay unpressed
        // and the comparisons after the trigger would fail as well.
        DialogCommands::setDialogRunner([this](QDialog &dialog) {
            m_shown << dialog.objectName();
            QCOMPARE(dialog.parentWidget(), m_window.get());
            QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("Text1"))->text(), QStringLiteral("10"));
            // Two clicks take the rate from 10 to 20.
            dialog.findChild<QToolButton *>(QStringLiteral("Up"))->click();
            dialog.findChild<QToolButton *>(QStringLiteral("Up"))->click();
            dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        });
        action("mnuToolsOptions")->trigger();
        QCOMPARE(m_shown, QStringList{QStringLiteral("frmOptions")});
        QCOMPARE(m_window->RFTimer(), quint8(20));
        QCOMPARE(m_services->settings.value(QStringLiteral("Settings/RefTimer")), QStringLiteral("20"));
        // OK also stores options the test did not touch: the open mode must read back as "1".
        QCOMPARE(GetRegSetting(RegSection::Settings, OptionName::OpenMode, QString()).toString(), QStringLiteral("1"));
    }

    void recentFilesOpenFromTheSideBarAndTheFileMenu_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("side bar") << "Toolbar5:Open";
        QTest::newRow("File > Open Recent") << "mnuFileOpenRecent";
    }
    void recentFilesOpenFromTheSideBarAndTheFileMenu()
    {
        QFETCH(QString, command);
        const QString file = makeFile(QStringLiteral("notes.txt"));
        // The path is the name of the entry and the time its value. Because init runs for each
        // data row, the entry from the row before is not relied on.
        SaveRegSetting(RegSection::Recent, file, QStringLiteral("2026-12-17 08:00:00"));
        DialogCommands::setDialogRunner([this](QDialog &dialog) {
            m_shown << dialog.objectName();
            auto *recent = qobject_cast<Recent *>(&dialog);
            QVERIFY(recent);
            // No row is picked first, yet the saved file must be the one that opens.
            recent->Command3_Click();
        });
        QAction *a = m_window->commands().action(command);
        QVERIFY(a);
        // A disabled action ignores trigger(), so the test does not depend on the state the window
        // left it in.
        a->setEnabled(true);
        a->trigger();
        QCOMPARE(m_shown, QStringList{QStringLiteral("Recent")});
        QCOMPARE(m_factory.documents.size(), 1);
        QCOMPARE(m_factory.documents[0]->key(), file);
    }

    void renameToolIsOwnedByTheWindowAndGetsTheFolder()
    {
        DialogCommands::setDialogRunner([this](QDialog &dialog) {
            auto *rename = qobject_cast<Rename *>(&dialog);
            QVERIFY(rename);
            QCOMPARE(dialog.parentWidget(), m_window.get());
            m_shown << rename->CurF();
        });
        // The folder goes in as an argument and must come back unchanged from CurF of the opened
        // dialog.
        m_window->dialogs().showRename(m_dir.path());
        QCOMPARE(m_shown, QStringList{m_dir.path()});
    }
};

QTEST_MAIN(TestExploDialogs)
#include "test_explo_dialogs.moc"
