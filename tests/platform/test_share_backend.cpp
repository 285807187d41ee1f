#include "platform/share_backend.h"
#include "sim_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

class TestShareBackend : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_share;

    MappedFolderShareBackend backend()
    {
        const QString share = m_share;
        const QString missing = m_dir.path() + QStringLiteral("/gone");
        return MappedFolderShareBackend([share, missing](const QString &server) {
            if (server.compare(QLatin1String("SRV"), Qt::CaseInsensitive) == 0)
                return share;
            if (server.compare(QLatin1String("OLD"), Qt::CaseInsensitive) == 0)
                return missing;
            return QString();
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_share = m_dir.path() + QStringLiteral("/share");
        QDir d(m_share);
        QVERIFY(d.mkpath(QStringLiteral("$JobQ")));
        QVERIFY(d.mkpath(QStringLiteral("Corp/Anna/Nightly Backup/000001")));
        QFile f(m_share + QStringLiteral("/$JobQ/QPath"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    void sharePathsBecomeLocalPaths_data()
    {
        QTest::addColumn<QString>("windowsPath");
        QTest::addColumn<QString>("relative"); // below the share folder; "-" for refused
        QTest::newRow("share root") << "\\\\SRV\\$JQ\\" << "/";
        QTest::newRow("share without separator") << "\\\\SRV\\$JQ" << "";
        QTest::newRow("file") << "\\\\srv\\$jq\\$JobQ\\QPath" << "/$JobQ/QPath";
        QTest::newRow("upper-case key") << "\\\\SRV\\$JQ\\CORP\\ANNA\\NIGHTLY BACKUP" << "/Corp/Anna/Nightly Backup";
        QTest::newRow("trailing separator") << "\\\\SRV\\$JQ\\CORP\\ANNA\\" << "/Corp/Anna/";
        QTest::newRow("new file kept as given") << "\\\\SRV\\$JQ\\$InQ\\New.urf" << "/$InQ/New.urf";
        QTest::newRow("slashes") << "//SRV/$JQ/corp/anna" << "/Corp/Anna";
        QTest::newRow("dot dot") << "\\\\SRV\\$JQ\\CORP\\..\\..\\etc" << "-";
        QTest::newRow("dot") << "\\\\SRV\\$JQ\\.\\CORP" << "-";
        QTest::newRow("empty component") << "\\\\SRV\\$JQ\\CORP\\\\ANNA" << "-";
        QTest::newRow("other share") << "\\\\SRV\\C$\\Windows" << "-";
        QTest::newRow("unknown server") << "\\\\NOPE\\$JQ\\CORP" << "-";
        QTest::newRow("no server") << "\\\\\\$JQ\\CORP" << "-";
        QTest::newRow("relative local") << "CORP\\ANNA" << "-";
    }

    void sharePathsBecomeLocalPaths()
    {
        QFETCH(QString, windowsPath);
        QFETCH(QString, relative);
        const auto local = backend().toLocal(windowsPath);
        if (relative == QLatin1String("-")) {
            QVERIFY2(!local, qPrintable(local.value_or(QString())));
            return;
        }
        QVERIFY(local);
        QCOMPARE(*local, m_share + relative);
    }

    void localQueuePathsAreResolvedIgnoringCase()
    {
        const auto local = backend().toLocal((m_share + QStringLiteral("/CORP\\ANNA\\")).toUpper());
        QVERIFY(local);
        QCOMPARE(*local, m_share + QStringLiteral("/Corp/Anna/"));
        QVERIFY(!backend().toLocal(m_share + QStringLiteral("/Corp/../Corp")));
    }

    void connectReportsWindowsCodes()
    {
        auto b = backend();
        QCOMPARE(b.connect(QStringLiteral("NOPE"), QString(), QStringLiteral("ANNA")), ShareError::BadNetPath);
        QCOMPARE(b.connect(QStringLiteral("OLD"), QString(), QStringLiteral("ANNA")), ShareError::BadNetName);
        QCOMPARE(b.connect(QString(), QString(), QStringLiteral("ANNA")), ShareError::BadNetPath);
        QCOMPARE(b.connect(QStringLiteral("srv"), QStringLiteral("pw"), QStringLiteral("CORP\\ANNA")), 0);
        // Another user while the first is connected: Windows refuses mixed credentials.
        QCOMPARE(b.connect(QStringLiteral("SRV"), QString(), QStringLiteral("CORP\\BOB")),
                 ShareError::SessionCredentialConflict);
        QCOMPARE(b.connect(QStringLiteral("SRV"), QString(), QStringLiteral("corp\\anna")), 0);
        QCOMPARE(b.connectionCount(QStringLiteral("SRV")), 2);
    }

    void guardRefusesWrongPasswords()
    {
        peer::SimServer server(m_share);
        server.addAccount({QStringLiteral("ANNA"), QStringLiteral("CORP"), QStringLiteral("secret"), true});
        server.setNeedsConnection(true);
        auto b = backend();
        b.setLogonGuard(&server);
        QVERIFY(!b.toLocal(QStringLiteral("\\\\SRV\\$JQ\\$JobQ\\QPath")));
        QCOMPARE(b.connect(QStringLiteral("SRV"), QStringLiteral("wrong"), QStringLiteral("CORP\\ANNA")),
                 ShareError::LogonFailure);
        QCOMPARE(b.connectionCount(QStringLiteral("SRV")), 0);
        QCOMPARE(b.connect(QStringLiteral("SRV"), QStringLiteral("secret"), QStringLiteral("CORP\\ANNA")), 0);
        QVERIFY(b.toLocal(QStringLiteral("\\\\SRV\\$JQ\\$JobQ\\QPath")));
    }

    void endingOneOperationKeepsTheOthersConnection()
    {
        peer::SimServer server(m_share);
        server.setAcceptAnyPassword(true);
        server.setNeedsConnection(true);
        auto b = backend();
        b.setLogonGuard(&server);
        QCOMPARE(b.connect(QStringLiteral("SRV"), QString(), QStringLiteral("ANNA")), 0); // the job monitor
        QCOMPARE(b.connect(QStringLiteral("SRV"), QString(), QStringLiteral("ANNA")), 0); // a submission
        QVERIFY(b.disconnect(QStringLiteral("SRV"), false));                              // the submission ends
        QVERIFY(b.toLocal(QStringLiteral("\\\\SRV\\$JQ\\$JobQ\\")));
        QVERIFY(b.disconnect(QStringLiteral("srv"), false));
        QVERIFY(!b.toLocal(QStringLiteral("\\\\SRV\\$JQ\\$JobQ\\")));
        QVERIFY(!b.disconnect(QStringLiteral("SRV"), false));
    }

    void forceCutsEveryConnection()
    {
        auto b = backend();
        QCOMPARE(b.connect(QStringLiteral("SRV"), QString(), QStringLiteral("ANNA")), 0);
        QCOMPARE(b.connect(QStringLiteral("SRV"), QString(), QStringLiteral("ANNA")), 0);
        QVERIFY(b.disconnect(QStringLiteral("SRV"), true));
        QCOMPARE(b.connectionCount(QStringLiteral("SRV")), 0);
    }
};

QTEST_GUILESS_MAIN(TestShareBackend)
#include "test_share_backend.moc"
