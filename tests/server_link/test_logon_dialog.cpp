/*
 * Drives the logon dialog frmLogin through its real widgets against a simulated server and checks
 * what a logon leaves behind. A typical test fills the boxes by object name, clicks a button, then
 * reads the recorded prompts, the current LogonSession, the current profile key, the remembered
 * profiles and the main window's LOGOK flag. Session and profile key are shared by the whole
 * process, so init() plants an earlier logon in them and cleanup() clears them again. That earlier
 * logon is the baseline: a success must replace it, and a failure must leave it exactly as it was.
 * Where timing matters, tests hook into the wait for the server, the share calls or the prompt to
 * look at the dialog in mid-logon.
 */
#include "server_link/logon_dialog.h"

#include "core/settings_store.h"
#include "core/text_scramblers.h"
#include "platform/ansi_codec.h"
#include "desktop/separator_line.h"
#include "named_child.h"
#include "recording_main_window.h"
#include "server_link/logon_session.h"
#include "server_link_fixture.h"
#include "waiting_share_backend.h"
#include "test_files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>

using namespace qv;

namespace {

// User and domain stand here in capitals although the tests type "anna" and "corp": the dialog
// upper-cases both before they are used, and the message repeats the upper-cased form.
const QString Denied = QStringLiteral(
    "The password you specified is incorrect or your account is inactive.\n\n"
    "See your network administrator for your password or to activate your account.\n\n"
    "User: ANNA\n\nDomain: CORP");

// A logon that an earlier OK left behind; a failed OK must not touch it.
LogonSession earlierSession()
{
    LogonSession s;
    s.LogonUser = QStringLiteral("OTTO");
    // Scrambled with "E" and read back with "D" in plainPassword(), so comparisons are made on the
    // plain text and do not depend on what the scrambled bytes look like.
    s.LogonPassword = ScrambleText(QByteArrayLiteral("old"), u"E");
    s.LogonDomain = QStringLiteral("OLD");
    s.LogonServer = QStringLiteral("OLDSRV");
    s.LogonServerRoot = QStringLiteral("E:\\Q\\");
    return s;
}
// A profile key is server, domain and user joined by "/\", here with the same three values as
// earlierSession(). It is set as the current key but never added to the remembered profiles, so
// the dialog still finds no recent logon to offer.
const QString EarlierProfile = QStringLiteral("OLDSRV/\\OLD/\\OTTO");

QStringList profileNames()
{
    QStringList names;
    for (const RegValue &v : GetAllRegSettings(RegSection::Profiles))
        names << v.name;
    // Sorted so that comparisons do not depend on the order in which the settings return their
    // values.
    names.sort();
    return names;
}

QString plainPassword(const QByteArray &scrambled)
{
    // Unscrambling yields bytes in the ANSI code page, so they must go through the codec before
    // they can be compared with a QString.
    return AnsiCodec::instance().decode(ScrambleText(scrambled, u"D"));
}

} // namespace

