// Which backend serves a server: the ShareMap setting, the mounts present, or SMB.

#include "platform/smb/smb_share_router.h"

#include "platform/qv_error.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace qv;

Q_DECLARE_METATYPE(ShareChoice::Kind)

class TestShareRouter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Qt Test runs choosesPerServer once for each row. A row gives every source the router may
    // consult, so rows with several matching sources also pin down which one wins.
    void choosesPerServer_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("shareMap"); // the ShareMap value for the server
        // Text in the layout of Linux's mountinfo: the mount point is the fifth field, and the
        // file system type and the source follow the lone dash.
        QTest::addColumn<QString>("mountInfo");
        // Empty means that no GVfs folder is made for the row.
        QTest::addColumn<QString>("gvfsFolder"); // made under the GVfs root
        QTest::addColumn<ShareChoice::Kind>("kind");
        // A leading GVFS stands for the temporary root, whose path is known only when the row
        // runs. Port 0 is what a choice without an explicit port carries.
        QTest::addColumn<QString>("where"); // folder, or host:port

        // Server and share names differ in case on purpose, and the last two lines are near
        // misses: another share on cifs, and the right share name on nfs4. The doubled backslash
        // puts the four characters \040 into the text, mountinfo's octal escape for a space.
        const QString cifs = QStringLiteral(
            "36 25 0:32 / /home QUEUE rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
            "97 25 0:55 / /mnt/jq rw,relatime shared:50 - cifs //SRV1/$JQ rw,vers=3.1.1,sec=ntlmssp\n"
            "98 25 0:56 / /mnt/other\\040share rw,relatime - smb3 //srv2/$jq rw\n"
            "99 25 0:57 / /mnt/data rw,relatime - cifs //SRV3/DATA rw\n"
            "100 25 0:58 / /mnt/nfs rw,relatime - nfs4 srv4:/$JQ rw\n");
        const Kind folder = Kind::Folder;
        const Kind smb = Kind::Smb;
        // The table also holds a cifs mount for SRV1 at /mnt/jq, so this row and the next prove
        // that a ShareMap value wins over a mount.
        QTest::newRow("mapped folder") << "SRV1" << "/srv/share" << cifs << "" << folder << "/srv/share";
        QTest::newRow("mapped smb location") << "SRV1" << "smb://127.0.0.1:4450" << cifs << "" << smb
                                             << "127.0.0.1:4450";
        // The scheme is accepted in capitals, and the host comes back in lower case with port 0.
        QTest::newRow("mapped smb host only") << "SRV1" << "SMB://Other.example" << "" << "" << smb
                                              << "other.example:0";
        // The server is asked for as srv1 but mounted as //SRV1/$JQ: the match ignores case.
        QTest::newRow("cifs mount") << "srv1" << "" << cifs << "" << folder << "/mnt/jq";
        // \040 in the mount point has to come back as a real space, otherwise the folder would not
        // exist.
        QTest::newRow("smb3 mount, escaped mount point") << "SRV2" << "" << cifs << "" << folder
                                                         << "/mnt/other share";
        // SRV3 is mounted, but with the share DATA, so the mount must not be taken. The SMB host
        // keeps the spelling the caller used.
        QTest::newRow("mount of another share") << "SRV3" << "" << cifs << "" << smb << "SRV3:0";
        QTest::newRow("not a cifs mount") << "srv4" << "" << cifs << "" << smb << "srv4:0";
        QTest::newRow("gvfs mount") << "SRV5" << "" << cifs << "smb-share:server=srv5,share=$jq" << folder
                                    << "GVFS/smb-share:server=srv5,share=$jq";
        // The server and share are found among other keys, with a domain before them and a user
        // after.
        QTest::newRow("gvfs mount with user") << "srv6" << "" << "" << "smb-share:domain=CORP,server=srv6,share=$jq,user=anna"
                                              << folder << "GVFS/smb-share:domain=CORP,server=srv6,share=$jq,user=anna";
        QTest::newRow("gvfs mount of another share") << "SRV7" << "" << "" << "smb-share:server=srv7,share=data"
                                                     << smb << "SRV7:0";
        QTest::newRow("nothing: SMB to the server") << "SRV8" << "" << cifs << "" << smb << "SRV8:0";
    }

    void choosesPerServer()
    {
        QFETCH(QString, server);
        QFETCH(QString, shareMap);
        QFETCH(QString, mountInfo);
        QFETCH(QString, gvfsFolder);
        QFETCH(ShareChoice::Kind, kind);
        QFETCH(QString, where);

        // A fresh root for each row, so that a folder made for one row cannot satisfy another.
        QTemporaryDir gvfs;
        if (!gvfsFolder.isEmpty())
            QVERIFY(QDir(gvfs.path()).mkpath(gvfsFolder));
        ShareRouter router([shareMap](const QString &) { return shareMap; }, [mountInfo] { return mountInfo; },
                           gvfs.path());
        const ShareChoice c = router.choose(server);
        QCOMPARE(c.kind, kind);
        // For a folder without the GVFS mark the replacement changes nothing, so one comparison
        // serves mapped, mounted and GVfs rows.
        if (kind == Kind::Folder)
            QCOMPARE(c.folder, QString(where).replace(QLatin1String("GVFS"), gvfs.path()));
        else
            QCOMPARE(QStringLiteral("%1:%2").arg(c.location.host).arg(c.location.port), where);
    }

    void mountedShareServesFileCallsThroughTheFolder()
    {
        // The space makes the test go through the escaped mount point with real file access, not
        // just with the choice.
        const QString mount = m_dir.path() + QStringLiteral("/mnt jq");
        QVERIFY(QDir().mkpath(mount + QStringLiteral("/$InQ")));
        const QString info = QStringLiteral("97 25 0:55 / %1 rw - cifs //QSRV/$JQ rw\n")
                                 .arg(QString(mount).replace(u' ', QLatin1String("\\040")));
        // With no ShareMap value and no GVfs root, the mount table is the only source that can
        // lead to a folder.
        ShareRouter router([](const QString &) { return QString(); }, [info] { return info; }, QString());
        QCOMPARE(router.connect(QStringLiteral("qsrv"), QStringLiteral("pw"), QStringLiteral("anna")), 0);
        router.writeAtomically(QStringLiteral("\\\\QSRV\\$JQ\\$InQ\\a.req"), "x", ShareFileAccess::Shared);
        QVERIFY(QFile::exists(mount + QStringLiteral("/$InQ/a.req")));
        // Connected as qsrv and written to as QSRV: both spellings count as one server, so there
        // is a single entry.
        QCOMPARE(router.connections().size(), 1);
        QCOMPARE(router.connections().first().location, QDir(mount).absolutePath());
        QVERIFY(router.disconnect(QStringLiteral("QSRV"), false));
        QCOMPARE(router.connectionCount(QStringLiteral("QSRV")), 0);
    }

    // Each share access asks for its server's place once, and a move between two servers
    // takes each one's own.
    void oneAccessAsksForItsServersPlaceOnce()
    {
        const QString first = m_dir.path() + QStringLiteral("/first");
        const QString second = m_dir.path() + QStringLiteral("/second");
        // The folders on disk are named Task while the paths below say TASK, so the calls succeed
        // on a case-sensitive file system only if names are matched without regard to case.
        QVERIFY(QDir().mkpath(first + QStringLiteral("/Task/000001")));
        QVERIFY(QDir().mkpath(second + QStringLiteral("/Task")));
        QHash<QString, int> asked;
        ShareRouter router(
            [&](const QString &server) {
                // Counted under the upper-case name, so that different spellings of one server add
                // up.
                ++asked[server.toUpper()];
                return server.compare(QLatin1String("ONE"), Qt::CaseInsensitive) == 0 ? first : second;
            },
            [] { return QString(); }, QString());
        router.writeAtomically(QStringLiteral("\\\\one\\$JQ\\TASK\\000001\\Info.pmi"), "x", ShareFileAccess::Shared);
        QCOMPARE(asked.value(QStringLiteral("ONE")), 1);
        asked.clear();
        QCOMPARE(router.read(QStringLiteral("\\\\ONE\\$JQ\\TASK\\000001\\Info.pmi"), 0, 10), QByteArray("x"));
        QCOMPARE(router.read(QStringLiteral("\\\\ONE\\$JQ\\TASK\\000001\\Info.pmi"), 0, 10), QByteArray("x"));
        // Two reads, two questions: the answer is not kept from one call to the next.
        QCOMPARE(asked.value(QStringLiteral("ONE")), 2);
        // Source and target lie in different folders, so the router has to resolve both servers
        // within one call.
        QCOMPARE(router
                     .renameNoReplace(QStringLiteral("\\\\ONE\\$JQ\\TASK\\000001\\Info.pmi"),
                                      QStringLiteral("\\\\TWO\\$JQ\\TASK\\Info.pmi"))
                     .status,
                 NoReplaceRenameResult::Status::Renamed);
        QVERIFY(QFile::exists(second + QStringLiteral("/Task/Info.pmi")));
        QVERIFY(!QFile::exists(first + QStringLiteral("/Task/000001/Info.pmi")));
    }

    // Calls for two mapped servers, in any order, each reach their own server's folder,
    // and each connection lists the folder it was made to.
    void interleavedCallsForTwoMappedServersLandInTheirOwnFolders()
    {
        QTemporaryDir dir;
        const QString a = dir.path() + QStringLiteral("/a");
        const QString b = dir.path() + QStringLiteral("/b");
        QVERIFY(QDir().mkpath(a + QStringLiteral("/$InQ")));
        QVERIFY(QDir().mkpath(b + QStringLiteral("/$InQ")));
        // Every server other than A gets folder b, so a wrong or mangled server name would show up
        // there.
        ShareRouter router([&](const QString &server) { return server.toUpper() == QLatin1String("A") ? a : b; },
                           [] { return QString(); }, QString());
        QCOMPARE(router.connect(QStringLiteral("A"), QString(), QStringLiteral("anna")), 0);
        QCOMPARE(router.connect(QStringLiteral("B"), QString(), QStringLiteral("bob")), 0);

        // B was routed last; A's calls must not land in B's folder.
        router.writeAtomically(QStringLiteral("\\\\A\\$JQ\\$InQ\\x.req"), "a", ShareFileAccess::Shared);
        router.writeAtomically(QStringLiteral("\\\\B\\$JQ\\$InQ\\x.req"), "b", ShareFileAccess::Shared);
        QCOMPARE(router.read(QStringLiteral("\\\\A\\$JQ\\$INQ\\X.REQ"), 0, 10), QByteArray("a"));
        // A missing or failed result becomes an empty array here and fails the comparison instead
        // of being read as a value.
        QCOMPARE(router.readEach({QStringLiteral("\\\\B\\$JQ\\$InQ\\x.req")}, 10).value(0).value_or(QByteArray()),
                 QByteArray("b"));
        QCOMPARE(router.toLocal(QStringLiteral("\\\\A\\$JQ\\$InQ\\x.req")).value_or(QString()), a + QStringLiteral("/$InQ/x.req"));
        router.makeFolder(QStringLiteral("\\\\B\\$JQ\\Task"));
        QVERIFY(QFileInfo(b + QStringLiteral("/Task")).isDir());
        QVERIFY(!QFileInfo::exists(a + QStringLiteral("/Task")));
        QCOMPARE(router.list(QStringLiteral("\\\\A\\$JQ\\$InQ")).size(), 1);

        // Collected by server name, so the check does not depend on the order of the connections.
        QHash<QString, QString> listed;
        for (const ShareConnection &c : router.connections())
            listed.insert(c.server, c.location);
        QCOMPARE(listed.value(QStringLiteral("A")), QDir(a).absolutePath());
        QCOMPARE(listed.value(QStringLiteral("B")), QDir(b).absolutePath());
        QVERIFY(router.disconnect(QStringLiteral("a"), false));
        QCOMPARE(router.connectionCount(QStringLiteral("A")), 0);
        QCOMPARE(router.connectionCount(QStringLiteral("B")), 1);
    }

    // A new ShareMap value is the next call's choice, also for the far side of a move,
    // and a mount that appears serves from the next connection on.
    void aChoiceChangedBetweenCallsIsFollowedAtTheNextCall()
    {
        QTemporaryDir dir;
        const QString one = dir.path() + QStringLiteral("/one");
        const QString twoOld = dir.path() + QStringLiteral("/two-old");
        const QString twoNew = dir.path() + QStringLiteral("/two-new");
        const QString mount = dir.path() + QStringLiteral("/mount");
        for (const QString &folder : {one, twoOld, twoNew, mount})
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/Task")));
        QHash<QString, QString> shareMap{{QStringLiteral("ONE"), one}, {QStringLiteral("TWO"), twoOld}};
        QString mountInfo;
        // Both callbacks read the test's variables by reference, so the later changes to them
        // reach the router without building a new one.
        ShareRouter router([&](const QString &server) { return shareMap.value(server.toUpper()); },
                           [&] { return mountInfo; }, QString());

        router.writeAtomically(QStringLiteral("\\\\TWO\\$JQ\\Task\\a"), "old", ShareFileAccess::Shared);
        QVERIFY(QFile::exists(twoOld + QStringLiteral("/Task/a")));
        shareMap.insert(QStringLiteral("TWO"), twoNew);
        // This call goes to ONE, so the move below starts from a router that last wrote to TWO
        // before the map changed. A remembered place for TWO would put the file into two-old.
        router.writeAtomically(QStringLiteral("\\\\ONE\\$JQ\\Task\\b"), "b", ShareFileAccess::Shared);
        QCOMPARE(router.renameNoReplace(QStringLiteral("\\\\ONE\\$JQ\\Task\\b"), QStringLiteral("\\\\TWO\\$JQ\\Task\\b"))
                     .status,
                 NoReplaceRenameResult::Status::Renamed);
        QVERIFY(QFile::exists(twoNew + QStringLiteral("/Task/b")));
        QVERIFY(!QFile::exists(twoOld + QStringLiteral("/Task/b")));

        shareMap.insert(QStringLiteral("TWO"), QStringLiteral("smb://127.0.0.1:1"));
        // A server reached over SMB has no local folder, so toLocal gives no value.
        QVERIFY(!router.toLocal(QStringLiteral("\\\\TWO\\$JQ\\Task\\a")));

        // No ShareMap value and no mount: SMB, until a mount appears and a connection is made.
        QVERIFY(!router.toLocal(QStringLiteral("\\\\THREE\\$JQ\\Task")));
        mountInfo = QStringLiteral("97 25 0:55 / %1 rw - cifs //three/$JQ rw\n").arg(mount);
        // The mount appeared after THREE had already been resolved to SMB; making the connection
        // is what brings it into use.
        QCOMPARE(router.connect(QStringLiteral("THREE"), QString(), QStringLiteral("anna")), 0);
        QCOMPARE(router.toLocal(QStringLiteral("\\\\THREE\\$JQ\\TASK")).value_or(QString()), mount + QStringLiteral("/Task"));
        // Only THREE is listed: the earlier file calls to ONE and TWO worked without a connection
        // and did not add one.
        QCOMPARE(router.connections().size(), 1);
        QCOMPARE(router.connections().first().location, QDir(mount).absolutePath());
    }

    // Workers of two servers at once: each call reaches its own server's folder.
    void callsFromTwoThreadsForTwoServersLandInTheirOwnFolders()
    {
        QTemporaryDir dir;
        const QStringList servers{QStringLiteral("LEFT"), QStringLiteral("RIGHT")};
        QHash<QString, QString> shareMap;
        for (const QString &server : servers) {
            shareMap.insert(server, dir.path() + u'/' + server);
            QVERIFY(QDir().mkpath(shareMap.value(server) + QStringLiteral("/Task/000001")));
        }
        // The router's callback runs on both threads, so it gets a constant copy that nobody
        // changes while they work.
        const QHash<QString, QString> fixedMap = shareMap;
        ShareRouter router([fixedMap](const QString &server) { return fixedMap.value(server.toUpper()); },
                           [] { return QString(); }, QString());

        // Failures are counted and compared on the main thread, because a QCOMPARE inside the
        // lambda would only return from the lambda.
        std::atomic<int> misplaced{0};
        const auto work = [&](const QString &server) {
            const QString folder = fixedMap.value(server);
            for (int i = 0; i < 200; ++i) {
                // Eight names over 200 rounds, so each file is replaced 25 times and writes meet
                // existing files as well as new ones.
                const QString name = QStringLiteral("f%1").arg(i % 8);
                const QString path = QStringLiteral("\\\\%1\\$JQ\\TASK\\000001\\%2").arg(server, name);
                try {
                    if (router.connect(server, QString(), QStringLiteral("anna")) != 0)
                        ++misplaced;
                    // The content is the server's own name, so data that ends up with the other
                    // server shows at the next read.
                    router.writeAtomically(path, server.toUtf8(), ShareFileAccess::Shared);
                    if (router.read(path, 0, 10) != server.toUtf8())
                        ++misplaced;
                    // An empty result also compares unequal to the expected path and is counted.
                    if (router.toLocal(path) != folder + QStringLiteral("/Task/000001/") + name)
                        ++misplaced;
                    router.disconnect(server, false);
                } catch (const QvError &) {
                    // An exception leaving a std::thread function would end the whole test
                    // process, so it is counted instead.
                    ++misplaced;
                }
            }
        };
        std::thread left(work, servers[0]);
        std::thread right(work, servers[1]);
        // Both threads use the router and locals of this method by reference, so they must have
        // ended before the results are read or the method returns.
        left.join();
        right.join();
        QCOMPARE(misplaced.load(), 0);
        for (const QString &server : servers) {
            // f0 was last written in round 192 of each worker; reading it directly checks the
            // folder without relying on the router.
            QFile f(fixedMap.value(server) + QStringLiteral("/Task/000001/f0"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), server.toUtf8());
        }
        // Each round ends with a disconnect, so a leftover entry would mean that one thread's
        // change to the list was lost.
        QCOMPARE(router.connections().size(), 0);
    }

    // An empty list gives an empty result, even when no source names a folder.
    void readEachOfNoPathsReadsNothing()
    {
        ShareRouter router([](const QString &) { return QString(); }, [] { return QString(); }, QString());
        QVERIFY(router.readEach({}, 10).isEmpty());
    }

private:
    using Kind = ShareChoice::Kind;
};

QTEST_MAIN(TestShareRouter)
#include "test_share_router.moc"
