// The client's own settings for the SMB client library: private, never a planted file
// or link, gone afterwards, and no connection without them (against the test's own
// Samba server).

#include "load_scale.h"
#include "platform/smb/smb_client_config.h"
#include "platform/smb/smb_share_backend.h"
#include "read_only_tmp_helper.h"
#include "samba_server.h"
#include "share_folder_watch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace qv;
using qv::peer::SambaServer;
using qv::peer::ShareFolderWatch;

namespace {

// Sets an environment variable for the helpers started meanwhile.
class EnvironmentValue
{
public:
    EnvironmentValue(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentValue()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// How many settings folders of the client were made in the watched folder and removed.
int settingsFoldersMadeAndRemoved(ShareFolderWatch &watch)
{
    QStringList made, removed;
    for (const ShareFolderWatch::Event &e : watch.events()) {
        if (!e.name.startsWith(QLatin1String("qv-smbclient-")) || !(e.mask & IN_ISDIR))
            continue;
        if (e.mask & IN_CREATE)
            made << e.name;
        if (e.mask & IN_DELETE)
            removed << e.name;
    }
    return made == removed ? int(made.size()) : -1;
}

} // namespace

class TestSmbClientSettings : public QObject
{
    Q_OBJECT

    SambaServer m_samba;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_samba.start(), qPrintable(m_samba.error())); }

