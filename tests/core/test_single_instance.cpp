#include "core/ports/main_window_port.h"
#include "core/single_instance.h"
#include "recording_main_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace qv;

namespace {

// The same test binary started again plays the other process.
const char *const SecondStartArg = "--qv-second-start";
const char *const FirstInstanceArg = "--qv-first-instance";

// Exit codes of the second-start helper.
enum { HandedOver = 10, NoInstance = 11 };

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

    QString serverName(const QString &tag) const { return m_dir.filePath(QStringLiteral("qv-%1.sock").arg(tag)); }

    // Starts the second process and waits until it ends.
    int secondStart(const QString &server, const QStringList &args, const QString &workingDir)
    {
        QProcess p;
        p.setWorkingDirectory(workingDir);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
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
    void init() { m_window.ipcLines.clear(); }

    void secondStartHandsItsLineToTheFirstAndEnds()
    {
        SingleInstance first(serverName(QStringLiteral("handoff")));
        QVERIFY(first.listen());
        first.HookMainWindow();
        QSignalSpy raised(&first, &SingleInstance::activationRequested);

        const QString a = m_dir.filePath(QStringLiteral("a.qvf"));
        const QString b = m_dir.filePath(QStringLiteral("b c.txt"));
        QCOMPARE(secondStart(first.serverName(), {a, b}, m_dir.path()), int(HandedOver));
        // The sender waited for the answer, so the line is here already.
        QCOMPARE(m_window.ipcLines, QStringList{a + QStringLiteral(" \"") + b + QLatin1Char('"')});
        QCOMPARE(raised.count(), 1);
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

    void staleSocketOfAKilledFirstInstanceIsRecovered()
    {
        const QString server = serverName(QStringLiteral("stale"));
        QProcess killed;
        QSignalSpy ready(&killed, &QProcess::readyReadStandardOutput);
        killed.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(FirstInstanceArg), server});
        QVERIFY(killed.waitForStarted(10000));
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
        QCOMPARE(received.count(), 1);
        QCOMPARE(m_window.ipcLines, QStringList{QStringLiteral("/tmp/x.qvf")});
        // Each frame is answered once it was handled.
        QTRY_VERIFY(sender.bytesAvailable() >= 16 || sender.waitForReadyRead(100));
    }

    void frameLayout()
    {
        const QByteArray f = packCopyData(3, "ab");
        QCOMPARE(f, QByteArray("\x03\x00\x00\x00\x02\x00\x00\x00" "ab", 10));
    }

    void lockToken_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("lock");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("upper") << "/L a.qvf" << true << QStringList{"a.qvf"};
        QTest::newRow("lower") << "/l" << true << QStringList{};
        QTest::newRow("after a file") << "a.qvf /L" << true << QStringList{"a.qvf"};
        QTest::newRow("quoted") << "\"/L\" b.txt" << true << QStringList{"b.txt"};
        QTest::newRow("linux home path") << "/home/lisa/a.qvf" << false << QStringList{"/home/lisa/a.qvf"};
        QTest::newRow("lib folder") << "/Library/x.txt /lost+found/y" << false
                                    << QStringList{"/Library/x.txt", "/lost+found/y"};
        QTest::newRow("longer option") << "/Lx" << false << QStringList{"/Lx"};
        QTest::newRow("inside quotes with blank") << "\"/l a\"" << false << QStringList{"/l a"};
        QTest::newRow("tabs") << "\t/L\ta.qvf" << true << QStringList{"a.qvf"};
        QTest::newRow("empty") << "" << false << QStringList{};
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
        QCOMPARE(JoinCommandLine({QStringLiteral("a.qvf"), QStringLiteral("b c.txt"), QString()}),
                 QStringLiteral("a.qvf \"b c.txt\" \"\""));
        QCOMPARE(SplitCommandLine(JoinCommandLine({QStringLiteral("/p/b c.txt"), QStringLiteral("/p/d")})).files,
                 (QStringList{QStringLiteral("/p/b c.txt"), QStringLiteral("/p/d")}));
    }

    void serverNameIsPerUserAndFromTheTitle()
    {
        const QString name = instanceServerName(QStringLiteral("Quorvane Workstation 2.0"));
        QVERIFY(name.contains(QStringLiteral("Quorvane_Workstation_2.0")));
        QVERIFY(!QFileInfo(name).fileName().contains(QLatin1Char(' ')));
        QVERIFY(instanceServerName(QStringLiteral("Other 1.0")) != name);
    }
};

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], SecondStartArg) == 0) {
        QCoreApplication app(argc, argv);
        return runSecondStart(app.arguments().mid(2));
    }
    if (argc >= 3 && qstrcmp(argv[1], FirstInstanceArg) == 0)
        return runFirstInstance(argc, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_single_instance.moc"