// Qt Test runs init() and cleanup() around each test function, and around each row when a function
// has a matching _data() function. A test can therefore rely on a new fixture and on the planted
// earlier logon, whatever the previous test did.
class TestLogonDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ServerLinkFixture> f;
    // Stands in for the program's main window and holds the LOGOK flag the dialog sets or clears.
    // One test destroys it early to show that the dialog also works without it.
    std::unique_ptr<test::RecordingMainWindow> mainWindow;

    // Looks widgets up by object name, so the names in this file are part of the contract with the
    // dialog: renaming a control there breaks the tests here.
    template<typename T>
    static T *child(frmLogin &dlg, const char *name)
    {
        return test::namedChild<T>(dlg, name);
    }
    static QComboBox *combo(frmLogin &dlg, const char *name) { return child<QComboBox>(dlg, name); }
    // Clicks near the left edge: a radio button or check box takes clicks on its
    // indicator and text only.
    static void click(frmLogin &dlg, const char *name)
    {
        // Looked up as QAbstractButton so that one helper serves push buttons, radio buttons and
        // check boxes alike.
        QAbstractButton *button = child<QAbstractButton>(dlg, name);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
    }
    // Fills the boxes without pressing OK. The texts go in as given, so the tests can pass lower
    // case and check that the dialog turns it into capitals.
    static void type(frmLogin &dlg, const QString &user, const QString &domain, const QString &server,
                     const QString &password)
    {
        combo(dlg, "ImageCombo1")->setEditText(user);
        combo(dlg, "ImageCombo2")->setEditText(domain);
        combo(dlg, "ImageCombo3")->setEditText(server);
        child<QLineEdit>(dlg, "txtPassword")->setText(password);
    }
    // The state a failed OK must leave: nothing remembered, the dialog open with its
    // input controls back.
    void verifyNothingChanged(frmLogin &dlg)
    {
        // A failing QVERIFY or QCOMPARE returns from this helper only; the calling test is marked
        // as failed but runs on. Callers must not have set LOGOK or remembered a profile
        // beforehand, because both are expected to be unset here.
        QVERIFY(!dlg.LoginSucceeded());
        QVERIFY(dlg.isVisible());
        QVERIFY(!mainWindow->LOGOK());
        QCOMPARE(LogonSession::current().LogonUser, earlierSession().LogonUser);
        QCOMPARE(LogonSession::current().LogonDomain, earlierSession().LogonDomain);
        QCOMPARE(LogonSession::current().LogonServer, earlierSession().LogonServer);
        QCOMPARE(LogonSession::current().LogonServerRoot, earlierSession().LogonServerRoot);
        // Compared after unscrambling, which also shows that the stored password can still be read
        // back and was not merely left non-empty.
        QCOMPARE(plainPassword(LogonSession::current().LogonPassword), QStringLiteral("old"));
        QCOMPARE(CurrentProfileKey(), EarlierProfile);
        // A refused logon must not show up later as a recent one, so the list is checked as well
        // as the current key.
        QVERIFY(profileNames().isEmpty());
        QVERIFY(child<QFrame>(dlg, "Frame2")->isVisible());
        QVERIFY(!child<QFrame>(dlg, "Frame1")->isVisible());
        QVERIFY(child<QPushButton>(dlg, "cmdOK")->isEnabled());
        QVERIFY(child<QPushButton>(dlg, "cmdCancel")->isEnabled());
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::ServerLinkFixture>();
        // The one account the simulated server knows. Tests that leave the credential check on
        // need ANNA, CORP and "secret" to succeed; those using another user, domain or password
        // must switch the check off or make the server accept any password.
        f->server->addAccount({QStringLiteral("ANNA"), QStringLiteral("CORP"), QStringLiteral("secret"), true});
        mainWindow = std::make_unique<test::RecordingMainWindow>();
        // Planted before a test creates its dialog, because the dialog reads the current profile
        // key when it is constructed.
        LogonSession::setCurrent(earlierSession());
        setCurrentProfileKey(EarlierProfile);
    }

    void cleanup()
    {
        // Torn down in the reverse order of init(). The session and the key are cleared afterwards
        // because they outlive both objects and would otherwise leak into the next test.
        mainWindow.reset();
        f.reset();
        LogonSession::setCurrent(LogonSession());
        setCurrentProfileKey(QString());
    }

    void withoutProfilesOpensOnRunTaskAs()
    {
        // Clears the key planted by init(), so that neither a current profile nor a remembered one
        // influences the opening state.
        setCurrentProfileKey(QString());
        frmLogin dlg;
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Quorvane Logon"));
        QVERIFY(child<QRadioButton>(dlg, "Option2")->isChecked());
        QVERIFY(!child<QRadioButton>(dlg, "Option1")->isEnabled());
        QVERIFY(!combo(dlg, "ImageCombo4")->isEnabled());
        QVERIFY(combo(dlg, "ImageCombo1")->isEnabled());
        QVERIFY(child<QCheckBox>(dlg, "Check1")->isChecked());
        // With no recent logon to pick, typing starts at the user name; when there is one, the
        // focus goes to the password instead, as the next test checks.
        QCOMPARE(dlg.focusWidget(), combo(dlg, "ImageCombo1"));
        QCOMPARE(child<QLabel>(dlg, "Label4")->text(), QStringLiteral("Local Quorvane Server: WS1"));
        QVERIFY(!child<QFrame>(dlg, "Frame1")->isVisible());
        // The groups are divided by the program's etched separator control.
        for (const char *name : {"VorLine1", "VorLine2", "VorLine3"})
            QVERIFY2(dlg.findChild<VorLine *>(QLatin1String(name)), name);
    }

    void rememberedLogonsAreListed()
    {
        // Four keys that cover the kinds of domain part: $LOCALS$ for an account local to the
        // server, a real domain, $LOCALS$ with $LOCALUSER$ for the current user, and $ADS$ for
        // user@domain.
        RememberProfile(QStringLiteral("SRV/\\$LOCALS$/\\ANNA"));
        RememberProfile(QStringLiteral("SRV/\\DOM/\\ANNA"));
        RememberProfile(QStringLiteral("WS1/\\$LOCALS$/\\$LOCALUSER$"));
        RememberProfile(QStringLiteral("SRV/\\$ADS$/\\BOB@CORP.EXAMPLE"));
        setCurrentProfileKey(QString());

        frmLogin dlg;
        dlg.show();
        QStringList recent;
        QComboBox *recentCombo = combo(dlg, "ImageCombo4");
        for (int i = 0; i < recentCombo->count(); ++i)
            recent << recentCombo->itemText(i) + QStringLiteral(" = ") + recentCombo->itemData(i).toString();
        recent.sort();
        // The current-user profile is left out of the recent logons, so four remembered keys give
        // three entries. A real domain is put before the user as DOM\ANNA, while the $LOCALS$ and
        // $ADS$ markers are not shown. The parentheses keep the macro from splitting the list at
        // its commas.
        QCOMPARE(recent, (QStringList{QStringLiteral("Logon As ANNA On SRV = SRV/\\$LOCALS$/\\ANNA"),
                                      QStringLiteral("Logon As BOB@CORP.EXAMPLE On SRV = SRV/\\$ADS$/\\BOB@CORP.EXAMPLE"),
                                      QStringLiteral("Logon As DOM\\ANNA On SRV = SRV/\\DOM/\\ANNA")}));

        const auto items = [](QComboBox *c) {
            QStringList l;
            for (int i = 0; i < c->count(); ++i)
                l << c->itemText(i);
            l.sort();
            return l;
        };
        // The boxes offer distinct real values: ANNA occurs in two profiles but is listed once,
        // and the markers $LOCALUSER$, $LOCALS$ and $ADS$ are not offered for typing. WS1 still
        // appears among the servers, although its profile is missing from the recent logons.
        QCOMPARE(items(combo(dlg, "ImageCombo1")), (QStringList{"ANNA", "BOB@CORP.EXAMPLE"}));
        QCOMPARE(items(combo(dlg, "ImageCombo2")), QStringList{"DOM"});
        QCOMPARE(items(combo(dlg, "ImageCombo3")), (QStringList{"SRV", "WS1"}));

        // The first recent logon is chosen and shown in the three boxes.
        QVERIFY(child<QRadioButton>(dlg, "Option1")->isChecked());
        QVERIFY(!combo(dlg, "ImageCombo1")->isEnabled());
        QCOMPARE(dlg.focusWidget(), child<QLineEdit>(dlg, "txtPassword"));
        QString server, domain, user;
        // Which profile comes first is not fixed by the test, so the expected texts are derived
        // from whichever entry is current. The domain is not compared, as it may be a marker that
        // is not shown as such.
        SplitProfile(recentCombo->currentData().toString(), server, domain, user);
        QCOMPARE(combo(dlg, "ImageCombo1")->currentText(), user);
        QCOMPARE(combo(dlg, "ImageCombo3")->currentText(), server);
    }

    void choosingARecentLogonFillsTheBoxes()
    {
        RememberProfile(QStringLiteral("SRV/\\$LOCALS$/\\ANNA"));
        RememberProfile(QStringLiteral("OTHER/\\DOM/\\BERT"));
        setCurrentProfileKey(QString());
        frmLogin dlg;
        dlg.show();
        QComboBox *recent = combo(dlg, "ImageCombo4");
        const int bert = recent->findData(QStringLiteral("OTHER/\\DOM/\\BERT"));
        QVERIFY(bert >= 0);
        recent->setCurrentIndex(bert);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
        // user, so the signal is sent by hand to imitate picking the entry.
        Q_EMIT recent->activated(bert);
        QCOMPARE(combo(dlg, "ImageCombo1")->currentText(), QStringLiteral("BERT"));
        QCOMPARE(combo(dlg, "ImageCombo2")->currentText(), QStringLiteral("DOM"));
        QCOMPARE(combo(dlg, "ImageCombo3")->currentText(), QStringLiteral("OTHER"));
    }

    void currentProfileIsPreselected()
    {
        RememberProfile(QStringLiteral("SRV/\\$LOCALS$/\\ANNA"));
        RememberProfile(QStringLiteral("SRV/\\DOM/\\ANNA"));
        setCurrentProfileKey(QStringLiteral("SRV/\\DOM/\\ANNA"));
        frmLogin dlg;
        // The dialog is not shown here: the preselection must already be complete after
        // construction. Both profiles share server and user, so only the domain tells which one
        // was chosen.
        QCOMPARE(combo(dlg, "ImageCombo4")->currentData().toString(), QStringLiteral("SRV/\\DOM/\\ANNA"));
        QCOMPARE(combo(dlg, "ImageCombo2")->currentText(), QStringLiteral("DOM"));
    }

    void localCurrentUserProfileSelectsOption3()
    {
        // This profile has no entry among the recent logons, so the dialog must recognise it and
        // choose Option3 instead. Running as the current user needs no password and no credential
        // check, hence both are off.
        RememberProfile(QStringLiteral("WS1/\\$LOCALS$/\\$LOCALUSER$"));
        setCurrentProfileKey(QStringLiteral("WS1/\\$LOCALS$/\\$LOCALUSER$"));
        frmLogin dlg;
        QVERIFY(child<QRadioButton>(dlg, "Option3")->isChecked());
        QVERIFY(!child<QCheckBox>(dlg, "Check1")->isChecked());
        QVERIFY(!child<QLineEdit>(dlg, "txtPassword")->isEnabled());
        QVERIFY(child<QLabel>(dlg, "Label4")->isEnabled());
    }

    // The syntax rules for user and domain, with the server's check switched off.
    void syntax_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("logonUser");
        QTest::addColumn<QString>("logonDomain"); // "" when the input is refused

        // An empty domain becomes $LOCALS$, or $ADS$ when the user contains an @. An @ in the
        // domain itself is accepted; only user@domain together with a filled domain box is
        // refused, as is a missing user.
        QTest::newRow("local account") << "anna" << "" << "ANNA" << "$LOCALS$";
        QTest::newRow("user@domain") << "anna@corp.example" << "" << "ANNA@CORP.EXAMPLE" << "$ADS$";
        QTest::newRow("domain") << "anna" << "corp" << "ANNA" << "CORP";
        QTest::newRow("domain with @") << "anna" << "corp@x" << "ANNA" << "CORP@X";
        QTest::newRow("no user") << "" << "" << "" << "";
        QTest::newRow("no user, domain") << "" << "corp" << "" << "";
        QTest::newRow("user@domain and domain") << "anna@corp" << "corp" << "" << "";
    }

    void namesTheJobTreeWouldRefuseAreRefused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("message");
        const QString hint = QStringLiteral("\n\nType the domain in the Domain box, or the user as user@domain.");
        QTest::newRow("domain\\user as the user") << "corp\\anna" << ""
            << "User Name \"CORP\\ANNA\" cannot be used as a folder or file name on the server." + hint;
        QTest::newRow("slash") << "a/b" << "corp" << "User Name \"A/B\" cannot be used as a folder or file name on the server.";
        QTest::newRow("dot dot") << ".." << "corp" << "User Name \"..\" cannot be used as a folder or file name on the server.";
        QTest::newRow("domain with backslash") << "anna" << "corp\\x"
            << "Domain \"CORP\\X\" cannot be used as a folder or file name on the server." + hint;
    }
    void namesTheJobTreeWouldRefuseAreRefused()
    {
        QFETCH(QString, user);
        QFETCH(QString, domain);
        QFETCH(QString, message);
        frmLogin dlg;
        dlg.show();
        // Check1 starts out checked, so one click switches the check off and the refusal must come
        // from the dialog's own rules, not from the server.
        click(dlg, "Check1"); // no credential check
        type(dlg, user, domain, QStringLiteral("srv"), QStringLiteral("secret"));
        click(dlg, "cmdOK");
        QCOMPARE(f->prompts.messageTexts(), QStringList{message});
        QCOMPARE(f->prompts.messages().constFirst().icon, MsgIcon::Exclamation);
        // A wait cursor left over after the refusal would stay on the whole application, so none
        // may remain once OK has returned.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        verifyNothingChanged(dlg);
    }

    void syntax()
    {
        QFETCH(QString, user);
        QFETCH(QString, domain);
        QFETCH(QString, logonUser);
        QFETCH(QString, logonDomain);
        frmLogin dlg;
        dlg.show();
        click(dlg, "Check1"); // no credential check
        QVERIFY(!child<QCheckBox>(dlg, "Check1")->isChecked());
        type(dlg, user, domain, QStringLiteral("srv"), QStringLiteral("secret"));
        click(dlg, "cmdOK");

        // An empty logonDomain marks a refused row, because an accepted logon always has a domain
        // or a marker. The expected logonUser is not looked at in that case.
        if (logonDomain.isEmpty()) {
            QCOMPARE(f->prompts.messageTexts(), QStringList{QStringLiteral("Invalid syntax!")});
            QCOMPARE(f->prompts.messages().constFirst().icon, MsgIcon::Exclamation);
            verifyNothingChanged(dlg);
            return;
        }
        QVERIFY(f->prompts.messages().isEmpty());
        QVERIFY(dlg.LoginSucceeded());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
        QVERIFY(mainWindow->LOGOK());
        const LogonSession &s = LogonSession::current();
        QCOMPARE(s.LogonUser, logonUser);
        QCOMPARE(s.LogonDomain, logonDomain);
        QCOMPARE(s.LogonServer, QStringLiteral("SRV"));
        // The root comes from the server's queue and is not built from the typed name, so even
        // without the credential check the server must be found.
        QCOMPARE(s.LogonServerRoot, f->server->queueRoot());
        QCOMPARE(plainPassword(s.LogonPassword), QStringLiteral("secret"));
        // For the row "domain" this gives SRV/\CORP/\ANNA. The markers are stored in the key as
        // they are, e.g. SRV/\$LOCALS$/\ANNA for the local account.
        const QString profile = QStringLiteral("SRV/\\") + logonDomain + QStringLiteral("/\\") + logonUser;
        QCOMPARE(CurrentProfileKey(), profile);
        QCOMPARE(profileNames(), QStringList{profile});
        // No request was written: the logon stands as soon as the queue folder is found.
        QCOMPARE(f->waiter.waits(), 0);
        QVERIFY(f->server->log().isEmpty());
    }

    void serverChecksTheCredentials()
    {
        frmLogin dlg;
        dlg.show();
        QVERIFY(child<QCheckBox>(dlg, "Check1")->isChecked());
        type(dlg, QStringLiteral("anna"), QStringLiteral("corp"), QStringLiteral("SRV"), QStringLiteral("secret"));

        // While the server is asked the dialog shows only its connecting frame and
        // refuses to close.
        bool busyChecked = false;
        // Runs inside the click on OK, each time the logon waits for the server. The dialog is
        // inspected on the first wait only, and the hook then has to call tick() itself so that
        // the simulated server can answer. A failed check returns from the lambda before that
        // call.
        f->waiter.onWait = [&](int, int) {
            if (!busyChecked) {
                busyChecked = true;
                QVERIFY(dlg.isBusy());
                QVERIFY(child<QFrame>(dlg, "Frame1")->isVisible());
                QVERIFY(!child<QFrame>(dlg, "Frame2")->isVisible());
                QVERIFY(!child<QPushButton>(dlg, "cmdOK")->isEnabled());
                QVERIFY(!child<QPushButton>(dlg, "cmdCancel")->isEnabled());
                QVERIFY(!dlg.close());
                QVERIFY(dlg.isVisible());
            }
            f->server->tick();
        };
        click(dlg, "cmdOK");

        // Without this the test would also pass if the logon never waited and the checks in the
        // hook never ran.
        QVERIFY(busyChecked);
        QVERIFY(f->prompts.messages().isEmpty());
        QVERIFY(dlg.LoginSucceeded());
        QVERIFY(mainWindow->LOGOK());
        QCOMPARE(LogonSession::current().LogonDomain, QStringLiteral("CORP"));
        QCOMPARE(CurrentProfileKey(), QStringLiteral("SRV/\\CORP/\\ANNA"));
        // Shows that the server was really asked, in contrast to the unchecked logons, which leave
        // its log empty.
        QVERIFY(f->server->log().join(u'\n').contains(QStringLiteral("CREDENTIALS ANNA")));
    }

    void aDialogClosedWhileTheServerIsAskedLogsNobodyOn_data()
    {
        QTest::addColumn<QByteArray>("call");
        // Each row names the share call during which the dialog disappears: once while the queue
        // path is being read, before any request exists, and once while the request is being
        // written.
        QTest::newRow("queue path read") << QByteArray("read");
        QTest::newRow("credential request written") << QByteArray("writeAtomically");
    }
    void aDialogClosedWhileTheServerIsAskedLogsNobodyOn()
    {
        QFETCH(QByteArray, call);
        // On the heap because the callback deletes it in the middle of the logon, which destroys
        // the dialog as its child. The QPointer then turns null, and that is how the test sees
        // that the dialog is gone.
        auto *owner = new QWidget;
        const QPointer<frmLogin> dlg = new frmLogin(owner);
        dlg->show();
        type(*dlg, QStringLiteral("anna"), QStringLiteral("corp"), QStringLiteral("SRV"), QStringLiteral("secret"));
        test::WaitingShareBackend share(ShareBackend::instance());
        // The deletion happens while the dialog's OK handler is still on the stack, so after the
        // share call returns that handler must notice that its dialog no longer exists and stop
        // without recording a logon.
        share.waitAt(1, [&] { delete owner; }, call.constData());
        click(*dlg, "cmdOK");
        QVERIFY(share.waited());
        QVERIFY(!dlg);
        QVERIFY(!mainWindow->LOGOK());
        // verifyNothingChanged() needs a living dialog, so the shared state is checked directly.
        QCOMPARE(LogonSession::current().LogonUser, earlierSession().LogonUser);
        QCOMPARE(CurrentProfileKey(), EarlierProfile);
        QVERIFY(profileNames().isEmpty());
    }

    // The server checks the domain as typed: empty for an account local to the server
    // and for user@domain, though the logon itself keeps a marker.
    void credentialCheckGetsTheDomainAsTyped_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QStringList>("request"); // user and domain fields of the request
        QTest::addColumn<QString>("logonDomain");
        QTest::newRow("local account") << "anna" << "" << QStringList{"ANNA", ""} << "$LOCALS$";
        QTest::newRow("user@domain") << "anna@corp" << "" << QStringList{"ANNA@CORP", ""} << "$ADS$";
        QTest::newRow("domain") << "anna" << "corp" << QStringList{"ANNA", "CORP"} << "CORP";
    }

    void credentialCheckGetsTheDomainAsTyped()
    {
        QFETCH(QString, user);
        QFETCH(QString, domain);
        QFETCH(QStringList, request);
        QFETCH(QString, logonDomain);
        // The known account belongs to CORP, so the rows with an empty domain would be turned
        // down; the test is about the contents of the request and not about the answer.
        f->server->setAcceptAnyPassword(true);
        frmLogin dlg;
        dlg.show();
        type(dlg, user, domain, QStringLiteral("SRV"), QStringLiteral("secret"));
        QStringList fields;
        f->waiter.onWait = [&](int, int) {
            // Takes the request from the queue folder before tick() lets the server work on it.
            // Once the fields are filled, later waits leave them alone, so only the first request
            // is kept.
            if (fields.isEmpty()) {
                QDir inQ(f->srvFolder() + QStringLiteral("/$InQ"));
                const QStringList files = inQ.entryList({QStringLiteral("*.urf")}, QDir::Files);
                if (files.size() == 1)
                    fields = peer::SimServer::parseRecord(
                        QString::fromLatin1(test::readAll(inQ.filePath(files.first()))));
            }
            f->server->tick();
        };
        click(dlg, "cmdOK");
        QCOMPARE(fields.size(), 5);
        QCOMPARE(fields[0], QStringLiteral("CREDENTIALS"));
        // Fields 1 and 3 carry user and domain. For "anna" without a domain they are ANNA and an
        // empty text, while the session ends up with $LOCALS$: the marker must not reach the
        // server.
        QCOMPARE((QStringList{fields[1], fields[3]}), request);
        QVERIFY(dlg.LoginSucceeded());
        QCOMPARE(LogonSession::current().LogonDomain, logonDomain);
    }

    void failedCheckChangesNothing()
    {
        frmLogin dlg;
        dlg.show();
        type(dlg, QStringLiteral("anna"), QStringLiteral("corp"), QStringLiteral("SRV"), QStringLiteral("wrong"));
        click(dlg, "cmdOK");

        QCOMPARE(f->prompts.messageTexts(), QStringList{Denied});
        verifyNothingChanged(dlg);
        QCOMPARE(dlg.focusWidget(), child<QLineEdit>(dlg, "txtPassword"));

        // The dialog can be used again at once.
        f->prompts.clear();
        child<QLineEdit>(dlg, "txtPassword")->setText(QStringLiteral("secret"));
        click(dlg, "cmdOK");
        QVERIFY(f->prompts.messages().isEmpty());
        QVERIFY(dlg.LoginSucceeded());
    }

    void aFailedLogonKeepsTheDialogsSize_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("check");
        // Three ways to fail at different stages: the server's answer, the search for the server,
        // and the dialog's own syntax rule, where the credential check is off.
        QTest::newRow("refused by the server") << "anna" << "corp" << "SRV" << "wrong" << true;
        QTest::newRow("unknown server") << "anna" << "corp" << "NOWHERE" << "secret" << true;
        QTest::newRow("invalid syntax") << "a@b" << "corp" << "SRV" << "secret" << false;
    }
    // Regression: after a failed logon the dialog grew by a blank band above its heading.
    void aFailedLogonKeepsTheDialogsSize()
    {
        QFETCH(QString, user);
        QFETCH(QString, domain);
        QFETCH(QString, server);
        QFETCH(QString, password);
        QFETCH(bool, check);
        frmLogin dlg;
        dlg.show();
        // Geometry is only meaningful once the window is really on screen and its layout has run;
        // the later processEvents() lets changes from typing settle before the reference values
        // are taken.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        if (!check)
            click(dlg, "Check1");
        QCOMPARE(child<QCheckBox>(dlg, "Check1")->isChecked(), check);
        type(dlg, user, domain, server, password);
        QCoreApplication::processEvents();
        QWidget *heading = child<QLabel>(dlg, "Label1");
        const QSize size = dlg.size();
        const QRect headingPlace = heading->geometry();
        const QRect okPlace = child<QPushButton>(dlg, "cmdOK")->geometry();
        QRect connecting;
        bool headingKeptWhileConnecting = false;
        QSize sizeWhileConnecting;
        // Samples the layout while the message is up, because the connecting frame is hidden again
        // by the time click() returns. Results are stored and checked afterwards, since a failed
        // check inside the lambda would not end the test.
        f->prompts.onMessage = [&](const test::RecordingPrompts::Prompt &) {
            // The message comes while the connecting frame shows.
            QCoreApplication::processEvents();
            sizeWhileConnecting = dlg.size();
            headingKeptWhileConnecting = heading->geometry() == headingPlace;
            connecting = child<QFrame>(dlg, "Frame1")->isVisible() ? child<QFrame>(dlg, "Frame1")->geometry() : QRect();
        };
        click(dlg, "cmdOK");
        QCOMPARE(f->prompts.messages().size(), 1);
        verifyNothingChanged(dlg);
        QCOMPARE(sizeWhileConnecting, size);
        QVERIFY(headingKeptWhileConnecting);
        // A default QRect is invalid, so this fails both when no message came and when the
        // connecting frame was hidden at that moment.
        QVERIFY(connecting.isValid());
        QVERIFY2(connecting.top() < okPlace.top(), "the connecting frame shows above the buttons");
        QCoreApplication::processEvents();
        QCOMPARE(dlg.size(), size);
        QCOMPARE(heading->geometry(), headingPlace);
        QCOMPARE(child<QPushButton>(dlg, "cmdOK")->geometry(), okPlace);

        // And again: a second failure changes nothing either.
        f->prompts.clear();
        click(dlg, "cmdOK");
        QCoreApplication::processEvents();
        QCOMPARE(dlg.size(), size);
        QCOMPARE(heading->geometry(), headingPlace);
    }

    void failedCheckKeepsLogokAsItWas()
    {
        mainWindow->setLOGOK(true);
        frmLogin dlg;
        dlg.show();
        type(dlg, QStringLiteral("anna"), QStringLiteral("corp"), QStringLiteral("SRV"), QStringLiteral("wrong"));
        click(dlg, "cmdOK");
        // A failed logon must not withdraw an earlier one that is still in force.
        // verifyNothingChanged() does not fit here, as it expects LOGOK to be false.
        QVERIFY(mainWindow->LOGOK());
        QVERIFY(!dlg.LoginSucceeded());
    }

    void unknownServerShowsTheConnectionMessageOnly()
    {
        frmLogin dlg;
        dlg.show();
        type(dlg, QStringLiteral("anna"), QStringLiteral("corp"), QStringLiteral("NOWHERE"), QStringLiteral("secret"));
        click(dlg, "cmdOK");
        // The failed search for the server must end the logon: a second message, such as a refusal
        // of the credentials, would be misleading.
        QCOMPARE(f->prompts.messages().size(), 1);
        QCOMPARE(f->prompts.messageTexts(), QStringList{QStringLiteral("The network path was not found.")});
        verifyNothingChanged(dlg);
    }

    void emptyServerNameWithoutLocalServer()
    {
        frmLogin dlg;
        dlg.show();
        type(dlg, QStringLiteral("anna"), QString(), QString(), QStringLiteral("secret"));
        click(dlg, "cmdOK");
        const QStringList texts = f->prompts.messageTexts();
        // An empty server name means the local server, and none is registered in this test. The
        // dialog therefore first reports that it is unavailable and then asks for a name, in that
        // order.
        QCOMPARE(texts.size(), 2);
        QVERIFY(texts.at(0).startsWith(QStringLiteral("Local Quorvane Server Is Unavailable.\n\n")));
        QCOMPARE(texts.at(1), QStringLiteral("Server Name Required!"));
        verifyNothingChanged(dlg);
    }

    void personalServerRefusesRunTaskAs()
    {
        auto state = std::make_shared<peer::FakeLocalServerState>();
        state->server = f->server.get();
        // Type 2 acts as the personal server, which runs tasks only as the current user; type 1,
        // used further down, acts as the server that requires a logon.
        state->serverType = 2;
        // Must stay in scope while OK is clicked, since the dialog finds the local server through
        // this registration. Declared before the dialog, it also outlives it.
        peer::FakeLocalServerRegistration registration(state);
        frmLogin dlg;
        dlg.show();
        type(dlg, QStringLiteral("anna"), QString(), QString(), QStringLiteral("secret"));
        click(dlg, "cmdOK");
        QCOMPARE(f->prompts.messageTexts(),
                 QStringList{QStringLiteral("You Cannot Run Task As Different User Because Quorvane Personal Server "
                                            "Runs Tasks Only As Current User.\n\n"
                                            "This Option Is Available On Quorvane Server.")});
        // The dialog moves to the only choice this server allows and disables the other two, so
        // the same refusal cannot be provoked again.
        QVERIFY(child<QRadioButton>(dlg, "Option3")->isChecked());
        QVERIFY(child<QRadioButton>(dlg, "Option3")->isEnabled());
        QVERIFY(!child<QRadioButton>(dlg, "Option2")->isEnabled());
        QVERIFY(!child<QRadioButton>(dlg, "Option1")->isEnabled());
        QVERIFY(!dlg.LoginSucceeded());
        // Checked while the dialog still exists: the local server object must be released when the
        // attempt ends, not only when the dialog is destroyed.
        QCOMPARE(state->alive, 0);
    }

    void localCurrentUserOnPersonalServer()
    {
        auto state = std::make_shared<peer::FakeLocalServerState>();
        state->server = f->server.get();
        state->serverType = 2;
        state->queueLocation = QStringLiteral("C:\\QV\\JQ\\");
        peer::FakeLocalServerRegistration registration(state);
        frmLogin dlg;
        dlg.show();
        click(dlg, "Option3");
        QVERIFY(!child<QCheckBox>(dlg, "Check1")->isChecked());
        click(dlg, "cmdOK");

        QVERIFY(f->prompts.messages().isEmpty());
        QVERIFY(dlg.LoginSucceeded());
        QVERIFY(mainWindow->LOGOK());
        const LogonSession &s = LogonSession::current();
        QCOMPARE(s.LogonUser, QStringLiteral("$LOCALUSER$"));
        QCOMPARE(s.LogonDomain, QStringLiteral("$LOCALS$"));
        QCOMPARE(s.LogonServer, QStringLiteral("WS1"));
        QCOMPARE(s.LogonServerRoot, QStringLiteral("C:\\QV\\JQ\\"));
        // Current-user logons have no password, but the scrambled form of an empty text is not
        // itself empty. Code that tests LogonPassword for emptiness would therefore not detect
        // this case.
        QCOMPARE(plainPassword(s.LogonPassword), QString());
        QVERIFY(!s.LogonPassword.isEmpty());
        QCOMPARE(CurrentProfileKey(), QStringLiteral("WS1/\\$LOCALS$/\\$LOCALUSER$"));
        QCOMPARE(profileNames(), QStringList{QStringLiteral("WS1/\\$LOCALS$/\\$LOCALUSER$")});
        QCOMPARE(state->alive, 0);
    }

    void localCurrentUserRefusedByLogonServer()
    {
        auto state = std::make_shared<peer::FakeLocalServerState>();
        state->server = f->server.get();
        state->serverType = 1;
        peer::FakeLocalServerRegistration registration(state);
        frmLogin dlg;
        dlg.show();
        click(dlg, "Option3");
        click(dlg, "cmdOK");
        QCOMPARE(f->prompts.messageTexts(),
                 QStringList{QStringLiteral("You Cannot Run Task As Current User Because Quorvane Server Requires "
                                            "Logon.\n\nThis Option Is Only Available On Local Quorvane Personal "
                                            "Server.")});
        // The mirror image of the personal server: the choice falls back to Option2 and Option3 is
        // disabled, because this server does not run tasks without a logon.
        QVERIFY(child<QRadioButton>(dlg, "Option2")->isChecked());
        QVERIFY(!child<QRadioButton>(dlg, "Option3")->isEnabled());
        QVERIFY(!child<QRadioButton>(dlg, "Option1")->isEnabled()); // no recent logons
        verifyNothingChanged(dlg);
    }

    void localCurrentUserWithoutLocalServer()
    {
        frmLogin dlg;
        dlg.show();
        click(dlg, "Option3");
        click(dlg, "cmdOK");
        QCOMPARE(f->prompts.messages().size(), 1);
        QVERIFY(f->prompts.messageTexts().constFirst().startsWith(QStringLiteral("Local Quorvane Server Is Unavailable.")));
        // An absent server says nothing about which kinds of logon it would allow, so the choice
        // stays on Option3 and is not switched as in the two refusals above.
        QVERIFY(child<QRadioButton>(dlg, "Option3")->isChecked());
        QVERIFY(!child<QFrame>(dlg, "Frame4")->isHidden());
        QVERIFY(!dlg.LoginSucceeded());
        QCOMPARE(CurrentProfileKey(), EarlierProfile);
    }

    void recentLogonIsUsed()
    {
        RememberProfile(QStringLiteral("SRV/\\CORP/\\ANNA"));
        setCurrentProfileKey(QString());
        frmLogin dlg;
        dlg.show();
        QVERIFY(child<QRadioButton>(dlg, "Option1")->isChecked());
        // Only the password is typed: server, domain and user come from the remembered profile
        // that was preselected, and must be good enough for the server's check.
        child<QLineEdit>(dlg, "txtPassword")->setText(QStringLiteral("secret"));
        click(dlg, "cmdOK");
        QVERIFY(f->prompts.messages().isEmpty());
        QVERIFY(dlg.LoginSucceeded());
        QCOMPARE(LogonSession::current().LogonUser, QStringLiteral("ANNA"));
        QCOMPARE(LogonSession::current().LogonDomain, QStringLiteral("CORP"));
        QCOMPARE(CurrentProfileKey(), QStringLiteral("SRV/\\CORP/\\ANNA"));
    }

    void passwordIsNeverStoredPlain()
    {
        frmLogin dlg;
        dlg.show();
        click(dlg, "Check1");
        type(dlg, QStringLiteral("anna"), QStringLiteral("corp"), QStringLiteral("SRV"), QStringLiteral("secret"));
        click(dlg, "cmdOK");
        QVERIFY(dlg.LoginSucceeded());
        QVERIFY(!LogonSession::current().LogonPassword.contains("secret"));
        const QString settingsFile = workstationSettings().fileName();
        QVERIFY(!test::readAll(settingsFile).contains("secret"));
        // Guards the check before it: the file must already contain this logon, or the absence of
        // the password would prove nothing.
        QVERIFY(test::readAll(settingsFile).contains("CORP"));
    }

    // A password the scrambled form cannot carry is refused with a message instead of
    // logging on with an empty or altered password.
    void unusablePasswordIsRefused_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // One character above the limit of 39; longestPasswordIsAccepted() covers the limit
        // itself.
        QTest::newRow("too long") << QString(40, u'x')
                                  << "The password is too long. It may have at most 39 characters.";
        QTest::newRow("not in the code page") << QStringLiteral("pa\u03A9ss")
                                              << AnsiCodec::instance().unmappableMessage(QChar(0x03A9));
    }

    void unusablePasswordIsRefused()
    {
        QFETCH(QString, password);
        frmLogin dlg;
        dlg.show();
        type(dlg, QStringLiteral("anna"), QStringLiteral("corp"), QStringLiteral("SRV"), password);
        click(dlg, "cmdOK");
        // QTEST compares with the data column "message". value(0) yields an empty string when
        // nothing was recorded, so a missing message fails the comparison and does not index past
        // the end.
        QTEST(f->prompts.messageTexts().value(0), "message");
        QCOMPARE(f->prompts.messages().size(), 1);
        verifyNothingChanged(dlg);
    }

    void longestPasswordIsAccepted()
    {
        frmLogin dlg;
        dlg.show();
        // The check is switched off because the server would turn down this password; what matters
        // is that all 39 characters survive scrambling and unscrambling.
        click(dlg, "Check1");
        type(dlg, QStringLiteral("anna"), QString(), QStringLiteral("SRV"), QString(39, u'x'));
        click(dlg, "cmdOK");
        QVERIFY(dlg.LoginSucceeded());
        QCOMPARE(plainPassword(LogonSession::current().LogonPassword), QString(39, u'x'));
    }

    void cancelClearsLogok()
    {
        mainWindow->setLOGOK(true);
        frmLogin dlg;
        dlg.show();
        click(dlg, "cmdCancel");
        // Cancel withdraws an earlier logon's LOGOK but leaves its profile key in place. Closing
        // the window by other means keeps LOGOK, as the next test shows, so the two ways out must
        // not be merged.
        QVERIFY(!mainWindow->LOGOK());
        QVERIFY(!dlg.LoginSucceeded());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(CurrentProfileKey(), EarlierProfile);
    }

    void closingOtherwiseKeepsLogok()
    {
        mainWindow->setLOGOK(true);
        frmLogin dlg;
        dlg.show();
        QVERIFY(dlg.close());
        QVERIFY(mainWindow->LOGOK());
    }

    void worksWithoutMainWindow()
    {
        // Destroyed before the dialog is created, so the dialog has no main window to report to at
        // any point. The second reset() in cleanup() then has no effect.
        mainWindow.reset();
        frmLogin dlg;
        dlg.show();
        click(dlg, "Check1");
        type(dlg, QStringLiteral("anna"), QString(), QStringLiteral("SRV"), QStringLiteral("x"));
        click(dlg, "cmdOK");
        QVERIFY(dlg.LoginSucceeded());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file has to be included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLogonDialog)
#include "test_logon_dialog.moc"
