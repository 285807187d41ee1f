/*
 * Checks how paths on a server's `$JQ` share are turned into files below a local folder, and how
 * connections to a server are opened, counted and ended. initTestCase builds one small share tree,
 * and backend() gives a test a fresh backend over it, so connections do not carry over between
 * tests. Where logons matter, a SimServer is installed as the guard that judges passwords and
 * demands a connection. Two further tests change stored settings and expect the very next call to
 * follow; the last one hands the folder over with each call.
 */
#include "platform/qv_error.h"
#include "platform/registry_settings.h"
#include "platform/share_backend.h"
#include "platform/smb/smb_share_backend.h"
#include "sim_server.h"
#include "temp_settings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace qv;

class TestShareBackend : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The folder that the server name SRV leads to. initTestCase sets it before the tests run.
    QString m_share;

    // SRV leads to the share tree, OLD to a folder that does not exist, and other names to an
    // empty string, which stands for an unknown server. The lookup captures copies of the paths,
    // so it stays usable for as long as the returned backend does.
    MappedFolderShareBackend backend()
    {
        const QString share = m_share;
        const QString missing = m_dir.path() + QStringLiteral("/gone");
        return MappedFolderShareBackend([share, missing](const QString &server) {
            if (server.compare(QLatin1String("SRV"), Qt::CaseInsensitive) == 0)
                return share;
            if (server.compare(QLatin1String("OLD"), Qt::CaseInsensitive) == 0)
                return missing;
            return QString();
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_share = m_dir.path() + QStringLiteral("/share");
        QDir d(m_share);
        QVERIFY(d.mkpath(QStringLiteral("$JobQ")));
        // The names on disk are in mixed case while the tests mostly ask in capitals, so a path
        // that is merely passed through would not be found on a case-sensitive file system.
        QVERIFY(d.mkpath(QStringLiteral("Corp/Anna/Nightly Backup/000001")));
        QFile f(m_share + QStringLiteral("/$JobQ/QPath"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (const QString &name : {QStringLiteral("/Corp/Anna/Nightly Backup/000001/Info.pmi"),
                                    QStringLiteral("/Corp/Anna/Outside.txt")}) {
            QFile file(m_share + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Each file contains its own path below the share, so what a read returns tells which
            // file was opened.
            file.write(name.toLatin1());
        }
    }

    void sharePathsBecomeLocalPaths_data()
    {
        QTest::addColumn<QString>("windowsPath");
        QTest::addColumn<QString>("relative"); // below the share folder; "-" for refused
        QTest::newRow("share root") << "\\\\SRV\\$JQ\\" << "/";
        // A separator at the end of the path is carried over to the result, and none is added when
        // it is missing.
        QTest::newRow("share without separator") << "\\\\SRV\\$JQ" << "";
        QTest::newRow("file") << "\\\\srv\\$jq\\$JobQ\\QPath" << "/$JobQ/QPath";
        // Components are matched against the disk ignoring case, and the result has the spelling
        // found there.
        QTest::newRow("upper-case key") << "\\\\SRV\\$JQ\\CORP\\ANNA\\NIGHTLY BACKUP" << "/Corp/Anna/Nightly Backup";
        QTest::newRow("trailing separator") << "\\\\SRV\\$JQ\\CORP\\ANNA\\" << "/Corp/Anna/";
        // initTestCase makes no `$InQ`, so neither component has a match and both keep the
        // spelling they were given.
        QTest::newRow("new file kept as given") << "\\\\SRV\\$JQ\\$InQ\\New.urf" << "/$InQ/New.urf";
        QTest::newRow("slashes") << "//SRV/$JQ/corp/anna" << "/Corp/Anna";
        // A path with ".." is refused as a whole; it is not shortened first. This one would end
        // above the share.
        QTest::newRow("dot dot") << "\\\\SRV\\$JQ\\CORP\\..\\..\\etc" << "-";
        QTest::newRow("dot") << "\\\\SRV\\$JQ\\.\\CORP" << "-";
        QTest::newRow("empty component") << "\\\\SRV\\$JQ\\CORP\\\\ANNA" << "-";
        // A known server is not enough: the share named in the path has to be `$JQ`.
        QTest::newRow("other share") << "\\\\SRV\\C$\\Windows" << "-";
        QTest::newRow("unknown server") << "\\\\NOPE\\$JQ\\CORP" << "-";
        // After the two leading backslashes the server name is empty.
        QTest::newRow("no server") << "\\\\\\$JQ\\CORP" << "-";
        QTest::newRow("relative local") << "CORP\\ANNA" << "-";
    }

    void sharePathsBecomeLocalPaths()
    {
        QFETCH(QString, windowsPath);
        QFETCH(QString, relative);
        const auto local = backend().toLocal(windowsPath);
        if (relative == QLatin1String("-")) {
            QVERIFY2(!local, qPrintable(local.value_or(QString())));
            return;
        }
        QVERIFY(local);
        QCOMPARE(*local, m_share + relative);
    }

    void localQueuePathsAreResolvedIgnoringCase()
    {
        // The whole path is put into capitals, the temporary directory's part included, so the
        // folders above the share have to be matched ignoring case as well. Both kinds of
        // separator occur in it.
        const auto local = backend().toLocal((m_share + QStringLiteral("/CORP\\ANNA\\")).toUpper());
        QVERIFY(local);
        QCOMPARE(*local, m_share + QStringLiteral("/Corp/Anna/"));
        // Refused although it would lead back into the share: ".." is not allowed whatever its
        // result.
        QVERIFY(!backend().toLocal(m_share + QStringLiteral("/Corp/../Corp")));
    }

    // A listing reads one file in each of thousands of folders of one parent; once that
    // parent is known, a file below it is still found however its path is spelled, and a
    // path that is not a plain file below it is refused as before.
    void readBelowAKnownFolderIsFoundOrRefusedAsElsewhere_data()
    {
        QTest::addColumn<QString>("windowsPath");
        QTest::addColumn<QString>("expected"); // the file's text; "-" for "File not found"
        const QString task = QStringLiteral("\\\\SRV\\$JQ\\CORP\\ANNA\\NIGHTLY BACKUP\\");
        QTest::newRow("as spelled on disk") << task + "000001\\Info.pmi"
                                            << "/Corp/Anna/Nightly Backup/000001/Info.pmi";
        QTest::newRow("in another case") << task + "000001\\INFO.PMI" << "/Corp/Anna/Nightly Backup/000001/Info.pmi";
        // initTestCase did create this file one level up, so the refusal comes from the ".." and
        // not from a missing file.
        QTest::newRow("stepping out") << task + "..\\Outside.txt" << "-";
        QTest::newRow("dot") << task + ".\\000001" << "-";
        // `task` already ends in a separator, so the path has two in a row.
        QTest::newRow("empty component") << task + "\\Info.pmi" << "-";
        QTest::newRow("a folder") << task + "000001\\" << "-";
        QTest::newRow("missing") << task + "000002\\Info.pmi" << "-";
    }

    void readBelowAKnownFolderIsFoundOrRefusedAsElsewhere()
    {
        QFETCH(QString, windowsPath);
        QFETCH(QString, expected);
        auto b = backend();
        // Makes the task folder known.
        QCOMPARE(b.read(QStringLiteral("\\\\SRV\\$JQ\\CORP\\ANNA\\NIGHTLY BACKUP\\000001\\Info.pmi"), 0, 100),
                 QByteArray("/Corp/Anna/Nightly Backup/000001/Info.pmi"));
        QByteArray bytes;
        // Stays 0 unless the read throws. Refusal and success are both judged after the try block,
        // where `bytes` can show what was read by mistake.
        int number = 0;
        try {
            bytes = b.read(windowsPath, 0, 1000);
        } catch (const QvError &e) {
            number = e.number();
        }
        if (expected == QLatin1String("-")) {
            QVERIFY2(number != 0, bytes.constData());
            return;
        }
        QCOMPARE(number, 0);
        QCOMPARE(bytes, expected.toLatin1());
    }

    void readBelowAKnownFolderFollowsItsRenaming()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Task/000001")));
        QFile f(dir.path() + QStringLiteral("/Task/000001/Info.pmi"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("one");
        // Closing writes the buffered text to disk; before that the backend could read an empty
        // file.
        f.close();
        MappedFolderShareBackend b([&dir](const QString &) { return dir.path(); });
        const QString path = QStringLiteral("\\\\SRV\\$JQ\\TASK\\000001\\Info.pmi");
        QCOMPARE(b.read(path, 0, 10), QByteArray("one"));
        QVERIFY(QDir(dir.path()).rename(QStringLiteral("Task"), QStringLiteral("TASK_")));
        // The path asked for now matches a different folder, `task`, while the one read before is
        // called `TASK_`. A remembered spelling or folder must not be used once it no longer fits,
        // so the second read has to find the new file.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("task/000001")));
        QFile g(dir.path() + QStringLiteral("/task/000001/Info.pmi"));
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write("two");
        g.close();
        QCOMPARE(b.read(path, 0, 10), QByteArray("two"));
    }

    void readBelowAKnownFolderNeedsTheConnection()
    {
        // The backend is given the address of this object, so it is declared first and outlives
        // the backend. setUp is not called, since initTestCase has already made the tree.
        peer::SimServer server(m_share);
        server.setAcceptAnyPassword(true);
        server.setNeedsConnection(true);
        auto b = backend();
        b.setLogonGuard(&server);
        const QString path = QStringLiteral("\\\\SRV\\$JQ\\CORP\\ANNA\\NIGHTLY BACKUP\\000001\\Info.pmi");
        QCOMPARE(b.connect(QStringLiteral("SRV"), QString(), QStringLiteral("ANNA")), 0);
        QVERIFY(!b.read(path, 0, 100).isEmpty());
        QVERIFY(b.disconnect(QStringLiteral("SRV"), false));
        // The earlier read made the folder known, but that must not replace the check for a
        // connection: once the one connection has ended, the same path is refused.
        QVERIFY_THROWS_EXCEPTION(QvError, b.read(path, 0, 100));
    }

    // The `ShareMap` section is kept between share accesses; a change made by the
    // program, by another program or by moving the settings is seen at the next one.
    void shareMapChangesTakeEffectAtTheNextAccess_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("saved by the program") << "program";
        QTest::newRow("written by another program") << "other";
        QTest::newRow("settings moved") << "moved";
    }

    void shareMapChangesTakeEffectAtTheNextAccess()
    {
        QFETCH(QString, how);
        const test::TempSettings settings;
        std::optional<test::TempSettings> movedSettings; // ended before `settings`, which it follows
        const QString section = QStringLiteral("ShareMap");
        RegistryStore store(RegistryScope::User, RegistryStore::WorkstationProduct);
        QCOMPARE(store.setText(section, QStringLiteral("Srv"), QStringLiteral("/first")), 0);
        // This first lookup loads the section that is then kept, so it has to come before the
        // change. The entry was saved as `Srv`, and both spellings of the name find it.
        QCOMPARE(MappedFolderShareBackend::settingsLookup(QStringLiteral("SRV")), QStringLiteral("/first"));
        QCOMPARE(MappedFolderShareBackend::settingsLookup(QStringLiteral("srv")), QStringLiteral("/first"));

        const QString changed = QStringLiteral("/the/second/folder");
        if (how == QLatin1String("program")) {
            // The name is spelled differently from the first entry, and the lookup still has to
            // return the new value and not the old one.
            QCOMPARE(store.setText(section, QStringLiteral("SRV"), changed), 0);
        } else if (how == QLatin1String("other")) {
            // Writes the settings file without going through `store`, so the change can be noticed
            // from the file alone. sync() puts it on disk before the next lookup.
            QSettings other(store.fileName(), QSettings::IniFormat);
            other.setValue(section + QStringLiteral("/Srv"), changed);
            other.sync();
        } else {
            movedSettings.emplace();
            // The store is created after the second TempSettings, so that it names the file at the
            // new place; `store` was made before the move.
            QSettings moved(RegistryStore(RegistryScope::User, RegistryStore::WorkstationProduct).fileName(),
                            QSettings::IniFormat);
            moved.setValue(section + QStringLiteral("/Srv"), changed);
            moved.sync();
        }
        QCOMPARE(MappedFolderShareBackend::settingsLookup(QStringLiteral("SRV")), changed);
    }

    // The SMB calls' time limit is read at every call from the same kept settings: a
    // change made by the program or by another program is the next call's limit.
    void shareTimeoutChangesTakeEffectAtTheNextCall_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expectedMs");
        QTest::newRow("saved by the program") << "program" << "7" << 7000;
        // Blanks around the number are ignored: " 9 " gives 9 seconds, or 9000 ms.
        QTest::newRow("written by another program") << "other" << " 9 " << 9000;
        // A value that is no number, like the 0 in the next row, gives the default and does not
        // leave the previous limit in force.
        QTest::newRow("unusable") << "program" << "soon" << SmbShareBackend::DefaultTimeoutSeconds * 1000;
        QTest::newRow("out of range") << "program" << "0" << SmbShareBackend::DefaultTimeoutSeconds * 1000;
    }

    void shareTimeoutChangesTakeEffectAtTheNextCall()
    {
        QFETCH(QString, how);
        QFETCH(QString, value);
        QFETCH(int, expectedMs);
        const test::TempSettings settings;
        RegistryStore store(RegistryScope::User, RegistryStore::WorkstationProduct);
        // One backend object serves the whole test, so a new limit has to be picked up without
        // creating another.
        const SmbShareBackend backend;
        QCOMPARE(backend.timeoutMs(), SmbShareBackend::DefaultTimeoutSeconds * 1000);
        // The 3 seconds in between differ from all expected results of the first two rows, and
        // they make sure that a value has been read and kept before the change under test.
        QCOMPARE(store.setText(QStringLiteral("Settings"), QStringLiteral("ShareTimeout"), QStringLiteral("3")), 0);
        QCOMPARE(backend.timeoutMs(), 3000);
        if (how == QLatin1String("program")) {
            QCOMPARE(store.setText(QStringLiteral("Settings"), QStringLiteral("ShareTimeout"), value), 0);
        } else {
            QSettings other(store.fileName(), QSettings::IniFormat);
            other.setValue(QStringLiteral("Settings/ShareTimeout"), value);
            other.sync();
        }
        QCOMPARE(backend.timeoutMs(), expectedMs);
    }

    void connectReportsWindowsCodes()
    {
        auto b = backend();
        // A server the lookup does not know, or an empty name, gives BadNetPath. A known server
        // whose folder is missing gives BadNetName.
        QCOMPARE(b.connect(QStringLiteral("NOPE"), QString(), QStringLiteral("ANNA")), ShareError::BadNetPath);
        QCOMPARE(b.connect(QStringLiteral("OLD"), QString(), QStringLiteral("ANNA")), ShareError::BadNetName);
        QCOMPARE(b.connect(QString(), QString(), QStringLiteral("ANNA")), ShareError::BadNetPath);
        // No logon guard is installed here, so the password is not judged.
        QCOMPARE(b.connect(QStringLiteral("srv"), QStringLiteral("pw"), QStringLiteral("CORP\\ANNA")), 0);
        // Another user while the first is connected: Windows refuses mixed credentials.
        QCOMPARE(b.connect(QStringLiteral("SRV"), QString(), QStringLiteral("CORP\\BOB")),
                 ShareError::SessionCredentialConflict);
        // Server and user names are compared ignoring case, so this counts as the same user again.
        // With the refused attempt for BOB left out, two connections remain.
        QCOMPARE(b.connect(QStringLiteral("SRV"), QString(), QStringLiteral("corp\\anna")), 0);
        QCOMPARE(b.connectionCount(QStringLiteral("SRV")), 2);
    }

    void guardRefusesWrongPasswords()
    {
        peer::SimServer server(m_share);
        server.addAccount({QStringLiteral("ANNA"), QStringLiteral("CORP"), QStringLiteral("secret"), true});
        server.setNeedsConnection(true);
        auto b = backend();
        b.setLogonGuard(&server);
        // The guard demands a connection, so before the first logon even a path that exists has no
        // local counterpart.
        QVERIFY(!b.toLocal(QStringLiteral("\\\\SRV\\$JQ\\$JobQ\\QPath")));
        QCOMPARE(b.connect(QStringLiteral("SRV"), QStringLiteral("wrong"), QStringLiteral("CORP\\ANNA")),
                 ShareError::LogonFailure);
        // A refused logon leaves no connection behind that would open the share.
        QCOMPARE(b.connectionCount(QStringLiteral("SRV")), 0);
        QCOMPARE(b.connect(QStringLiteral("SRV"), QStringLiteral("secret"), QStringLiteral("CORP\\ANNA")), 0);
        QVERIFY(b.toLocal(QStringLiteral("\\\\SRV\\$JQ\\$JobQ\\QPath")));
    }

    void endingOneOperationKeepsTheOthersConnection()
    {
        peer::SimServer server(m_share);
        server.setAcceptAnyPassword(true);
        server.setNeedsConnection(true);
        auto b = backend();
        b.setLogonGuard(&server);
        QCOMPARE(b.connect(QStringLiteral("SRV"), QString(), QStringLiteral("ANNA")), 0); // the job monitor
        // The same user connects again, which raises the count to 2 and does not replace the first
        // connection.
        QCOMPARE(b.connect(QStringLiteral("SRV"), QString(), QStringLiteral("ANNA")), 0); // a submission
        QVERIFY(b.disconnect(QStringLiteral("SRV"), false));                              // the submission ends
        QVERIFY(b.toLocal(QStringLiteral("\\\\SRV\\$JQ\\$JobQ\\")));
        QVERIFY(b.disconnect(QStringLiteral("srv"), false));
        // The first disconnect took the count from 2 to 1 and left the share reachable; the second
        // brings it to 0. A third has nothing to end and returns false.
        QVERIFY(!b.toLocal(QStringLiteral("\\\\SRV\\$JQ\\$JobQ\\")));
        QVERIFY(!b.disconnect(QStringLiteral("SRV"), false));
    }

    void forceCutsEveryConnection()
    {
        auto b = backend();
        QCOMPARE(b.connect(QStringLiteral("SRV"), QString(), QStringLiteral("ANNA")), 0);
        QCOMPARE(b.connect(QStringLiteral("SRV"), QString(), QStringLiteral("ANNA")), 0);
        // With true as the second argument, one call ends both connections; with false it would
        // give up one of them.
        QVERIFY(b.disconnect(QStringLiteral("SRV"), true));
        QCOMPARE(b.connectionCount(QStringLiteral("SRV")), 0);
    }
    // A caller that has chosen the share's folder hands it over with each call; the
    // lookup is not asked and its folder is not touched.
    void aFolderGivenWithTheCallServesWithoutTheLookup()
    {
        QTemporaryDir dir;
        const QString share = dir.path();
        int asked = 0;
        MappedFolderShareBackend b([&](const QString &) {
            ++asked;
            // If the lookup were used after all, the files would land in the common share tree,
            // where the last check looks for them.
            return m_share;
        });
        const QString task = QStringLiteral("\\\\SRV\\$JQ\\Task");
        QCOMPARE(b.connect(share, QStringLiteral("SRV"), QString(), QStringLiteral("ANNA")), 0);
        b.makeFolder(share, task);
        b.writeAtomically(share, task + QStringLiteral("\\a"), "x", ShareFileAccess::Shared);
        // Names are matched ignoring case here too: the file was written as `Task\a`.
        QCOMPARE(b.read(share, QStringLiteral("\\\\SRV\\$JQ\\TASK\\A"), 0, 10), QByteArray("x"));
        // The results come in the order of the paths. A missing file gives an empty entry and does
        // not spoil the others.
        const auto each = b.readEach(share, {task + QStringLiteral("\\a"), task + QStringLiteral("\\none")}, 10);
        QCOMPARE(each.size(), 2);
        QCOMPARE(each[0].value_or(QByteArray()), QByteArray("x"));
        QVERIFY(!each[1]);
        QCOMPARE(b.stat(share, task + QStringLiteral("\\a")).value_or(ShareEntry()).size, 1);
        // The source lies beside the task folder and not in it, so the listing below counts just
        // the written `a` and the copied `b`.
        QFile source(share + QStringLiteral("/source"));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write("copied");
        source.close();
        b.copyIn(share, source.fileName(), task + QStringLiteral("\\b"));
        QCOMPARE(b.list(share, task).size(), 2);
        QCOMPARE(b.renameNoReplace(share, task + QStringLiteral("\\b"), share, task + QStringLiteral("\\c")).status,
                 NoReplaceRenameResult::Status::Renamed);
        QVERIFY(b.remove(share, task + QStringLiteral("\\c")));
        QCOMPARE(b.toLocal(share, task + QStringLiteral("\\a")).value_or(QString()), share + QStringLiteral("/Task/a"));
        // The connection reports the folder that was passed to connect.
        QCOMPARE(b.connections().value(0).location, QDir(share).absolutePath());
        QCOMPARE(asked, 0);
        QVERIFY(!QFileInfo::exists(m_share + QStringLiteral("/Task")));
    }
};

QTEST_GUILESS_MAIN(TestShareBackend)
#include "test_share_backend.moc"
