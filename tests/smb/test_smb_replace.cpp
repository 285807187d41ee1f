// Replaces over SMB against the test's own Samba server: interrupted at any step, the
// final name holds the old file or the new one, whole; an outcome the program cannot
// see is said as such; a late helper does not rename; a changing source is not copied;
// what could not be tidied is tidied by the next run.

#include "share_folder_watch.h"
#include "smb_upload_fixture.h"

#include <atomic>
#include <sys/inotify.h>

using namespace qv;
using namespace qv::test;
using qv::peer::ShareFolderWatch;

class TestSmbReplace : public QObject
{
    Q_OBJECT

    SmbUploadShare m_share;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_share.start(), qPrintable(m_share.samba.error())); }
    void init() { QVERIFY(m_share.fresh()); }
    void cleanup() { m_share.settings.reset(); }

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
        const QString spent = m_share.local.filePath(QStringLiteral("fault-spent"));
        QFile::remove(spent);
        auto backend = m_share.connected(fault, {spent});
        QVERIFY(backend);
        const QByteArray bytes = payload();
        const QString localCopy = m_share.local.filePath(QStringLiteral("replace.bin"));
        QVERIFY(writeLocal(localCopy, bytes));
        const QString finalLocal = m_share.shareFolder() + QStringLiteral("/repl.cfg");
        QVERIFY(writeLocal(finalLocal, OldContent));

        std::atomic<int> killed{0};
        ShareFolderWatch watch(m_share.shareFolder(), [&](const ShareFolderWatch::Event &e) {
            const bool finalName = e.name == QLatin1String("repl.cfg");
            const bool due = (killAt == QLatin1String("old name goes") && finalName && (e.mask & (IN_MOVED_FROM | IN_DELETE)))
                || (killAt == QLatin1String("new file arrives") && finalName && (e.mask & IN_MOVED_TO))
                || (killAt == QLatin1String("old file deleted") && (e.mask & IN_DELETE)
                    && e.name.endsWith(QLatin1String(".old")));
            if (due && killed == 0)
                killed = m_share.samba.killSessions();
        });
        QVERIFY(watch.isWatching());

        const std::optional<QString> failed =
            upload(*backend, how, UploadFolder + QStringLiteral("repl.cfg"), bytes, localCopy);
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
        QVERIFY(backend->stat(UploadFolder));
        const QByteArray now = readLocal(finalLocal);
        QVERIFY2(now == OldContent || now == bytes,
                 qPrintable(QStringLiteral("%1 bytes under the final name").arg(now.size())));
        QCOMPARE(temporaries(m_share.shareFolder()), QStringList());
        QCOMPARE(backend->leftoverTemporaries(UploadServer), QList<QByteArray>());
    }

    // A source rewritten in place while it was copied (same size) gave a file of old
    // and new bytes, reported as copied.
    void sourceChangedDuringCopyInIsNotReportedCopied()
    {
        const QByteArray bytes = payload();
        const QString localCopy = m_share.local.filePath(QStringLiteral("changing.bin"));
        QVERIFY(writeLocal(localCopy, bytes));
        // The helper rewrites the source as it writes its first bytes to the share.
        auto backend = m_share.connected(QStringLiteral("rewrite-source"), {localCopy});
        QVERIFY(backend);
        const QString finalLocal = m_share.shareFolder() + QStringLiteral("/task.cfg");
        QVERIFY(writeLocal(finalLocal, OldContent));

        const std::optional<QString> failed =
            upload(*backend, Upload::Copy, UploadFolder + QStringLiteral("task.cfg"), bytes, localCopy);
        QVERIFY(readLocal(localCopy) != bytes); // the fault did rewrite it
        QVERIFY2(failed, "a source that changed while it was copied was reported copied");
        QCOMPARE(*failed, QStringLiteral("The file changed while it was being copied; it was not copied."));
        QCOMPARE(readLocal(finalLocal), OldContent);
        QVERIFY(backend->stat(UploadFolder));
        QCOMPARE(temporaries(m_share.shareFolder()), QStringList());
    }

    // A program that ended before its next working call to a server left its
    // leftovers on the share for good; the old file set aside by an interrupted
    // replace is the only copy there is. The next run puts it back and tidies up.
    void leftoversOfAnEarlierRunGoAtTheFirstWorkingCall()
    {
        const QString spent = m_share.local.filePath(QStringLiteral("fault-spent"));
        QFile::remove(spent);
        const QByteArray bytes = payload();
        const QString localCopy = m_share.local.filePath(QStringLiteral("earlier.bin"));
        QVERIFY(writeLocal(localCopy, bytes));
        const QString finalLocal = m_share.shareFolder() + QStringLiteral("/task.cfg");
        QVERIFY(writeLocal(finalLocal, OldContent));
        {
            auto earlier = m_share.connected(QStringLiteral("dies-after-aside"), {spent});
            QVERIFY(earlier);
            const auto failed = upload(*earlier, Upload::Copy, UploadFolder + QStringLiteral("task.cfg"), bytes, localCopy);
            QVERIFY2(failed && failed->contains(MayTakeEffect), qPrintable(failed.value_or(QString())));
            QVERIFY(!earlier->leftoverTemporaries(UploadServer).isEmpty());
            // The run ends here, with the old file set aside and the final name empty.
        }
        QVERIFY(!QFile::exists(finalLocal));
        QCOMPARE(temporaries(m_share.shareFolder()).size(), 2);

        auto next = m_share.connected();
        QVERIFY(next);
        QVERIFY(next->stat(UploadFolder));
        QCOMPARE(readLocal(finalLocal), OldContent);
        QCOMPARE(temporaries(m_share.shareFolder()), QStringList());
        QCOMPARE(next->leftoverTemporaries(UploadServer), QList<QByteArray>());
        // Nothing is kept for a later run any more.
        auto third = m_share.connected();
        QVERIFY(third);
        QCOMPARE(third->leftoverTemporaries(UploadServer), QList<QByteArray>());
    }};

QTEST_MAIN(TestSmbReplace)
#include "test_smb_replace.moc"
