/*
 * Runs the logon check against a simulated server and pins down what the caller gets back, what
 * the user is told and which files change hands. A check writes a request into `$InQ`, then polls
 * `$JobR` for the answer once per wait; the simulated server moves on only when ticked, so the
 * number of waits shows exactly when an answer was taken. A test that installs its own wait
 * callback must tick the server in it. When the named server is this computer and its server
 * object can be made, the check goes to that object and writes no file.
 */
#include "core/text_scramblers.h"
#include "platform/ansi_codec.h"
#include "server_link/credential_exchange.h"
#include "server_link_fixture.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace qv;

namespace {

// Encodes the text in the ANSI code page before scrambling, because the scrambler works on bytes.
// Mode "E" is undone by mode "D", as the request test shows when it reads the password back.
QByteArray scrambled(const QString &plain)
{
    return ScrambleText(AnsiCodec::instance().encode(plain), u"E");
}

// Queue root handed to the checks that go through files; the local-server tests pass the fixture's
// own queue root instead.
const QString Root = QStringLiteral("D:\\QUORVANE\\JQ\\");
// The request in `$InQ` has the same stem with the ending .urf, and its last field carries this
// name to tell the server where to answer.
const QString ResponseName = QStringLiteral("CORP-WS1-ANNA.urr");

// User and domain appear exactly as given to the check, so an empty domain leaves the text ending
// in "Domain: ".
QString deniedText(const QString &user, const QString &domain)
{
    return QStringLiteral("The password you specified is incorrect or your account is inactive.\n\n"
                          "See your network administrator for your password or to activate your account.\n\n"
                          "User: ") +
           user + QStringLiteral("\n\nDomain: ") + domain;
}

// The 30 seconds are 30 polls of 1000 ms each, which noAnswerTimesOutAfterThirtyPolls counts.
const QString TimeoutText =
    QStringLiteral("There has been no response from the Quorvane Server in 30 seconds.\n\nPlease try again later.");

} // namespace

class TestCredentialExchange : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ServerLinkFixture> f;

    // Tests also write to this path themselves, to play an answer that the simulated server would
    // not give.
    QString responsePath() const { return f->srvFolder() + QStringLiteral("/$JobR/") + ResponseName; }
    QString requestPath() const { return f->srvFolder() + QStringLiteral("/$InQ/CORP-WS1-ANNA.urf"); }

    // Returns what CheckCredentials returns: 1 for granted, 0 for refused, timed out or failed.
    // The reason for a 0 can be told only from the recorded prompts.
    int check(const QString &user, const QString &password, const QString &domain)
    {
        return CheckCredentials(user, scrambled(password), domain, QStringLiteral("SRV"), Root);
    }

