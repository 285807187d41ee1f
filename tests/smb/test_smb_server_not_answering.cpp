// A server that stops answering costs one time limit, then fails at once until it
// answers again, and never holds the calls to another server; one that answers again
// but refuses the logon says so and is not asked again with the refused password
// (against the test's own Samba servers).

#include "load_scale.h"
#include "platform/qv_error.h"
#include "platform/smb/smb_share_backend.h"
#include "samba_server.h"
#include "smb_helper_processes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <thread>

using namespace qv;
using qv::peer::SambaServer;
using qv::test::helperProcesses;

namespace {

constexpr int LimitMs = 1500;
constexpr int ProbeLimitMs = 10000;
const QString LogonServer = QStringLiteral("LOGONS");
const QString Root = QStringLiteral("\\\\LOGONS\\$JQ\\");

// The exception's number and text, or nothing.
std::optional<std::pair<int, QString>> listError(SmbShareBackend &backend, const QString &folder)
{
    try {
        backend.list(folder);
    } catch (const QvError &e) {
        return std::pair{e.number(), e.description()};
    }
    return std::nullopt;
}

// The listing's error text, or "" when it works.
QString listErrorText(SmbShareBackend &backend, const QString &folder)
{
    const auto error = listError(backend, folder);
    return error ? error->second : QString();
}

// Failed logons of `user` the server saw (its authentication log).
int failedLogons(const SambaServer &samba, const QString &user)
{
    int count = 0;
    for (const QByteArray &line : samba.wholeLog().split('\n'))
        if (line.contains("Auth:") && line.contains("NT_STATUS_WRONG_PASSWORD")
            && line.contains("[" + user.toLatin1() + "]"))
            ++count;
    return count;
}

} // namespace

