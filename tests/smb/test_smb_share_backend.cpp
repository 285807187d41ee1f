// The SMB backend against a real Samba server of the test's own on the loopback
// interface (tests/peer/samba_share.sh; needs root, as ./qv test runs).

#include "load_scale.h"
#include "platform/qv_error.h"
#include "platform/smb/smb_share_backend.h"
#include "samba_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qv;
using qv::peer::SambaServer;

namespace {

// A made-up server name: lookup() turns it into the host and port of m_samba, so nothing has to
// resolve it.
const QString Server = QStringLiteral("SMBTEST");
// Ends with a backslash, so a test appends a share-relative name directly: Root +
// "Read\digits.txt" names the same file as local("Read/digits.txt").
const QString Root = QStringLiteral("\\\\SMBTEST\\$JQ\\");

// Puts a file straight onto the disk, past the SMB client, creating its parent folders first. It
// has to return void because QVERIFY2 expands to a plain return; a failed open is recorded as a
// test failure, but that return leaves only this helper.
void writeLocal(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    // The bytes are flushed when `f` is destroyed at the end of the function, so the file is
    // complete before the caller asks the server for it.
    f.write(bytes);
}

// Reads past the SMB client, to check what really arrived on disk. A file that cannot be opened
// gives "<missing>", which a comparison tells apart from an empty file.
QByteArray readLocal(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Runs the call and gives the number of the QvError it threw, or 0 when it threw nothing. Other
// exception types pass through.
int errorNumber(const std::function<void()> &call)
{
    try {
        call();
    } catch (const QvError &e) {
        return e.number();
    }
    return 0;
}

} // namespace

// The tests share one server and one connected backend, and each works mostly in a share folder
// named after its subject, so that files left by one do not disturb another. Tests that count
// connections from zero, or that need a server to hang, make a backend of their own.
class TestSmbShareBackend : public QObject
{
    Q_OBJECT

    SambaServer m_samba;
    SambaServer m_otherShare; // a server whose only share is not the queue's
    // A port on which the tests start nothing; a connection to it stands for a machine without an
    // SMB server. It is 0 until initTestCase() picks one.
    quint16 m_closedPort = 0;
    // Connected to Server once in initTestCase(). A test that changes its connection count must
    // bring it back to 1, as the later tests go on using that connection.
    std::unique_ptr<SmbShareBackend> m_backend;

    // Maps server names to test servers, ignoring case. Every name but the two special ones goes
    // to m_samba, so OTHERNAME and NOTCONNECTED reach a working server too. Hosts and ports are
    // read when the function is called, not when it is made; it keeps `this`, so it must not
    // outlive the test object.
    SmbShareBackend::LocationLookup lookup()
    {
        return [this](const QString &server) {
            if (server.compare(QLatin1String("NOSHARE"), Qt::CaseInsensitive) == 0)
                return SmbLocation{m_otherShare.host(), m_otherShare.port()};
            if (server.compare(QLatin1String("NOBODY"), Qt::CaseInsensitive) == 0)
                return SmbLocation{QStringLiteral("127.0.0.1"), m_closedPort};
            return SmbLocation{m_samba.host(), m_samba.port()};
        };
    }

    // The path on disk of a share-relative name, written with forward slashes: the server's side
    // of what Root + name is for the client.
    QString local(const QString &relative) const { return m_samba.shareFolder() + u'/' + relative; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_samba.start(), qPrintable(m_samba.error()));
        // Same account, password and domain as m_samba, so that a logon here succeeds and only the
        // absent share can make the connect fail.
        QVERIFY2(m_otherShare.start(m_samba.user(), m_samba.password(), m_samba.domain(), QStringLiteral("OTHER")),
                 qPrintable(m_otherShare.error()));
        // Picked once both servers are running, so neither of them can take the port afterwards.
        m_closedPort = SambaServer::freePort();
        m_backend = std::make_unique<SmbShareBackend>(lookup());
        m_backend->setTimeoutMs(test::GenerousMs);
        // The connection most of the tests below run on. On failure the message carries the error
        // code followed by the server's log.
        const int connected = m_backend->connect(Server, m_samba.password(), m_samba.user());
        QVERIFY2(connected == 0, qPrintable(QString::number(connected) + m_samba.log()));
    }

    // Ends the shared backend while both servers are still up; they go later, with the test
    // object.
    void cleanupTestCase() { m_backend.reset(); }