private Q_SLOTS:
    // Every test runs on the mapped folders and again with the share reached only
    // through the backend's file calls, as a share over the network is.
    void initTestCase_data() { test::addShareAccessRows(); }

    // ANNA is an active account in CORP; OTTO is inactive and has no domain, so even his correct
    // password must be refused.
    void init()
    {
        f = std::make_unique<test::ServerLinkFixture>();
        f->server->addAccount({QStringLiteral("ANNA"), QStringLiteral("CORP"), QStringLiteral("secret"), true});
        f->server->addAccount({QStringLiteral("OTTO"), QString(), QStringLiteral("pw"), false});
    }
    // Destroys the fixture before the next init builds another. Assignment alone would construct
    // the new one while the old one still lived.
    void cleanup() { f.reset(); }

    void grantedAfterOneSecond()
    {
        QByteArray request;
        QFile::Permissions permissions;
        // The request is copied before the tick, because the server may take the file away as soon
        // as it runs. The isEmpty test keeps the first copy if there are more waits.
        f->waiter.onWait = [&](int, int) {
            if (request.isEmpty()) {
                request = test::readAll(requestPath());
                permissions = QFile::permissions(requestPath());
            }
            f->server->tick();
        };
        QCOMPARE(check(QStringLiteral("ANNA"), QStringLiteral("secret"), QStringLiteral("CORP")), 1);
        // One wait of 1000 ms: the answer written during the first tick is found right after that
        // wait.
        QCOMPARE(f->waiter.waits(), 1);
        QCOMPARE(f->waiter.totalMilliseconds(), 1000);
        QVERIFY(f->prompts.messages().isEmpty());
        QVERIFY(!QFile::exists(responsePath())); // read and deleted

        // The request: five quoted fields, the password only in its hex-scrambled form.
        QVERIFY(request.endsWith("\"CORP\",\"CORP-WS1-ANNA.urr\"\r\n"));
        QVERIFY(request.startsWith("\"CREDENTIALS\",\"ANNA\",\""));
        QVERIFY(!request.contains("secret"));
        const QStringList fields = peer::SimServer::parseRecord(QString::fromLatin1(request));
        QCOMPARE(fields.size(), 5);
        // 80 hex digits are 40 bytes, although the password has only six characters.
        QCOMPARE(fields[2].size(), 80);
        QCOMPARE(ScrambleText(HexDecode(fields[2]), u"D"), QByteArray("secret"));
        QVERIFY(permissions.testFlag(QFile::ReadOwner));
        // The mask test fails if even one of the four group or other bits is set, so the request
        // is readable and writable by its owner alone.
        QVERIFY(!(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
    }

    // The mode travels as an int and is cast back in the test. The marker domain row gives the
    // right password but is refused, since ANNA's account belongs to CORP. The last row shows that
    // the word is compared with case: "granted" is shown as a server message and does not let the
    // user in.
    void refusalsAndServerMessages_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const int judge = int(peer::AnswerPlan::Mode::Judge);
        const int textMode = int(peer::AnswerPlan::Mode::Text);
        QTest::newRow("wrong password") << "ANNA" << "guess" << "CORP" << judge << "" << deniedText("ANNA", "CORP");
        QTest::newRow("inactive, empty domain") << "OTTO" << "pw" << "" << judge << "" << deniedText("OTTO", "");
        QTest::newRow("marker domain") << "ANNA" << "secret" << "$LOCALS$" << judge << ""
                                       << deniedText("ANNA", "$LOCALS$");
        QTest::newRow("server message") << "ANNA" << "secret" << "CORP" << textMode
                                        << "Account locked until 18:00." << "Account locked until 18:00.";
        QTest::newRow("lower-case granted") << "ANNA" << "secret" << "CORP" << textMode << "granted" << "granted";
    }

    void refusalsAndServerMessages()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, domain);
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // The 0 is the delay in ticks, so the answer is there after the first wait.
        f->server->setAnswerPlan({peer::AnswerPlan::Mode(mode), text, 0});
        QCOMPARE(check(user, password, domain), 0);
        // Compares the whole list, so a second prompt would fail the test as well as a wrong text.
        QCOMPARE(f->prompts.messageTexts(), QStringList{message});
        QCOMPARE(f->prompts.messages().first().icon, MsgIcon::Exclamation);
        QVERIFY(!QFile::exists(responsePath()));
    }

    // The simulated server stays silent and the test writes the answer itself during the second
    // wait. The word without quotes must count just like the quoted form.
    void bareGrantedIsAccepted()
    {
        f->server->setAnswerPlan({peer::AnswerPlan::Mode::None, {}, 0});
        f->waiter.onWait = [&](int n, int) {
            f->server->tick();
            if (n == 2)
                test::writeAll(responsePath(), QByteArrayLiteral("Granted\r\n"));
        };
        QCOMPARE(check(QStringLiteral("ANNA"), QStringLiteral("secret"), QStringLiteral("CORP")), 1);
        QCOMPARE(f->waiter.waits(), 2);
    }

    // With no answer file at all, the check gives up after 30 x 1000 ms = 30000 ms and shows one
    // message.
    void noAnswerTimesOutAfterThirtyPolls()
    {
        f->server->setAnswerPlan({peer::AnswerPlan::Mode::None, {}, 0});
        QCOMPARE(check(QStringLiteral("ANNA"), QStringLiteral("secret"), QStringLiteral("CORP")), 0);
        QCOMPARE(f->waiter.waits(), 30);
        QCOMPARE(f->waiter.totalMilliseconds(), 30000);
        QCOMPARE(f->prompts.messageTexts(), QStringList{TimeoutText});
    }

    void lateAnswerWithinTheDeadlineIsTaken()
    {
        f->server->setAnswerPlan({peer::AnswerPlan::Mode::Judge, {}, 12});
        QCOMPARE(check(QStringLiteral("ANNA"), QStringLiteral("secret"), QStringLiteral("CORP")), 1);
        // A delay of 12 ticks puts the answer into the 13th wait, one more than the delay, well
        // before the 30th.
        QCOMPARE(f->waiter.waits(), 13);
    }

    // An empty file is there from the first tick, yet polling goes on, since the server may still
    // fill it. Only after wait 30 does it become an error, with an empty description between the
    // two blanks, and the file is removed.
    void emptyAnswerIsAnErrorOnlyAtTheDeadline()
    {
        f->server->setAnswerPlan({peer::AnswerPlan::Mode::Empty, {}, 0});
        QCOMPARE(check(QStringLiteral("ANNA"), QStringLiteral("secret"), QStringLiteral("CORP")), 0);
        QCOMPARE(f->waiter.waits(), 30);
        QCOMPARE(f->prompts.messageTexts(), QStringList{QStringLiteral("Error:  (0)")});
        QVERIFY(!QFile::exists(responsePath()));
    }

    void emptyAnswerThenRealAnswer()
    {
        // A server that creates its answer file first and fills it later is waited for.
        f->server->setAnswerPlan({peer::AnswerPlan::Mode::None, {}, 0});
        // The file appears empty at wait 1 and is filled at wait 4, so the check must end at wait
        // 4 and not fail at the first sight of it.
        f->waiter.onWait = [&](int n, int) {
            f->server->tick();
            if (n == 1)
                test::writeAll(responsePath(), QByteArray());
            if (n == 4)
                test::writeAll(responsePath(), QByteArrayLiteral("\"Granted\"\r\n"));
        };
        QCOMPARE(check(QStringLiteral("ANNA"), QStringLiteral("secret"), QStringLiteral("CORP")), 1);
        QCOMPARE(f->waiter.waits(), 4);
    }

    // In the silent row nothing but the old file could grant the logon, so a timeout proves that
    // it was not read. In the refusing row the new answer must win over it.
    void staleAnswerIsNeverTaken_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("message");
        QTest::newRow("server refuses") << int(peer::AnswerPlan::Mode::Deny) << deniedText("ANNA", "CORP");
        QTest::newRow("server silent") << int(peer::AnswerPlan::Mode::None) << TimeoutText;
    }

    void staleAnswerIsNeverTaken()
    {
        QFETCH(int, mode);
        QFETCH(QString, message);
        // Left by an earlier check whose answer came after it had given up.
        QVERIFY(test::writeAll(responsePath(), QByteArrayLiteral("\"Granted\"\r\n")));
        f->server->setAnswerPlan({peer::AnswerPlan::Mode(mode), {}, 0});
        QCOMPARE(check(QStringLiteral("ANNA"), QStringLiteral("guess"), QStringLiteral("CORP")), 0);
        QCOMPARE(f->prompts.messageTexts(), QStringList{message});
    }

    // The first tick leaves only an opening quote and four letters; the rest follows 5 ticks
    // later, hence 6 waits. An opening quote without its closing one marks an answer that is still
    // being written.
    void halfWrittenAnswerIsNotFinal()
    {
        f->server->setAnswerPlan({peer::AnswerPlan::Mode::HalfWritten, {}, 5});
        QByteArray seenHalf;
        f->waiter.onWait = [&](int, int) {
            f->server->tick();
            // Keeps the first content seen, so the finished answer does not replace the half one.
            if (seenHalf.isEmpty())
                seenHalf = test::readAll(responsePath());
        };
        QCOMPARE(check(QStringLiteral("ANNA"), QStringLiteral("secret"), QStringLiteral("CORP")), 1);
        QCOMPARE(seenHalf, QByteArrayLiteral("\"Gran"));
        QCOMPARE(f->waiter.waits(), 6);
        QVERIFY(f->prompts.messages().isEmpty());
    }

    // The delay of 100 ticks lies beyond the 30 polls. Unlike an empty answer, a half-written one
    // ends in the plain timeout message.
    void answerStillHalfWrittenAtTheDeadlineIsNoAnswer()
    {
        f->server->setAnswerPlan({peer::AnswerPlan::Mode::HalfWritten, {}, 100});
        QCOMPARE(check(QStringLiteral("ANNA"), QStringLiteral("secret"), QStringLiteral("CORP")), 0);
        QCOMPARE(f->prompts.messageTexts(), QStringList{TimeoutText});
    }

    // A regular file takes the place of the `$InQ` folder, so no request can be created below it,
    // whatever rights the user running the test has. The check reports this at once: no wait takes
    // place.
    void unwritableQueueGivesError75WithHint()
    {
        QVERIFY(QDir(f->srvFolder() + QStringLiteral("/$InQ")).removeRecursively());
        QVERIFY(test::writeAll(f->srvFolder() + QStringLiteral("/$InQ"), QByteArrayLiteral("x")));
        QCOMPARE(check(QStringLiteral("ANNA"), QStringLiteral("secret"), QStringLiteral("CORP")), 0);
        QCOMPARE(f->waiter.waits(), 0);
        QCOMPARE(f->prompts.messageTexts(),
                 QStringList{QStringLiteral("Error: Path/File access error (75)\r\n\r\n"
                                            "Please check '$JQ' server share write permissions.")});
    }

    // The same two failures give CheckCredentials the texts "Error:  (0)" and the error 75 with
    // its share hint; CheckServerCredentials has its own wording for both.
    void submissionCheckWordsItsErrorsDifferently_data()
    {
        QTest::addColumn<bool>("unwritable");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty answer") << false
                                      << "Unknown error has occurred while validating credentials.";
        QTest::newRow("unwritable queue") << true
                                          << "Unknown error has occurred while validating credentials.\n\n"
                                             "Path/File access error";
    }

    void submissionCheckWordsItsErrorsDifferently()
    {
        QFETCH(bool, unwritable);
        QFETCH(QString, message);
        // Matters only for the empty-answer row; in the other the request is not written, so the
        // server has nothing to answer.
        f->server->setAnswerPlan({peer::AnswerPlan::Mode::Empty, {}, 0});
        if (unwritable) {
            QVERIFY(QDir(f->srvFolder() + QStringLiteral("/$InQ")).removeRecursively());
            QVERIFY(test::writeAll(f->srvFolder() + QStringLiteral("/$InQ"), QByteArrayLiteral("x")));
        }
        QCOMPARE(CheckServerCredentials(QStringLiteral("ANNA"), scrambled(QStringLiteral("secret")),
                                        QStringLiteral("CORP"), QStringLiteral("SRV"), Root),
                 0);
        QCOMPARE(f->prompts.messageTexts(), QStringList{message});
        QCOMPARE(f->prompts.messages().first().icon, MsgIcon::Exclamation);
    }

    // A grant is silent here too: the result is 1 and no prompt appears.
    void submissionCheckGrants()
    {
        QCOMPARE(CheckServerCredentials(QStringLiteral("ANNA"), scrambled(QStringLiteral("secret")),
                                        QStringLiteral("CORP"), QStringLiteral("SRV"), Root),
                 1);
        QVERIFY(f->prompts.messages().isEmpty());
    }

    void localServerGetsThePlainPasswordAndNoFile_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("result");
        QTest::newRow("granted") << "secret" << 1;
        QTest::newRow("denied") << "guess" << 0;
    }

    // The server is named "ws1" in lower case and must still be recognized as this computer. The
    // object receives the password unscrambled, so the check has to undo the scrambling first.
    void localServerGetsThePlainPasswordAndNoFile()
    {
        QFETCH(QString, password);
        QFETCH(int, result);
        auto state = std::make_shared<peer::FakeLocalServerState>();
        // A plain pointer into the fixture; the state must not be used after cleanup has destroyed
        // the server.
        state->server = f->server.get();
        peer::FakeLocalServerRegistration registration(state);

        QCOMPARE(CheckCredentials(QStringLiteral("ANNA"), scrambled(password), QStringLiteral("CORP"),
                                  QStringLiteral("ws1"), f->server->localQueueRoot()),
                 result);
        QCOMPARE(state->calls, QStringList{QStringLiteral("ValidateCredentials ANNA|") + password +
                                           QStringLiteral("|CORP|CORP-WS1-ANNA")});
        QCOMPARE(state->alive, 0); // released
        // No wait and an empty `$InQ` together show that the file exchange was not touched.
        QCOMPARE(f->waiter.waits(), 0);
        QVERIFY(QDir(f->srvFolder() + QStringLiteral("/$InQ")).entryList(QDir::Files).isEmpty());
        QCOMPARE(f->prompts.messageTexts(),
                 result ? QStringList() : QStringList{deniedText(QStringLiteral("ANNA"), QStringLiteral("CORP"))});
    }

    void localServerThatCannotBeMadeFallsBackToFiles()
    {
        // This computer without its server object: the message, then the file exchange
        // through the queue root itself.
        f->shareMap.insert(QStringLiteral("WS1"), f->srvFolder());
        QCOMPARE(CheckCredentials(QStringLiteral("ANNA"), scrambled(QStringLiteral("secret")), QStringLiteral("CORP"),
                                  QStringLiteral("WS1"), f->server->localQueueRoot()),
                 1);
        // The one message is the notice about the missing object; the grant that follows through
        // the files adds none.
        QCOMPARE(f->prompts.messages().size(), 1);
        QVERIFY(f->prompts.messageTexts().first().startsWith(QStringLiteral("Local Quorvane Server Is Unavailable.\n\n")));
    }
};

// Needs no display, as the guiless main runs on QCoreApplication. The .moc include is required
// because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestCredentialExchange)
#include "test_credential_exchange.moc"
