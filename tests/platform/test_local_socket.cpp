/*
 * Exercises local stream sockets and lock files against the real kernel: a connection with a
 * bounded read buffer, accepting while the process has no descriptor left, and exclusive locks.
 * FileDescriptor owns what it holds, so clearing or resetting one closes it, and the tests use
 * that to free descriptors and to give up a lock. They share one temporary directory but use
 * different file names in it.
 */
#include "load_scale.h"
#include "platform/local_socket.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qv;

class TestLocalSocket : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void readLimitLeavesTheRestInTheSocket()
    {
        int pair[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair), 0);
        const FileDescriptor peer(pair[1]);
        LocalConnection connection{FileDescriptor(pair[0])};
        connection.setReadLimit(100);
        QByteArray sent;
        // A repeating alphabet makes lost or reordered bytes visible: after 60 bytes are taken,
        // the rest has to begin with 'i', since 60 % 26 is 8.
        for (int i = 0; i < 1000; ++i)
            sent += char('a' + i % 26);
        QCOMPARE(::send(peer.get(), sent.constData(), size_t(sent.size()), MSG_NOSIGNAL), ssize_t(sent.size()));

        QTRY_COMPARE(connection.received().size(), 100);
        // These rounds of the event loop give the connection the chance to read past its limit;
        // the size must still be 100 afterwards.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(connection.received().size(), 100);
        // Taking makes room, and reading goes on up to the limit.
        connection.take(60);
        // Taking 60 of 100 bytes leaves 40, so 60 more are read from the socket.
        QTRY_COMPARE(connection.received().size(), 100);
        // Without a limit the rest arrives, nothing lost, in order.
        connection.setReadLimit(-1);
        QTRY_COMPARE(connection.received().size(), sent.size() - 60);
        QCOMPARE(connection.received(), sent.mid(60));
        QVERIFY(connection.isOpen());
    }

    void acceptReportsAShortageAndLeavesTheConnectionQueued()
    {
        const QString path = m_dir.filePath(QStringLiteral("accept.sock"));
        std::optional<LocalListener> listener = listenLocal(path);
        QVERIFY(listener);
        // The kernel completes the connection while it waits in the listener's queue, so the
        // client is valid before anything is accepted.
        const FileDescriptor client = connectLocal(path, QDeadlineTimer(5000));
        QVERIFY(client.isValid());

        rlimit previous{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &previous), 0);
        std::vector<FileDescriptor> fillers;
        // The limit holds for the whole process, so it has to be restored even when a check
        // returns early. Being declared last, the guard runs before `fillers` and `previous` go
        // away.
        const auto restore = qScopeGuard([&] {
            fillers.clear();
            ::setrlimit(RLIMIT_NOFILE, &previous);
        });
        rlimit low = previous;
        // Lowering the soft limit alone lets the old value be set again without privileges.
        low.rlim_cur = 64;
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
        for (int fd = ::dup(STDERR_FILENO); fd >= 0; fd = ::dup(STDERR_FILENO))
            fillers.emplace_back(fd);
        // errno still belongs to the dup that ended the loop; a call placed in between could
        // overwrite it.
        QCOMPARE(errno, EMFILE);

        int error = 0;
        QVERIFY(!acceptLocal(listener->fd.get(), &error).isValid());
        QCOMPARE(error, EMFILE);
        fillers.clear();
        // Still there once descriptors are free; then none is left, which is no failure.
        QVERIFY(acceptLocal(listener->fd.get(), &error).isValid());
        QCOMPARE(error, 0);
        QVERIFY(!acceptLocal(listener->fd.get(), &error).isValid());
        QCOMPARE(error, 0);
    }

    void lockIsExclusiveUntilClosedAndPrivate()
    {
        const QString path = m_dir.filePath(QStringLiteral("held.lock"));
        FileDescriptor first = lockExclusive(path, QDeadlineTimer(5000));
        QVERIFY(first.isValid());
        struct stat info{};
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));

        constexpr int Limit = 200;
        // The bound past the limit grows with how late a plain wait of the limit wakes here.
        test::LoadScale scale;
        scale.timeWait(Limit);
        QElapsedTimer took;
        took.start();
        // The second attempt comes from the same process, so the lock has to exclude other
        // openings of the file and not just other processes.
        QVERIFY(!lockExclusive(path, QDeadlineTimer(Limit)).isValid());
        const qint64 waited = took.elapsed();
        QVERIFY2(waited >= Limit - 5 && waited < scale.plus(Limit, 2), qPrintable(QString::number(waited)));

        // Closing the descriptor releases the lock, and a deadline of 0 is then enough to take it.
        first.reset();
        QVERIFY(lockExclusive(path, QDeadlineTimer(0)).isValid());
    }

    void lockFollowsNoSymbolicLink()
    {
        const QString target = m_dir.filePath(QStringLiteral("elsewhere"));
        const QString path = m_dir.filePath(QStringLiteral("linked.lock"));
        // The link's target does not exist. Opening through the link with creation would make that
        // file, which the last check rules out.
        QVERIFY(QFile::link(target, path));
        QVERIFY(!lockExclusive(path, QDeadlineTimer(0)).isValid());
        QVERIFY(!QFileInfo::exists(target));
    }
};

QTEST_GUILESS_MAIN(TestLocalSocket)
#include "test_local_socket.moc"
