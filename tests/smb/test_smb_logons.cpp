// Logons to one server: two at once leave one connection that works as its own user, and
// the helper goes with the connection's end (against the test's own Samba server).

#include "platform/qv_error.h"
#include "platform/smb/smb_share_backend.h"
#include "samba_server.h"
#include "smb_helper_processes.h"

#include <QElapsedTimer>
#include <QTest>

#include <functional>
#include <latch>
#include <thread>
#include <vector>

using namespace qv;
using qv::peer::SambaServer;
using qv::test::helperProcesses;

namespace {

const QString Server = QStringLiteral("LOGONS");
const QString Root = QStringLiteral("\\\\LOGONS\\$JQ\\");
const QString SecondUser = QStringLiteral("qvsmbtest2");
const QString SecondPassword = QStringLiteral("Other-43");

// The threads a test starts, joined on every way out of it.
class Threads
{
public:
    ~Threads() { join(); }
    template<typename Work>
    void start(Work work)
    {
        m_threads.emplace_back(std::move(work));
    }
    void join()
    {
        for (std::thread &t : m_threads)
            if (t.joinable())
                t.join();
        m_threads.clear();
    }

private:
    std::vector<std::thread> m_threads;
};

// True once `holds` is, looked at every 50 ms for at most `limitMs` (each look may cost
// the server's status tool a while: it runs once per look).
bool eventually(const std::function<bool()> &holds, int limitMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!holds()) {
        if (clock.elapsed() > limitMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// The listing's error text, or "" when it works.
QString listError(SmbShareBackend &backend)
{
    try {
        backend.list(Root);
    } catch (const QvError &e) {
        return e.description();
    }
    return QString();
}

} // namespace

class TestSmbLogons : public QObject
{
    Q_OBJECT

    SambaServer m_samba;

    SmbShareBackend::LocationLookup lookup()
    {
        return [this](const QString &) { return SmbLocation{m_samba.host(), m_samba.port()}; };
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_samba.start(), qPrintable(m_samba.error()));
        QVERIFY2(m_samba.setAccount(SecondUser, SecondPassword), qPrintable(m_samba.error()));
    }

    // The right and a mistyped password at once used to leave a connection whose every
    // call failed "Path not found"; with two users the winner's connection could run
    // under the loser's account; a disconnect racing a connect likewise.
    void twoLogonsAtOnceLeaveOneConnectionOfItsOwnUser_data()
    {
        QTest::addColumn<QString>("secondUser");
        QTest::addColumn<QString>("secondPassword");
        QTest::addColumn<bool>("disconnecting"); // the second is a disconnect of a connection made before
        const QString user = QStringLiteral("qvsmbtest");
        QTest::newRow("right and wrong password") << user << "wrong" << false;
        QTest::newRow("two users") << SecondUser << SecondPassword << false;
        QTest::newRow("connect and disconnect") << user << QString() << true;
    }

    void twoLogonsAtOnceLeaveOneConnectionOfItsOwnUser()
    {
        QFETCH(QString, secondUser);
        QFETCH(QString, secondPassword);
        QFETCH(bool, disconnecting);
        SmbShareBackend backend(lookup());
        backend.setTimeoutMs(30000);
        for (int round = 0; round < 20; ++round) {
            const QString where = QStringLiteral("round %1").arg(round);
            if (disconnecting)
                QCOMPARE(backend.connect(Server, m_samba.password(), m_samba.user()), 0);
            int first = -1, second = -1;
            {
                Threads threads;
                std::latch go(2);
                threads.start([&] {
                    go.arrive_and_wait();
                    first = backend.connect(Server, m_samba.password(), m_samba.user());
                });
                threads.start([&] {
                    go.arrive_and_wait();
                    second = disconnecting ? (backend.disconnect(Server, false) ? 0 : 1)
                                           : backend.connect(Server, secondPassword, secondUser);
                });
            }
            QVERIFY2(first == 0 || second == 0, qPrintable(where));
            const QList<ShareConnection> open = backend.connections();
            QCOMPARE(open.size(), 1);
            const ShareConnection &c = open.first();
            const bool secondWon = !disconnecting && first != 0;
            const QString winner = secondWon ? secondUser : m_samba.user();
            QVERIFY2(c.user == winner, qPrintable(where + u' ' + c.user));
            if (disconnecting) {
                QCOMPARE(second, 0);
                QCOMPARE(c.count, 1);
            } else if (secondUser != m_samba.user()) {
                // One of two users: the other is refused for the conflict.
                QCOMPARE((secondWon ? first : second), ShareError::SessionCredentialConflict);
                QCOMPARE(c.count, 1);
            }
            const QString error = listError(backend);
            QVERIFY2(error.isEmpty(), qPrintable(where + u' ' + error));
            // Every session the server holds now is the winner's.
            QStringList users;
            QVERIFY2(eventually([&] {
                         users = m_samba.sessionUsers();
                         return !users.isEmpty() && users.count(winner) == users.size();
                     }),
                     qPrintable(where + u' ' + users.join(u',')));

            QVERIFY(backend.disconnect(Server, true));
            QCOMPARE(backend.connectionCount(Server), 0);
            // The helper went with the connection, and its session with it.
            QTRY_VERIFY_WITH_TIMEOUT(helperProcesses().isEmpty(), 30000);
            QVERIFY2(eventually([&] {
                         users = m_samba.sessionUsers();
                         return users.isEmpty();
                     }),
                     qPrintable(where + u' ' + users.join(u',')));
        }
    }

    // After Disconnect the helper used to go on running with a copy of the password.
    void disconnectEndsTheHelperWithThePassword()
    {
        SmbShareBackend backend(lookup());
        backend.setTimeoutMs(30000);
        QCOMPARE(backend.connect(Server, m_samba.password(), m_samba.user()), 0);
        QCOMPARE(backend.connect(Server, m_samba.password(), m_samba.user()), 0);
        QVERIFY(listError(backend).isEmpty());
        QCOMPARE(helperProcesses().size(), 1);
        QVERIFY(backend.disconnect(Server, false));
        QVERIFY(listError(backend).isEmpty());
        QCOMPARE(helperProcesses().size(), 1); // one connection is still open
        QVERIFY(backend.disconnect(Server, false));
        QTRY_VERIFY_WITH_TIMEOUT(helperProcesses().isEmpty(), 30000);
        // The next connection starts a new helper.
        QCOMPARE(backend.connect(Server, m_samba.password(), m_samba.user()), 0);
        QVERIFY(listError(backend).isEmpty());
        QVERIFY(backend.disconnect(Server, true));
        QTRY_VERIFY_WITH_TIMEOUT(helperProcesses().isEmpty(), 30000);
    }

};

QTEST_MAIN(TestSmbLogons)
#include "test_smb_logons.moc"