    void connectTellsTheLogonErrorsApart_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("expected");
        // The account is spelled out in these rows, so it must match what m_samba.start() sets up
        // when called without arguments; otherwise the rows that expect 0 fail.
        const QString user = QStringLiteral("qvsmbtest");
        QTest::newRow("right password") << "OTHERNAME" << user << "Secret-42" << 0;
        // The domain may come before the user with a backslash or after it with an @; both must
        // log on to the same account as the bare name.
        QTest::newRow("domain\\user form") << "OTHERNAME" << "QVTEST\\qvsmbtest" << "Secret-42" << 0;
        QTest::newRow("user@domain form") << "OTHERNAME" << "qvsmbtest@QVTEST" << "Secret-42" << 0;
        QTest::newRow("wrong password") << "OTHERNAME" << user << "wrong" << ShareError::LogonFailure;
        // An unknown user gets the same code as a wrong password.
        QTest::newRow("unknown user") << "OTHERNAME" << "nobodyhere" << "Secret-42" << ShareError::LogonFailure;
        // This row and the next both give BadNetPath, by different ways: here the address is known
        // but the port is closed, there the name itself leads nowhere.
        QTest::newRow("nobody listens") << "NOBODY" << user << "Secret-42" << ShareError::BadNetPath;
        // The .invalid ending is reserved and never resolves, so the row does not depend on the
        // network the test runs in.
        QTest::newRow("name that does not resolve") << "no-such-host.invalid" << user << "Secret-42"
                                                    << ShareError::BadNetPath;
        QTest::newRow("server without the share") << "NOSHARE" << user << "Secret-42" << ShareError::BadNetName;
    }

    void connectTellsTheLogonErrorsApart()
    {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, expected);
        // A fresh backend for each row, so that the connection held by m_backend neither adds to
        // the counts nor causes a credential conflict. For the unresolvable name the lookup passes
        // the name through as the host, leaving the resolving to the backend.
        SmbShareBackend backend([this, server](const QString &name) {
            if (server == QLatin1String("no-such-host.invalid"))
                return SmbLocation{name, 0};
            return lookup()(name);
        });
        backend.setTimeoutMs(test::GenerousMs);
        QCOMPARE(backend.connect(server, password, user), expected);
        // A refused connect must leave nothing counted.
        QCOMPARE(backend.connectionCount(server), expected == 0 ? 1 : 0);
        if (expected == 0) {
            QCOMPARE(backend.connections().size(), 1);
            QCOMPARE(backend.connections().first().location,
                     QStringLiteral("smb://127.0.0.1:%1/$JQ").arg(m_samba.port()));
            QVERIFY(backend.disconnect(server, false));
            QCOMPARE(backend.connectionCount(server), 0);
            // Without a connection stat() answers with nothing; an exception here would fail the
            // row.
            QVERIFY(!backend.stat(QStringLiteral("\\\\%1\\$JQ\\").arg(server)));
        }
    }

    // Needs the count of 1 left by initTestCase() and restores it: the refused connect adds
    // nothing, the same user's second connect makes 2, and one disconnect without force brings it
    // back to 1.
    void secondUserOnAConnectedServerIsRefused()
    {
        // The password is wrong as well, yet the answer is the conflict and not a logon failure: a
        // second user is turned down because of the first.
        QCOMPARE(m_backend->connect(Server, QStringLiteral("x"), QStringLiteral("OTHER\\someone")),
                 ShareError::SessionCredentialConflict);
        QCOMPARE(m_backend->connect(Server, m_samba.password(), m_samba.user()), 0);
        QCOMPARE(m_backend->connectionCount(Server), 2);
        QVERIFY(m_backend->disconnect(Server, false));
        QCOMPARE(m_backend->connectionCount(Server), 1);
    }

    void listGivesNamesKindsSizesAndTimes()
    {
        writeLocal(local(QStringLiteral("Listed/a.txt")), "hello");
        writeLocal(local(QStringLiteral("Listed/Sub/b.txt")), "");
        const QDateTime written = QFileInfo(local(QStringLiteral("Listed/a.txt"))).lastModified().toUTC();
        // Asked for in lower case although the folder is "Listed", since names on the share are
        // matched without regard to case.
        QList<ShareEntry> entries = m_backend->list(Root + QStringLiteral("listed"));
        // The test does not rely on the order of a listing. Sorting by name puts "Sub" before
        // "a.txt", because upper-case letters compare lower.
        std::sort(entries.begin(), entries.end(), [](const ShareEntry &a, const ShareEntry &b) { return a.name < b.name; });
        // Two entries only: neither "." and ".." nor the file inside Sub may show up.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].name, QStringLiteral("Sub"));
        QCOMPARE(entries[0].kind, ShareEntry::Kind::Folder);
        QCOMPARE(entries[1].name, QStringLiteral("a.txt"));
        QCOMPARE(entries[1].kind, ShareEntry::Kind::File);
        QCOMPARE(entries[1].size, 5);
        // Allows two seconds either way between the listed time and the one on disk.
        QVERIFY2(std::abs(entries[1].modified.secsTo(written)) <= 2, qPrintable(entries[1].modified.toString()));

        QCOMPARE(errorNumber([&] { m_backend->list(Root + QStringLiteral("NoSuchFolder")); }),
                 ShareFileError::PathNotFound);
        // The lookup would send this name to the running server; it fails because nobody connected
        // under that name.
        QCOMPARE(errorNumber([&] { m_backend->list(QStringLiteral("\\\\NOTCONNECTED\\$JQ\\")); }),
                 ShareFileError::PathNotFound);
    }

    void statTellsFilesFoldersAndMissing()
    {
        writeLocal(local(QStringLiteral("Stat/f.bin")), "1234");
        const auto file = m_backend->stat(Root + QStringLiteral("STAT\\F.BIN"));
        QVERIFY(file);
        QCOMPARE(file->kind, ShareEntry::Kind::File);
        QCOMPARE(file->size, 4);
        // A trailing backslash on a folder's path is accepted.
        const auto folder = m_backend->stat(Root + QStringLiteral("Stat\\"));
        QVERIFY(folder);
        QCOMPARE(folder->kind, ShareEntry::Kind::Folder);
        QVERIFY(!m_backend->stat(Root + QStringLiteral("Stat\\none")));
        // Taken literally this path leads back to the existing folder Stat, yet it must give
        // nothing: ".." in a path is not followed.
        QVERIFY(!m_backend->stat(Root + QStringLiteral("Stat\\..\\Stat")));
    }

    void readKeepsToItsBounds_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("whole") << qint64(0) << qint64(100) << QByteArray("0123456789");
        QTest::newRow("head") << qint64(0) << qint64(3) << QByteArray("012");
        QTest::newRow("range") << qint64(4) << qint64(3) << QByteArray("456");
        // Asks for 100 bytes from offset 7 of a 10-byte file and gets the 3 that are there.
        QTest::newRow("tail") << qint64(7) << qint64(100) << QByteArray("789");
        // An offset beyond the end gives an empty result, not an error.
        QTest::newRow("past the end") << qint64(20) << qint64(5) << QByteArray();
        QTest::newRow("nothing asked") << qint64(0) << qint64(0) << QByteArray();
    }

    void readKeepsToItsBounds()
    {
        QFETCH(qint64, offset);
        QFETCH(qint64, maxBytes);
        QFETCH(QByteArray, expected);
        writeLocal(local(QStringLiteral("Read/digits.txt")), "0123456789");
        QCOMPARE(m_backend->read(Root + QStringLiteral("Read\\digits.txt"), offset, maxBytes), expected);
    }

    // A missing file and a folder read as a file give different numbers, and a missing file
    // differs from the PathNotFound that list() gives for a missing folder.
    void readOfMissingOrFolderFails()
    {
        QDir().mkpath(local(QStringLiteral("Read/Folder")));
        QCOMPARE(errorNumber([&] { m_backend->read(Root + QStringLiteral("Read\\none.txt"), 0, 10); }),
                 ShareFileError::FileNotFound);
        QCOMPARE(errorNumber([&] { m_backend->read(Root + QStringLiteral("Read\\Folder"), 0, 10); }),
                 ShareFileError::PathFileAccessError);
    }

    // Files read together come back in the order asked, each whole up to the limit, and
    // nothing for one that is missing or a folder; more files than go in one exchange
    // with the helper, and a file beyond the first read's size, come whole too.
    void readEachGivesEveryFileInOrder()
    {
        QDir().mkpath(local(QStringLiteral("Each/Folder")));
        // 204803 bytes: below the 1 MiB limit of the first readEach() call, so it must come whole
        // there.
        const QByteArray large(200 * 1024 + 3, 'L');
        writeLocal(local(QStringLiteral("Each/large.txt")), large);
        QStringList paths;
        QList<std::optional<QByteArray>> expected;
        for (int i = 0; i < 150; ++i) {
            const QString name = QStringLiteral("job%1.pmi").arg(i);
            // True for i = 7, 57 and 107: three names that are never created, spread among the
            // others, so that a skipped entry would shift everything after it.
            if (i % 50 == 7) {
                paths << Root + QStringLiteral("Each\\none%1.pmi").arg(i);
                expected << std::nullopt;
                continue;
            }
            // Each file holds its own number, so a result in the wrong place shows in the
            // comparison.
            writeLocal(local(QStringLiteral("Each/") + name), QByteArray::number(i));
            paths << Root + QStringLiteral("Each\\") + name;
            expected << QByteArray::number(i);
        }
        // The large file is asked for twice and must be given twice: repeated paths are not
        // merged.
        paths << Root + QStringLiteral("Each\\Folder") << Root + QStringLiteral("Each\\large.txt")
              << Root + QStringLiteral("Each\\large.txt");
        expected << std::nullopt << large << large;
        QCOMPARE(m_backend->readEach(paths, 1 << 20), expected);
        // The limit holds for each file.
        QCOMPARE(m_backend->readEach({Root + QStringLiteral("Each\\large.txt")}, 10),
                 QList<std::optional<QByteArray>>{large.left(10)});
        QCOMPARE(m_backend->readEach({}, 10), QList<std::optional<QByteArray>>{});
    }

    void writeAtomicallyLeavesOnlyTheWholeFile()
    {
        QDir().mkpath(local(QStringLiteral("Write")));
        const QString path = Root + QStringLiteral("Write\\task.urf");
        m_backend->writeAtomically(path, "first version", ShareFileAccess::Shared);
        QCOMPARE(readLocal(local(QStringLiteral("Write/task.urf"))), QByteArray("first version"));
        // An odd size, 3145745 bytes, so whatever even block size is used the last block is a
        // short one. Written over the first version, it also covers replacing an existing file.
        const QByteArray big(3 * 1024 * 1024 + 17, 'x');
        m_backend->writeAtomically(path, big, ShareFileAccess::OwnerOnly);
        QCOMPARE(readLocal(local(QStringLiteral("Write/task.urf"))), big);
        // Hidden files are listed too, so a temporary file left under a dot name would be noticed.
        QCOMPARE(QDir(local(QStringLiteral("Write"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("task.urf")});
        // A missing folder gives PathFileAccessError here, whereas copyIn() gives PathNotFound for
        // the same case.
        QCOMPARE(errorNumber([&] { m_backend->writeAtomically(Root + QStringLiteral("NoFolder\\x.urf"), "x",
                                                              ShareFileAccess::Shared); }),
                 ShareFileError::PathFileAccessError);
    }

    void renameNoReplaceNeverReplacesATakenName()
    {
        writeLocal(local(QStringLiteral("Rename/new.tmp")), "mine");
        writeLocal(local(QStringLiteral("Rename/taken.tsk")), "theirs");
        // The target differs from the taken name only in case. On a case-sensitive disk the two
        // could exist side by side, so the name must count as taken by the share's rules.
        auto result = m_backend->renameNoReplace(Root + QStringLiteral("Rename\\new.tmp"),
                                                 Root + QStringLiteral("Rename\\TAKEN.tsk"));
        QCOMPARE(result.status, NoReplaceRenameResult::Status::NameTaken);
        QCOMPARE(readLocal(local(QStringLiteral("Rename/taken.tsk"))), QByteArray("theirs"));
        QCOMPARE(readLocal(local(QStringLiteral("Rename/new.tmp"))), QByteArray("mine"));

        // The same source again: the refusal before left it in place and usable.
        result = m_backend->renameNoReplace(Root + QStringLiteral("Rename\\new.tmp"),
                                            Root + QStringLiteral("Rename\\free.tsk"));
        QCOMPARE(result.status, NoReplaceRenameResult::Status::Renamed);
        QCOMPARE(readLocal(local(QStringLiteral("Rename/free.tsk"))), QByteArray("mine"));
        QVERIFY(!QFile::exists(local(QStringLiteral("Rename/new.tmp"))));

        // A missing source is reported through the status, not by an exception.
        result = m_backend->renameNoReplace(Root + QStringLiteral("Rename\\gone.tmp"),
                                            Root + QStringLiteral("Rename\\other.tsk"));
        QCOMPARE(result.status, NoReplaceRenameResult::Status::Failed);
    }

    void copyInCopiesALocalFile()
    {
        QTemporaryDir here;
        const QString source = here.filePath(QStringLiteral("source.dat"));
        QByteArray bytes;
        // 251 is prime, so the pattern does not line up with power-of-two blocks: the byte at
        // 65536 is 25, not 0. A block that was swapped or repeated would therefore show.
        for (int i = 0; i < 300000; ++i)
            bytes += char(i % 251);
        writeLocal(source, bytes);
        QDir().mkpath(local(QStringLiteral("Copy")));
        m_backend->copyIn(source, Root + QStringLiteral("Copy\\target.dat"));
        QCOMPARE(readLocal(local(QStringLiteral("Copy/target.dat"))), bytes);
        // Only the target itself, with hidden files counted: no temporary stays behind.
        QCOMPARE(QDir(local(QStringLiteral("Copy"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
        QCOMPARE(errorNumber([&] { m_backend->copyIn(here.filePath(QStringLiteral("none")),
                                                     Root + QStringLiteral("Copy\\x.dat")); }),
                 ShareFileError::FileNotFound);
        QCOMPARE(errorNumber([&] { m_backend->copyIn(source, Root + QStringLiteral("NoFolder\\x.dat")); }),
                 ShareFileError::PathNotFound);
    }

    void removeDeletesAndToleratesMissing()
    {
        writeLocal(local(QStringLiteral("Remove/x.req")), "x");
        QVERIFY(m_backend->remove(Root + QStringLiteral("Remove\\x.req")));
        QVERIFY(!QFile::exists(local(QStringLiteral("Remove/x.req"))));
        // The file is already gone, and that counts as success, so a caller may remove twice.
        QVERIFY(m_backend->remove(Root + QStringLiteral("Remove\\x.req")));
    }

    void makeFolderCreatesOnceAndNeedsTheParent()
    {
        m_backend->makeFolder(Root + QStringLiteral("Made"));
        QVERIFY(QFileInfo(local(QStringLiteral("Made"))).isDir());
        // Making a folder that exists is no error, with a trailing backslash or without; a throw
        // here would fail the test.
        m_backend->makeFolder(Root + QStringLiteral("Made\\"));
        // Only the last folder of a path is created; missing parents are not.
        QCOMPARE(errorNumber([&] { m_backend->makeFolder(Root + QStringLiteral("NoParent\\Child")); }),
                 ShareFileError::PathNotFound);
        // A file already holding the name is an error, unlike a folder that does.
        writeLocal(local(QStringLiteral("MadeFile")), "x");
        QCOMPARE(errorNumber([&] { m_backend->makeFolder(Root + QStringLiteral("MadeFile")); }),
                 ShareFileError::PathFileAccessError);
    }

    // A server that takes the connection and never answers: the logon fails within
    // the limit, and the application's thread kept processing events meanwhile.
    void silentServerFailsTheLogonWithinTheLimit()
    {
        QTcpServer silent;
        // Port 0 lets the system choose a free port, read back below.
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QList<QTcpSocket *> held; // accepted, never answered
        // Runs on the test's own thread, so connections are accepted only while events are
        // processed there, which during the logon means inside connect(). The sockets belong to
        // the server object; the list merely notes them.
        QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
            while (QTcpSocket *s = silent.nextPendingConnection())
                held << s;
        });
        const quint16 port = silent.serverPort();
        // The plain operation the bound is scaled by: a logon to a server that answers.
        test::LoadScale scale;
        {
            SmbShareBackend plain(lookup());
            plain.setTimeoutMs(test::GenerousMs);
            QCOMPARE(scale.time([&] { return plain.connect(Server, m_samba.password(), m_samba.user()); }), 0);
        }
        SmbShareBackend backend([port](const QString &) { return SmbLocation{QStringLiteral("127.0.0.1"), port}; });
        // The limit also covers the helper's start and its connecting: above a logon.
        const int limit = scale.atLeast(1500, 10);
        backend.setTimeoutMs(limit);

        int ticks = 0;
        QTimer paint;
        QObject::connect(&paint, &QTimer::timeout, &paint, [&] { ++ticks; });
        // At 20 ms a wait of 1500 ms has room for about 75 ticks, while the check below asks for
        // 15, which leaves slack for a busy machine.
        paint.start(20);
        QElapsedTimer clock;
        clock.start();
        // Silence gives SemaphoreTimeout, where a closed port gives BadNetPath.
        QCOMPARE(backend.connect(QStringLiteral("SILENT"), m_samba.password(), m_samba.user()),
                 ShareError::SemaphoreTimeout);
        const qint64 took = clock.elapsed();
        QVERIFY2(took < 3 * limit, qPrintable(QString::number(took)));
        // Events keep flowing while it waits: a tick in every 100 ms at least.
        QVERIFY2(ticks >= took / 100, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(took)));
        QVERIFY(!held.isEmpty()); // the peer really took the connection
        QCOMPARE(backend.connectionCount(QStringLiteral("SILENT")), 0);
    }

    // A connected server that stops answering: a listing fails within the limit with
    // the listing's error, and the window's thread kept processing events meanwhile.
    void serverThatStopsAnsweringFailsTheListingWithinTheLimit()
    {
        // A server of its own, because freezing m_samba would also stall the connection the other
        // tests share.
        SambaServer hanging;
        QVERIFY2(hanging.start(), qPrintable(hanging.error()));
        QDir().mkpath(hanging.shareFolder() + QStringLiteral("/Jobs"));
        SmbShareBackend backend([&](const QString &) { return SmbLocation{hanging.host(), hanging.port()}; });
        // While it answers, far above any logon; the logon is the plain operation the
        // bound is scaled by.
        backend.setTimeoutMs(test::GenerousMs);
        test::LoadScale scale;
        QCOMPARE(scale.time([&] { return backend.connect(QStringLiteral("HANGS"), hanging.password(), hanging.user()); }),
                 0);
        // Shows that the folder can be listed before the freeze, so the failure afterwards can
        // only come from the server's silence.
        QCOMPARE(backend.list(QStringLiteral("\\\\HANGS\\$JQ\\Jobs")).size(), 0);

        // Lowered only now that the logon is done; the limit has just the listing to cover.
        backend.setTimeoutMs(1500);
        hanging.freeze(true);
        int ticks = 0;
        QTimer paint;
        QObject::connect(&paint, &QTimer::timeout, &paint, [&] { ++ticks; });
        paint.start(20);
        QElapsedTimer clock;
        clock.start();
        // The same number as for a folder that does not exist: a caller going by the number alone
        // cannot tell the two apart.
        QCOMPARE(errorNumber([&] { backend.list(QStringLiteral("\\\\HANGS\\$JQ\\Jobs")); }),
                 ShareFileError::PathNotFound);
        // Taken before the thaw, so that waking the server does not count.
        const qint64 took = clock.elapsed();
        hanging.freeze(false);
        QVERIFY2(took < scale.plus(3 * 1500, 4), qPrintable(QString::number(took)));
        // Events keep flowing while it waits: a tick in every 100 ms at least.
        QVERIFY2(ticks >= took / 100, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(took)));
    }

    // Quick calls one after another still let the window's thread process events.
    void manyQuickCallsKeepEventsFlowing()
    {
        writeLocal(local(QStringLiteral("Quick/one.txt")), "1");
        int ticks = 0;
        QTimer paint;
        QObject::connect(&paint, &QTimer::timeout, &paint, [&] { ++ticks; });
        paint.start(10);
        QElapsedTimer clock;
        clock.start();
        // The loop itself never processes events, so ticks can only come from inside read(). A 10
        // ms timer could fire about 50 times in the 500 ms; 5 are enough.
        while (clock.elapsed() < 500)
            QCOMPARE(m_backend->read(Root + QStringLiteral("Quick\\one.txt"), 0, 10), QByteArray("1"));
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    }

    void namesWithSpecialCharactersRoundTrip()
    {
        QDir().mkpath(local(QStringLiteral("Odd")));
        // "%" and "#" have a meaning of their own in URLs, and "ä" lies outside ASCII. The name is
        // checked in both directions: as it lands on disk, and as a listing gives it back.
        const QString name = QStringLiteral("50% done #1 (ä).txt");
        m_backend->writeAtomically(Root + QStringLiteral("Odd\\") + name, "odd", ShareFileAccess::Shared);
        QCOMPARE(readLocal(local(QStringLiteral("Odd/")) + name), QByteArray("odd"));
        const QList<ShareEntry> entries = m_backend->list(Root + QStringLiteral("Odd"));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().name, name);
    }
};

// Supplies main() with the application object that timers and sockets need. Qt Test runs
// initTestCase() first, then the test slots in the order they are declared, and cleanupTestCase()
// last.
QTEST_MAIN(TestSmbShareBackend)
#include "test_smb_share_backend.moc"
