/*
 * Tests how a second start of the program hands its command line to the instance already running,
 * over a Unix domain socket, and then ends. The other process is this same binary, started with a
 * marker argument that main() looks for before it runs any tests; raw and Qt sockets play senders
 * with unusual timing or data. A listening SingleInstance announces a connection with
 * activationRequested and a complete frame with commandLineReceived, and the lines reach m_window
 * once HookMainWindow() was called. Further tests cover the life and access rights of the socket
 * file, and the functions that split, join, frame and complete command lines.
 */
#include "core/ports/main_window_port.h"
#include "core/single_instance.h"
#include "load_scale.h"
#include "platform/local_socket.h"
#include "raw_local_peer.h"
#include "recording_main_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qv;
using qv::test::fillAddress;
using qv::test::RawPeer;

namespace {

// The frame the running instance answers with.
const QByteArray Answer("\0\0\0\0\0\0\0\0", 8);

// A listener that takes connections into its backlog and never serves them.
class DeafListener
{
public:
    // The descriptor moves into m_fd only after all steps succeeded, so isListening() tells
    // whether the whole setup worked. Because listen() was called, the kernel completes
    // connections by itself although accept() never runs.
    DeafListener(const QString &path, int backlog)
    {
        sockaddr_un address;
        FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (fd.isValid() && fillAddress(path, address)
            && ::bind(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
            && ::listen(fd.get(), backlog) == 0)
            m_fd = std::move(fd);
    }
    bool isListening() const { return m_fd.isValid(); }

private:
    FileDescriptor m_fd;
};

// The same test binary started again plays the other process.
const char *const SecondStartArg = "--qv-second-start";
// Either marker is passed as the first argument and is followed by the server name.
const char *const FirstInstanceArg = "--qv-first-instance";

// Exit codes of the second-start helper.
enum { HandedOver = 10, NoInstance = 11 };

// Plays the second start and turns the result into an exit code. 10 and 11 differ from the 0 and 1
// of ordinary endings and from the negative results of secondStart(), so a helper that failed is
// not taken for an answer. Relative names are resolved against the directory the parent set for
// this process.
int runSecondStart(const QStringList &args)
{
    // args: server name, then the program arguments of the second start
    const QString server = args.value(0);
    return HandOffToRunningInstance(args.mid(1), QDir::currentPath(), server) ? HandedOver : NoInstance;
}

int runFirstInstance(int argc, char **argv, const QString &server)
{
    QCoreApplication app(argc, argv);
    SingleInstance instance(server);
    if (!instance.listen())
        return 1;
    // The parent waits for this word, so it must come after listen() succeeded. The flush is
    // needed because output into a pipe is buffered and exec() does not return to empty the
    // buffer.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return app.exec(); // until the test kills us
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Installed for the whole run: the relay hands every line it receives to it.
    test::RecordingMainWindow m_window;

    // Each test uses its own tag, since the folder is shared by the whole run and a socket left by
    // one test would disturb another.
    QString serverName(const QString &tag) const { return m_dir.filePath(QStringLiteral("qv-%1.sock").arg(tag)); }

    // Starts the second process and waits until it ends.
    int secondStart(const QString &server, const QStringList &args, const QString &workingDir)
    {
        // Returns the helper's exit code, or -1 if it did not start, -2 if it did not end within
        // 20 seconds and -3 if it crashed. On the early returns the QProcess destructor kills a
        // helper that is still running.
        QProcess p;
        p.setWorkingDirectory(workingDir);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The spy exists before the start, so a helper that ends quickly cannot finish unnoticed.
        QSignalSpy finished(&p, &QProcess::finished);
        p.start(QCoreApplication::applicationFilePath(), QStringList{QString::fromLatin1(SecondStartArg), server} + args);
        if (!p.waitForStarted(10000))
            return -1;
        // Our own event loop must run while the second process waits for its answer.
        if (!finished.wait(20000))
            return -2;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // The window lives as long as the test object, so lines from the previous test or row have to
    // be cleared.
    void init() { m_window.ipcLines.clear(); }

    void secondStartHandsItsLineToTheFirstAndEnds()
    {
        SingleInstance first(serverName(QStringLiteral("handoff")));
        QVERIFY(first.listen());
        first.HookMainWindow();
        QSignalSpy raised(&first, &SingleInstance::activationRequested);

        const QString a = m_dir.filePath(QStringLiteral("a.qvf"));
        const QString b = m_dir.filePath(QStringLiteral("b c.txt"));
        // The second name contains a blank, so it has to travel in quotes to remain one name.
        QCOMPARE(secondStart(first.serverName(), {a, b}, m_dir.path()), int(HandedOver));
        // The sender waited for the answer, so the line is here already.
        QCOMPARE(m_window.ipcLines, QStringList{a + QStringLiteral(" \"") + b + QLatin1Char('"')});
        QCOMPARE(raised.count(), 1);
        // Splitting the received line must give back the two names the helper was started with.
        const CommandLineItems items = SplitCommandLine(m_window.ipcLines.value(0));
        QCOMPARE(items.files, (QStringList{a, b}));
        QVERIFY(!items.lockOptions);
    }

    void senderMakesRelativePathsAbsolute()
    {
        SingleInstance first(serverName(QStringLiteral("relative")));
        QVERIFY(first.listen());
        first.HookMainWindow();
        QDir(m_dir.path()).mkpath(QStringLiteral("work"));
        const QString work = m_dir.filePath(QStringLiteral("work"));

        // The names must be completed by the sender, because the first instance runs in another
        // directory. "/l" is an option and passes unchanged, while "../up.txt" becomes a path in
        // the parent of the working folder.
        QCOMPARE(secondStart(first.serverName(), {QStringLiteral("a.qvf"), QStringLiteral("b c.txt"), QStringLiteral("/l"),
                                                  QStringLiteral("../up.txt")},
                             work),
                 int(HandedOver));
        QCOMPARE(m_window.ipcLines.size(), 1);
        const QString expected = work + QStringLiteral("/a.qvf \"") + work + QStringLiteral("/b c.txt\" /l ") + m_dir.path()
                                 + QStringLiteral("/up.txt");
        QCOMPARE(m_window.ipcLines.value(0), expected);
    }

    void emptyLineOnlyRaisesTheFirst()
    {
        SingleInstance first(serverName(QStringLiteral("empty")));
        QVERIFY(first.listen());
        first.HookMainWindow();
        QSignalSpy raised(&first, &SingleInstance::activationRequested);
        QSignalSpy received(&first, &SingleInstance::commandLineReceived);

        // Without arguments the connection alone raises the first instance. No line is announced,
        // so nothing is opened.
        QCOMPARE(secondStart(first.serverName(), {}, m_dir.path()), int(HandedOver));
        QTRY_COMPARE(raised.count(), 1);
        QCOMPARE(received.count(), 0);
        QVERIFY(m_window.ipcLines.isEmpty());
    }

    void withoutARunningInstanceTheSecondStartCarriesOn()
    {
        QCOMPARE(secondStart(serverName(QStringLiteral("nobody")), {QStringLiteral("a.qvf")}, m_dir.path()),
                 int(NoInstance));
    }

    // This needs a process that is really killed: an instance destroyed in the normal way removes
    // its socket file, as destroyedInstanceRemovesItsOwnSocketFile() shows.
    void staleSocketOfAKilledFirstInstanceIsRecovered()
    {
        const QString server = serverName(QStringLiteral("stale"));
        QProcess killed;
        QSignalSpy ready(&killed, &QProcess::readyReadStandardOutput);
        killed.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(FirstInstanceArg), server});
        QVERIFY(killed.waitForStarted(10000));
        // Killing the process earlier could catch it before it had made the socket.
        QVERIFY(ready.wait(20000));
        QCOMPARE(killed.readAllStandardOutput().trimmed(), QByteArray("ready"));
        QSignalSpy finished(&killed, &QProcess::finished);
        killed.kill(); // SIGKILL: no chance to remove its socket
        QVERIFY(finished.wait(20000));
        QVERIFY2(QFileInfo::exists(server), "the killed instance should leave its socket behind");

        // Nobody answers there: a second start finds no instance ...
        SingleInstance probe(server);
        QCOMPARE(probe.ActivatePrevInstance(1000), 0);
        // ... and the next first start takes the name over and works.
        SingleInstance first(server);
        // The file at the name still exists, and binding to an existing path fails, so listen()
        // has to clear away the dead socket first.
        QVERIFY(first.listen());
        first.HookMainWindow();
        const QString a = m_dir.filePath(QStringLiteral("after.qvf"));
        QCOMPARE(secondStart(server, {a}, m_dir.path()), int(HandedOver));
        QCOMPARE(m_window.ipcLines, QStringList{a});
    }