class TestSmbServerNotAnswering : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // After a time-out a connect to another, healthy server used to wait for the first
    // server's call and fail with 53; and each file of a listing waited a whole limit.
    void stoppedServerCostsOneLimitAndHoldsNoOtherServer()
    {
        SambaServer stuck;
        SambaServer healthy;
        QVERIFY2(stuck.start(), qPrintable(stuck.error()));
        QVERIFY2(healthy.start(), qPrintable(healthy.error()));
        QVERIFY(QDir().mkpath(stuck.shareFolder() + QStringLiteral("/Jobs")));
        QVERIFY(QDir().mkpath(healthy.shareFolder() + QStringLiteral("/Jobs")));
        SmbShareBackend backend([&](const QString &server) {
            const SambaServer &s = server.compare(QLatin1String("STUCK"), Qt::CaseInsensitive) == 0 ? stuck : healthy;
            return SmbLocation{s.host(), s.port()};
        });
        // While both answer, far above any logon; the connect is the plain operation the
        // limit is scaled by, so that the healthy server's logon fits in it however busy
        // the machine is.
        backend.setTimeoutMs(test::GenerousMs);
        test::LoadScale scale;
        QCOMPARE(scale.time([&] { return backend.connect(QStringLiteral("STUCK"), stuck.password(), stuck.user()); }),
                 0);
        const int limit = scale.atLeast(LimitMs, 10);
        const QString stuckJobs = QStringLiteral("\\\\STUCK\\$JQ\\Jobs");
        const QString healthyJobs = QStringLiteral("\\\\HEALTHY\\$JQ\\Jobs");
        QCOMPARE(backend.list(stuckJobs).size(), 0);

        backend.setTimeoutMs(limit);
        stuck.freeze(true);
        std::optional<std::pair<int, QString>> stuckError;
        qint64 stuckTook = 0;
        std::jthread waiting([&] {
            QElapsedTimer clock;
            clock.start();
            stuckError = listError(backend, stuckJobs);
            stuckTook = clock.elapsed();
        });
        // Meanwhile another server connects and answers within its own limit.
        QElapsedTimer clock;
        clock.start();
        const int connected = backend.connect(QStringLiteral("HEALTHY"), healthy.password(), healthy.user());
        const qint64 connectTook = clock.elapsed();
        QCOMPARE(connected, 0);
        QVERIFY2(connectTook < limit, qPrintable(QString::number(connectTook)));
        QCOMPARE(backend.list(healthyJobs).size(), 0);
        waiting.join();

        QVERIFY(stuckError);
        QCOMPARE(stuckError->first, ShareFileError::PathNotFound);
        QCOMPARE(stuckError->second, QStringLiteral("The semaphore timeout period has expired."));
        QVERIFY2(stuckTook < 3 * limit, qPrintable(QString::number(stuckTook)));

        // Known not to answer: the next calls fail at once, with the time-out's text.
        clock.restart();
        for (int i = 0; i < 20; ++i) {
            const auto again = listError(backend, stuckJobs);
            QVERIFY(again);
            QCOMPARE(again->second, QStringLiteral("The semaphore timeout period has expired."));
        }
        QVERIFY2(clock.elapsed() < limit / 2, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(backend.connect(QStringLiteral("STUCK"), stuck.password(), stuck.user()), 0); // counted, not asked

        // Answering again: a probe finds it, and calls work.
        stuck.freeze(false);
        backend.setTimeoutMs(test::GenerousMs);
        QTRY_VERIFY_WITH_TIMEOUT(!listError(backend, stuckJobs),
                                 scale.plus(5 * SmbHelperLink::ProbeIntervalMs + 2 * limit, 10));
        QCOMPARE(backend.list(healthyJobs).size(), 0);
    }

    void connectToStoppedServerFailsWithTheTimeOut()
    {
        SambaServer stuck;
        QVERIFY2(stuck.start(), qPrintable(stuck.error()));
        SmbShareBackend backend([&](const QString &) { return SmbLocation{stuck.host(), stuck.port()}; });
        // The plain operation the bounds are scaled by: a logon while the server answers.
        test::LoadScale scale;
        {
            SmbShareBackend plain([&](const QString &) { return SmbLocation{stuck.host(), stuck.port()}; });
            plain.setTimeoutMs(test::GenerousMs);
            QCOMPARE(scale.time([&] { return plain.connect(QStringLiteral("PLAIN"), stuck.password(), stuck.user()); }),
                     0);
        }
        // Above a logon (and a helper's start), as the probes that find the server again
        // use it too.
        const int limit = scale.atLeast(LimitMs, 10);
        backend.setTimeoutMs(limit);
        stuck.freeze(true);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(backend.connect(QStringLiteral("STUCK"), stuck.password(), stuck.user()),
                 ShareError::SemaphoreTimeout);
        QVERIFY2(clock.elapsed() < 3 * limit, qPrintable(QString::number(clock.elapsed())));
        clock.restart();
        QCOMPARE(backend.connect(QStringLiteral("STUCK"), stuck.password(), stuck.user()),
                 ShareError::SemaphoreTimeout);
        QVERIFY2(clock.elapsed() < limit / 2, qPrintable(QString::number(clock.elapsed())));
        stuck.freeze(false);
        backend.setTimeoutMs(test::GenerousMs);
        QTRY_COMPARE_WITH_TIMEOUT(backend.connect(QStringLiteral("STUCK"), stuck.password(), stuck.user()), 0,
                                  scale.plus(5 * SmbHelperLink::ProbeIntervalMs + 2 * limit, 10));
    }
    // A probe that found the server answering again used to install its helper (logged
    // on with the password) although the connection had ended meanwhile.
    void probeNeverInstallsAHelperForAnEndedConnection()
    {
        SambaServer samba;
        QVERIFY2(samba.start(), qPrintable(samba.error()));
        SmbShareBackend backend([&](const QString &) { return SmbLocation{samba.host(), samba.port()}; });
        // The logon is not what the row is about: far above any, and the plain operation
        // the limit is scaled by, so that the logons after the thaw fit in it too.
        backend.setTimeoutMs(test::GenerousMs);
        test::LoadScale scale;
        QCOMPARE(scale.time([&] { return backend.connect(LogonServer, samba.password(), samba.user()); }), 0);
        backend.setTimeoutMs(scale.atLeast(LimitMs, 10));
        QVERIFY(listErrorText(backend, Root).isEmpty());
        samba.freeze(true);
        auto thaw = qScopeGuard([&] { samba.freeze(false); });
        QCOMPARE(listErrorText(backend, Root), QStringLiteral("The semaphore timeout period has expired."));
        QTRY_VERIFY_WITH_TIMEOUT(helperProcesses().isEmpty(), test::GenerousMs);
        // Calls go on; one of them starts a probe, which waits for the stopped server.
        QTRY_VERIFY_WITH_TIMEOUT((listErrorText(backend, Root), !helperProcesses().isEmpty()), test::GenerousMs);
        QVERIFY(backend.disconnect(LogonServer, true));
        samba.freeze(false);
        // The probe hears the server answer; its helper ends all the same.
        QTRY_VERIFY_WITH_TIMEOUT(helperProcesses().isEmpty(), test::GenerousMs);
        QCOMPARE(backend.connectionCount(LogonServer), 0);
        // Once a probe has found the server answering, a new connection works.
        QTRY_COMPARE_WITH_TIMEOUT(backend.connect(LogonServer, samba.password(), samba.user()), 0, test::GenerousMs);
        QVERIFY(listErrorText(backend, Root).isEmpty());
    }

    // A server thawed with the account's password changed used to give "The semaphore
    // timeout period has expired." for every call, and each probe logged on again with
    // the old password (a domain that locks accounts would lock it).
    void refusedLogonAfterAnOutageSaysSoAndIsNotTriedAgain()
    {
        SambaServer samba;
        QVERIFY2(samba.start(QStringLiteral("qvsmbtest"), QStringLiteral("Secret-42"), QStringLiteral("QVTEST"),
                             QStringLiteral("$JQ"), {QStringLiteral("log level = 1 auth_audit:3")}),
                 qPrintable(samba.error()));
        const QString oldPassword = samba.password();
        SmbShareBackend backend([&](const QString &) { return SmbLocation{samba.host(), samba.port()}; });
        // Long enough for a probe's logon on a busy machine: one that ran out of time
        // could have been refused already, and would be tried again.
        backend.setTimeoutMs(ProbeLimitMs);
        QCOMPARE(backend.connect(LogonServer, oldPassword, samba.user()), 0);
        QVERIFY(listErrorText(backend, Root).isEmpty());

        samba.freeze(true);
        auto thaw = qScopeGuard([&] { samba.freeze(false); });
        QCOMPARE(listErrorText(backend, Root), QStringLiteral("The semaphore timeout period has expired."));
        const QString newPassword = QStringLiteral("Changed-44");
        QVERIFY2(samba.setAccount(samba.user(), newPassword), qPrintable(samba.error()));
        samba.freeze(false);
        QCOMPARE(failedLogons(samba, samba.user()), 0);

        // A probe finds the server answering and refusing: the calls say so.
        QTRY_COMPARE_WITH_TIMEOUT(listErrorText(backend, Root), QStringLiteral("The user name or password is incorrect."),
                                  test::GenerousMs);
        QCOMPARE(failedLogons(samba, samba.user()), 1);
        // The connection check without a password gets the refusal's code, so that the
        // password dialog opens.
        QCOMPARE(backend.connect(LogonServer, QString(), samba.user()), ShareError::LogonFailure);

        // Calls keep coming for longer than a few probes would take: none logs on again.
        const QString refused = QStringLiteral("The user name or password is incorrect.");
        QStringList otherwise;
        QElapsedTimer clock;
        clock.start();
        const auto callAgain = [&] {
            if (const QString error = listErrorText(backend, Root); error != refused)
                otherwise << error;
            return clock.elapsed() > 2 * SmbHelperLink::ProbeIntervalMs + ProbeLimitMs;
        };
        QTRY_VERIFY_WITH_TIMEOUT(callAgain(), test::GenerousMs);
        QVERIFY2(otherwise.isEmpty(), qPrintable(otherwise.join(u'\n')));
        QCOMPARE(failedLogons(samba, samba.user()), 1);

        // The password the user types is tried, and the connection works again.
        QCOMPARE(backend.connect(LogonServer, QStringLiteral("still wrong"), samba.user()), ShareError::LogonFailure);
        QCOMPARE(listErrorText(backend, Root), refused);
        QCOMPARE(backend.connect(LogonServer, newPassword, samba.user()), 0);
        QVERIFY(listErrorText(backend, Root).isEmpty());
        QCOMPARE(backend.connectionCount(LogonServer), 2);
        QCOMPARE(failedLogons(samba, samba.user()), 2);
    }
};

QTEST_MAIN(TestSmbServerNotAnswering)
#include "test_smb_server_not_answering.moc"
