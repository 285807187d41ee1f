// Uploads over SMB against the test's own Samba server: every byte under the final
// name or a failure that leaves the final name as it was, no effect after a call was
// given up, and no temporary file left on the share.

#include "share_folder_watch.h"
#include "smb_upload_fixture.h"

#include <atomic>
#include <sys/inotify.h>

using namespace qv;
using namespace qv::test;
using qv::peer::SambaServer;
using qv::peer::ShareFolderWatch;

class TestSmbUploads : public QObject
{
    Q_OBJECT

    SmbUploadShare m_share;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_share.start(), qPrintable(m_share.samba.error())); }
    void init() { QVERIFY(m_share.fresh()); }
    void cleanup() { m_share.settings.reset(); }

    // A retried upload used to go on from where the lost one stopped: the final name
    // then held only the rest of the bytes, and the caller was told it worked. Where a
    // retry (or a look at the names) can finish the upload, it must.
    void uploadPutsEveryByteOrFailsLeavingTheOldFile_data()
    {
        QTest::addColumn<Upload>("how");
        QTest::addColumn<QString>("fault"); // the helper's fault, or "session killed"
        QTest::addColumn<bool>("mustWork");
        for (const auto &[how, name] : {std::pair{Upload::Write, "writeAtomically"}, std::pair{Upload::Copy, "copyIn"}}) {
            for (const auto &[fault, mustWork] : {std::pair{"session killed", true}, std::pair{"write", true},
                                                  std::pair{"close", true}, std::pair{"rename", false},
                                                  std::pair{"rename-lies", true}})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(fault))))
                    << how << QString::fromLatin1(fault) << mustWork;
        }
    }

    void uploadPutsEveryByteOrFailsLeavingTheOldFile()
    {
        QFETCH(Upload, how);
        QFETCH(QString, fault);
        QFETCH(bool, mustWork);
        const bool killSession = fault == QLatin1String("session killed");
        // The session dies while the upload's first write waits, so that it cannot end
        // before, however busy the machine.
        auto backend = killSession ? m_share.connected(QStringLiteral("write-held"), {m_share.shareFolder()})
                                   : m_share.connected(fault);
        QVERIFY(backend);
        const QByteArray bytes = payload();
        const QString localCopy = m_share.local.filePath(QStringLiteral("source.bin"));
        QVERIFY(writeLocal(localCopy, bytes));
        const QString finalLocal = m_share.shareFolder() + QStringLiteral("/task.cfg");
        QVERIFY(writeLocal(finalLocal, OldContent));

        std::atomic<int> killed{0};
        ShareFolderWatch watch(m_share.shareFolder(), [&](const ShareFolderWatch::Event &e) {
            if (killSession && (e.mask & IN_CREATE) && e.name == QLatin1String("hold-writing") && killed == 0) {
                killed = m_share.samba.killSessions();
                QFile go(m_share.shareFolder() + QStringLiteral("/hold-go"));
                (void)go.open(QIODevice::WriteOnly);
            }
        });
        QVERIFY(watch.isWatching());

        const std::optional<QString> failed = upload(*backend, how, UploadFolder + QStringLiteral("task.cfg"), bytes, localCopy);
        if (killSession)
            QVERIFY2(killed > 0, "no session was killed during the upload");
        QVERIFY2(!mustWork || !failed, qPrintable(failed.value_or(QString())));
        if (failed) {
            // A rename refused by the server: the helper saw that nothing changed.
            QVERIFY2(!failed->contains(MayTakeEffect), qPrintable(*failed));
            QCOMPARE(readLocal(finalLocal), OldContent);
        } else {
            const QByteArray now = readLocal(finalLocal);
            QVERIFY2(now == bytes, qPrintable(QStringLiteral("%1 of %2 bytes").arg(now.size()).arg(bytes.size())));
            const QString how = watch.howNameAppeared(QStringLiteral("task.cfg"));
            QVERIFY2(how.isEmpty(), qPrintable(how));
            const QList<ShareFolderWatch::Event> events = watch.events();
            QVERIFY2(std::any_of(events.begin(), events.end(),
                                 [](const ShareFolderWatch::Event &e) {
                                     return (e.mask & IN_MOVED_TO) && e.name == QLatin1String("task.cfg");
                                 }),
                     "the final name did not come by a rename");
        }
        // The next call that works leaves no temporary file behind.
        QVERIFY(backend->stat(UploadFolder));
        QCOMPARE(temporaries(m_share.shareFolder()), QStringList());
    }

    // A helper that died once its rename had begun told the caller only that it ended,
    // and a rename whose answer was lost (the helper could not look at the names any
    // more) was reported as a plain failure: the file was in place all the same, and the
    // submission told the user a queued task could not be placed. Both are open outcomes.
    void renameWithoutAnAnswerSaysTheRequestMayStillTakeEffect_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("fault");
        for (const char *fault : {"rename-dies", "rename-lost"}) {
            QTest::newRow(qPrintable(QStringLiteral("writeAtomically, %1").arg(QLatin1String(fault)))) << "write" << fault;
            QTest::newRow(qPrintable(QStringLiteral("copyIn, %1").arg(QLatin1String(fault)))) << "copy" << fault;
            QTest::newRow(qPrintable(QStringLiteral("renameNoReplace, %1").arg(QLatin1String(fault)))) << "rename" << fault;
        }
    }

    void renameWithoutAnAnswerSaysTheRequestMayStillTakeEffect()
    {
        QFETCH(QString, call);
        QFETCH(QString, fault);
        auto backend = m_share.connected(fault);
        QVERIFY(backend);
        const QByteArray bytes = payload();
        const QString localCopy = m_share.local.filePath(QStringLiteral("open.bin"));
        QVERIFY(writeLocal(localCopy, bytes));
        QVERIFY(writeLocal(m_share.shareFolder() + QStringLiteral("/request.tmp"), bytes));
        // The lost answer is that of the rename onto the final name, also in a replace.
        if (fault == QLatin1String("rename-lost"))
            QVERIFY(writeLocal(m_share.shareFolder() + QStringLiteral("/task.cfg"), OldContent));
        QString message;
        if (call == QLatin1String("rename")) {
            const auto result = backend->renameNoReplace(UploadFolder + QStringLiteral("request.tmp"),
                                                         UploadFolder + QStringLiteral("request.hld"));
            QCOMPARE(result.status, NoReplaceRenameResult::Status::OutcomeUnknown);
            message = result.description;
        } else {
            const auto error = upload(*backend, call == QLatin1String("write") ? Upload::Write : Upload::Copy,
                                      UploadFolder + QStringLiteral("task.cfg"), bytes, localCopy);
            QVERIFY2(error, "the call worked although its rename was never answered");
            message = *error;
        }
        QVERIFY2(message.endsWith(MayTakeEffect), qPrintable(message));
        const QString finalName = call == QLatin1String("rename") ? QStringLiteral("request.hld")
                                                                  : QStringLiteral("task.cfg");
        QCOMPARE(readLocal(m_share.shareFolder() + u'/' + finalName), bytes);
        // A new helper (or the same one) serves the next call with the same logon.
        QVERIFY(backend->stat(UploadFolder + finalName));
        QCOMPARE(readLocal(m_share.shareFolder() + u'/' + finalName), bytes);
        if (call == QLatin1String("rename"))
            QVERIFY(!QFile::exists(m_share.shareFolder() + QStringLiteral("/request.tmp")));
        QCOMPARE(temporaries(m_share.shareFolder()), QStringList());
    }

    // A call given up on time used to run on to its end: the caller was told it failed,
    // then the file appeared.
    void givenUpCallHasNoLaterEffect_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("frozenAtRename"); // frozen as the rename is about to go out, else before the call
        QTest::newRow("writeAtomically, frozen before") << "write" << false;
        QTest::newRow("writeAtomically, frozen before the rename") << "write" << true;
        QTest::newRow("copyIn, frozen before the rename") << "copy" << true;
        QTest::newRow("renameNoReplace, frozen before") << "rename" << false;
    }

    void givenUpCallHasNoLaterEffect()
    {
        QFETCH(QString, call);
        QFETCH(bool, frozenAtRename);
        SambaServer frozen;
        QVERIFY2(frozen.start(), qPrintable(frozen.error()));
        const QString folder = frozen.shareFolder() + QStringLiteral("/Up");
        QVERIFY(QDir().mkpath(folder));
        // Stopped before the rename: the fault helper holds its rename until the test has
        // stopped the server, however long that takes on a busy machine.
        // The logon is the plain operation the limit and the waits are scaled by: the
        // server answers the upload of the temporary within the limit however busy the
        // machine is.
        QTemporaryDir hold;
        QVERIFY(hold.isValid());
        test::LoadScale scale;
        auto backend = scale.time([&] {
            return frozenAtRename ? SmbUploadShare::connected(frozen, QStringLiteral("rename-held"), {hold.path()})
                                     : SmbUploadShare::connected(frozen);
        });
        QVERIFY(backend);
        backend->setTimeoutMs(scale.atLeast(1000, 10));
        const QByteArray bytes = payload();
        const QString localCopy = m_share.local.filePath(QStringLiteral("frozen.bin"));
        QVERIFY(writeLocal(localCopy, bytes));
        QVERIFY(writeLocal(folder + QStringLiteral("/request.tmp"), "hold"));
        QVERIFY(backend->stat(UploadFolder)); // connected before the server stops

        std::atomic<bool> stopped{false};
        ShareFolderWatch watch(hold.path(), [&](const ShareFolderWatch::Event &e) {
            if (frozenAtRename && (e.mask & IN_CREATE) && e.name == QLatin1String("renaming")
                && !stopped.exchange(true)) {
                frozen.freeze(true);
                writeLocal(hold.filePath(QStringLiteral("go")), "");
            }
        });
        if (!frozenAtRename) {
            frozen.freeze(true);
            stopped = true;
        }
        const QList<qint64> sessions = frozen.sessions();
        QString message;
        bool failed = false;
        if (call == QLatin1String("rename")) {
            const auto result = backend->renameNoReplace(UploadFolder + QStringLiteral("request.tmp"),
                                                         UploadFolder + QStringLiteral("request.hld"));
            failed = result.status == NoReplaceRenameResult::Status::Failed;
            message = result.description;
        } else {
            const auto error = upload(*backend, call == QLatin1String("write") ? Upload::Write : Upload::Copy,
                                      UploadFolder + QStringLiteral("task.cfg"), bytes, localCopy);
            failed = error.has_value();
            message = error.value_or(QString());
        }
        QVERIFY(stopped);
        frozen.freeze(false);
        QVERIFY2(failed, "the call worked although the server had stopped");
        QVERIFY2(message.contains(QLatin1String("semaphore timeout")), qPrintable(message));

        // Whatever the server had been sent is done once the given-up sessions end.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QList<qint64> now = frozen.sessions();
                return std::none_of(sessions.begin(), sessions.end(), [&](qint64 id) { return now.contains(id); });
            }(),
            test::GenerousMs);
        const QString finalName = call == QLatin1String("rename") ? QStringLiteral("request.hld")
                                                                  : QStringLiteral("task.cfg");
        if (!message.contains(QLatin1String("may still take effect")))
            QVERIFY2(!QFile::exists(folder + u'/' + finalName), qPrintable(finalName + QStringLiteral(" appeared")));

        // Once the server answers again, the temporary files the given-up call left go.
        QTRY_VERIFY_WITH_TIMEOUT(backend->stat(UploadFolder).has_value(),
                                 scale.plus(5 * SmbHelperLink::ProbeIntervalMs, 10));
        QVERIFY(backend->stat(UploadFolder));
        QCOMPARE(temporaries(folder), QStringList());
    }

};

QTEST_MAIN(TestSmbUploads)
#include "test_smb_uploads.moc"
