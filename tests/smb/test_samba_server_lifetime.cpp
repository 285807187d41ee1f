// The tests' own Samba server ends with the test process however that ends: a test
// that aborted (or was killed at its time limit) used to leave its smbd running, with
// its port and its folder.

#include "samba_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

using qv::peer::SambaServer;

namespace {

// Far above any start of a server or end of a process, however busy the machine: only
// a server that outlives its owner reaches it.
constexpr int GenerousMs = 30000;

// The live processes of the session `sid` leads (smbd leads its server's session); one
// that has ended and waits to be reaped is not counted.
QList<qint64> sessionOf(qint64 sid)
{
    QList<qint64> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // After the command's closing parenthesis: state ppid pgrp session ...
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 3 && fields.at(3).toLongLong() == sid && fields.at(0) != "Z")
            found << pid;
    }
    return found;
}

// The watcher the start script left for the server `smbd` in `state`.
QList<qint64> watchersOf(const QString &state, qint64 smbd)
{
    QList<qint64> found;
    // Its command line ends "watch STATE PID", each argument ended by a NUL.
    const QByteArray tail = QByteArray("watch") + '\0' + QFile::encodeName(state) + '\0' + QByteArray::number(smbd) + '\0';
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().endsWith(tail))
            found << entry.toLongLong();
    }
    return found;
}

// Waits (without polling) until process `pid` has ended; false if it is still there
// after `limitMs`.
bool waitForEnd(qint64 pid, int limitMs)
{
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd < 0)
        return errno == ESRCH; // gone already
    pollfd p{fd, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&p, 1, limitMs);
    while (ready < 0 && errno == EINTR);
    ::close(fd);
    return ready == 1;
}

// The child's part: start a server, say where it is, and wait to be killed (or for the
// test's end of stdin to close, should the test fail before killing it).
int ownServer(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SambaServer samba;
    if (!samba.start()) {
        std::fprintf(stdout, "error %s\n", qPrintable(samba.error()));
        return 1;
    }
    std::fprintf(stdout, "%lld %s\n", qlonglong(samba.serverPid()), qPrintable(samba.stateFolder()));
    std::fflush(stdout);
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}

constexpr char OwnerArgument[] = "--own-a-server";

} // namespace

class TestSambaServerLifetime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void testThatDiesLeavesNoServerBehind_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("killed") << SIGKILL;
        QTest::newRow("aborted") << SIGABRT;
        QTest::newRow("segmentation fault") << SIGSEGV;
    }

    void testThatDiesLeavesNoServerBehind()
    {
        QFETCH(int, signal);
        QProcess owner;
        owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        owner.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(OwnerArgument)});
        const auto end = qScopeGuard([&] {
            owner.kill();
            owner.waitForFinished(GenerousMs);
        });
        QVERIFY2(owner.waitForStarted(GenerousMs), "the server's owner could not be started");
        QTRY_VERIFY_WITH_TIMEOUT(owner.canReadLine() || owner.state() == QProcess::NotRunning, GenerousMs);
        const QString line = QString::fromLocal8Bit(owner.readLine()).trimmed();
        QVERIFY2(!line.startsWith(QLatin1String("error")) && !line.isEmpty(), qPrintable(line));
        const qint64 smbd = line.section(u' ', 0, 0).toLongLong();
        const QString state = line.section(u' ', 1);
        QVERIFY2(smbd > 0, qPrintable(line));
        QVERIFY(QFileInfo(state).isDir());
        const QList<qint64> server = sessionOf(smbd);
        QVERIFY2(server.contains(smbd), qPrintable(line));

        QCOMPARE(::kill(pid_t(owner.processId()), signal), 0);
        QVERIFY(owner.waitForFinished(GenerousMs));
        // (Under AddressSanitizer a segmentation fault ends the process by exit(1).)
        for (const qint64 pid : server)
            QVERIFY2(waitForEnd(pid, GenerousMs), qPrintable(QStringLiteral("process %1 of the server is left").arg(pid)));
        QVERIFY(sessionOf(smbd).isEmpty());
        // And its folder goes with it.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(state), GenerousMs);
    }

    // The server of a stopped object is ended by the stop; its watcher must not end
    // the server started next in the same folder.
    void restartedServerOutlivesTheFirstOnesWatcher()
    {
        SambaServer samba;
        QVERIFY2(samba.start(), qPrintable(samba.error()));
        const qint64 first = samba.serverPid();
        const QList<qint64> firstSession = sessionOf(first);
        const QList<qint64> firstWatcher = watchersOf(samba.stateFolder(), first);
        QCOMPARE(firstWatcher.size(), 1);
        QVERIFY2(samba.start(), qPrintable(samba.error()));
        const qint64 second = samba.serverPid();
        QVERIFY(second != first);
        QVERIFY2(waitForEnd(firstWatcher.first(), GenerousMs), "the first server's watcher did not end");
        for (const qint64 pid : firstSession)
            QVERIFY(waitForEnd(pid, GenerousMs));
        QVERIFY(QFileInfo(samba.stateFolder()).isDir());
        QVERIFY(sessionOf(second).contains(second));
        QCOMPARE(watchersOf(samba.stateFolder(), second).size(), 1);
        const QList<qint64> secondSession = sessionOf(second);
        samba.stop();
        for (const qint64 pid : secondSession)
            QVERIFY(waitForEnd(pid, GenerousMs));
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], OwnerArgument) == 0)
        return ownServer(argc, argv);
    QCoreApplication app(argc, argv);
    TestSambaServerLifetime test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_samba_server_lifetime.moc"
