/*
 * Checks how the client finds its way to a server's queue: building folder paths, reading the
 * ServPath setting and its cache, asking a local server object, reading QPath from the share and
 * connecting the share when it has to. Throughout, WS1 is this computer and SRV another one. Each
 * test gets a new fixture, whose simulated server and share backend answer the calls and whose
 * prompts record the messages a user would see. The cached ServPath lives outside the fixture, so
 * init() has to clear it before a test runs.
 */
#include "core/common_helpers.h"
#include "core/task_records.h"
#include "core/text_scramblers.h"
#include "platform/registry_settings.h"
#include "platform/smb/smb_share_backend.h"
#include "read_only_tmp_helper.h"
#include "server_link/server_paths.h"
#include "server_link_fixture.h"
#include "test_files.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace qv;

namespace {
// Heads the messages about a queue that cannot be found. The reason follows the blank line; where
// there is none, the text stands alone.
const QString QueueFailure = QStringLiteral("Server Connection Failed Or Quorvane Server Is Not Configured!\n\n");

// Writes the registry only and leaves the cached ServPath as it was. The cache tests depend on
// that to make the two differ.
void setServPath(RegistryScope scope, const QString &value)
{
    RegistryStore(scope, QStringLiteral("Quorvane Server"), RegistryAccess::ReadWrite)
        .setText(QStringLiteral("ServerSettings"), QStringLiteral("ServPath"), value);
}
} // namespace

class TestServerPaths : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ServerLinkFixture> f;

