// Uploads over SMB against the test's own Samba server: every byte under the final
// name or a failure that leaves the final name as it was, no effect after a call was
// given up, and no temporary file left on the share.

#include "load_scale.h"
#include "platform/qv_error.h"
#include "platform/smb/smb_share_backend.h"
#include "samba_server.h"
#include "share_folder_watch.h"
#include "temp_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <sys/inotify.h>

using namespace qv;
using qv::peer::SambaServer;
using qv::peer::ShareFolderWatch;

namespace {

const QString Server = QStringLiteral("UPLOADS");
const QString Folder = QStringLiteral("\\\\UPLOADS\\$JQ\\Up\\");
const QByteArray OldContent = "the old content";

QByteArray payload()
{
    QByteArray bytes(4 * 1024 * 1024 + 123, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) % 251);
    return bytes;
}

QByteArray readLocal(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeLocal(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The upload's temporaries and old files set aside.
QStringList temporaries(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("~qv*.tmp"), QStringLiteral("~qv*.old")}, QDir::Files | QDir::Hidden);
}

const QString MayTakeEffect = QStringLiteral("The request may still take effect.");

enum class Upload { Write, Copy };

// Runs the upload; the exception's text, or nothing when it worked.
std::optional<QString> upload(SmbShareBackend &backend, Upload how, const QString &path, const QByteArray &bytes,
                              const QString &localCopy)
{
    try {
        if (how == Upload::Write)
            backend.writeAtomically(path, bytes, ShareFileAccess::Shared);
        else
            backend.copyIn(localCopy, path);
    } catch (const QvError &e) {
        return e.description();
    }
    return std::nullopt;
}

} // namespace

class TestSmbUploads : public QObject
{
    Q_OBJECT

    SambaServer m_samba;
    QTemporaryDir m_local;
    // Leftovers are kept beside the settings: never the user's own.
    std::unique_ptr<test::TempSettings> m_settings;

    QString shareFolder() const { return m_samba.shareFolder() + QStringLiteral("/Up"); }

