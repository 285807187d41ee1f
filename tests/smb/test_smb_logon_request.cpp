// The Logon request the program sends its SMB helper: its bytes, and one buffer of its
// exact size, so that no grown copy of the password is left in freed memory.

#include "platform/smb/smb_helper_link.h"
#include "platform/smb/smb_helper_protocol.h"

#include <QTest>

using namespace qv;

class TestSmbLogonRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void logonRequestIsMadeInOneBufferOfItsExactSize_data()
    {
        QTest::addColumn<bool>("check");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray fields = QByteArray("\x00\x00\x00\x06QVTEST", 10) + QByteArray("\x00\x00\x00\x03" "ann", 7)
            + QByteArray("\x00\x00\x00\x0cS3cret-p\xc3\xa4ss", 16) + QByteArray("\x01", 1);
        const QByteArray server = QByteArray("\x00\x00\x00\x0a", 4) + "smb://srv/";
        const QByteArray header("\x01\x00\x00\x05\xdc", 5); // Logon, a limit of 1500 ms
        QTest::newRow("arguments, checked") << true << QByteArray() << fields + QByteArray("\x00\x00\x00\x0e", 4)
                                                + "smb://srv/$JQ/" + server;
        QTest::newRow("whole request, checked")
            << true << header << header + fields + QByteArray("\x00\x00\x00\x0e", 4) + "smb://srv/$JQ/" + server;
        QTest::newRow("whole request, not checked")
            << false << header << header + fields + QByteArray("\xff\xff\xff\xff", 4) + server;
    }

    void logonRequestIsMadeInOneBufferOfItsExactSize()
    {
        QFETCH(bool, check);
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, expected);
        SmbLogon logon;
        logon.domain = "QVTEST";
        logon.user = "ann";
        logon.password = "S3cret-p\xc3\xa4ss";
        logon.kerberos = true;
        logon.rootUrl = "smb://srv/$JQ/";
        logon.serverUrl = "smb://srv/";
        const QByteArray request = logon.request(check, header);
        QCOMPARE(request.toHex(' '), expected.toHex(' '));
        // Made where it stands: had it grown, the buffers it left would hold the password.
        QCOMPARE(request.capacity(), request.size());
    }
};

QTEST_MAIN(TestSmbLogonRequest)
#include "test_smb_logon_request.moc"