    void liveInstanceIsNotTakenOver()
    {
        SingleInstance first(serverName(QStringLiteral("live")));
        QVERIFY(first.listen());
        SingleInstance second(first.serverName());
        // The counterpart of the stale socket: here the name is in use by a living instance, so
        // the second listen() must fail and the first must go on listening.
        QVERIFY(!second.listen());
        QVERIFY(first.isListening());
    }

    void linesBeforeTheHookWaitForTheMainWindow()
    {
        SingleInstance first(serverName(QStringLiteral("early")));
        QVERIFY(first.listen());
        QSignalSpy received(&first, &SingleInstance::commandLineReceived);
        QLocalSocket sender;
        sender.connectToServer(first.serverName());
        QVERIFY(sender.waitForConnected(5000));
        sender.write(packCopyData(CopyDataCommandLine, "/tmp/early.qvf"));
        // The signal comes even though no main window is hooked yet, but the line is kept back.
        // HookMainWindow() then delivers it before it returns, which is why the last check needs
        // no waiting.
        QVERIFY(received.wait(5000));
        QVERIFY(m_window.ipcLines.isEmpty());
        first.HookMainWindow();
        QCOMPARE(m_window.ipcLines, QStringList{QStringLiteral("/tmp/early.qvf")});
    }

    void otherDwDataIsIgnoredAndTextIsCutAtNul()
    {
        SingleInstance first(serverName(QStringLiteral("frames")));
        QVERIFY(first.listen());
        first.HookMainWindow();
        QSignalSpy received(&first, &SingleInstance::commandLineReceived);
        QLocalSocket sender;
        sender.connectToServer(first.serverName());
        QVERIFY(sender.waitForConnected(5000));
        // Two frames in one write, the second split across two writes.
        const QByteArray second = packCopyData(CopyDataCommandLine, QByteArray("/tmp/x.qvf\0junk", 15));
        sender.write(packCopyData(2, "/tmp/ignored.qvf") + second.left(5));
        sender.flush();
        sender.write(second.mid(5));
        QVERIFY(received.wait(5000));
        // Both frames arrived, but the one marked 2 is not announced.
        QCOMPARE(received.count(), 1);
        QCOMPARE(m_window.ipcLines, QStringList{QStringLiteral("/tmp/x.qvf")});
        // Each frame is answered once it was handled.
        QTRY_VERIFY(sender.bytesAvailable() >= 16 || sender.waitForReadyRead(100));
    }