private Q_SLOTS:
    // Runs before each test and each data row. Without the cleared cache, a path read by an
    // earlier test would still answer for this one.
    void init()
    {
        f = std::make_unique<test::ServerLinkFixture>();
        setCachedServPath(QString());
    }
    void cleanup() { f.reset(); }

    void localComputerIgnoresCase()
    {
        // An empty name does not count as this computer here, although CreateLocalServer() and
        // GetServerQueuePath() take it for the local server.
        QVERIFY(!IsLocalComputer(QString()));
        QVERIFY(IsLocalComputer(QStringLiteral("ws1")));
        QVERIFY(IsLocalComputer(QStringLiteral("WS1")));
        QVERIFY(!IsLocalComputer(QStringLiteral("SRV")));
    }

    void queueFolders()
    {
        // The empty name takes the branch for other computers, so "\\", nothing and "\$JQ\$InQ\"
        // join to three leading backslashes.
        QCOMPARE(InQueuePath(QString(), QStringLiteral("C:\\Q\\")), QStringLiteral("\\\\\\$JQ\\$InQ\\"));
        QCOMPARE(InQueuePath(QStringLiteral("SRV"), QStringLiteral("C:\\Q\\")), QStringLiteral("\\\\SRV\\$JQ\\$InQ\\"));
        QCOMPARE(InQueuePath(QStringLiteral("ws1"), QStringLiteral("C:\\Q\\")), QStringLiteral("C:\\Q\\$InQ\\"));
        QCOMPARE(JobResultPath(QStringLiteral("SRV"), QStringLiteral("C:\\Q\\")), QStringLiteral("\\\\SRV\\$JQ\\$JobR\\"));
        QCOMPARE(JobResultPath(QStringLiteral("WS1"), QStringLiteral("C:\\Q\\")), QStringLiteral("C:\\Q\\$JobR\\"));
        QCOMPARE(CurrentInQueuePath(QStringLiteral("SRV")), QStringLiteral("\\\\SRV\\$JQ\\$InQ\\"));
    }

    void currentInQueuePathOfThisComputer()
    {
        // This computer: the server product's queue path, through the cache.
        setServPath(RegistryScope::User, QStringLiteral("C:\\Q"));
        // The setting C:\Q lacks its final separator, which is added before $InQ. This call also
        // fills the cache.
        QCOMPARE(CurrentInQueuePath(QStringLiteral("ws1")), QStringLiteral("C:\\Q\\$InQ\\"));
        setServPath(RegistryScope::User, QStringLiteral("C:\\R\\"));
        QCOMPARE(CurrentInQueuePath(QStringLiteral("WS1")), QStringLiteral("C:\\Q\\$InQ\\"));
        setCachedServPath(QString());
        QCOMPARE(CurrentInQueuePath(QStringLiteral("WS1")), QStringLiteral("C:\\R\\$InQ\\"));
        // An empty name counts as another computer.
        QCOMPARE(CurrentInQueuePath(QString()), QStringLiteral("\\\\\\$JQ\\$InQ\\"));
    }

    void localServerObject()
    {
        std::unique_ptr<LocalServerTask> object;
        // Another computer's name is no failure, only a "no": the call returns false and shows
        // nothing.
        QVERIFY(!CreateLocalServer(object, QStringLiteral("SRV")));
        QVERIFY(f->prompts.messages().isEmpty());
        QVERIFY(!CreateLocalServer(object, QString())); // nothing registered on this system
        QCOMPARE(f->prompts.messages().size(), 1);
        QVERIFY(f->prompts.messageTexts().first().startsWith(QStringLiteral("Local Quorvane Server Is Unavailable.\n\n")));
        QCOMPARE(f->prompts.messages().first().icon, MsgIcon::Exclamation);

        // From here on the call that has just failed succeeds, the registration being the only
        // thing that changed.
        peer::FakeLocalServerRegistration registration(std::make_shared<peer::FakeLocalServerState>());
        QVERIFY(CreateLocalServer(object, QString()));
        QVERIFY(object);
        QVERIFY(CreateLocalServer(object, QStringLiteral("Ws1")));
    }

    void resolveLocalServerPath_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("resolved");
        // The marker is replaced only where a path follows it; alone it comes back unchanged.
        QTest::newRow("prefix alone") << "C:\\Q" << "$LOCALSERVER$" << "$LOCALSERVER$";
        QTest::newRow("other path") << "C:\\Q" << "\\\\SRV\\$JQ\\DOM\\" << "\\\\SRV\\$JQ\\DOM\\";
        // With or without a final separator in the setting, exactly one stands between it and the
        // rest: both rows give C:\Q\DOM\USR\.
        QTest::newRow("setting without separator") << "C:\\Q" << "$LOCALSERVER$\\DOM\\USR\\" << "C:\\Q\\DOM\\USR\\";
        QTest::newRow("setting with separator") << "C:\\Q\\" << "$LOCALSERVER$\\DOM\\USR\\" << "C:\\Q\\DOM\\USR\\";
        // Without a setting the path falls back to this computer's own share, \\WS1\$JQ.
        QTest::newRow("no setting") << "" << "$LOCALSERVER$\\DOM\\" << "\\\\WS1\\$JQ\\DOM\\";
    }

    void resolveLocalServerPath()
    {
        QFETCH(QString, setting);
        QFETCH(QString, path);
        QFETCH(QString, resolved);
        // For the last row this stores an empty value, so an empty setting has to count as no
        // setting.
        setServPath(RegistryScope::User, setting);
        QCOMPARE(ResolveLocalServerPath(path, false), resolved);
    }

    void machineSettingIsReadWhenTheUserHasNone()
    {
        // Only the machine scope is written in this test, so the value can be found only by
        // looking beyond the user's settings.
        setServPath(RegistryScope::Machine, QStringLiteral("E:\\MachineQ\\"));
        QCOMPARE(GetServerSetting(QStringLiteral("ServerSettings"), QStringLiteral("ServPath"), QString()).toString(),
                 QStringLiteral("E:\\MachineQ\\"));
        // The default comes back when the value is not found in either scope.
        QCOMPARE(GetServerSetting(QStringLiteral("Other"), QStringLiteral("Missing"), QStringLiteral("dflt")).toString(),
                 QStringLiteral("dflt"));
    }

    void localObjectWinsOverTheRegistry()
    {
        // The registry holds a different path on purpose, so the result shows which source was
        // used.
        setServPath(RegistryScope::User, QStringLiteral("C:\\Old\\"));
        auto state = std::make_shared<peer::FakeLocalServerState>();
        state->queueLocation = QStringLiteral("F:\\Live\\");
        peer::FakeLocalServerRegistration registration(state);
        QCOMPARE(GetServerSetting(QStringLiteral("ServerSettings"), QStringLiteral("ServPath"), QString()).toString(),
                 QStringLiteral("F:\\Live\\"));
    }

    void servPathCache()
    {
        setServPath(RegistryScope::User, QStringLiteral("C:\\A\\"));
        // With true a cached value is good enough, with false the registry is read again and the
        // cache renewed. The calls therefore give A, then A although B is stored, then B.
        QCOMPARE(GetServerPathSetting(true), QStringLiteral("C:\\A\\"));
        setServPath(RegistryScope::User, QStringLiteral("C:\\B\\"));
        QCOMPARE(GetServerPathSetting(true), QStringLiteral("C:\\A\\"));
        QCOMPARE(GetServerPathSetting(false), QStringLiteral("C:\\B\\"));
        QCOMPARE(CachedServPath(), QStringLiteral("C:\\B\\"));
    }

    void queuePathFromQPath_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("message");
        QTest::newRow("quoted") << true << QByteArray("\"D:\\Queue\\\"\r\n") << "D:\\Queue\\" << "";
        QTest::newRow("bare") << true << QByteArray("D:\\Queue\\\r\n") << "D:\\Queue\\" << "";
        // An empty field and an empty file both give no path, but only the empty file has a reason
        // to add, as there was no field to read at all.
        QTest::newRow("empty field") << true << QByteArray("\"\"\r\n") << "" << QueueFailure;
        QTest::newRow("empty file") << true << QByteArray() << "" << QueueFailure + "Input past end of file";
        QTest::newRow("missing") << false << QByteArray() << "" << QueueFailure + "File not found";
    }

    void queuePathFromQPath()
    {
        QFETCH(bool, present);
        QFETCH(QByteArray, content);
        QFETCH(QString, root);
        QFETCH(QString, message);
        // The fixture already provides a QPath, so the row for a missing one has to remove it.
        if (present)
            f->server->writeQPath(content);
        else
            QFile::remove(f->srvFolder() + QStringLiteral("/$JobQ/QPath"));
        QCOMPARE(GetServerQueuePath(QStringLiteral("SRV"), QByteArray(), QStringLiteral("ANNA")), root);
        // An empty message column means that no prompt may appear, not that an empty one does.
        QCOMPARE(f->prompts.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        // `$JobQ` was readable: no connection was made.
        QCOMPARE(f->backend.connectionCount(QStringLiteral("SRV")), 0);
    }

    void aQPathThatIsNoRegularFileIsRefused()
    {
        // A named pipe in its place would block the window for as long as nobody writes.
        const QString path = f->srvFolder() + QStringLiteral("/$JobQ/QPath");
        // mkfifo fails on an existing name, so the fixture's QPath has to go first.
        QFile::remove(path);
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QCOMPARE(GetServerQueuePath(QStringLiteral("SRV"), QByteArray(), QStringLiteral("ANNA")), QString());
        QCOMPARE(f->prompts.messageTexts(), QStringList{QueueFailure + "Path/File access error"});
    }

    void shareIsConnectedWithThePlainPassword()
    {
        f->server->addAccount({QStringLiteral("ANNA"), QStringLiteral("CORP"), QStringLiteral("secret"), true});
        // The share now has to be connected before its files can be read, so asking for the queue
        // path must also log on.
        f->server->setNeedsConnection(true);
        // The caller passes the password scrambled, while the account holds the plain "secret".
        // The logon can only succeed if the text is unscrambled on the way.
        const QByteArray good = ScrambleText("secret", u"E");
        QCOMPARE(GetServerQueuePath(QStringLiteral("SRV"), good, QStringLiteral("CORP\\ANNA")),
                 f->server->queueRoot());
        QCOMPARE(f->backend.connectionCount(QStringLiteral("SRV")), 1);
        // The result tells whether there was a connection to drop: true the first time, false the
        // second.
        QVERIFY(DisconnectServerShare(QStringLiteral("SRV"), false));
        QVERIFY(!DisconnectServerShare(QStringLiteral("SRV"), false));
    }

    void refusedConnectionShowsOnlyTheSystemText()
    {
        f->server->addAccount({QStringLiteral("ANNA"), QStringLiteral("CORP"), QStringLiteral("secret"), true});
        f->server->setNeedsConnection(true);
        QCOMPARE(GetServerQueuePath(QStringLiteral("SRV"), ScrambleText("guess", u"E"), QStringLiteral("CORP\\ANNA")),
                 QString());
        // 1326 is the Windows code for a failed logon. Its system text stands alone here, without
        // the heading that failures of QPath get.
        QCOMPARE(f->prompts.messageTexts(), QStringList{GetSystemErrorText(1326)});
        // The quiet call returns the code itself; 53 is the Windows code for a network path that
        // was not found. A name such as ".." gets the same answer as an unknown server.
        QCOMPARE(ConnectServerShareQuiet(QStringLiteral("NOWHERE"), QString(), QStringLiteral("ANNA")), 53);
        QCOMPARE(ConnectServerShareQuiet(QStringLiteral(".."), QString(), QStringLiteral("ANNA")), 53);
    }

    // The client's own failure used to reach the user as "An extended error has
    // occurred." alone, the reason only in the log.
    void clientFailureIsNamedInTheConnectMessage()
    {
        // No folder can hold the client's settings: the runtime and temporary folders are
        // missing, and the helper sees /tmp read-only.
        const QString refused = test::privateMountNamespaceRefused();
        // The helper can see /tmp read-only only in a mount namespace of its own. Where the system
        // refuses one, the test stops here and says why.
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        QTemporaryDir runtime;
        // Both names lie in a new, empty folder and are not created, so they are sure to be
        // missing.
        const QString missing = runtime.filePath(QStringLiteral("gone"));
        const QString missingTmp = runtime.filePath(QStringLiteral("gone-too"));
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray oldTmp = qgetenv("TMPDIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(missing));
        qputenv("TMPDIR", QFile::encodeName(missingTmp));
        const SmbHelperLink::Program readOnlyTmp = test::readOnlyTmpHelper();
        // The address is never put to use: the expected error arises while the client settings are
        // written, so no server has to listen there.
        SmbShareBackend smb([](const QString &) { return SmbLocation{QStringLiteral("127.0.0.1"), 9}; }, readOnlyTmp);
        ShareBackend *const before = &ShareBackend::instance();
        ShareBackend::setInstance(&smb);
        // Declared after smb, the guard runs before smb is destroyed, so the global instance never
        // points to a dead backend. It also runs when a failed check leaves the test early.
        const auto restore = qScopeGuard([&] {
            ShareBackend::setInstance(before);
            qputenv("XDG_RUNTIME_DIR", oldRuntime);
            qputenv("TMPDIR", oldTmp);
        });
        QVERIFY(!ConnectServerShare(QStringLiteral("SRV"), QStringLiteral("secret"), QStringLiteral("ANNA")));
        // The folders are tried in order: runtime folder, temporary folder, /tmp. The message
        // names each with its own reason.
        QCOMPARE(f->prompts.messageTexts(),
                 QStringList{QStringLiteral("An extended error has occurred.\n\n"
                                            "The SMB client settings could not be written in any folder "
                                            "(%1: No such file or directory; %2: No such file or directory; "
                                            "/tmp: Read-only file system).")
                                 .arg(missing, missingTmp)});
        // The detail belongs to the failure on SRV. The same code for another server must give the
        // plain system text.
        QCOMPARE(ConnectErrorText(QStringLiteral("OTHER"), ShareError::ExtendedError),
                 QStringLiteral("An extended error has occurred."));
    }

    void localServerWithoutQueueLocation()
    {
        auto state = std::make_shared<peer::FakeLocalServerState>();
        state->queueLocation = QString();
        peer::FakeLocalServerRegistration registration(state);
        // No location gives the heading without a reason, as with an empty field in QPath.
        QCOMPARE(GetServerQueuePath(QStringLiteral("WS1"), QByteArray(), QString()), QString());
        QCOMPARE(f->prompts.messageTexts(), QStringList{QueueFailure});
        // The local server object made during the call must be released even though the call
        // failed.
        QCOMPARE(state->alive, 0);
    }

    void localServerQueueLocation()
    {
        auto state = std::make_shared<peer::FakeLocalServerState>();
        state->server = f->server.get();
        peer::FakeLocalServerRegistration registration(state);
        // An empty server name means the local server here. The answer is the queue's local root,
        // not the one that clients of the share get.
        QCOMPARE(GetServerQueuePath(QString(), QByteArray(), QString()), f->server->localQueueRoot());
    }

    void serverNameMustBeOneComponent()
    {
        // Put into a share path, this name would bring its own share and a step upwards, so it is
        // refused. Only the heading is pinned, not the reason after it.
        QCOMPARE(GetServerQueuePath(QStringLiteral("SRV\\$JQ\\.."), QByteArray(), QStringLiteral("ANNA")), QString());
        QCOMPARE(f->prompts.messages().size(), 1);
        QVERIFY(f->prompts.messageTexts().first().startsWith(QueueFailure));
    }

    void clientIdentity()
    {
        // User, domain and computer name come from the identity the tests run under; SubData has
        // to stay empty.
        GeneralRecord record;
        FillClientIdentity(record);
        QCOMPARE(record.SubUser, QStringLiteral("anna"));
        QCOMPARE(record.SubDomain, QStringLiteral("CORP"));
        QCOMPARE(record.SubServer, QStringLiteral("WS1"));
        QCOMPARE(record.SubData, QString());
    }
};

QTEST_GUILESS_MAIN(TestServerPaths)
#include "test_server_paths.moc"
