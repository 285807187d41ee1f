// Programs started without waiting for them: arguments as they stand, a session of their
// own, default signal handling, collected when they end.

#include "platform/detached_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <future>

#include <sys/wait.h>
#include <unistd.h>

using namespace qv;

namespace {

// Starts the program and returns its exit code once it has ended; -1 when it did not
// start or did not end within ten seconds.
int runToEnd(const QString &program, const QStringList &arguments)
{
    auto status = std::make_shared<std::promise<int>>();
    std::future<int> ended = status->get_future();
    if (!StartDetachedProcess(program, arguments, [status](int s) { status->set_value(s); }))
        return -1;
    if (ended.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return -1;
    const int s = ended.get();
    return WIFEXITED(s) ? WEXITSTATUS(s) : -1;
}

} // namespace

class TestDetachedProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void argumentsReachTheProgramAsTheyStand()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A shell would split the name, run the command substitution and end at ';'.
        const QString name = dir.filePath(QStringLiteral("a b;$(touch x) 'c'"));
        QCOMPARE(runToEnd(QStringLiteral("/usr/bin/touch"), {name}), 0);
        QVERIFY(QFile::exists(name));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    void theChildHasASessionOfItsOwnAndDefaultSignals()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString out = dir.filePath(QStringLiteral("out"));
        const auto previous = std::signal(SIGPIPE, SIG_IGN);
        // Its process id, its session, and the signals it ignores (a hexadecimal mask).
        const int code = runToEnd(QStringLiteral("/bin/sh"),
                                  {QStringLiteral("-c"),
                                   QStringLiteral("echo $$ $(cut -d' ' -f6 /proc/$$/stat) "
                                                  "$(sed -n 's/^SigIgn:\\t//p' /proc/$$/status) > \"$0\""),
                                   out});
        std::signal(SIGPIPE, previous);
        QCOMPARE(code, 0);
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList fields = QString::fromLatin1(file.readAll()).simplified().split(QLatin1Char(' '));
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields.at(1), fields.at(0)); // the leader of its own session
        QVERIFY(fields.at(1).toLongLong() != qint64(::getsid(0)));
        bool ok = false;
        const qulonglong ignored = fields.at(2).toULongLong(&ok, 16);
        QVERIFY(ok);
        QCOMPARE(ignored & (1ULL << (SIGPIPE - 1)), 0ULL);
    }

    void aProgramThatCannotStartIsReported()
    {
        QVERIFY(!StartDetachedProcess(QStringLiteral("/nonexistent/qv-no-such-program"), {}));
    }
};

QTEST_GUILESS_MAIN(TestDetachedProcess)
#include "test_detached_process.moc"