    void receiveCopyDataOpensOnlyCommandLines_data()
    {
        QTest::addColumn<uint>("dwData");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("command line") << 3u << QByteArray("/tmp/a.qvf /tmp/b.txt")
                                      << QStringList{QStringLiteral("/tmp/a.qvf /tmp/b.txt")};
        // The 21 bytes are two names of 10 with a NUL between them; only the first name may be
        // opened.
        QTest::newRow("cut at the first NUL") << 3u << QByteArray("/tmp/a.qvf\0/tmp/b.txt", 21)
                                              << QStringList{QStringLiteral("/tmp/a.qvf")};
        QTest::newRow("dwData 2 opens nothing") << 2u << QByteArray("/tmp/a.qvf") << QStringList{};
        QTest::newRow("dwData 0 opens nothing") << 0u << QByteArray("/tmp/a.qvf") << QStringList{};
    }
    void receiveCopyDataOpensOnlyCommandLines()
    {
        QFETCH(uint, dwData);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, opened);
        // No listen() and no socket are needed here: the frame's content is passed in directly,
        // and hooking the window is enough for lines to reach it.
        SingleInstance relay(serverName(QStringLiteral("direct")));
        relay.HookMainWindow();
        relay.ReceiveCopyData(dwData, data);
        QCOMPARE(m_window.ipcLines, opened);
    }

