// The client's own settings for the SMB client library: private, never a planted file
// or link, gone afterwards, and no connection without them (against the test's own
// Samba server).

#include "load_scale.h"
#include "platform/smb/smb_client_config.h"
#include "platform/smb/smb_share_backend.h"
#include "samba_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace qv;
using qv::peer::SambaServer;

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
            SmbShareBackend backend([this](const QString &) { return SmbLocation{m_samba.host(), m_samba.port()}; });
            backend.setTimeoutMs(test::GenerousMs);
            QCOMPARE(backend.connect(QStringLiteral("PRIVATE"), m_samba.password(), m_samba.user()), 0);
            QVERIFY(backend.stat(QStringLiteral("\\\\PRIVATE\\$JQ\\")));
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

    // When the settings could not be written, the connection used to go on without
    // required signing.
    void noConnectionWithoutTheSettings()
    {
        QTemporaryDir runtime;
        const QString missing = runtime.filePath(QStringLiteral("no/such/folder"));
        const EnvironmentValue env("XDG_RUNTIME_DIR", QFile::encodeName(missing));
        SmbClientConfigFile file;
        QVERIFY(!file.write());
        QVERIFY2(file.error().contains(missing), qPrintable(file.error()));
        SmbShareBackend backend([this](const QString &) { return SmbLocation{m_samba.host(), m_samba.port()}; });
        backend.setTimeoutMs(test::GenerousMs);
        const QList<qint64> before = m_samba.sessions();
        QCOMPARE(backend.connect(QStringLiteral("NOSETTINGS"), m_samba.password(), m_samba.user()),
                 ShareError::ExtendedError);
        QCOMPARE(backend.connectionCount(QStringLiteral("NOSETTINGS")), 0);
        QCOMPARE(backend.connectFailure(QStringLiteral("nosettings")), file.error());
        for (const qint64 id : m_samba.sessions())
            QVERIFY2(before.contains(id), "a session was opened without the client's settings");
    }
};

QTEST_MAIN(TestSmbClientSettings)
#include "test_smb_client_settings.moc"
