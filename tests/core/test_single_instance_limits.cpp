// The single-instance hand-off at its limits: out of descriptors, a command line
// longer than a frame, a sender faster than the files are opened, and starters that
// race for a stale socket file.
#include "core/single_instance.h"
#include "platform/local_socket.h"
#include "raw_local_peer.h"
#include "recording_main_window.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace qv;
using qv::test::fillAddress;
using qv::test::RawPeer;

namespace {

const QByteArray Answer("\0\0\0\0\0\0\0\0", 8);

// The same test binary started again plays the other processes.
const char *const StarvedInstanceArg = "--qv-starved-instance";
const char *const SecondStartListArg = "--qv-second-start-list";
const char *const StarterArg = "--qv-starter";

enum { HandedOver = 10, NoInstance = 11, CannotListen = 12, CannotStarve = 13 };

qint64 cpuMilliseconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// A first instance that has used up its descriptors. It says "starved" when a
// connection could no longer be accepted; on "measure MS" from the test it runs its
// event loop MS milliseconds, says "cpu C wall W" (its own processor time in that
// span, in milliseconds) and frees its descriptors.
int runStarvedInstance(int argc, char **argv, const QString &server)
{
    QCoreApplication app(argc, argv);
    SingleInstance instance(server);
    if (!instance.listen())
        return CannotListen;
    // Under the undefined-behaviour sanitizer the first call on an object of a Qt class
    // checks the object's type through a pipe, which fails when no descriptor is left.
    // The calls the relay makes while starved are made here first, while some are.
    {
        const auto notifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        notifier->setEnabled(false);
        const auto timer = std::make_unique<QTimer>();
        timer->start(1000);
        timer->stop();
    }
    // A low limit, so that using it up takes few descriptors.
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 64;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return CannotStarve;
    std::vector<FileDescriptor> fillers;
    for (int fd = ::dup(STDERR_FILENO); fd >= 0; fd = ::dup(STDERR_FILENO))
        fillers.emplace_back(fd);
    if (errno != EMFILE)
        return CannotStarve;
    std::fputs("starved\n", stdout);
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[64] = {};
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            app.quit();
            return;
        }
        int span = 0;
        if (std::sscanf(line, "measure %d", &span) != 1)
            return;
        const qint64 cpuBefore = cpuMilliseconds();
        QElapsedTimer wall;
        wall.start();
        QTimer::singleShot(span, &app, [&, cpuBefore, wall] {
            std::printf("cpu %lld wall %lld\n", qlonglong(cpuMilliseconds() - cpuBefore), qlonglong(wall.elapsed()));
            std::fflush(stdout);
            fillers.clear();
        });
    });
    return app.exec();
}

// A second start whose arguments are the lines of a file (more than a command line
// of this machine may hold).
int runSecondStartFromList(const QString &server, const QString &listFile)
{
    QFile file(listFile);
    if (!file.open(QIODevice::ReadOnly))
        return NoInstance;
    const QStringList arguments = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return HandOffToRunningInstance(arguments, QDir::currentPath(), server) ? HandedOver : NoInstance;
}

// A start that, at each "go" from the test, tries to become the first instance and
// says "1" when it listens, "0" when not; at "end" it gives the endpoint up and says
// "ended".
int runStarter(int argc, char **argv, const QString &server)
{
    QCoreApplication app(argc, argv);
    std::unique_ptr<SingleInstance> instance;
    char line[16];
    while (std::fgets(line, sizeof line, stdin)) {
        if (std::strcmp(line, "go\n") == 0) {
            instance = std::make_unique<SingleInstance>(server);
            std::fputs(instance->listen() ? "1\n" : "0\n", stdout);
        } else {
            instance.reset();
            std::fputs("ended\n", stdout);
        }
        std::fflush(stdout);
    }
    return 0;
}