    void frameInPiecesFromAPlainSocketIsHandledOnceComplete()
    {
        SingleInstance first(serverName(QStringLiteral("pieces")));
        QVERIFY(first.listen());
        first.HookMainWindow();
        QSignalSpy raised(&first, &SingleInstance::activationRequested);
        QSignalSpy received(&first, &SingleInstance::commandLineReceived);
        RawPeer peer(first.serverName());
        QVERIFY(peer.isConnected());
        // The raise comes with the connection itself, before a single byte was sent.
        QTRY_COMPARE(raised.count(), 1);

        const QByteArray frame = packCopyData(CopyDataCommandLine, "/tmp/in pieces.qvf");
        // The cuts fall after bytes 1, 7 and 12: inside the first header field, inside the length
        // field, and four bytes into the text. At none of these points may a line be announced or
        // an answer be sent.
        for (const auto &[from, size] : {std::pair{0, 1}, std::pair{1, 6}, std::pair{7, 5}}) {
            QVERIFY(peer.send(frame.mid(from, size)));
            // Lets the receiver read this piece by itself; otherwise the pieces would pile up and
            // be read as one.
            QCoreApplication::processEvents();
            QCOMPARE(received.count(), 0);
            QVERIFY(peer.received().isEmpty());
        }
        QVERIFY(peer.send(frame.mid(12)));
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(m_window.ipcLines, QStringList{QStringLiteral("/tmp/in pieces.qvf")});
        QTRY_COMPARE(peer.received(), Answer);
    }

    void oversizedLengthDropsTheSenderAndServingGoesOn()
    {
        SingleInstance first(serverName(QStringLiteral("oversized")));
        QVERIFY(first.listen());
        first.HookMainWindow();
        QSignalSpy received(&first, &SingleInstance::commandLineReceived);

        RawPeer flooder(first.serverName());
        QVERIFY(flooder.isConnected());
        // Bytes 4 to 7 hold the length with the lowest byte first, so setting byte 4 to 0x01 and
        // byte 6 to 0x10 gives 0x00100001 = 1048577.
        QByteArray header = packCopyData(CopyDataCommandLine, {});
        header[4] = '\x01'; // 1 MiB + 1: longer than any command line
        header[6] = '\x10';
        // Just 100 bytes follow the header, so the sender must be dropped because of the announced
        // length, without waiting for that much data to arrive.
        QVERIFY(flooder.send(header + QByteArray(100, 'x')));
        QTRY_VERIFY(flooder.poll());
        QVERIFY(flooder.received().isEmpty());

        // A new peer is served as usual, so dropping the first one did not stop the listener.
        RawPeer next(first.serverName());
        QVERIFY(next.isConnected());
        QVERIFY(next.send(packCopyData(CopyDataCommandLine, "/tmp/after.qvf")));
        QTRY_COMPARE(next.received(), Answer);
        QCOMPARE(received.count(), 1);
        QCOMPARE(m_window.ipcLines, QStringList{QStringLiteral("/tmp/after.qvf")});
    }

