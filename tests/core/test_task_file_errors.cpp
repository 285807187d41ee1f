/*
 * Drives the task file reader and writer into failure and checks what the user sees and what
 * remains on disk. Damaged inputs are mostly made by changing one spot in the golden bytes, then
 * loaded quietly, loaded with messages and parsed from memory, which must agree. The save tests
 * put known content in place first and expect it unchanged after a refused or broken write. Some
 * slots alter process-wide state, such as the application title or the file size limit, and have
 * to put it back before they end.
 */
#include "core/app_info.h"
#include "core/task_file.h"
#include "platform/ansi_codec.h"

#include "instant_poll_waiter.h"
#include "recording_prompts.h"
#include "test_files.h"
#include "test_task_file_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace qv;
using namespace qv::test;

namespace {

// Changes the first occurrence only, so a row damages one known spot. In a debug build the
// assertion stops a row whose pattern is not in the golden bytes and which would therefore damage
// nothing.
QByteArray replaced(const QByteArray &from, const QByteArray &to)
{
    QByteArray bytes = goldenBytes();
    const qsizetype at = bytes.indexOf(from);
    Q_ASSERT(at >= 0);
    return bytes.replace(at, from.size(), to);
}

// The same text in the file a task would be loaded from.
QByteArray lastOccurrenceReplaced(const QByteArray &from, const QByteArray &to)
{
    QByteArray bytes = goldenBytes();
    const qsizetype at = bytes.lastIndexOf(from);
    Q_ASSERT(at >= 0);
    return bytes.replace(at, from.size(), to);
}

} // namespace

