// The code a connection check gets from servers set up in different ways (against the
// test's own Samba server): the refusal's own code for a refused logon, so that the
// password dialog opens, and a code whose system text fits for the rest.

#include "core/common_helpers.h"
#include "platform/smb/smb_share_backend.h"
#include "samba_server.h"

#include <QTest>

using namespace qv;
using qv::peer::SambaServer;

class TestSmbConnectCodes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A logon without a password used to give 53 "The network path was not found."
    // instead of opening the password dialog.
    void connectGivesTheCodeThatFits_data()
    {
        QTest::addColumn<QStringList>("serverSettings");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("frozen");
        QTest::addColumn<int>("expected");
        const QString user = QStringLiteral("qvsmbtest");
        const QString right = QStringLiteral("Secret-42");
        QTest::newRow("right password") << QStringList() << user << right << false << 0;
        QTest::newRow("empty password") << QStringList() << user << QString() << false << ShareError::LogonFailure;
        QTest::newRow("wrong password") << QStringList() << user << "wrong" << false << ShareError::LogonFailure;
        QTest::newRow("unknown user") << QStringList() << "nobodyhere" << right << false << ShareError::LogonFailure;
        QTest::newRow("no user") << QStringList() << QString() << QString() << false << ShareError::LogonFailure;
        QTest::newRow("SMB1 only")
            << QStringList{QStringLiteral("server min protocol = NT1"), QStringLiteral("server max protocol = NT1")}
            << user << right << false << ShareError::NotSupported;
        // The library reports this and a wrong password alike; it used to say "The user
        // name or password is incorrect." although the password was right.
        QTest::newRow("SMB2.1 demanding encryption")
            << QStringList{QStringLiteral("server max protocol = SMB2_10"), QStringLiteral("server smb encrypt = required")}
            << user << right << false << ShareError::NotSupported;
        QTest::newRow("SMB2.1 demanding encryption, wrong password")
            << QStringList{QStringLiteral("server max protocol = SMB2_10"), QStringLiteral("server smb encrypt = required")}
            << user << "wrong" << false << ShareError::LogonFailure;
        QTest::newRow("SMB3 demanding encryption")
            << QStringList{QStringLiteral("server smb encrypt = required")} << user << right << false << 0;
        QTest::newRow("stopped server") << QStringList() << user << right << true << ShareError::SemaphoreTimeout;
    }

    void connectGivesTheCodeThatFits()
    {
        QFETCH(QStringList, serverSettings);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, frozen);
        QFETCH(int, expected);
        SambaServer samba;
        QVERIFY2(samba.start(QStringLiteral("qvsmbtest"), QStringLiteral("Secret-42"), QStringLiteral("QVTEST"),
                             QStringLiteral("$JQ"), serverSettings),
                 qPrintable(samba.error()));
        SmbShareBackend backend([&](const QString &) { return SmbLocation{samba.host(), samba.port()}; });
        // A short limit where the row is about it; a generous one elsewhere (a busy machine).
        backend.setTimeoutMs(frozen ? 1500 : 30000);
        samba.freeze(frozen);
        const int code = backend.connect(QStringLiteral("CODES"), password, user);
        samba.freeze(false);
        QVERIFY2(code == expected, qPrintable(QStringLiteral("%1 \"%2\" instead of %3 \"%4\"")
                                                  .arg(code)
                                                  .arg(GetSystemErrorText(code))
                                                  .arg(expected)
                                                  .arg(GetSystemErrorText(expected))));
        QVERIFY(!GetSystemErrorText(code).isEmpty());
    }
};

QTEST_MAIN(TestSmbConnectCodes)
#include "test_smb_connect_codes.moc"