    void frameArrivingWhileTheFirstIsOpenedIsHandledAfterIt()
    {
        SingleInstance first(serverName(QStringLiteral("nested")));
        QVERIFY(first.listen());
        first.HookMainWindow();
        RawPeer peer(first.serverName());
        QVERIFY(peer.isConnected());

        // Opening a file can run a nested event loop (a message box, a slow load); the
        // sender's next frame arrives during it.
        QStringList steps;
        connect(&first, &SingleInstance::commandLineReceived, this, [&](const QString &line) {
            steps.append(QStringLiteral("open ") + line);
            if (line == QLatin1String("/tmp/one.qvf")) {
                QVERIFY(peer.send(packCopyData(CopyDataCommandLine, "/tmp/two.qvf")));
                // Gives the relay several chances to read the second frame while the handler of
                // the first is still running. If it handled that frame at once, the steps would
                // read open one, open two, done two, done one.
                for (int i = 0; i < 5; ++i)
                    QCoreApplication::processEvents();
            }
            steps.append(QStringLiteral("done ") + line);
        });
        QVERIFY(peer.send(packCopyData(CopyDataCommandLine, "/tmp/one.qvf")));
        QTRY_COMPARE(steps.size(), 4);
        QCOMPARE(steps, (QStringList{QStringLiteral("open /tmp/one.qvf"), QStringLiteral("done /tmp/one.qvf"),
                                     QStringLiteral("open /tmp/two.qvf"), QStringLiteral("done /tmp/two.qvf")}));
        // Two answers have to arrive, one for each frame.
        QTRY_COMPARE(peer.received(), Answer + Answer);
    }

    void socketFileIsForThisUserOnly()
    {
        // A folder of its own lets the listing below show exactly what listen() leaves behind.
        // QDir::System is part of the filter because sockets are not listed without it.
        QTemporaryDir folder(m_dir.filePath(QStringLiteral("modeXXXXXX")));
        QVERIFY(folder.isValid());
        const QString server = folder.filePath(QStringLiteral("qv.sock"));
        const mode_t previous = ::umask(0); // what the user's umask would leave open
        // The umask belongs to the whole process and a failing check returns early, so a guard
        // puts it back.
        const auto restore = qScopeGuard([previous] { ::umask(previous); });
        SingleInstance first(server);
        QVERIFY(first.listen());

        struct stat info{};
        // lstat() looks at the entry itself, so a symbolic link at this name would not pass for a
        // socket.
        QCOMPARE(::lstat(QFile::encodeName(server).constData(), &info), 0);
        QVERIFY(S_ISSOCK(info.st_mode));
        // 0077 covers the rights of group and others; none of these bits may be set.
        QCOMPARE(info.st_mode & 0077, mode_t(0));
        QCOMPARE(info.st_uid, ::getuid());
        // Nothing is left of the private folder it was made in; beside the socket
        // stays the lock file starters take turns on, as private.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("qv.sock"), QStringLiteral("qv.sock.lock")}));
        QCOMPARE(::lstat(QFile::encodeName(server + QStringLiteral(".lock")).constData(), &info), 0);
        QVERIFY(S_ISREG(info.st_mode));
        QCOMPARE(info.st_mode & 0077, mode_t(0));
        QCOMPARE(info.st_uid, ::getuid());
    }

    void destroyedInstanceLeavesItsSuccessorsSocketFile()
    {
        const QString server = serverName(QStringLiteral("successor"));
        // Held by pointer so that it can be destroyed in the middle of the test, while its
        // successor is listening.
        auto first = std::make_unique<SingleInstance>(server);
        QVERIFY(first->listen());
        // The name was freed meanwhile (a start that found it unanswered) and taken over.
        QVERIFY(QFile::remove(server));
        SingleInstance successor(server);
        QVERIFY(successor.listen());

        // The destructor must notice that the file at its path now belongs to another socket.
        // Removing it by name alone would leave the successor listening where nobody can find it.
        first.reset();
        QVERIFY(QFileInfo::exists(server));
        SingleInstance second(server);
        // Connecting shows that the file left in place really leads to the successor.
        QCOMPARE(second.ActivatePrevInstance(5000), 1);
    }

    void destroyedInstanceRemovesItsOwnSocketFile()
    {
        const QString server = serverName(QStringLiteral("own"));
        {
            SingleInstance first(server);
            QVERIFY(first.listen());
            QVERIFY(QFileInfo::exists(server));
        }
        QVERIFY(!QFileInfo::exists(server));
    }