class TestTaskFileErrors : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void damagedFiles_data()
    {
        // The progress number tells how far loading came: 2 for the size check, 6 for header and
        // general part, 7 for steps, 8 for task files and 9 for environment fields.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("progress");

        const QString version = QStringLiteral("Invalid File Version.");
        const QString format = QStringLiteral("Invalid File Format.");
        QTest::newRow("empty file") << QByteArray() << version << 6;
        QTest::newRow("other header") << replaced("Quorvane File Version 1.0", "Quorvane File Version 2.0") << version << 6;
        QTest::newRow("header in other case") << replaced("Quorvane File", "QUORVANE FILE") << version << 6;
        // The header has to be the very first line. Blanks around it are tolerated, but a blank
        // line before it is not skipped.
        QTest::newRow("blank line before header") << QByteArray("\r\n") + goldenBytes() << version << 6;
        QTest::newRow("other root") << replaced("<QUORVANE>", "<QUORVANA>") << format << 6;
        QTest::newRow("no general tag") << replaced("<GENERAL>\r\n", "") << format << 6;
        QTest::newRow("general key without end tag") << replaced("backup</USER>", "backup") << QStringLiteral("Invalid Data: USER") << 6;
        QTest::newRow("general key missing") << replaced("\t<DOMAIN>$LOCALS$</DOMAIN>\r\n", "")
                                             << QStringLiteral("Invalid Data: DOMAIN") << 6;
        QTest::newRow("end tag before start tag") << replaced("<USER>backup</USER>", "</USER>backup<USER>")
                                                  << QStringLiteral("Invalid Data: USER") << 6;
        // Keys are read in a fixed order and a plain file has no place for EDITPPP. The reader
        // expects NUMBERSTEPS there, so the message names the key it missed and not the one it
        // found.
        QTest::newRow("plain file with edit password")
            << replaced("\t<NUMBERSTEPS>", "\t<EDITPPP>ABC</EDITPPP>\r\n\t<NUMBERSTEPS>")
            << QStringLiteral("Invalid Data: NUMBERSTEPS") << 6;
        QTest::newRow("count not a number") << replaced("<NUMBERSTEPS>2<", "<NUMBERSTEPS>two<") << QStringLiteral("Type mismatch") << 6;
        QTest::newRow("count empty") << replaced("<NUMBERENVIRON>2<", "<NUMBERENVIRON><") << QStringLiteral("Type mismatch") << 6;
        // 2147483648 is 2^31, one more than a signed 32-bit integer can hold. It is reported as an
        // overflow, apart from text that is no number at all.
        QTest::newRow("count beyond 32 bits") << replaced("<NUMBERSTEPS>2<", "<NUMBERSTEPS>2147483648<") << QStringLiteral("Overflow") << 6;
        // The value is a proper number, so the general part still reads without error. The refusal
        // comes with the steps, hence progress 7 and not 6.
        QTest::newRow("no steps") << replaced("<NUMBERSTEPS>2<", "<NUMBERSTEPS>0<") << format << 7;
        QTest::newRow("negative steps") << replaced("<NUMBERSTEPS>2<", "<NUMBERSTEPS>-1<") << format << 7;
        // Two steps are read in full. The search for a third meets another line where the step tag
        // should be, which is a format error.
        QTest::newRow("more steps counted than written") << replaced("<NUMBERSTEPS>2<", "<NUMBERSTEPS>3<") << format << 7;
        QTest::newRow("2^31 - 1 steps") << replaced("<NUMBERSTEPS>2<", "<NUMBERSTEPS>2147483647<") << format << 7;
        // The last occurrence is the tag of the second step, so the first step reads normally and
        // the failure comes in the middle of the list.
        QTest::newRow("step tag misspelt") << lastOccurrenceReplaced("\r\n<STEP>\r\n", "\r\n<STEPS>\r\n") << format << 7;
        QTest::newRow("step key without end tag") << replaced("/E</COMMAND>", "/E") << QStringLiteral("Invalid Data: COMMAND") << 7;
        // Both keys are present and well formed, but order matters: the reader looks for
        // BUFFWIDTH, finds BUFFHEIGHT and names the key it wanted.
        QTest::newRow("step keys swapped") << replaced("\t<BUFFWIDTH>80</BUFFWIDTH>\r\n\t<BUFFHEIGHT>300</BUFFHEIGHT>",
                                                       "\t<BUFFHEIGHT>300</BUFFHEIGHT>\r\n\t<BUFFWIDTH>80</BUFFWIDTH>")
                                           << QStringLiteral("Invalid Data: BUFFWIDTH") << 7;
        QTest::newRow("task-file key without end tag") << replaced("<COPY>1</COPY>", "<COPY>1") << QStringLiteral("Invalid Data: COPY") << 8;
        QTest::newRow("more task files counted") << replaced("<NUMBERTASKFILES>1<", "<NUMBERTASKFILES>2<") << format << 8;
        QTest::newRow("2^31 - 1 task files") << replaced("<NUMBERTASKFILES>1<", "<NUMBERTASKFILES>2147483647<") << format << 8;
        QTest::newRow("environ key without end tag") << replaced("yyyy-mm-dd</FORMAT>", "yyyy-mm-dd")
                                                     << QStringLiteral("Invalid Data: FORMAT") << 9;
        QTest::newRow("more fields counted") << replaced("<NUMBERENVIRON>2<", "<NUMBERENVIRON>3<") << format << 9;
        QTest::newRow("2^31 - 1 fields") << replaced("<NUMBERENVIRON>2<", "<NUMBERENVIRON>2147483647<") << format << 9;
        // Cuts just before the PERCENT line, so the text ends where a key is due. Running out of
        // lines is reported like a missing key.
        QTest::newRow("file cut in the last field") << goldenBytes().left(goldenBytes().indexOf("\t<PERCENT>50")) << QStringLiteral("Invalid Data: PERCENT") << 9;
        QTest::newRow("one byte too big") << QByteArray(MaxTaskFileBytes + 1, 'x') << QStringLiteral("File too big.") << 2;
        // A file of exactly the limit passes the size check and then fails on its header. Progress
        // 6 instead of 2 shows that its content was looked at.
        QTest::newRow("exactly the limit is read") << QByteArray(MaxTaskFileBytes, 'x') << version << 6;
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, description);
        QFETCH(int, progress);
        InstantPollWaiter waiter;
        RecordingPrompts prompts;
        const QString file = path(QStringLiteral("damaged.qvf"));
        QVERIFY(writeAll(file, bytes));
        TaskRecords t;
        QVERIFY(!t.load(file, true));
        QVERIFY(prompts.prompts().isEmpty()); // quiet

        // The same failure, shown.
        TaskRecords again;
        // Loads into fresh records, so nothing left behind by the quiet attempt can influence the
        // second result.
        QVERIFY(!again.load(file, false));
        QCOMPARE(prompts.messages().size(), 1);
        const auto shown = prompts.messages().first();
        QCOMPARE(shown.text, QStringLiteral("ERROR: Cannot Open \"") + file + QStringLiteral("\". \n\n") + description
                                 + QStringLiteral("\n\nLoad Progress Number: ") + QString::number(progress));
        QCOMPARE(shown.icon, MsgIcon::Critical);
        QCOMPARE(shown.buttons, MsgButtons::Ok);
        QCOMPARE(shown.title, AppInfo::title());

        // The reader without the file gives the same result.
        TaskRecords inMemory;
        const TaskLoadResult r = ParseTaskFileBytes(bytes, inMemory.general, inMemory.steps, inMemory.files, inMemory.environs);
        QVERIFY(!r.ok);
        // The size limit is reported with progress 2 when loading from a file. For that row the
        // in-memory parser only has to fail, with whatever description it gives.
        if (progress != 2) {
            QCOMPARE(r.description, description);
            QCOMPARE(r.progress, progress);
        }
    }

    void missingFileMessage()
    {
        InstantPollWaiter waiter;
        RecordingPrompts prompts;
        const QString file = path(QStringLiteral("nowhere/missing.qvf"));
        TaskRecords t;
        QVERIFY(!t.load(file, false));
        QCOMPARE(prompts.messages().size(), 1);
        QFile probe(file);
        // Opens the same missing path to obtain the system's own error text, which can differ by
        // platform and language and so is not written out here.
        QVERIFY(!probe.open(QIODevice::ReadOnly));
        QCOMPARE(prompts.messages().first().text,
                 QStringLiteral("ERROR: Cannot Open \"") + file + QStringLiteral("\". \n\n") + probe.errorString()
                     + QStringLiteral("\n\nLoad Progress Number: 907"));
    }

    void aNamedPipeIsRefusedAtOnce()
    {
        // Opening a pipe for reading would wait for a writer: the probe refuses it
        // without waiting and without retries.
        InstantPollWaiter waiter;
        RecordingPrompts prompts;
        const QString file = path(QStringLiteral("pipe.qvf"));
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        TaskRecords t;
        QVERIFY(!t.load(file, false));
        // Other failures to open are retried with waits in between. A pipe will not turn into a
        // regular file, so it is refused at the first look.
        QCOMPARE(waiter.waits(), 0);
        QCOMPARE(prompts.messageTexts(),
                 QStringList{QStringLiteral("ERROR: Cannot Open \"") + file +
                             QStringLiteral("\". \n\nNot a regular file.\n\nLoad Progress Number: 907")});
    }

    void serverToolsShowNoMessage_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("shown");
        QTest::newRow("server") << QStringLiteral("Quorvane Server") << 0;
        QTest::newRow("personal server") << QStringLiteral("Quorvane Personal Server") << 0;
        // The title is compared with regard to case: a small "s" in "server" is enough to make the
        // messages appear again.
        QTest::newRow("similar title") << QStringLiteral("Quorvane server") << 1;
    }
    void serverToolsShowNoMessage()
    {
        QFETCH(QString, title);
        QFETCH(int, shown);
        const QString before = AppInfo::title();
        AppInfo::setTitle(title);
        // The title is shared by the whole process, and the messages of other slots are checked
        // against it. The guard restores it even if a check below fails.
        const auto restore = qScopeGuard([&] { AppInfo::setTitle(before); });
        InstantPollWaiter waiter;
        RecordingPrompts prompts;
        const QString file = path(QStringLiteral("bad.qvf"));
        QVERIFY(writeAll(file, "nonsense"));
        TaskRecords t;
        QVERIFY(!t.load(file, false));
        TaskRecords none = TaskRecords::golden();
        none.general.NumberSteps = 0;
        QVERIFY(!none.save(path(QStringLiteral("bad2.qvf")), false));
        // One message is due from the failed load and one from the failed save, so a row expects
        // either two or none. Both calls return false in either case.
        QCOMPARE(prompts.messages().size(), 2 * shown);
        if (shown)
            QCOMPARE(prompts.messages().first().title, title);
    }

    // --- Sound behaviour where a plain reading of the format would lose or corrupt data.

    void failedSaveLeavesPreviousFileIntact()
    {
        const QString file = path(QStringLiteral("precious.qvf"));
        QVERIFY(writeAll(file, goldenBytes()));
        TaskRecords big = TaskRecords::golden();
        // The 64 KiB command makes the new file larger than the 16 KiB limit set below, so the
        // write has to break off part-way.
        big.steps[0].Command = QString(64 * 1024, u'c');

        // The disk "fills up" part-way through the write.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit tight = old;
        // Only the soft limit is lowered. A process may raise it again up to the hard limit
        // without special rights, which the restore below depends on.
        tight.rlim_cur = 16 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
        RecordingPrompts prompts;
        const bool saved = big.save(file, false);
        // Restored before the first check, because a failing QVERIFY returns at once and would
        // leave the rest of the run under the tight limit.
        setrlimit(RLIMIT_FSIZE, &old);

        QVERIFY(!saved);
        QCOMPARE(readAll(file), goldenBytes());
        // Hidden files are listed too, so a temporary file named after the target would show up
        // here as well.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("precious*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("precious.qvf")}); // no half-written leftovers
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY(prompts.messages().first().text.startsWith(QStringLiteral("SAVETASK ERROR:\n\n\t")));
        QCOMPARE(prompts.messages().first().icon, MsgIcon::Critical);
    }

    void writerRefusesWhatItsReaderWouldRefuse_data()
    {
        // The first three columns are the counts put into the general record, not array sizes. The
        // arrays keep their golden contents of 2 steps, 1 task file and 2 fields.
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("fields");
        QTest::addColumn<int>("valueLength");
        QTest::addColumn<QString>("description");
        QTest::newRow("no steps") << 0 << 1 << 2 << 0 << QStringLiteral("The task has no steps.");
        QTest::newRow("negative steps") << -1 << 1 << 2 << 0 << QStringLiteral("The task has no steps.");
        QTest::newRow("more steps counted than held")
            << 3 << 1 << 2 << 0 << QStringLiteral("The task counts 3 steps but holds only 2.");
        QTest::newRow("more task files counted than held")
            << 2 << 2 << 2 << 0 << QStringLiteral("The task counts 2 task files but holds only 1.");
        // The largest 32-bit count is compared with what is held before any section is written, so
        // it ends in a message and not in reads beyond the array.
        QTest::newRow("more fields counted than held")
            << 2 << 1 << 2147483647 << 0 << QStringLiteral("The task counts 2147483647 environment fields but holds only 2.");
        // The golden file takes 2378 bytes without the command of its second step. Adding a
        // command of 10485760 characters at one byte each gives 10488138.
        QTest::newRow("file too big for the reader")
            << 2 << 1 << 2 << int(MaxTaskFileBytes)
            << QStringLiteral("File too big. The task file would take 10488138 bytes; a task file may take at most 10485760.");
    }
    void writerRefusesWhatItsReaderWouldRefuse()
    {
        QFETCH(int, steps);
        QFETCH(int, files);
        QFETCH(int, fields);
        QFETCH(int, valueLength);
        QFETCH(QString, description);
        const QString file = path(QStringLiteral("kept.qvf"));
        QVERIFY(writeAll(file, "previous"));
        TaskRecords t = TaskRecords::golden();
        t.general.NumberSteps = steps;
        t.general.NumberTaskFiles = files;
        t.general.NumberEnviron = fields;
        // A length of 0 keeps the golden command, so the count rows differ from a valid task in
        // their counts alone.
        if (valueLength)
            t.steps[1].Command = QString(valueLength, u'x');
        RecordingPrompts prompts;
        QVERIFY(!t.save(file, false));
        // The earlier content is still there, so the refusal comes before the target is replaced.
        QCOMPARE(readAll(file), QByteArray("previous"));
        QCOMPARE(prompts.messageTexts(), QStringList{QStringLiteral("SAVETASK ERROR:\n\n\t") + description});
    }

    void largestTaskTheReaderTakesIsWritten()
    {
        TaskRecords t = TaskRecords::golden();
        // Room left for the command: the limit less the golden file, plus the golden command that
        // is replaced. That is 10485760 - 2378 = 10483382 characters, one byte each.
        const qsizetype rest = MaxTaskFileBytes - goldenBytes().size() + goldenSteps()[1].Command.size();
        t.steps[1].Command = QString(rest, u'x');
        const QString file = path(QStringLiteral("largest.qvf"));
        QVERIFY(t.save(file));
        QCOMPARE(QFileInfo(file).size(), MaxTaskFileBytes);
        TaskRecords back;
        QVERIFY(back.load(file));
        QCOMPARE(back.steps[1].Command.size(), rest);
    }

    void countsFromFileNeverPresizeArrays_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("steps") << replaced("<NUMBERSTEPS>2<", "<NUMBERSTEPS>2147483647<");
        QTest::newRow("task files") << replaced("<NUMBERTASKFILES>1<", "<NUMBERTASKFILES>2147483647<");
        QTest::newRow("fields") << replaced("<NUMBERENVIRON>2<", "<NUMBERENVIRON>2147483647<");
        // A large count that looks less extreme must not lead to a reservation either; the array
        // grows only as sections are really read.
        QTest::newRow("fields just under the cap") << replaced("<NUMBERENVIRON>2<", "<NUMBERENVIRON>999999<");
    }
    void countsFromFileNeverPresizeArrays()
    {
        QFETCH(QByteArray, bytes);
        TaskRecords t;
        const TaskLoadResult r = ParseTaskFileBytes(bytes, t.general, t.steps, t.files, t.environs);
        QVERIFY(!r.ok);
        QCOMPARE(r.description, QStringLiteral("Invalid File Format."));
        // Nothing was reserved for the claimed entries: only the sections read hold memory.
        QVERIFY(t.steps.capacity() <= 4);
        QVERIFY(t.files.capacity() <= 4);
        QVERIFY(t.environs.capacity() <= 4);
    }

    void unmappableCharacterGivesMessageNotQuestionMark()
    {
        const QString file = path(QStringLiteral("cjk.qvf"));
        QVERIFY(writeAll(file, goldenBytes()));
        TaskRecords t = TaskRecords::golden();
        // The character U+4E2D cannot be expressed in the code page used for the file. Saving has
        // to fail and name it, because a substitute character would change the step name without
        // notice.
        t.steps[0].StepName = QStringLiteral("Copy \u4E2D files");
        RecordingPrompts prompts;
        QVERIFY(!t.save(file, false));
        QCOMPARE(readAll(file), goldenBytes());
        QCOMPARE(prompts.messageTexts(),
                 QStringList{QStringLiteral("SAVETASK ERROR:\n\n\t")
                             + AnsiCodec::instance().unmappableMessage(QChar(0x4E2D))});
    }
};

// Starts the slots under a QCoreApplication, so no display is needed. The .moc include that
// follows holds the meta-object code for the class, which is needed because Q_OBJECT is used in a
// .cpp file.
QTEST_GUILESS_MAIN(TestTaskFileErrors)
#include "test_task_file_errors.moc"
