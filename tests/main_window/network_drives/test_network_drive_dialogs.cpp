// Map Network Drive and Disconnect Network Drive on a recording share backend: the
// share connected as the logon names the user, each refusal's system message, the
// password kept out of the settings, the remembered location, user and domain, and the
// open connections listed and ended; both reached from the main window's Tools menu.

#include "core/common_helpers.h"
#include "core/settings_store.h"
#include "explo_test.h"
#include "main_window/auxiliary/dialog_commands.h"
#include "main_window/network_drives/disconnect_drive_dialog.h"
#include "main_window/network_drives/map_drive_dialog.h"
#include "named_child.h"
#include "recording_prompts.h"
#include "recording_share_backend.h"
#include "temp_settings.h"

#include <QAction>
#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace qv;

// Each test drives a real dialog against fakes that init() builds anew and cleanup() takes down,
// so what a test sees in the backend, the prompts or the settings comes from that test alone. The
// dialogs are worked through their widgets, found by object name, or through connectShare() and
// disconnectSelected(), and the outcome is read from what the fakes recorded. A function ending in
// _data supplies the rows for the test of the same name.
class TestNetworkDriveDialogs : public test::ExploTest
{
    Q_OBJECT

    std::unique_ptr<test::TempSettings> m_settings;
    std::unique_ptr<test::RecordingShareBackend> m_backend;
    std::unique_ptr<test::RecordingPrompts> m_prompts;

    template<typename T>
    static T *child(QWidget &dialog, const char *name)
    {
        return test::namedChild<T>(dialog, name);
    }
    // Sets the boxes the way code does, not the way typing does: setText() raises textChanged but
    // not editingFinished. Filling from a remembered share is therefore not set off here, and a
    // test that wants it emits the signal itself.
    static void fill(QDialog &dialog, const QString &server, const QString &user, const QString &domain,
                     const QString &password, bool remember)
    {
        child<QLineEdit>(dialog, "txtServer")->setText(server);
        child<QLineEdit>(dialog, "txtUser")->setText(user);
        child<QLineEdit>(dialog, "txtDomain")->setText(domain);
        child<QLineEdit>(dialog, "txtPassword")->setText(password);
        child<QCheckBox>(dialog, "chkRemember")->setChecked(remember);
    }
    // The server's value, its name matched ignoring case as the backend matches it.
    static QString shareMap(const QString &server)
    {
        // Walks all the rows because a test may store "srv" and ask for "SRV". The first match
        // wins; an empty result means either no row or a row with an empty value, so callers also
        // check the number of rows.
        for (const RegValue &row : GetAllRegSettings(QStringLiteral("ShareMap")))
            if (row.name.compare(server, Qt::CaseInsensitive) == 0)
                return row.value.toString();
        return QString();
    }
    // Every byte the settings store wrote, to look for a password in.
    QByteArray settingsBytes() const
    {
        QByteArray all;
        // Subfolders are walked too, so the search does not rest on knowing which file the store
        // writes. A file that does not open adds nothing.
        QDirIterator it(m_settings->path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                all += f.readAll();
        }
        return all;
    }

private Q_SLOTS:
    // Qt Test runs this before every data row as well as every plain test. The checks for exactly
    // one connect or an empty ShareMap depend on that, since a row would otherwise see what the
    // row before it left.
    void init()
    {
        m_settings = std::make_unique<test::TempSettings>();
        m_backend = std::make_unique<test::RecordingShareBackend>();
        m_prompts = std::make_unique<test::RecordingPrompts>();
    }
    void cleanup()
    {
        // The runner set by the menu test holds references to that test's local variables, so it
        // must go before anything else can open a dialog. Qt Test calls cleanup() even after a
        // failed check has left the test early.
        DialogCommands::setDialogRunner(nullptr);
        // The window goes first, while the prompts, backend and settings it was loaded with still
        // exist; these then go in the reverse order of init().
        unloadWindow();
        m_prompts.reset();
        m_backend.reset();
        m_settings.reset();
    }

