// A server that stops answering costs one time limit, then fails at once until it
// answers again, and never holds the calls to another server (against the test's own
// Samba servers).

#include "load_scale.h"
#include "platform/qv_error.h"
#include "platform/smb/smb_share_backend.h"
#include "samba_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <thread>

using namespace qv;
using qv::peer::SambaServer;

namespace {

constexpr int LimitMs = 1500;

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
};

QTEST_MAIN(TestSmbServerNotAnswering)
#include "test_smb_server_not_answering.moc"