    void settingsFileIsPrivateAndRemoved()
    {
        QTemporaryDir runtime;
        SmbClientConfigFile file;
        {
            const EnvironmentValue env("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
            QVERIFY2(file.write(), qPrintable(file.error()));
        }
        const QByteArray path = file.path();
        QVERIFY(path.startsWith(QFile::encodeName(runtime.path()) + "/qv-smbclient-"));
        struct stat st = {};
        QVERIFY(::lstat(path.constData(), &st) == 0);
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(st.st_mode & 07777, 0600u);
        QVERIFY(::lstat(QFileInfo(QString::fromLocal8Bit(path)).path().toLocal8Bit().constData(), &st) == 0);
        QCOMPARE(st.st_mode & 07777, 0700u);
        QCOMPARE(QFile(QString::fromLocal8Bit(path)).open(QIODevice::ReadOnly) ? QByteArray("readable") : QByteArray(),
                 QByteArray("readable"));
        file.remove();
        QCOMPARE(QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // The settings used to go to /tmp/qv-smbclient-<pid>.conf, opened without O_EXCL or
    // O_NOFOLLOW (a planted link was followed) and never removed.
    void plantedFilesAreNeitherFollowedNorUsed()
    {
        QTemporaryDir runtime;
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath(QStringLiteral("victim"));
        {
            QFile f(victim);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("untouched");
        }
        // Links and files at the names a guess would try, in both places.
        QStringList planted;
        for (const QString &folder : {runtime.path(), QDir::tempPath()}) {
            for (qint64 pid = ::getpid(); pid < ::getpid() + 50; ++pid) {
                const QString name = folder + QStringLiteral("/qv-smbclient-%1.conf").arg(pid);
                if (!QFileInfo::exists(name) && QFile::link(victim, name))
                    planted << name;
            }
        }
        const QString plantedFile = runtime.filePath(QStringLiteral("smb.conf"));
        {
            QFile f(plantedFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[global]\nclient min protocol = NT1\nclient signing = disabled\n");
        }
        {
            const EnvironmentValue env("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
            ShareFolderWatch watch(runtime.path());
            QVERIFY(watch.isWatching());
            SmbShareBackend backend([this](const QString &) { return SmbLocation{m_samba.host(), m_samba.port()}; });
            backend.setTimeoutMs(test::GenerousMs);
            QCOMPARE(backend.connect(QStringLiteral("PRIVATE"), m_samba.password(), m_samba.user()), 0);
            QVERIFY(backend.stat(QStringLiteral("\\\\PRIVATE\\$JQ\\")));
            // The settings' removal used to be seen only when the look won a race with the
            // helper's end: it is looked at while the connection is up.
            QCOMPARE(settingsFoldersMadeAndRemoved(watch), 1);
            QStringList own = QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString &name : planted)
                own.removeAll(QFileInfo(name).fileName());
            QCOMPARE(own, QStringList{QStringLiteral("smb.conf")});
        }
        for (const QString &name : planted) {
            QVERIFY(QFileInfo(name).isSymLink());
            QFile::remove(name);
        }
        QFile v(victim);
        QVERIFY(v.open(QIODevice::ReadOnly));
        QCOMPARE(v.readAll(), QByteArray("untouched"));
        // Nothing of the client's own is left behind.
        QCOMPARE(QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("smb.conf")});
    }

    // A runtime folder that is set but unusable (a stale /run/user/N: gone, another
    // user's, open to all) used to fail every connect with 1208; the settings go to the
    // next folder instead. What the folder held is gone while the connection is up.
    void settingsGoToTheNextUsableFolder_data()
    {
        QTest::addColumn<QString>("runtimeKind");
        QTest::addColumn<bool>("runtimeUsed");
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("a file") << "file" << false;
        QTest::newRow("another user's") << "other" << false;
        QTest::newRow("open to everyone") << "open" << false;
        QTest::newRow("open to everyone, sticky") << "sticky" << true;
        QTest::newRow("own and private") << "own" << true;
    }

    void settingsGoToTheNextUsableFolder()
    {
        QFETCH(QString, runtimeKind);
        QFETCH(bool, runtimeUsed);
        QTemporaryDir parent;
        QTemporaryDir next;
        const QString runtime = parent.filePath(QStringLiteral("runtime"));
        const QByteArray runtimePath = QFile::encodeName(runtime);
        if (runtimeKind == QLatin1String("file")) {
            QFile f(runtime);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (runtimeKind != QLatin1String("missing")) {
            QVERIFY(QDir().mkpath(runtime));
            const mode_t mode = runtimeKind == QLatin1String("open")     ? 0777
                : runtimeKind == QLatin1String("sticky") ? 01777
                                                          : 0700;
            QVERIFY(::chmod(runtimePath.constData(), mode) == 0);
            if (runtimeKind == QLatin1String("other"))
                QVERIFY(::chown(runtimePath.constData(), 65534, 65534) == 0);
        }
        const EnvironmentValue runtimeEnv("XDG_RUNTIME_DIR", runtimePath);
        const EnvironmentValue tmpEnv("TMPDIR", QFile::encodeName(next.path()));
        ShareFolderWatch runtimeWatch(runtime);
        ShareFolderWatch nextWatch(next.path());
        QVERIFY(nextWatch.isWatching());

        SmbShareBackend backend([this](const QString &) { return SmbLocation{m_samba.host(), m_samba.port()}; });
        backend.setTimeoutMs(test::GenerousMs);
        QCOMPARE(backend.connect(QStringLiteral("NEXT"), m_samba.password(), m_samba.user()), 0);
        QVERIFY(backend.stat(QStringLiteral("\\\\NEXT\\$JQ\\")));
        // While the connection is up: the settings were made in one folder and are gone.
        QCOMPARE(settingsFoldersMadeAndRemoved(runtimeWatch), runtimeUsed ? 1 : 0);
        QCOMPARE(settingsFoldersMadeAndRemoved(nextWatch), runtimeUsed ? 0 : 1);
        QCOMPARE(QDir(next.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        if (QFileInfo(runtime).isDir())
            QCOMPARE(QDir(runtime).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QVERIFY(backend.disconnect(QStringLiteral("NEXT"), true));
    }

    // When the settings could not be written, the connection used to go on without
    // required signing. Here no folder is usable: the runtime and temporary folders are
    // missing and the helper sees /tmp read-only.
    void noConnectionWithoutTheSettings()
    {
        const QString refused = test::privateMountNamespaceRefused();
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        QTemporaryDir runtime;
        const QString missing = runtime.filePath(QStringLiteral("no/such/folder"));
        const QString missingTmp = runtime.filePath(QStringLiteral("no/tmp"));
        const EnvironmentValue env("XDG_RUNTIME_DIR", QFile::encodeName(missing));
        const EnvironmentValue tmpEnv("TMPDIR", QFile::encodeName(missingTmp));
        const SmbHelperLink::Program readOnlyTmp = test::readOnlyTmpHelper();
        SmbShareBackend backend([this](const QString &) { return SmbLocation{m_samba.host(), m_samba.port()}; },
                                readOnlyTmp);
        backend.setTimeoutMs(test::GenerousMs);
        const QList<qint64> before = m_samba.sessions();
        QCOMPARE(backend.connect(QStringLiteral("NOSETTINGS"), m_samba.password(), m_samba.user()),
                 ShareError::ExtendedError);
        QCOMPARE(backend.connectionCount(QStringLiteral("NOSETTINGS")), 0);
        const QString failure = backend.connectFailure(QStringLiteral("nosettings"));
        for (const QString &folder : {missing, missingTmp, QStringLiteral("/tmp")})
            QVERIFY2(failure.contains(folder + u':'), qPrintable(failure));
        for (const qint64 id : m_samba.sessions())
            QVERIFY2(before.contains(id), "a session was opened without the client's settings");
    }

    // A helper that died inside the client library (no network interface up: the library
    // ends the process) used to leave its settings folder behind, two per 12 s of outage.
    void helperEndedByTheLibraryLeavesNoSettings()
    {
        QTemporaryDir runtime;
        const EnvironmentValue env("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const SmbHelperLink::Program noNetwork{QStringLiteral("/usr/bin/unshare"),
                                               {QStringLiteral("--net"), SmbHelperProgramPath()}};
        SmbShareBackend backend([this](const QString &) { return SmbLocation{m_samba.host(), m_samba.port()}; },
                                noNetwork);
        backend.setTimeoutMs(test::GenerousMs);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(backend.connect(QStringLiteral("NONET"), m_samba.password(), m_samba.user()),
                     ShareError::ExtendedError);
            QCOMPARE(backend.connectFailure(QStringLiteral("NONET")), QStringLiteral("The SMB helper ended unexpectedly."));
            QCOMPARE(QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList());
        }
    }
};

QTEST_MAIN(TestSmbClientSettings)
#include "test_smb_client_settings.moc"
