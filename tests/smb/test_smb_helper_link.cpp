// The program's end of the SMB helpers against the test's own Samba servers: an answer
// that has arrived is never thrown away, a slow server that keeps moving bytes is not
// declared dead, a helper never outlives the program, and every read and write of the
// link is bounded and checked.

#include "load_scale.h"
#include "platform/qv_error.h"
#include "platform/smb/smb_share_backend.h"
#include "samba_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qv;
using qv::peer::SambaServer;

namespace {

// The calls' limit on a quiet machine; the tests use it grown with a logon timed on this
// machine (m_limitMs).
constexpr int LimitMs = 1500;
// The largest report the report viewer accepts (MaxReportBytes of the job monitor).
constexpr qint64 LargestReport = qint64(512) << 20;

const QString Healthy = QStringLiteral("HEALTHY");
const QString Frozen = QStringLiteral("FROZEN");

QString healthyPath(const QString &inside)
{
    return QStringLiteral("\\\\HEALTHY\\$JQ\\") + inside;
}

QByteArray payload(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) % 251);
    return bytes;
}

QByteArray readLocal(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeLocal(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

SmbHelperLink::Program faulty(const QStringList &fault)
{
    return {QStringLiteral(QV_FAULTY_SMB_HELPER), fault};
}

// The helper processes `parent` has started (alive or not yet collected).
QList<pid_t> helpersOf(pid_t parent)
{
    QList<pid_t> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        const QByteArray stat = readLocal(QStringLiteral("/proc/%1/stat").arg(pid));
        // "pid (name) state ppid ..."; the name may hold spaces, the last ')' ends it.
        const qsizetype close = stat.lastIndexOf(')');
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() < 2 || fields[1].toInt() != parent || fields[0] == "Z")
            continue;
        if (stat.contains("(qvsmbhelper"))
            found.append(pid);
    }
    return found;
}

// The exception's text, or nothing when the call worked.
template<typename Call>
std::optional<QString> failureOf(Call call)
{
    try {
        call();
    } catch (const QvError &e) {
        return e.description();
    }
    return std::nullopt;
}

// Counts the descriptors this process holds.
int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

} // namespace

class TestSmbHelperLink : public QObject
{
    Q_OBJECT

    SambaServer m_healthy;
    SambaServer m_frozen;
    QTemporaryDir m_local;
    int m_limitMs = LimitMs;

    QString healthyFolder() const { return m_healthy.shareFolder() + QStringLiteral("/Link"); }

    SmbShareBackend::LocationLookup lookup()
    {
        return [this](const QString &server) {
            const SambaServer &s = server.compare(Frozen, Qt::CaseInsensitive) == 0 ? m_frozen : m_healthy;
            return SmbLocation{s.host(), s.port()};
        };
    }

