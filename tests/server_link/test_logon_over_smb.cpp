// Logon over a real SMB share: the right password connects the share and passes the
// server's credential exchange; a wrong one is refused by the share itself with the
// system's message, and nothing of the logon changes.

#include "core/common_helpers.h"
#include "core/settings_store.h"
#include "named_child.h"
#include "platform/share_backend.h"
#include "recording_main_window.h"
#include "server_link/logon_dialog.h"
#include "server_link/logon_session.h"
#include "server_link/server_files.h"
#include "smb_link_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qv;

class TestLogonOverSmb : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::SmbLinkFixture> f;
    std::unique_ptr<test::RecordingMainWindow> mainWindow;

    template<typename T>
    static T *child(frmLogin &dlg, const char *name)
    {
        return test::namedChild<T>(dlg, name);
    }
    static void logOn(frmLogin &dlg, const QString &password)
    {
        child<QComboBox>(dlg, "ImageCombo1")->setEditText(test::SmbLinkFixture::User);
        child<QComboBox>(dlg, "ImageCombo2")->setEditText(test::SmbLinkFixture::Domain);
        child<QComboBox>(dlg, "ImageCombo3")->setEditText(QStringLiteral("SRV"));
        child<QLineEdit>(dlg, "txtPassword")->setText(password);
        child<QPushButton>(dlg, "cmdOK")->click();
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::SmbLinkFixture>();
        QVERIFY2(f->started, qPrintable(f->why()));
        mainWindow = std::make_unique<test::RecordingMainWindow>();
        LogonSession::setCurrent(LogonSession());
        setCurrentProfileKey(QString());
    }
    void cleanup()
    {
        mainWindow.reset();
        f.reset();
        LogonSession::setCurrent(LogonSession());
        setCurrentProfileKey(QString());
    }

    void theRightPasswordConnectsAndPassesTheCredentialExchange()
    {
        frmLogin dlg;
        dlg.show();
        logOn(dlg, test::SmbLinkFixture::Password);
        QCOMPARE(f->prompts.messageTexts(), QStringList());
        QVERIFY(dlg.LoginSucceeded());
        QVERIFY(mainWindow->LOGOK());
        // The queue path came from the share's $JobQ\QPath, read over SMB.
        QCOMPARE(LogonSession::current().LogonServerRoot, f->server->queueRoot());
        QCOMPARE(LogonSession::current().LogonDomain, test::SmbLinkFixture::Domain);
        // The credential request went into $InQ over SMB and its answer came back.
        QVERIFY(f->server->log().join(u'\n').contains(QStringLiteral("CREDENTIALS ") + test::SmbLinkFixture::User));
        QCOMPARE(CurrentProfileKey(), QStringLiteral("SRV/\\QVTEST/\\QVSMBTEST"));
        // Nothing of the exchange stays behind in the queue.
        QStringList left;
        for (const ShareEntry &e : ShareBackend::instance().list(QStringLiteral("\\\\SRV\\$JQ\\$InQ\\")))
            left << e.name;
        QCOMPARE(left, QStringList());
    }

    void aWrongPasswordIsRefusedByTheShare()
    {
        frmLogin dlg;
        dlg.show();
        logOn(dlg, QStringLiteral("not-the-password"));
        QVERIFY(!dlg.LoginSucceeded());
        QVERIFY(!mainWindow->LOGOK());
        // The share refuses the logon before any request is written: the system's text
        // for a logon failure, and no word of the password.
        const QStringList texts = f->prompts.messageTexts();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first() == GetSystemErrorText(ShareError::LogonFailure)
                     || texts.first() == GetSystemErrorText(ShareError::InvalidPassword),
                 qPrintable(texts.first()));
        QVERIFY(!texts.first().contains(QLatin1String("not-the-password")));
        QVERIFY(!f->server->log().join(u'\n').contains(QLatin1String("CREDENTIALS")));
        QVERIFY(LogonSession::current().LogonServer.isEmpty());
        QCOMPARE(ShareBackend::instance().connectionCount(QStringLiteral("SRV")), 0);

        // The dialog can be used again at once, with the right one.
        f->prompts.clear();
        logOn(dlg, test::SmbLinkFixture::Password);
        QCOMPARE(f->prompts.messageTexts(), QStringList());
        QVERIFY(dlg.LoginSucceeded());
    }
};

QTEST_MAIN(TestLogonOverSmb)
#include "test_logon_over_smb.moc"