// A socket file nobody listens at, as a killed instance leaves it.
bool makeStaleSocketFile(const QString &path)
{
    sockaddr_un address;
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return fd.isValid() && fillAddress(path, address)
           && ::bind(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
}

// Runs the event loop until `done` holds, for `ms` at most; true when it held.
// (QTRY_VERIFY looks every 50 ms: too slow for many rounds.)
template<typename Done>
bool runUntil(Done done, int ms)
{
    const QDeadlineTimer deadline(ms);
    QTimer tick; // wakes the loop when nothing else does
    tick.start(10);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// What the relay's connections hold in their receive buffers.
qsizetype bufferedBytes(const SingleInstance &relay)
{
    qsizetype bytes = 0;
    for (const LocalConnection *connection : relay.findChildren<LocalConnection *>())
        bytes += connection->received().size();
    return bytes;
}

} // namespace

class TestSingleInstanceLimits : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    test::RecordingMainWindow m_window;

    QString serverName(const QString &tag) const { return m_dir.filePath(QStringLiteral("qv-%1.sock").arg(tag)); }

    static void startHelper(QProcess &process, const char *mode, const QStringList &args)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), QStringList{QString::fromLatin1(mode)} + args);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init() { m_window.ipcLines.clear(); }

    void outOfDescriptorsTheFirstInstanceRestsAndServesLater()
    {
        const QString server = serverName(QStringLiteral("starved"));
        QProcess first;
        const auto stop = qScopeGuard([&first] {
            first.kill();
            first.waitForFinished(10000);
        });
        startHelper(first, StarvedInstanceArg, {server});
        QVERIFY2(first.waitForStarted(10000), "the first instance cannot be started");
        QTRY_VERIFY_WITH_TIMEOUT(first.canReadLine() || first.state() == QProcess::NotRunning, 20000);
        QCOMPARE(first.readLine(), QByteArray("starved\n"));

        // A second start connects (the connection waits in the queue) and sends its line.
        RawPeer second(server);
        QVERIFY(second.isConnected());
        QVERIFY(second.send(packCopyData(CopyDataCommandLine, "/tmp/while-starved.qvf")));

        constexpr int Span = 500;
        first.write(QByteArray("measure ") + QByteArray::number(Span) + '\n');
        QTRY_VERIFY_WITH_TIMEOUT(first.canReadLine() || first.state() == QProcess::NotRunning, 20000);
        qlonglong cpu = -1;
        qlonglong wall = -1;
        const QByteArray report = first.readLine();
        QVERIFY2(std::sscanf(report.constData(), "cpu %lld wall %lld", &cpu, &wall) == 2, report.constData());
        QVERIFY(wall >= Span);
        // Waiting for descriptors costs next to nothing; spinning on the queued
        // connection cost most of a processor.
        QVERIFY2(cpu * 1000 < 100 * wall, qPrintable(QStringLiteral("%1 ms of CPU in %2 ms").arg(cpu).arg(wall)));

        // The descriptors are free now: the waiting second start is served.
        QTRY_COMPARE_WITH_TIMEOUT(second.received(), Answer, 20000);
    }

    void commandLineLongerThanAFrameOpensEveryFile()
    {
        SingleInstance first(serverName(QStringLiteral("long")));
        QVERIFY(first.listen());
        first.HookMainWindow();

        // More than 2 MiB of names, some with blanks and some not in ASCII.
        QStringList names;
        qsizetype bytes = 0;
        for (int i = 0; bytes < 2 * MaxCopyDataPayload + 4096; ++i) {
            const QString name = m_dir.filePath(i % 3 == 0 ? QStringLiteral("folder/n\u00e4me %1.qvf").arg(i)
                                                           : QStringLiteral("folder/file-%1.txt").arg(i));
            names.append(name);
            bytes += name.toUtf8().size() + 1;
        }
        const QString listFile = m_dir.filePath(QStringLiteral("names.txt"));
        QFile list(listFile);
        QVERIFY(list.open(QIODevice::WriteOnly));
        QVERIFY(list.write(names.join(QLatin1Char('\n')).toUtf8()) > 0);
        list.close();

        QProcess second;
        second.setWorkingDirectory(m_dir.path());
        QSignalSpy finished(&second, &QProcess::finished);
        startHelper(second, SecondStartListArg, {first.serverName(), listFile});
        QVERIFY2(second.waitForStarted(10000), "the second start cannot be started");
        QVERIFY(finished.wait(60000));
        QCOMPARE(second.exitCode(), int(HandedOver));

        // The sender waited for every frame's answer: all lines are here already.
        QVERIFY2(m_window.ipcLines.size() >= 3, "a line of 2 MiB needs three frames");
        QStringList opened;
        for (const QString &line : std::as_const(m_window.ipcLines)) {
            QVERIFY(line.toUtf8().size() <= MaxCopyDataPayload);
            opened += SplitCommandLine(line).files;
        }
        QCOMPARE(opened.size(), names.size());
        QCOMPARE(opened, names);
    }

    void receiveBufferHoldsOneFrameWhileAFrameIsHandled()
    {
        SingleInstance first(serverName(QStringLiteral("flood")));
        QVERIFY(first.listen());
        first.HookMainWindow();
        QSignalSpy received(&first, &SingleInstance::commandLineReceived);
        RawPeer peer(first.serverName());
        QVERIFY(peer.isConnected());

        // 4 MiB of frames, each well below the limit.
        constexpr int Frames = 64;
        QByteArray flood;
        for (int i = 0; i < Frames; ++i)
            flood += packCopyData(CopyDataCommandLine, QByteArray::number(i) + '-' + QByteArray(64 * 1024, 'x'));
        qsizetype sent = 0;
        qsizetype largest = 0;
        // Opening the first file runs a nested event loop, for as long as the sender
        // can push more.
        connect(&first, &SingleInstance::commandLineReceived, this, [&](const QString &line) {
            if (line != QLatin1String("/tmp/first.qvf"))
                return;
            const QDeadlineTimer deadline(20000);
            for (int full = 0; sent < flood.size() && full < 50 && !deadline.hasExpired();) {
                const qsizetype n = peer.sendSome(flood, sent);
                sent += n;
                full = n > 0 ? 0 : full + 1;
                QCoreApplication::processEvents();
                largest = qMax(largest, bufferedBytes(first));
            }
        });
        QVERIFY(peer.send(packCopyData(CopyDataCommandLine, "/tmp/first.qvf")));
        QTRY_VERIFY(received.count() >= 1);
        QVERIFY2(sent < flood.size(), "the sender could push everything while the first frame was handled");
        QVERIFY2(largest <= 8 + MaxCopyDataPayload, qPrintable(QStringLiteral("%1 bytes buffered").arg(largest)));

        // Nothing was lost: the rest follows, every frame is handled, in order.
        QDeadlineTimer deadline(20000);
        while (sent < flood.size() && !deadline.hasExpired()) {
            sent += peer.sendSome(flood, sent);
            QCoreApplication::processEvents();
        }
        QCOMPARE(sent, flood.size());
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1 + Frames, 20000);
        for (int i = 0; i < Frames; ++i)
            QVERIFY(m_window.ipcLines.value(1 + i).startsWith(QString::number(i) + QLatin1Char('-')));
        QTRY_COMPARE(peer.received().size(), (1 + Frames) * Answer.size());
    }

    void eightStartersOverAStaleSocketFileMakeOneListener()
    {
        const QString server = serverName(QStringLiteral("race"));
        constexpr int Starters = 8;
        constexpr int Rounds = 150;
        std::vector<std::unique_ptr<QProcess>> starters;
        const auto stop = qScopeGuard([&starters] {
            for (const auto &starter : starters)
                starter->closeWriteChannel();
            for (const auto &starter : starters) {
                if (!starter->waitForFinished(10000))
                    starter->kill();
            }
        });
        for (int i = 0; i < Starters; ++i) {
            starters.push_back(std::make_unique<QProcess>());
            startHelper(*starters.back(), StarterArg, {server});
            QVERIFY2(starters.back()->waitForStarted(10000), "a starter cannot be started");
        }
        const auto allAnswered = [&starters] {
            return std::all_of(starters.begin(), starters.end(), [](const auto &starter) { return starter->canReadLine(); });
        };
        const auto answers = [&starters] {
            QList<QByteArray> lines;
            for (const auto &starter : starters)
                lines.append(starter->readLine().trimmed());
            return lines;
        };
        for (int round = 0; round < Rounds; ++round) {
            QVERIFY(makeStaleSocketFile(server));
            for (const auto &starter : starters)
                starter->write("go\n");
            QVERIFY2(runUntil(allAnswered, 20000), "a starter did not answer");
            const QList<QByteArray> listening = answers();
            QVERIFY2(listening.count("1") == 1,
                     qPrintable(QStringLiteral("round %1: %2 listeners").arg(round).arg(listening.count("1"))));
            QCOMPARE(listening.count("0"), Starters - 1);

            for (const auto &starter : starters)
                starter->write("end\n");
            QVERIFY2(runUntil(allAnswered, 20000), "a starter did not end");
            const QList<QByteArray> ended = answers();
            QCOMPARE(ended.count("ended"), Starters);
            QVERIFY(!QFileInfo::exists(server));
        }
    }
};

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], StarvedInstanceArg) == 0)
        return runStarvedInstance(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc >= 4 && qstrcmp(argv[1], SecondStartListArg) == 0) {
        QCoreApplication app(argc, argv);
        return runSecondStartFromList(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc >= 3 && qstrcmp(argv[1], StarterArg) == 0)
        return runStarter(argc, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestSingleInstanceLimits test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_single_instance_limits.moc"