    // Connected to the healthy server, with `limitMs` (the tests' limit unless given) for
    // the calls after the logon: the logon itself is not what a row is about.
    std::unique_ptr<SmbShareBackend> connected(const SmbHelperLink::Program &helper = {}, int limitMs = 0)
    {
        auto backend = std::make_unique<SmbShareBackend>(lookup(), helper);
        backend->setTimeoutMs(test::GenerousMs);
        const int code = backend->connect(Healthy, m_healthy.password(), m_healthy.user());
        if (code != 0)
            qWarning("connect failed with %d: %s", code, qPrintable(backend->connectFailure(Healthy)));
        backend->setTimeoutMs(limitMs > 0 ? limitMs : m_limitMs);
        return code == 0 ? std::move(backend) : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_healthy.start(), qPrintable(m_healthy.error()));
        QVERIFY2(m_frozen.start(), qPrintable(m_frozen.error()));
        QVERIFY(QDir().mkpath(m_frozen.shareFolder() + QStringLiteral("/Jobs")));
        // Helpers whose program is killed are left to this process, which collects them.
        QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        // The limit grows with how long a logon takes here: a healthy server that is only
        // slow because the machine is busy never reaches it. Four logons, not more: the rows
        // wait some thirty limits in all, within the test's own time limit.
        test::LoadScale scale;
        SmbShareBackend timed(lookup());
        timed.setTimeoutMs(test::GenerousMs);
        QCOMPARE(scale.time([&] { return timed.connect(Healthy, m_healthy.password(), m_healthy.user()); }), 0);
        m_limitMs = scale.atLeast(LimitMs, 4);
    }

    void init()
    {
        QDir(healthyFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(healthyFolder()));
    }

    // A handler run inside a call's wait that took longer than the limit (another
    // server's call that hangs, a slow handler) made the call kill a helper whose reply
    // had already arrived: the upload or the queued task was in place, the caller was
    // told it timed out, and the healthy server was marked not answering.
    void answerThatArrivedDuringALongHandlerIsKept_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("handlerPercent"); // the handler's wait, in percent of the call's limit
        QTest::addColumn<bool>("answerAfter");   // the healthy server answers once the handler is done
        for (const char *call : {"writeAtomically", "copyIn", "renameNoReplace"}) {
            const QString name = QString::fromLatin1(call);
            QTest::newRow(qPrintable(name + QStringLiteral(", handler calls a frozen server"))) << name << 100 << false;
            QTest::newRow(qPrintable(name + QStringLiteral(", handler waits 1.5 limits"))) << name << 150 << false;
            QTest::newRow(qPrintable(name + QStringLiteral(", handler waits 1.5 limits, answer after it")))
                << name << 150 << true;
        }
    }

    void answerThatArrivedDuringALongHandlerIsKept()
    {
        QFETCH(QString, call);
        QFETCH(int, handlerPercent);
        QFETCH(bool, answerAfter);
        // The healthy server's renames wait for the handler (DIR/go): its call is then
        // surely waiting for the reply when the handler runs.
        QTemporaryDir hold;
        auto backend = connected(faulty({QStringLiteral("rename-held"), hold.path()}));
        QVERIFY(backend);
        // The handler's call goes to a server that hangs: with the call's own backend
        // (the same limit), or one whose limit is 1.5 times as long.
        std::unique_ptr<SmbShareBackend> own;
        SmbShareBackend *other = backend.get();
        if (handlerPercent != 100) {
            own = std::make_unique<SmbShareBackend>(lookup());
            other = own.get();
        }
        const int handlerLimit = m_limitMs * handlerPercent / 100;
        other->setTimeoutMs(test::GenerousMs);
        QCOMPARE(other->connect(Frozen, m_frozen.password(), m_frozen.user()), 0);
        const QString frozenJobs = QStringLiteral("\\\\FROZEN\\$JQ\\Jobs");
        QCOMPARE(other->list(frozenJobs).size(), 0); // connected before it stops
        other->setTimeoutMs(handlerLimit);
        m_frozen.freeze(true);
        auto thaw = qScopeGuard([this] { m_frozen.freeze(false); });

        const QByteArray bytes = payload(4 * 1024 * 1024 + 17);
        const QString source = m_local.filePath(QStringLiteral("source.bin"));
        QVERIFY(writeLocal(source, bytes));
        QVERIFY(writeLocal(healthyFolder() + QStringLiteral("/request.tmp"), bytes));

        bool handled = false;
        std::optional<QString> handlerError;
        qint64 handlerTook = 0;
        QTimer poller;
        poller.setInterval(0);
        QObject::connect(&poller, &QTimer::timeout, this, [&] {
            if (handled || !QFile::exists(hold.filePath(QStringLiteral("renaming"))))
                return;
            handled = true;
            poller.stop();
            // The healthy server goes on and answers while this handler waits, or after.
            const auto goOn = [&] { QFile(hold.filePath(QStringLiteral("go"))).open(QIODevice::WriteOnly); };
            if (!answerAfter)
                goOn();
            QElapsedTimer clock;
            clock.start();
            handlerError = failureOf([&] { other->list(frozenJobs); });
            handlerTook = clock.elapsed();
            if (answerAfter)
                goOn();
        });
        poller.start();

        std::optional<QString> error;
        QString finalName = QStringLiteral("task.cfg");
        if (call == QLatin1String("writeAtomically")) {
            error = failureOf([&] {
                backend->writeAtomically(healthyPath(QStringLiteral("Link\\task.cfg")), bytes, ShareFileAccess::Shared);
            });
        } else if (call == QLatin1String("copyIn")) {
            error = failureOf([&] { backend->copyIn(source, healthyPath(QStringLiteral("Link\\task.cfg"))); });
        } else {
            finalName = QStringLiteral("request.hld");
            const auto result = backend->renameNoReplace(healthyPath(QStringLiteral("Link\\request.tmp")),
                                                         healthyPath(QStringLiteral("Link\\request.hld")));
            if (result.status != NoReplaceRenameResult::Status::Renamed)
                error = result.description;
        }
        QVERIFY2(handled, "the handler did not run while the call waited");
        QVERIFY2(handlerError && handlerError->contains(QLatin1String("semaphore timeout")),
                 qPrintable(handlerError.value_or(QStringLiteral("the frozen server answered"))));
        QVERIFY2(handlerTook >= handlerLimit,
                 qPrintable(QStringLiteral("the handler took only %1 ms").arg(handlerTook)));
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        QCOMPARE(readLocal(healthyFolder() + u'/' + finalName), bytes);
        // The healthy server still counts as answering: its next calls work.
        QVERIFY(!backend->list(healthyPath(QStringLiteral("Link"))).isEmpty());
        QVERIFY(backend->stat(healthyPath(QStringLiteral("Link\\") + finalName)));
    }

    // Reads and listings told the program nothing while they moved bytes: a large report
    // on a slow link timed out and took the server away for everyone.
    void slowServerThatKeepsMovingBytesIsNotDeclaredDead_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("read") << "read";
        QTest::newRow("list") << "list";
        QTest::newRow("copyIn") << "copyIn";
    }

    void slowServerThatKeepsMovingBytesIsNotDeclaredDead()
    {
        QFETCH(QString, call);
        // The slow helper takes a sixth of the limit per MiB and a sixtieth per entry:
        // each call below takes more than three limits, all the while moving bytes.
        const int Limit = m_limitMs * 8 / 5;
        auto backend = connected(faulty({QStringLiteral("slow"), QString::number(Limit / 6)}), Limit);
        QVERIFY(backend);
        const QByteArray bytes = payload(20 * 1024 * 1024);
        QElapsedTimer clock;
        if (call == QLatin1String("read")) {
            QVERIFY(writeLocal(healthyFolder() + QStringLiteral("/big.log"), bytes));
            clock.start();
            QByteArray got;
            const auto error =
                failureOf([&] { got = backend->read(healthyPath(QStringLiteral("Link\\big.log")), 0, bytes.size() + 1); });
            QVERIFY2(!error, qPrintable(error.value_or(QString())));
            QVERIFY2(got == bytes, qPrintable(QStringLiteral("%1 of %2 bytes").arg(got.size()).arg(bytes.size())));
        } else if (call == QLatin1String("list")) {
            for (int i = 0; i < 200; ++i)
                QVERIFY(writeLocal(healthyFolder() + QStringLiteral("/job%1").arg(i), "x"));
            clock.start();
            QList<ShareEntry> entries;
            const auto error = failureOf([&] { entries = backend->list(healthyPath(QStringLiteral("Link"))); });
            QVERIFY2(!error, qPrintable(error.value_or(QString())));
            QCOMPARE(entries.size(), 200);
        } else {
            const QString source = m_local.filePath(QStringLiteral("slow.bin"));
            QVERIFY(writeLocal(source, bytes));
            clock.start();
            const auto error = failureOf([&] { backend->copyIn(source, healthyPath(QStringLiteral("Link\\slow.bin"))); });
            QVERIFY2(!error, qPrintable(error.value_or(QString())));
            QCOMPARE(readLocal(healthyFolder() + QStringLiteral("/slow.bin")), bytes);
        }
        QVERIFY2(clock.elapsed() >= 3 * Limit, qPrintable(QStringLiteral("only %1 ms").arg(clock.elapsed())));
        QVERIFY(backend->stat(healthyPath(QStringLiteral("Link"))));
    }

    // The reply's framing pushed a report of the largest size the viewer accepts over
    // the helper's largest frame: it could not be read at all.
    void largestReportCanBeRead()
    {
        auto backend = connected({}, 30000);
        QVERIFY(backend);
        QFile sparse(healthyFolder() + QStringLiteral("/largest.log"));
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        QVERIFY(sparse.resize(LargestReport));
        QVERIFY(sparse.seek(LargestReport - 4));
        QCOMPARE(sparse.write("end\n"), 4);
        sparse.close();
        QByteArray got;
        const auto error =
            failureOf([&] { got = backend->read(healthyPath(QStringLiteral("Link\\largest.log")), 0, LargestReport); });
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        QCOMPARE(got.size(), LargestReport);
        QVERIFY(got.endsWith("end\n"));
        QCOMPARE(got.count('\0'), LargestReport - 4);
    }

    // A helper that had died while idle failed the next call ("ended unexpectedly")
    // although nothing had been sent to it.
    void helperDeadWhileIdleIsReplacedForTheNextCall()
    {
        const QList<pid_t> earlier = helpersOf(::getpid()); // of earlier tests, on their way out
        auto backend = connected();
        QVERIFY(backend);
        QVERIFY(writeLocal(healthyFolder() + QStringLiteral("/a"), "a"));
        QCOMPARE(backend->list(healthyPath(QStringLiteral("Link"))).size(), 1);
        QList<pid_t> helpers = helpersOf(::getpid());
        helpers.removeIf([&](pid_t p) { return earlier.contains(p); });
        QCOMPARE(helpers.size(), 1);
        QCOMPARE(::kill(helpers.first(), SIGKILL), 0);
        int status = 0;
        QCOMPARE(::waitpid(helpers.first(), &status, 0), helpers.first());

        const auto error = failureOf([&] { QCOMPARE(backend->list(healthyPath(QStringLiteral("Link"))).size(), 1); });
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
    }

    // Calls queued behind one whose helper died failed with it, though the helper had
    // never begun them.
    void callQueuedBehindADyingOneRunsOnTheNextHelper()
    {
        auto backend = connected(faulty({QStringLiteral("dies-queued")}));
        QVERIFY(backend);
        QVERIFY(writeLocal(healthyFolder() + QStringLiteral("/a"), "a"));
        QVERIFY(writeLocal(healthyFolder() + QStringLiteral("/b"), "b"));
        std::optional<QString> queuedError = QStringLiteral("the queued call did not run");
        QList<ShareEntry> queued;
        // Runs inside the first call's wait: its request queues behind the dying one.
        QTimer::singleShot(0, this, [&] {
            queuedError = failureOf([&] { queued = backend->list(healthyPath(QStringLiteral("Link"))); });
        });
        QVERIFY(!backend->stat(healthyPath(QStringLiteral("Link\\die-here"))));
        QVERIFY2(!queuedError, qPrintable(queuedError.value_or(QString())));
        QCOMPARE(queued.size(), 2);
    }

    // A reply that started and then stopped arriving held the call past its limit (the
    // body was read without one).
    void replyThatStopsHalfwayEndsWithinTheLimit()
    {
        auto backend = connected(faulty({QStringLiteral("half-reply")}));
        QVERIFY(backend);
        // The bound past the limit grows with how late a plain wait of the limit wakes here.
        test::LoadScale scale;
        scale.timeWait(m_limitMs);
        QElapsedTimer clock;
        clock.start();
        const auto error = failureOf([&] { backend->list(healthyPath(QStringLiteral("Link"))); });
        const qint64 took = clock.elapsed();
        QVERIFY(error);
        QVERIFY2(error->contains(QLatin1String("semaphore timeout")), qPrintable(*error));
        QVERIFY2(took < scale.plus(m_limitMs, 2), qPrintable(QString::number(took)));
    }

    // An empty or cut reply was read as a success (a rename's status read as 0,
    // "renamed").
    void garbledOrEmptyReplyIsAFailure_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("call");
        for (const char *fault : {"garbled", "empty-reply"})
            for (const char *call : {"stat", "list", "read", "renameNoReplace", "writeAtomically"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(fault), QLatin1String(call))))
                    << QString::fromLatin1(fault) << QString::fromLatin1(call);
    }

    void garbledOrEmptyReplyIsAFailure()
    {
        QFETCH(QString, fault);
        QFETCH(QString, call);
        auto backend = connected(faulty({fault}));
        QVERIFY(backend);
        const QString path = healthyPath(QStringLiteral("Link\\a"));
        bool failed = false;
        QString message;
        if (call == QLatin1String("stat")) {
            failed = !backend->stat(path);
        } else if (call == QLatin1String("list")) {
            const auto error = failureOf([&] { backend->list(healthyPath(QStringLiteral("Link"))); });
            failed = error.has_value();
            message = error.value_or(QString());
        } else if (call == QLatin1String("read")) {
            const auto error = failureOf([&] { backend->read(path, 0, 100); });
            failed = error.has_value();
            message = error.value_or(QString());
        } else if (call == QLatin1String("renameNoReplace")) {
            const auto result = backend->renameNoReplace(path, healthyPath(QStringLiteral("Link\\b")));
            failed = result.status == NoReplaceRenameResult::Status::Failed;
            message = result.description;
        } else {
            const auto error =
                failureOf([&] { backend->writeAtomically(path, "bytes", ShareFileAccess::Shared); });
            failed = error.has_value();
            message = error.value_or(QString());
        }
        QVERIFY2(failed, "a reply that could not be read was taken for a success");
        if (call != QLatin1String("stat") && call != QLatin1String("writeAtomically"))
            QCOMPARE(message, QStringLiteral("The SMB helper's reply could not be read."));
    }

    // A helper of another version beside the program was asked in a language it does
    // not speak.
    void helperOfAnotherProtocolVersionIsRefused()
    {
        SmbShareBackend backend(lookup(), faulty({QStringLiteral("version")}));
        backend.setTimeoutMs(test::GenerousMs);
        QCOMPARE(backend.connect(Healthy, m_healthy.password(), m_healthy.user()), ShareError::ExtendedError);
        QCOMPARE(backend.connectFailure(Healthy),
                 QStringLiteral("The SMB helper %1 speaks version %2 of its protocol, but this program speaks "
                                "version %3: install the helper that came with the program.")
                     .arg(QStringLiteral(QV_FAULTY_SMB_HELPER))
                     .arg(smbhelper::ProtocolVersion + 1)
                     .arg(smbhelper::ProtocolVersion));
    }

    // Descriptors beyond the first that came with a frame stayed open for good, and a
    // frame whose descriptors did not fit was read as whole.
    void extraDescriptorsOfAFrameAreClosed_data()
    {
        QTest::addColumn<int>("sent");
        QTest::addColumn<bool>("read");
        QTest::newRow("one") << 1 << true;
        QTest::newRow("three") << 3 << true;
        QTest::newRow("more than fit") << 40 << false;
    }

    void extraDescriptorsOfAFrameAreClosed()
    {
        QFETCH(int, sent);
        QFETCH(bool, read);
        int pair[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        auto closePair = qScopeGuard([&] {
            ::close(pair[0]);
            ::close(pair[1]);
        });
        const int before = openDescriptors();
        {
            // A frame as the peer would send it, with `sent` copies of one descriptor.
            const quint32 header[3] = {0, 7, quint32(smbhelper::FrameKind::Reply)};
            iovec iov = {const_cast<quint32 *>(header), sizeof header};
            std::vector<int> fds(size_t(sent), pair[1]);
            std::vector<char> control(CMSG_SPACE(sizeof(int) * fds.size()));
            msghdr msg = {};
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = control.data();
            msg.msg_controllen = control.size();
            cmsghdr *c = CMSG_FIRSTHDR(&msg);
            c->cmsg_level = SOL_SOCKET;
            c->cmsg_type = SCM_RIGHTS;
            c->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
            std::memcpy(CMSG_DATA(c), fds.data(), sizeof(int) * fds.size());
            QCOMPARE(::sendmsg(pair[1], &msg, 0), ssize_t(sizeof header));
        }
        smbhelper::Frame frame;
        const smbhelper::Transfer t = smbhelper::readFrame(pair[0], &frame, 1000);
        QCOMPARE(t == smbhelper::Transfer::Done, read);
        if (read) {
            QCOMPARE(frame.id, 7u);
            QVERIFY(frame.fd >= 0);
            ::close(frame.fd);
        } else {
            QCOMPARE(frame.fd, -1);
        }
        QCOMPARE(openDescriptors(), before);
    }

    // A program killed in the middle of an upload left its helper running: it renamed
    // the whole file into place seconds later, holding the password meanwhile.
    void helperEndsWithTheProgramAndRenamesNothing()
    {
        const QByteArray bytes = payload(24 * 1024 * 1024);
        const QString source = m_local.filePath(QStringLiteral("killed.bin"));
        QVERIFY(writeLocal(source, bytes));

        // A plain start and end of a process, measured here, scales the bound.
        QElapsedTimer plain;
        plain.start();
        QProcess once;
        once.start(QStringLiteral("/bin/true"), {});
        QVERIFY(once.waitForFinished(30000));
        const qint64 bound = std::max<qint64>(1000, 20 * plain.elapsed());

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--upload-child"), m_healthy.host(), QString::number(m_healthy.port()),
                       m_healthy.user(), m_healthy.password(), source});
        QVERIFY(program.waitForStarted(30000));
        auto end = qScopeGuard([&] {
            program.kill();
            program.waitForFinished(30000);
        });
        const pid_t pid = pid_t(program.processId());
        // Mid-upload: the temporary is on the share and growing.
        const auto temporaryGrows = [&] {
            const QFileInfoList temps =
                QDir(healthyFolder()).entryInfoList({QStringLiteral("~qv*.tmp")}, QDir::Files | QDir::Hidden);
            return !temps.isEmpty() && temps.first().size() > 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(temporaryGrows(), 30000);
        const QList<pid_t> helpers = helpersOf(pid);
        QVERIFY(!helpers.isEmpty());

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(::kill(pid, SIGKILL), 0);
        QVERIFY(program.waitForFinished(30000));
        // Left to this process (a subreaper): collected here once they end.
        const auto running = [&] {
            return std::count_if(helpers.begin(), helpers.end(), [](pid_t h) {
                int status = 0;
                const pid_t got = ::waitpid(h, &status, WNOHANG);
                return got == 0; // still running
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(running() == 0, int(bound));
        const qint64 took = clock.elapsed();
        QVERIFY2(took <= bound, qPrintable(QStringLiteral("%1 ms, bound %2 ms").arg(took).arg(bound)));
        QVERIFY2(!QFile::exists(healthyFolder() + QStringLiteral("/killed.bin")), "the upload took effect");

        // The program had written down its upload's names before it began: the next
        // start's first working call to that server removes what the helper left.
        const auto next = connected();
        QVERIFY(next);
        QVERIFY(next->stat(healthyPath(QStringLiteral("Link"))));
        const QStringList left = QDir(healthyFolder()).entryList({QStringLiteral("~qv*")}, QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
        QVERIFY(!QFile::exists(healthyFolder() + QStringLiteral("/killed.bin")));
    }
};

namespace {

// The program the test kills: uploads `source` with the slow helper to the server at
// host:port, "\\HEALTHY\$JQ\Link\killed.bin".
int uploadChild(const QStringList &args)
{
    if (args.size() < 5)
        return 2;
    const SmbLocation at{args[0], args[1].toInt()};
    SmbShareBackend backend([at](const QString &) { return at; }, faulty({QStringLiteral("slow")}));
    backend.setTimeoutMs(30000);
    if (backend.connect(Healthy, args[3], args[2]) != 0)
        return 3;
    try {
        backend.copyIn(args[4], healthyPath(QStringLiteral("Link\\killed.bin")));
    } catch (const QvError &) {
        return 4;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--upload-child") == 0) {
        QStringList args;
        for (int i = 2; i < argc; ++i)
            args.append(QString::fromLocal8Bit(argv[i]));
        return uploadChild(args);
    }
    QCoreApplication app(argc, argv);
    TestSmbHelperLink test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_smb_helper_link.moc"
