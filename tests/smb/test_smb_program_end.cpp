// When the program ends, the SMB share backend's own threads (probes, the collecting of
// ended helpers) end and are joined before static objects are destroyed, and no helper
// of the program runs on (against the test's own Samba server).

#include "samba_server.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>

using namespace qv;
using qv::peer::SambaServer;

namespace {

// True while the process runs (a zombie has ended).
bool running(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) != "Z";
}

} // namespace

class TestSmbProgramEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A probe waiting for a stopped server used to run on a detached thread into static
    // destruction, and its helper, logged on with the password, outlived the program.
    void programEndLeavesNoHelperAndNoThreadBehind()
    {
        SambaServer samba;
        QVERIFY2(samba.start(), qPrintable(samba.error()));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(QV_SMB_PROGRAM_END_CHILD),
                    {samba.host(), QString::number(samba.port()), samba.user(), samba.password()});
        auto ended = qScopeGuard([&] {
            child.kill();
            child.waitForFinished();
        });
        QVERIFY2(child.waitForStarted(30000), qPrintable(child.errorString()));
        QByteArray said;
        while (!said.contains('\n') && child.waitForReadyRead(30000))
            said += child.readAllStandardOutput();
        QCOMPARE(said.trimmed(), QByteArray("connected"));

        samba.freeze(true);
        auto thaw = qScopeGuard([&] { samba.freeze(false); });
        child.write("stopped\n");
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QList<QByteArray> pids = child.readAllStandardOutput().simplified().split(' ');
        QVERIFY2(!pids.isEmpty() && pids.first().toLongLong() > 0, "no probe was waiting when the program ended");
        // Still stopped: a helper left waiting for it would be running now.
        for (const QByteArray &pid : pids)
            QVERIFY2(!running(pid.toLongLong()), pid.constData());
    }
};

QTEST_MAIN(TestSmbProgramEnd)
#include "test_smb_program_end.moc"
