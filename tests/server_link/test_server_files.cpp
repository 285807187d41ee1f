// Reading files of the share: only regular files are opened (a named pipe would block
// the window), and no more than the caller's bound is read.

#include "platform/qv_error.h"
#include "server_link/server_files.h"
#include "server_link_fixture.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

using namespace qv;

// Each test works on its own share folder in f, set up on disk by the test and then read by
// ServerFiles.
class TestServerFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ServerLinkFixture> f;

    // local() and server() name the same file in two ways: the path on disk for setting it up, and
    // the share path that ServerFiles::read() takes.
    QString local(const QString &name) const { return f->srvFolder() + u'/' + name; }
    static QString server(const QString &name) { return QStringLiteral("\\\\SRV\\$JQ\\") + name; }

    // A failed QCOMPARE returns from this helper only; the test is marked as failed, but its
    // caller still runs on.
    void makePipe(const QString &path) { QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }

private Q_SLOTS:
    // Runs before each data row too. The pipe of one row is therefore gone in the next, where
    // mkfifo would otherwise fail on the existing name.
    void init() { f = std::make_unique<test::ServerLinkFixture>(); }
    void cleanup() { f.reset(); }

    void onlyRegularFilesAreOpened()
    {
        QVERIFY(test::writeAll(local(QStringLiteral("plain.txt")), "abc"));
        makePipe(local(QStringLiteral("pipe")));
        QVERIFY(QDir().mkpath(local(QStringLiteral("folder"))));

        // Starting at -1 shows that a successful open really sets the error to 0.
        int error = -1;
        std::unique_ptr<QFile> file = ServerFiles::openRegularFile(local(QStringLiteral("plain.txt")), &error);
        QVERIFY(file);
        QCOMPARE(error, 0);
        QCOMPARE(file->readAll(), QByteArray("abc"));

        // Nobody writes to this pipe, so an open that waited for a writer would hang the test
        // here.
        QVERIFY(!ServerFiles::openRegularFile(local(QStringLiteral("pipe")), &error));
        QCOMPARE(error, ServerFiles::PathFileAccessError);
        QVERIFY(!ServerFiles::openRegularFile(local(QStringLiteral("folder")), &error));
        QCOMPARE(error, ServerFiles::PathFileAccessError);
        QVERIFY(!ServerFiles::openRegularFile(local(QStringLiteral("missing")), &error));
        QCOMPARE(error, ServerFiles::FileNotFound);
    }

    void readingStopsAtTheBound()
    {
        QVERIFY(test::writeAll(local(QStringLiteral("long.txt")), QByteArray(1000, 'x')));
        // A longer file is cut at the bound without an error, and a bound of 5000 on 1000 bytes
        // gives just the 1000.
        QCOMPARE(ServerFiles::read(server(QStringLiteral("long.txt")), 10), QByteArray(10, 'x'));
        QCOMPARE(ServerFiles::read(server(QStringLiteral("long.txt")), 5000).size(), 1000);
    }

    void readingAPipeOrAMissingFileFails_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::newRow("pipe") << "pipe" << ServerFiles::PathFileAccessError;
        QTest::newRow("missing") << "missing" << ServerFiles::FileNotFound;
    }
    void readingAPipeOrAMissingFileFails()
    {
        QFETCH(QString, name);
        QFETCH(int, number);
        makePipe(local(QStringLiteral("pipe")));
        try {
            ServerFiles::read(server(name), ServerFiles::MaxAnswerFileBytes);
            QFAIL("read succeeded");
        } catch (const QvError &e) {
            QCOMPARE(e.number(), number);
        }
    }
};

QTEST_GUILESS_MAIN(TestServerFiles)
#include "test_server_files.moc"