    void peerOfAnotherUserIsDropped()
    {
        // Changing to another user needs root, so without it the test fails with this message
        // instead of passing untested.
        QVERIFY2(::geteuid() == 0, "needs a second user to connect: run the tests as root (./qv test does)");
        QTemporaryDir folder(m_dir.filePath(QStringLiteral("otherXXXXXX")));
        QVERIFY(folder.isValid());
        const QString server = folder.filePath(QStringLiteral("qv.sock"));
        SingleInstance first(server);
        QVERIFY(first.listen());
        first.HookMainWindow();
        QSignalSpy raised(&first, &SingleInstance::activationRequested);
        // Open the way to the socket, as a careless folder or a passed-on descriptor would.
        for (const QString &path : {m_dir.path(), folder.path()})
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0711) == 0);
        // On Linux, connecting needs write permission on the socket file. With that granted, and
        // the folders open for passage, file permissions no longer keep the other user out and the
        // instance has to turn the peer away itself.
        QVERIFY(::chmod(QFile::encodeName(server).constData(), 0666) == 0);

        // The frame and the address are prepared before the fork, so the child has little more to
        // do than make system calls on ready data.
        const QByteArray frame = packCopyData(CopyDataCommandLine, "/tmp/planted.qvf");
        sockaddr_un address;
        QVERIFY(fillAddress(server, address));
        // The other user's process: connects, sends a line, and reports through a pipe
        // whether it was answered ('A') or cut off ('C'); 'N' when it could not connect.
        // (Its exit status is no use: Qt's child-process handling may reap it first.)
        int report[2];
        // Reading must not block: this thread also serves the child's connection, and a blocking
        // read would keep the child waiting for a reply that could not come.
        QVERIFY(::pipe2(report, O_CLOEXEC | O_NONBLOCK) == 0);
        const auto closeReport = qScopeGuard([&report] {
            ::close(report[0]);
            ::close(report[1]);
        });
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child leaves through _exit() in each branch. Returning would run the rest of the
        // test a second time, and destructors in the child could remove the socket file and
        // folders the parent still uses.
        if (child == 0) {
            const auto tell = [&report](char what) {
                ::write(report[1], &what, 1);
                ::_exit(0);
            };
            // The group is changed first, because after setuid() the process no longer has the
            // right to do it. 'U' reports that the change of user failed.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                tell('U');
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
                tell('N');
            // With MSG_NOSIGNAL, sending to a closed connection gives an error instead of ending
            // the child by SIGPIPE, so it can still report 'C'.
            if (::send(fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL) != ssize_t(frame.size()))
                tell('C');
            char answer[8];
            tell(::recv(fd, answer, sizeof answer, MSG_WAITALL) > 0 ? 'A' : 'C');
        }
        char outcome = 0;
        // The waiting macro may evaluate this again after a success. Testing outcome first keeps
        // it true then, when the pipe has nothing more to read.
        const auto reported = [&] { return outcome != 0 || ::read(report[0], &outcome, 1) == 1; };
        QTRY_VERIFY_WITH_TIMEOUT(reported(), 20000);
        ::waitpid(child, nullptr, WNOHANG);
        // 'C' means that the child did connect and was cut off; 'N' or 'U' would mean that the
        // refusal was never put to the test. The next checks show that the first instance was not
        // even raised.
        QCOMPARE(outcome, 'C');
        QCOMPARE(raised.count(), 0);
        QVERIFY(m_window.ipcLines.isEmpty());
    }

    void clientGivesUpAtItsTimeouts()
    {
        const QString server = serverName(QStringLiteral("deaf"));
        // On Linux a backlog of 0 still leaves room for one waiting connection: the second
        // instance takes it, and the third finds the queue full.
        DeafListener deaf(server, 0);
        QVERIFY(deaf.isListening());
        // Taken into the backlog, never answered: the text is sent, the answer never comes.
        SingleInstance second(server);
        QCOMPARE(second.ActivatePrevInstance(5000), 1);
        constexpr int Limit = 200;
        // The bound past the limit grows with how late a plain wait of the limit wakes here.
        test::LoadScale scale;
        // Measured before the timer starts, so that it does not count towards the times checked
        // below.
        scale.timeWait(Limit);
        QElapsedTimer took;
        took.start();
        second.SendToRunningInstance(QStringLiteral("/tmp/unanswered.qvf"), Limit);
        // restart() returns the time so far and begins the measurement for the connection attempt.
        const qint64 sendTook = took.restart();
        // It waited for the answer, and gave up at its time limit.
        QVERIFY2(sendTook >= Limit - 5 && sendTook < scale.plus(Limit, 2), qPrintable(QString::number(sendTook)));
        // The backlog is full now: connecting waits for room, and not longer than asked.
        SingleInstance third(server);
        QCOMPARE(third.ActivatePrevInstance(Limit), 0);
        const qint64 connectTook = took.elapsed();
        QVERIFY2(connectTook >= Limit - 5 && connectTook < scale.plus(Limit, 2),
                 qPrintable(QString::number(connectTook)));
    }

    void frameLayout()
    {
        const QByteArray f = packCopyData(3, "ab");
        // Two little-endian fields of four bytes, the number 3 and the length 2, are followed by
        // the text without a closing NUL: 10 bytes. The literal is split because "\x00ab" would be
        // read as one long hexadecimal escape.
        QCOMPARE(f, QByteArray("\x03\x00\x00\x00\x02\x00\x00\x00" "ab", 10));
    }

    void commandLineFrames_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<bool>("leavesOut");
        // At 19 bytes the line fits, so it stays exactly as typed, with its double blank and tab.
        QTest::newRow("fits as it is") << "a.qvf  \"b c.txt\"\t/L" << 20 << QStringList{"a.qvf  \"b c.txt\"\t/L"}
                                       << false;
        QTest::newRow("exactly the limit") << "aaaa bbbb" << 9 << QStringList{"aaaa bbbb"} << false;
        // "aaaa bbbb" fills the 9 bytes. "cc" would need 3 more, and "cc dddddddd" would be 11
        // bytes long, so each of them gets its own frame.
        QTest::newRow("whole names per frame") << "aaaa bbbb cc dddddddd" << 9
                                               << QStringList{"aaaa bbbb", "cc", "dddddddd"} << false;
        QTest::newRow("quoted name kept whole") << "\"a b c\" d /L e" << 7 << QStringList{"\"a b c\"", "d /L e"}
                                                << false;
        // The text has only 4 characters, but each "ü" takes 2 bytes: 4 for the first name and 2
        // more for the blank and "x" exceed the limit of 4.
        QTest::newRow("limit counts UTF-8 bytes") << QString::fromUtf8("\xc3\xbc\xc3\xbc x") << 4
                                                  << QStringList{QString::fromUtf8("\xc3\xbc\xc3\xbc"), "x"} << false;
        // The middle name has 8 bytes and cannot fit into 5, so it is dropped, and the names
        // around it share a frame: "ab cd" is exactly 5 bytes.
        QTest::newRow("name longer than a frame left out") << "ab abcdefgh cd" << 5 << QStringList{"ab cd"} << true;
    }
    void commandLineFrames()
    {
        QFETCH(QString, line);
        QFETCH(int, limit);
        QFETCH(QStringList, frames);
        QFETCH(bool, leavesOut);
        // Expects the warning and keeps it out of the log; if it does not come, the test fails. It
        // has to be set up before the call that prints it.
        if (leavesOut)
            QTest::ignoreMessage(QtWarningMsg, "A name of 8 bytes on the command line was left out: no file has one so long");
        QStringList texts;
        for (const QByteArray &frame : CommandLineFrames(line, limit)) {
            QVERIFY(frame.size() <= limit);
            texts.append(QString::fromUtf8(frame));
        }
        QCOMPARE(texts, frames);
    }

    void lockToken_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("lock");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("upper") << "/L a.qvf" << true << QStringList{"a.qvf"};
        QTest::newRow("lower") << "/l" << true << QStringList{};
        QTest::newRow("after a file") << "a.qvf /L" << true << QStringList{"a.qvf"};
        // Quotes are taken off before the comparison, so a quoted option still counts as one.
        QTest::newRow("quoted") << "\"/L\" b.txt" << true << QStringList{"b.txt"};
        QTest::newRow("linux home path") << "/home/lisa/a.qvf" << false << QStringList{"/home/lisa/a.qvf"};
        QTest::newRow("lib folder") << "/Library/x.txt /lost+found/y" << false
                                    << QStringList{"/Library/x.txt", "/lost+found/y"};
        // Only the whole word "/L" or "/l" is the option; anything longer is a file name, which
        // matters because Linux paths begin with a slash too.
        QTest::newRow("longer option") << "/Lx" << false << QStringList{"/Lx"};
        QTest::newRow("inside quotes with blank") << "\"/l a\"" << false << QStringList{"/l a"};
        QTest::newRow("tabs") << "\t/L\ta.qvf" << true << QStringList{"a.qvf"};
        QTest::newRow("empty") << "" << false << QStringList{};
        // A quote that is never closed reaches to the end of the line.
        QTest::newRow("quotes open to the end") << "a \"b c" << false << QStringList{"a", "b c"};
        // Quotes that start inside a word keep its blanks together but remain part of the name.
        QTest::newRow("quotes inside a name") << "x\"y z\"w v" << false << QStringList{"x\"y z\"w", "v"};
    }
    void lockToken()
    {
        QFETCH(QString, line);
        QFETCH(bool, lock);
        QFETCH(QStringList, files);
        const CommandLineItems items = SplitCommandLine(line);
        QCOMPARE(items.lockOptions, lock);
        QCOMPARE(items.files, files);
    }

    void absolutePaths_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("relative") << "a.qvf" << "/w/a.qvf";
        QTest::newRow("quoted relative") << "\"b c.txt\"" << "\"/w/b c.txt\"";
        QTest::newRow("absolute stays") << "/x/y.qvf" << "/x/y.qvf";
        QTest::newRow("lock stays") << "/L" << "/L";
        QTest::newRow("dot segments") << "./s/../t.txt" << "/w/t.txt";
        // The line is rebuilt from its parts: the double blank and the tab each become one blank,
        // while the quotes stay around the name that needs them.
        QTest::newRow("several") << "a  /L\t\"/q r\"" << "/w/a /L \"/q r\"";
        QTest::newRow("empty") << "" << "";
    }
    void absolutePaths()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(MakePathsAbsolute(line, QStringLiteral("/w")), expected);
    }

    void joinQuotesBlanks()
    {
        // An empty argument becomes a pair of quotes; written as nothing, it would vanish from the
        // line.
        QCOMPARE(JoinCommandLine({QStringLiteral("a.qvf"), QStringLiteral("b c.txt"), QString()}),
                 QStringLiteral("a.qvf \"b c.txt\" \"\""));
        QCOMPARE(SplitCommandLine(JoinCommandLine({QStringLiteral("/p/b c.txt"), QStringLiteral("/p/d")})).files,
                 (QStringList{QStringLiteral("/p/b c.txt"), QStringLiteral("/p/d")}));
    }

    void serverNameIsPerUserAndFromTheTitle()
    {
        const QString name = instanceServerName(QStringLiteral("Quorvane Workstation 2.0"));
        QVERIFY(name.contains(QStringLiteral("Quorvane_Workstation_2.0")));
        // Only the file name is checked for blanks, because the folder is not derived from the
        // title.
        QVERIFY(!QFileInfo(name).fileName().contains(QLatin1Char(' ')));
        QVERIFY(instanceServerName(QStringLiteral("Other 1.0")) != name);
    }
};

int main(int argc, char **argv)
{
    // The markers are examined first, because Qt Test would reject them as unknown options. In the
    // second-start branch mid(2) removes the program name and the marker, which leaves the server
    // name in front, as runSecondStart() expects.
    if (argc >= 3 && qstrcmp(argv[1], SecondStartArg) == 0) {
        QCoreApplication app(argc, argv);
        return runSecondStart(app.arguments().mid(2));
    }
    // No application object may exist yet at this point: runFirstInstance() creates its own, and a
    // process can have only one.
    if (argc >= 3 && qstrcmp(argv[1], FirstInstanceArg) == 0)
        return runFirstInstance(argc, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    // Created after the application object and so destroyed before it, because its members may
    // still need the application.
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_single_instance.moc"