    void mapConnectsAsTheLogonNamesTheUser_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("connectedServer");
        QTest::addColumn<QString>("connectedUser");
        // The domain box is joined in front of the user with one backslash: CORP and anna give
        // CORP\anna. With an empty box the user goes out alone, without a leading backslash.
        QTest::newRow("domain and user") << "SRV" << "anna" << "CORP" << "SRV" << "CORP\\anna";
        QTest::newRow("no domain") << "SRV" << "anna" << "" << "SRV" << "anna";
        // A user name that already carries its domain, after an @ or before a backslash, is sent
        // as typed and the domain box is ignored. In the next row CORP\anna therefore wins over
        // OTHER.
        QTest::newRow("user@domain") << "SRV" << "anna@corp.example" << "CORP" << "SRV" << "anna@corp.example";
        QTest::newRow("DOMAIN\\user typed") << "SRV" << "CORP\\anna" << "OTHER" << "SRV" << "CORP\\anna";
        // Unescaped, the server box holds \\SRV\$JQ; the slashes and the share are cut away and
        // SRV is left. The next row also has a blank in front, and shows that the case of the name
        // is kept.
        QTest::newRow("share path") << "\\\\SRV\\$JQ" << "anna" << "CORP" << "SRV" << "CORP\\anna";
        QTest::newRow("server path") << " \\\\srv " << "anna" << "" << "srv" << "anna";
    }
    void mapConnectsAsTheLogonNamesTheUser()
    {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, domain);
        QFETCH(QString, connectedServer);
        QFETCH(QString, connectedUser);
        MapDriveDialog dialog;
        // The blank inside the password shows that it reaches the backend unchanged, neither
        // trimmed nor split.
        fill(dialog, server, user, domain, QStringLiteral("pa ss"), false);
        child<QPushButton>(dialog, "cmdConnect")->click();
        QCOMPARE(m_backend->connects.size(), 1);
        QCOMPARE(m_backend->connects.first().server, connectedServer);
        QCOMPARE(m_backend->connects.first().user, connectedUser);
        QCOMPARE(m_backend->connects.first().password, QStringLiteral("pa ss"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(m_prompts->messages().isEmpty());
        // The password box is emptied once the connection holds the password.
        QVERIFY(child<QLineEdit>(dialog, "txtPassword")->text().isEmpty());
        // Not asked to remember: nothing is.
        QVERIFY(GetAllRegSettings(QStringLiteral("ShareMap")).isEmpty());
    }

    void passwordIsMaskedAndConnectWantsAServer()
    {
        MapDriveDialog dialog;
        QCOMPARE(child<QLineEdit>(dialog, "txtPassword")->echoMode(), QLineEdit::Password);
        QVERIFY(!child<QPushButton>(dialog, "cmdConnect")->isEnabled());
        // Blanks alone do not count as a server, so the button has to look at the trimmed text and
        // not just at whether the box is empty.
        child<QLineEdit>(dialog, "txtServer")->setText(QStringLiteral("  "));
        QVERIFY(!child<QPushButton>(dialog, "cmdConnect")->isEnabled());
        child<QLineEdit>(dialog, "txtServer")->setText(QStringLiteral("SRV"));
        QVERIFY(child<QPushButton>(dialog, "cmdConnect")->isEnabled());
        child<QPushButton>(dialog, "cmdCancel")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(m_backend->connects.isEmpty());
    }

    void mapShowsTheSystemMessageOfEachRefusal_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("access denied") << ShareError::AccessDenied;
        QTest::newRow("no such server") << ShareError::BadNetPath;
        QTest::newRow("no such share") << ShareError::BadNetName;
        QTest::newRow("wrong password") << ShareError::InvalidPassword;
        QTest::newRow("bad password form") << ShareError::InvalidPasswordName;
        QTest::newRow("another user") << ShareError::SessionCredentialConflict;
        QTest::newRow("logon failure") << ShareError::LogonFailure;
    }
    void mapShowsTheSystemMessageOfEachRefusal()
    {
        QFETCH(int, code);
        // The answer has to be in place before the dialog connects; the code the backend returns
        // is what the message text is looked up from.
        m_backend->answerConnect(QStringLiteral("SRV"), code);
        MapDriveDialog dialog;
        // Remember is ticked on purpose: the empty ShareMap checked at the end then shows that the
        // refusal prevented the storing, not an unticked box.
        fill(dialog, QStringLiteral("SRV"), QStringLiteral("anna"), QStringLiteral("CORP"), QStringLiteral("wrong"), true);
        // A QDialog's result is 0, the value of Rejected, until something closes it with another.
        // The result check below thus tells that the refused connection did not accept the dialog.
        QVERIFY(!dialog.connectShare());
        QCOMPARE(m_prompts->messages().size(), 1);
        const auto message = m_prompts->messages().first();
        QCOMPARE(message.text, GetSystemErrorText(code));
        // Without this check the comparison above would also pass if both texts were empty, for a
        // code the system text lookup does not know.
        QVERIFY(!message.text.isEmpty());
        // The password typed above is the word "wrong", so this catches a message that quotes it.
        // It works only as long as no system text for these codes contains that word itself.
        QVERIFY(!message.text.contains(QLatin1String("wrong")));
        QCOMPARE(message.icon, MsgIcon::Exclamation);
        QCOMPARE(message.title, QStringLiteral("Map Network Drive"));
        // The dialog stays for another try; a refused connection is not remembered.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(GetAllRegSettings(QStringLiteral("ShareMap")).isEmpty());
    }

    void rememberStoresLocationUserAndDomainNeverThePassword_data()
    {
        QTest::addColumn<QString>("before"); // the server's ShareMap value before
        QTest::addColumn<QString>("after");
        // With nothing stored, the location is made from the server name in lower case: SRV
        // becomes the host srv, with CORP;anna in front of it.
        QTest::newRow("new server") << "" << "smb://CORP;anna@srv";
        // The stored host and port stay as they are and only the user part is put in, so a server
        // reached on port 4455 is still reached there after a new logon.
        QTest::newRow("host and port kept") << "smb://127.0.0.1:4455" << "smb://CORP;anna@127.0.0.1:4455";
        QTest::newRow("user replaced") << "smb://OLD;bert@host" << "smb://CORP;anna@host";
        // A folder path has no place for a user or domain, so the value is left as it was even
        // though the dialog was asked to remember.
        QTest::newRow("mounted folder kept") << "/mnt/srv-jq" << "/mnt/srv-jq";
    }
    void rememberStoresLocationUserAndDomainNeverThePassword()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        // An empty "before" means that no row is written, so the dialog has to create it.
        // Otherwise the row is stored as "srv" while the dialog is given "SRV"; the count of 1
        // below then proves that the existing row was updated and no second one added beside it.
        if (!before.isEmpty())
            SaveRegSetting(QStringLiteral("ShareMap"), QStringLiteral("srv"), before);
        MapDriveDialog dialog;
        // The password is an unusual string because the settings files are searched for it byte by
        // byte; a common word could turn up there by chance.
        fill(dialog, QStringLiteral("SRV"), QStringLiteral("anna"), QStringLiteral("CORP"), QStringLiteral("Zq7-secret"),
             true);
        QVERIFY(dialog.connectShare());
        QCOMPARE(GetAllRegSettings(QStringLiteral("ShareMap")).size(), 1);
        QCOMPARE(shareMap(QStringLiteral("SRV")), after);
        QVERIFY(!settingsBytes().contains("Zq7-secret"));
    }

    void rememberedUserAndDomainFillTheEmptyBoxes()
    {
        SaveRegSetting(QStringLiteral("ShareMap"), QStringLiteral("SRV"), QStringLiteral("smb://CORP;anna@host:445"));
        MapDriveDialog dialog;
        auto *server = child<QLineEdit>(dialog, "txtServer");
        server->setText(QStringLiteral("srv"));
        // Emitted by hand because setText() does not raise it. For a user it comes from pressing
        // Enter in the server box or leaving it. The stored name is SRV and the typed one srv, so
        // the lookup has to ignore case.
        Q_EMIT server->editingFinished();
        QCOMPARE(child<QLineEdit>(dialog, "txtUser")->text(), QStringLiteral("anna"));
        QCOMPARE(child<QLineEdit>(dialog, "txtDomain")->text(), QStringLiteral("CORP"));
        QVERIFY(child<QLineEdit>(dialog, "txtPassword")->text().isEmpty());
        // What the user typed is never overwritten.
        child<QLineEdit>(dialog, "txtUser")->setText(QStringLiteral("bert"));
        // The same signal comes a second time with the user box no longer empty: the stored anna
        // must not replace bert.
        Q_EMIT server->editingFinished();
        QCOMPARE(child<QLineEdit>(dialog, "txtUser")->text(), QStringLiteral("bert"));
    }

    void rememberedShareValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("written");
        QTest::newRow("host") << "smb://fs1" << "smb://fs1" << "" << "" << "smb://fs1";
        QTest::newRow("port, user, domain") << "smb://CORP;anna@fs1:4455" << "smb://fs1:4455" << "anna" << "CORP"
                                            << "smb://CORP;anna@fs1:4455";
        // Only the scheme, host and port make up the location, so "/$JQ" is lost on the way in and
        // does not come back in the written value. With no domain, the user is written without a
        // semicolon in front.
        QTest::newRow("share path dropped") << "smb://anna@fs1/$JQ" << "smb://fs1" << "anna" << "" << "smb://anna@fs1";
        QTest::newRow("folder") << "/srv/jq" << "/srv/jq" << "" << "" << "/srv/jq";
    }
    void rememberedShareValues()
    {
        QFETCH(QString, value);
        QFETCH(QString, location);
        QFETCH(QString, user);
        QFETCH(QString, domain);
        QFETCH(QString, written);
        const auto share = RememberedShare::parse(value);
        // Stops the test here when the value could not be parsed, since the lines below reach into
        // the result.
        QVERIFY(share);
        QCOMPARE(share->location, location);
        QCOMPARE(share->user, user);
        QCOMPARE(share->domain, domain);
        // Writes the value again from the three parsed parts. Apart from the row with the share
        // path, the result equals the input, so saving a value that was read does not alter it.
        QCOMPARE(share->toValue(), written);
    }

    void disconnectListsTheConnectionsAndEndsTheChosenOnes()
    {
        // The connections are opened before the dialog is built, because its list is read straight
        // after construction. A return value of 0 means connected.
        QCOMPARE(m_backend->connect(QStringLiteral("SRV"), QStringLiteral("p"), QStringLiteral("CORP\\anna")), 0);
        QCOMPARE(m_backend->connect(QStringLiteral("OTHER"), QStringLiteral("p"), QStringLiteral("bert")), 0);
        QCOMPARE(m_backend->connect(QStringLiteral("THIRD"), QStringLiteral("p"), QStringLiteral("carl")), 0);
        DisconnectDriveDialog dialog;
        auto *list = child<QTreeWidget>(dialog, "lstConnections");
        QCOMPARE(list->topLevelItemCount(), 3);
        // value(0) gives a null pointer when nothing matches, so a missing row ends in the failed
        // check below and not in an access past the end of the list.
        QTreeWidgetItem *srv = list->findItems(QStringLiteral("\\\\SRV\\$JQ"), Qt::MatchExactly).value(0);
        QVERIFY(srv);
        QCOMPARE(srv->text(DisconnectDriveDialog::UserColumn), QStringLiteral("CORP\\anna"));
        QCOMPARE(srv->text(DisconnectDriveDialog::LocationColumn), QStringLiteral("smb://srv/$JQ"));
        // The dialog opens with a selection of its own, which other tests here rely on. It is
        // cleared so that the button can be seen disabled and only the two rows picked below are
        // ended.
        list->clearSelection();
        QVERIFY(!child<QPushButton>(dialog, "cmdDisconnect")->isEnabled());
        srv->setSelected(true);
        list->findItems(QStringLiteral("\\\\THIRD\\$JQ"), Qt::MatchExactly).value(0)->setSelected(true);
        child<QPushButton>(dialog, "cmdDisconnect")->click();
        QCOMPARE(m_backend->disconnects.size(), 2);
        QStringList ended;
        for (const auto &call : m_backend->disconnects) {
            ended << call.server;
            // Nobody else uses these connections, so they are closed without force and no question
            // is needed.
            QVERIFY(!call.force);
        }
        // Sorted because the order in which the chosen rows are ended is not part of what is
        // promised.
        ended.sort();
        QCOMPARE(ended, (QStringList{QStringLiteral("SRV"), QStringLiteral("THIRD")}));
        QCOMPARE(m_backend->connections().size(), 1);
        QCOMPARE(m_backend->connections().first().server, QStringLiteral("OTHER"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void aConnectionOtherWindowsUseIsCutOnlyWhenTheUserSaysSo_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        // "left" is the connection count of the server afterwards. Two are opened, so No leaves 2
        // and Yes leaves 0.
        QTest::newRow("no") << int(MsgAnswer::No) << 2;
        QTest::newRow("yes") << int(MsgAnswer::Yes) << 0;
    }
    void aConnectionOtherWindowsUseIsCutOnlyWhenTheUserSaysSo()
    {
        QFETCH(int, answer);
        QFETCH(int, left);
        QCOMPARE(m_backend->connect(QStringLiteral("SRV"), QStringLiteral("p"), QStringLiteral("anna")), 0);
        // The second connect to the same server stands for another window's use. The question
        // below therefore names 1 other user of the connection: the two connects less the one
        // being given up.
        QCOMPARE(m_backend->connect(QStringLiteral("SRV"), QStringLiteral("p"), QStringLiteral("anna")), 0);
        m_prompts->answerMessage(MsgAnswer(answer));
        DisconnectDriveDialog dialog;
        // Nothing is selected by the test, so this works on the dialog's initial selection. It
        // returns true for either answer: declining the question is not an error.
        QVERIFY(dialog.disconnectSelected());
        QCOMPARE(m_prompts->messageTexts(), QStringList{DisconnectDriveDialog::inUseQuestion(QStringLiteral("SRV"), 1)});
        QCOMPARE(m_prompts->messages().first().buttons, MsgButtons::YesNo);
        QCOMPARE(m_backend->connectionCount(QStringLiteral("SRV")), left);
        if (left == 0) {
            // A single forced call ends both uses at once; the backend is not asked once per
            // connect. After No it is not called at all.
            QCOMPARE(m_backend->disconnects.size(), 1);
            QVERIFY(m_backend->disconnects.first().force);
        } else {
            QVERIFY(m_backend->disconnects.isEmpty());
        }
    }

    void theToolsMenuOpensBothDialogsOverTheWindow()
    {
        loadWindow();
        QStringList shown;
        // The runner takes the place of showing the dialog and waiting for the user, so trigger()
        // returns once the lambda has filled in and clicked. A failed QCOMPARE inside leaves only
        // the lambda; the test is still marked as failed and goes on after trigger().
        DialogCommands::setDialogRunner([&](QDialog &dialog) {
            shown << dialog.objectName();
            QCOMPARE(dialog.parentWidget(), m_window.get());
            if (qobject_cast<MapDriveDialog *>(&dialog)) {
                fill(dialog, QStringLiteral("SRV"), QStringLiteral("anna"), QStringLiteral("CORP"), QStringLiteral("pw"),
                     false);
                child<QPushButton>(dialog, "cmdConnect")->click();
            } else {
                // The one row is the connection that the Map dialog made a moment earlier, so the
                // two menu actions have to be triggered in this order.
                QCOMPARE(child<QTreeWidget>(dialog, "lstConnections")->topLevelItemCount(), 1);
                child<QPushButton>(dialog, "cmdDisconnect")->click();
            }
        });
        m_window->commands().action(QStringLiteral("mnuFileMapNet"))->trigger();
        QCOMPARE(m_backend->connectionCount(QStringLiteral("SRV")), 1);
        m_window->commands().action(QStringLiteral("mnuFileDiscNet"))->trigger();
        QCOMPARE(shown, (QStringList{QStringLiteral("MapDriveDialog"), QStringLiteral("DisconnectDriveDialog")}));
        QCOMPARE(m_backend->connectionCount(QStringLiteral("SRV")), 0);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file included below holds
// the meta-object code for the class, needed here because the class is declared in a .cpp file.
QTEST_MAIN(TestNetworkDriveDialogs)
#include "test_network_drive_dialogs.moc"