    std::unique_ptr<SmbShareBackend> connected(SambaServer &samba, const QString &fault = QString(),
                                               const QStringList &faultArguments = {})
    {
        SmbHelperLink::Program helper;
        if (!fault.isEmpty())
            helper = {QStringLiteral(QV_FAULTY_SMB_HELPER), QStringList{fault} + faultArguments};
        auto backend = std::make_unique<SmbShareBackend>(
            [&samba](const QString &) { return SmbLocation{samba.host(), samba.port()}; }, helper);
        backend->setTimeoutMs(test::GenerousMs);
        const int code = backend->connect(Server, samba.password(), samba.user());
        if (code != 0)
            qWarning("connect failed with %d: %s", code, qPrintable(samba.log()));
        return code == 0 ? std::move(backend) : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_samba.start(), qPrintable(m_samba.error()));
        QVERIFY(QDir().mkpath(shareFolder()));
    }

    void init()
    {
        m_settings = std::make_unique<test::TempSettings>();
        QDir(shareFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(shareFolder()));
    }

    void cleanup() { m_settings.reset(); }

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
        auto backend = connected(m_samba, killSession ? QString() : fault);
        QVERIFY(backend);
        const QByteArray bytes = payload();
        const QString localCopy = m_local.filePath(QStringLiteral("source.bin"));
        QVERIFY(writeLocal(localCopy, bytes));
        const QString finalLocal = shareFolder() + QStringLiteral("/task.cfg");
        QVERIFY(writeLocal(finalLocal, OldContent));

        std::atomic<int> killed{0};
        ShareFolderWatch watch(shareFolder(), [&](const ShareFolderWatch::Event &e) {
            // The session dies once the temporary file has begun to fill.
            if (killSession && (e.mask & IN_MODIFY) && e.name.startsWith(QLatin1String("~qv")) && killed == 0)
                killed = m_samba.killSessions();
        });
        QVERIFY(watch.isWatching());

        const std::optional<QString> failed = upload(*backend, how, Folder + QStringLiteral("task.cfg"), bytes, localCopy);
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
        QVERIFY(backend->stat(Folder));
        QCOMPARE(temporaries(shareFolder()), QStringList());
    }

    // A helper that died once its rename had begun told the caller only that it ended:
    // the file was in place all the same.
    void helperDyingInTheRenameSaysTheRequestMayHaveTakenEffect_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("writeAtomically") << "write";
        QTest::newRow("copyIn") << "copy";
        QTest::newRow("renameNoReplace") << "rename";
    }

    void helperDyingInTheRenameSaysTheRequestMayHaveTakenEffect()
    {
        QFETCH(QString, call);
        auto backend = connected(m_samba, QStringLiteral("rename-dies"));
        QVERIFY(backend);
        const QByteArray bytes = payload();
        const QString localCopy = m_local.filePath(QStringLiteral("dies.bin"));
        QVERIFY(writeLocal(localCopy, bytes));
        QVERIFY(writeLocal(shareFolder() + QStringLiteral("/request.tmp"), bytes));
        QString message;
        if (call == QLatin1String("rename")) {
            const auto result = backend->renameNoReplace(Folder + QStringLiteral("request.tmp"),
                                                         Folder + QStringLiteral("request.hld"));
            QCOMPARE(result.status, NoReplaceRenameResult::Status::OutcomeUnknown);
            message = result.description;
        } else {
            const auto error = upload(*backend, call == QLatin1String("write") ? Upload::Write : Upload::Copy,
                                      Folder + QStringLiteral("task.cfg"), bytes, localCopy);
            QVERIFY2(error, "the call worked although its helper died");
            message = *error;
        }
        QVERIFY2(message.endsWith(QLatin1String("The request may still take effect.")), qPrintable(message));
        const QString finalName = call == QLatin1String("rename") ? QStringLiteral("request.hld")
                                                                  : QStringLiteral("task.cfg");
        QCOMPARE(readLocal(shareFolder() + u'/' + finalName), bytes);
        // A new helper serves the next call with the same logon.
        QVERIFY(backend->stat(Folder + finalName));
        QCOMPARE(temporaries(shareFolder()), QStringList());
    }

    // A call given up on time used to run on to its end: the caller was told it failed,
    // then the file appeared.
    void givenUpCallHasNoLaterEffect_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("frozenAtTemporary"); // frozen once the temporary is complete, else before the call
        QTest::newRow("writeAtomically, frozen before") << "write" << false;
        QTest::newRow("writeAtomically, frozen before the rename") << "write" << true;
        QTest::newRow("copyIn, frozen before the rename") << "copy" << true;
        QTest::newRow("renameNoReplace, frozen before") << "rename" << false;
    }

    void givenUpCallHasNoLaterEffect()
    {
        QFETCH(QString, call);
        QFETCH(bool, frozenAtTemporary);
        SambaServer frozen;
        QVERIFY2(frozen.start(), qPrintable(frozen.error()));
        const QString folder = frozen.shareFolder() + QStringLiteral("/Up");
        QVERIFY(QDir().mkpath(folder));
        // Stopped when the temporary is complete, the server must be stopped before the
        // rename reaches it: the helper sends it late enough for that to hold on a busy
        // machine too.
        // The logon is the plain operation the limit and the waits are scaled by: the
        // server answers the upload of the temporary within the limit however busy the
        // machine is.
        test::LoadScale scale;
        auto backend = scale.time([&] { return connected(frozen, frozenAtTemporary ? QStringLiteral("rename-late") : QString()); });
        QVERIFY(backend);
        backend->setTimeoutMs(scale.atLeast(1000, 10));
        const QByteArray bytes = payload();
        const QString localCopy = m_local.filePath(QStringLiteral("frozen.bin"));
        QVERIFY(writeLocal(localCopy, bytes));
        QVERIFY(writeLocal(folder + QStringLiteral("/request.tmp"), "hold"));
        QVERIFY(backend->stat(Folder)); // connected before the server stops

        std::atomic<bool> stopped{false};
        ShareFolderWatch watch(folder, [&](const ShareFolderWatch::Event &e) {
            if (frozenAtTemporary && (e.mask & IN_CLOSE_WRITE) && e.name.startsWith(QLatin1String("~qv"))
                && !stopped.exchange(true))
                frozen.freeze(true);
        });
        if (!frozenAtTemporary) {
            frozen.freeze(true);
            stopped = true;
        }
        const QList<qint64> sessions = frozen.sessions();
        QString message;
        bool failed = false;
        if (call == QLatin1String("rename")) {
            const auto result = backend->renameNoReplace(Folder + QStringLiteral("request.tmp"),
                                                         Folder + QStringLiteral("request.hld"));
            failed = result.status == NoReplaceRenameResult::Status::Failed;
            message = result.description;
        } else {
            const auto error = upload(*backend, call == QLatin1String("write") ? Upload::Write : Upload::Copy,
                                      Folder + QStringLiteral("task.cfg"), bytes, localCopy);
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
        QTRY_VERIFY_WITH_TIMEOUT(backend->stat(Folder).has_value(), scale.plus(5 * SmbHelperLink::ProbeIntervalMs, 10));
        QVERIFY(backend->stat(Folder));
        QCOMPARE(temporaries(folder), QStringList());
    }

    // The client library's rename over a taken name deletes it, then renames: a
    // session lost between the two left neither version, and the complete temporary
    // was then deleted as a leftover. Interrupted after any step of a replace, the
    // final name holds the old file or the new one, whole, once the next call works.
    void replaceInterruptedAtAnyStepKeepsAWholeVersion_data()
    {
        QTest::addColumn<Upload>("how");
        QTest::addColumn<QString>("fault");   // the helper's fault, or empty
        QTest::addColumn<QString>("killAt");  // the server's event at which the session is killed, or empty
        for (const auto &[how, name] : {std::pair{Upload::Write, "writeAtomically"}, std::pair{Upload::Copy, "copyIn"}}) {
            const auto row = [&](const char *what) -> QTestData & {
                return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(what))))
                    << how;
            };
            row("helper dies once the old file is set aside") << "dies-after-aside" << "";
            row("helper dies once the new file is in place") << "dies-after-into-place" << "";
            row("helper dies once the old file is deleted") << "dies-after-old-removed" << "";
            row("session killed as the old name goes") << "" << "old name goes";
            row("session killed as the new file arrives") << "" << "new file arrives";
            row("session killed as the old file is deleted") << "" << "old file deleted";
        }
    }

    void replaceInterruptedAtAnyStepKeepsAWholeVersion()
    {
        QFETCH(Upload, how);
        QFETCH(QString, fault);
        QFETCH(QString, killAt);
        const QString spent = m_local.filePath(QStringLiteral("fault-spent"));
        QFile::remove(spent);
        auto backend = connected(m_samba, fault, {spent});
        QVERIFY(backend);
        const QByteArray bytes = payload();
        const QString localCopy = m_local.filePath(QStringLiteral("replace.bin"));
        QVERIFY(writeLocal(localCopy, bytes));
        const QString finalLocal = shareFolder() + QStringLiteral("/repl.cfg");
        QVERIFY(writeLocal(finalLocal, OldContent));

        std::atomic<int> killed{0};
        ShareFolderWatch watch(shareFolder(), [&](const ShareFolderWatch::Event &e) {
            const bool finalName = e.name == QLatin1String("repl.cfg");
            const bool due = (killAt == QLatin1String("old name goes") && finalName && (e.mask & (IN_MOVED_FROM | IN_DELETE)))
                || (killAt == QLatin1String("new file arrives") && finalName && (e.mask & IN_MOVED_TO))
                || (killAt == QLatin1String("old file deleted") && (e.mask & IN_DELETE)
                    && e.name.endsWith(QLatin1String(".old")));
            if (due && killed == 0)
                killed = m_samba.killSessions();
        });
        QVERIFY(watch.isWatching());

        const std::optional<QString> failed =
            upload(*backend, how, Folder + QStringLiteral("repl.cfg"), bytes, localCopy);
        // The watch kills on its own thread: after the last step, the kill may come
        // just after the call returned.
        if (!killAt.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(killed > 0, 30000);
        if (!fault.isEmpty())
            QVERIFY2(QFile::exists(spent), "the helper's fault never fired");
        if (!failed)
            QCOMPARE(readLocal(finalLocal), bytes);
        else if (!failed->contains(MayTakeEffect))
            QCOMPARE(readLocal(finalLocal), OldContent);

        // The next call that works puts back whichever whole version there is, then
        // removes the rest.
        QVERIFY(backend->stat(Folder));
        const QByteArray now = readLocal(finalLocal);
        QVERIFY2(now == OldContent || now == bytes,
                 qPrintable(QStringLiteral("%1 bytes under the final name").arg(now.size())));
        QCOMPARE(temporaries(shareFolder()), QStringList());
        QCOMPARE(backend->leftoverTemporaries(Server), QList<QByteArray>());
    }

    // A rename whose answer was lost (the helper could not look at the names any more)
    // was reported as a plain failure with the file in place: the submission then told
    // the user a queued task could not be placed. It is an open outcome.
    void lostRenameAnswerSaysTheRequestMayStillTakeEffect_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("writeAtomically") << "write";
        QTest::newRow("copyIn") << "copy";
        QTest::newRow("renameNoReplace") << "rename";
    }

    void lostRenameAnswerSaysTheRequestMayStillTakeEffect()
    {
        QFETCH(QString, call);
        auto backend = connected(m_samba, QStringLiteral("rename-lost"));
        QVERIFY(backend);
        const QByteArray bytes = payload();
        const QString localCopy = m_local.filePath(QStringLiteral("lost.bin"));
        QVERIFY(writeLocal(localCopy, bytes));
        QVERIFY(writeLocal(shareFolder() + QStringLiteral("/request.tmp"), bytes));
        QVERIFY(writeLocal(shareFolder() + QStringLiteral("/task.cfg"), OldContent));
        QString message;
        if (call == QLatin1String("rename")) {
            const auto result = backend->renameNoReplace(Folder + QStringLiteral("request.tmp"),
                                                         Folder + QStringLiteral("request.hld"));
            QCOMPARE(result.status, NoReplaceRenameResult::Status::OutcomeUnknown);
            message = result.description;
        } else {
            const auto error = upload(*backend, call == QLatin1String("write") ? Upload::Write : Upload::Copy,
                                      Folder + QStringLiteral("task.cfg"), bytes, localCopy);
            QVERIFY2(error, "the call worked although its rename's answer was lost");
            message = *error;
        }
        QVERIFY2(message.endsWith(MayTakeEffect), qPrintable(message));
        const QString finalName = call == QLatin1String("rename") ? QStringLiteral("request.hld")
                                                                  : QStringLiteral("task.cfg");
        QCOMPARE(readLocal(shareFolder() + u'/' + finalName), bytes);
        QVERIFY(backend->stat(Folder + finalName));
        QCOMPARE(readLocal(shareFolder() + u'/' + finalName), bytes);
        if (call == QLatin1String("rename"))
            QVERIFY(!QFile::exists(shareFolder() + QStringLiteral("/request.tmp")));
        QCOMPARE(temporaries(shareFolder()), QStringList());
    }

    // A source rewritten in place while it was copied (same size) gave a file of old
    // and new bytes, reported as copied.
    void sourceChangedDuringCopyInIsNotReportedCopied()
    {
        const QByteArray bytes = payload();
        const QString localCopy = m_local.filePath(QStringLiteral("changing.bin"));
        QVERIFY(writeLocal(localCopy, bytes));
        // The helper rewrites the source as it writes its first bytes to the share.
        auto backend = connected(m_samba, QStringLiteral("rewrite-source"), {localCopy});
        QVERIFY(backend);
        const QString finalLocal = shareFolder() + QStringLiteral("/task.cfg");
        QVERIFY(writeLocal(finalLocal, OldContent));

        const std::optional<QString> failed =
            upload(*backend, Upload::Copy, Folder + QStringLiteral("task.cfg"), bytes, localCopy);
        QVERIFY(readLocal(localCopy) != bytes); // the fault did rewrite it
        QVERIFY2(failed, "a source that changed while it was copied was reported copied");
        QCOMPARE(*failed, QStringLiteral("The file changed while it was being copied; it was not copied."));
        QCOMPARE(readLocal(finalLocal), OldContent);
        QVERIFY(backend->stat(Folder));
        QCOMPARE(temporaries(shareFolder()), QStringList());
    }

    // A program that ended before its next working call to a server left its
    // leftovers on the share for good; the old file set aside by an interrupted
    // replace is the only copy there is. The next run puts it back and tidies up.
    void leftoversOfAnEarlierRunGoAtTheFirstWorkingCall()
    {
        const QString spent = m_local.filePath(QStringLiteral("fault-spent"));
        QFile::remove(spent);
        const QByteArray bytes = payload();
        const QString localCopy = m_local.filePath(QStringLiteral("earlier.bin"));
        QVERIFY(writeLocal(localCopy, bytes));
        const QString finalLocal = shareFolder() + QStringLiteral("/task.cfg");
        QVERIFY(writeLocal(finalLocal, OldContent));
        {
            auto earlier = connected(m_samba, QStringLiteral("dies-after-aside"), {spent});
            QVERIFY(earlier);
            const auto failed = upload(*earlier, Upload::Copy, Folder + QStringLiteral("task.cfg"), bytes, localCopy);
            QVERIFY2(failed && failed->contains(MayTakeEffect), qPrintable(failed.value_or(QString())));
            QVERIFY(!earlier->leftoverTemporaries(Server).isEmpty());
            // The run ends here, with the old file set aside and the final name empty.
        }
        QVERIFY(!QFile::exists(finalLocal));
        QCOMPARE(temporaries(shareFolder()).size(), 2);

        auto next = connected(m_samba);
        QVERIFY(next);
        QVERIFY(next->stat(Folder));
        QCOMPARE(readLocal(finalLocal), OldContent);
        QCOMPARE(temporaries(shareFolder()), QStringList());
        QCOMPARE(next->leftoverTemporaries(Server), QList<QByteArray>());
        // Nothing is kept for a later run any more.
        auto third = connected(m_samba);
        QVERIFY(third);
        QCOMPARE(third->leftoverTemporaries(Server), QList<QByteArray>());
    }
};

QTEST_MAIN(TestSmbUploads)
#include "test_smb_uploads.moc"
