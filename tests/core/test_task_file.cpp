/*
 * Covers reading and writing of task files against a golden file whose bytes and records are both
 * known. TaskRecords bundles the four record groups (general, steps, files, environs); its load()
 * and save() go through real files in a temporary directory, while a few slots call the byte-level
 * functions directly. Plain files must match byte for byte, whereas enciphered ones differ at each
 * save and are compared after decoding. InstantPollWaiter and RecordingPrompts are created before
 * the call under test, so that its waits and messages are recorded without delays or dialogs.
 */
#include "core/task_file.h"
#include "core/string_reader.h"
#include "core/task_file_wrapper.h"
#include "platform/ansi_codec.h"

#include "fixed_clock.h"
#include "instant_poll_waiter.h"
#include "recording_prompts.h"
#include "test_files.h"
#include "test_task_file_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>

using namespace qv;
using namespace qv::test;

class TestTaskFile : public QObject
{
    Q_OBJECT

private:
    // One directory serves all slots, so files stay there from slot to slot. Slots use different
    // names or write the file anew before they read it.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A failing QCOMPARE returns from this helper only. The calling slot is marked as failed but
    // carries on with its next statement.
    static void compareToGolden(const TaskRecords &t)
    {
        QCOMPARE(t.general, goldenGeneral());
        QCOMPARE(t.steps, goldenSteps());
        QCOMPARE(t.files, goldenFiles());
        QCOMPARE(t.environs, goldenEnviron());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void goldenFileIsRead()
    {
        InstantPollWaiter waiter;
        TaskRecords t;
        QVERIFY(t.load(dataPath(QStringLiteral("task_file/golden.qvf"))));
        compareToGolden(t);
        // No waits means that the first attempt to open an existing file succeeded, with no
        // polling delay on the normal path.
        QCOMPARE(waiter.waits(), 0);
    }

    void goldenRecordsAreWrittenByteForByte()
    {
        const QString out = path(QStringLiteral("written.qvf"));
        QVERIFY(TaskRecords::golden().save(out));
        QCOMPARE(readAll(out), goldenBytes());
    }

    void goldenFileReadAndWrittenBackIsUnchanged()
    {
        TaskRecords t;
        QVERIFY(t.load(dataPath(QStringLiteral("task_file/golden.qvf"))));
        const QString out = path(QStringLiteral("again.qvf"));
        QVERIFY(t.save(out));
        QCOMPARE(readAll(out), goldenBytes());
    }

    void earlierGenerationHeadersAreRead_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("root");
        QTest::newRow("Pellomar file") << QByteArray("Pellomar File Version 1.0") << QByteArray("<PELLOMAR>");
        QTest::newRow("current header, old root") << QByteArray("Quorvane File Version 1.0") << QByteArray("<PELLOMAR>");
        QTest::newRow("old header, current root") << QByteArray("Pellomar File Version 1.0") << QByteArray("<QUORVANE>");
        QTest::newRow("trimmed lines") << QByteArray("  Quorvane File Version 1.0 \t") << QByteArray("\t<QUORVANE>  ");
    }
    void earlierGenerationHeadersAreRead()
    {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, root);
        QByteArray bytes = goldenBytes();
        // Header and root are replaced as one string, which lets a row mix generations, such as a
        // current header with an old root. The pattern has to match the golden bytes exactly, or
        // the test would run on an unchanged file.
        bytes.replace("Quorvane File Version 1.0\r\n<QUORVANE>", header + "\r\n" + root);
        const QString file = path(QStringLiteral("legacy.qvf"));
        QVERIFY(writeAll(file, bytes));
        TaskRecords t;
        QVERIFY(t.load(file));
        compareToGolden(t);
        // Written back, it carries the current header.
        QVERIFY(t.save(file));
        QCOMPARE(readAll(file), goldenBytes());
    }

    void handWrittenPellomarFileIsRead()
    {
        TaskRecords t;
        QVERIFY(t.load(dataPath(QStringLiteral("task_file/golden_pellomar.qvf"))));
        compareToGolden(t);
    }

    void indentationBySpacesReadsTheSame()
    {
        QByteArray bytes = goldenBytes();
        bytes.replace("\r\n\t<", "\r\n    <");
        // Proves that the replacement caught every tab. One left over would mean that the file
        // still mixed both kinds of indentation.
        QVERIFY(!bytes.contains('\t'));
        const QString file = path(QStringLiteral("spaces.qvf"));
        QVERIFY(writeAll(file, bytes));
        TaskRecords t;
        QVERIFY(t.load(file));
        compareToGolden(t);
    }

    void sectionLinesAreTrimmedValuesAreNot()
    {
        QByteArray bytes = goldenBytes();
        bytes.replace("\r\n<GENERAL>\r\n", "\r\n  <GENERAL>\t\r\n");
        bytes.replace("\r\n<STEP>\r\n", "\r\n <STEP> \r\n");
        bytes.replace("\r\n<TASKFILE>\r\n", "\r\n\t<TASKFILE>\r\n");
        // The byte with code 1 after the tag is dropped like a blank here, although inside a value
        // the same byte stands for a line break.
        bytes.replace("\r\n<ENVIRON>\r\n", "\r\n<ENVIRON>\x01 \r\n");
        const QString file = path(QStringLiteral("trimmed.qvf"));
        QVERIFY(writeAll(file, bytes));
        TaskRecords t;
        QVERIFY(t.load(file));
        compareToGolden(t);
    }

    void valuesSurviveEscaping_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("readBack");
        QTest::addColumn<QByteArray>("line");
        // The literal is split because a hex escape takes in as many hex digits as follow: "\x01b"
        // would be the single character 0x1B. In the file a line break is one byte with code 1,
        // which keeps each value on its own line.
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QStringLiteral("a\r\nb") << QByteArray("a\x01" "b");
        // Writing is lossy for lone breaks: LF, CR, code 26 and code 1 all become the same byte,
        // and that byte reads back as CR LF.
        QTest::newRow("lone LF") << QStringLiteral("a\nb") << QStringLiteral("a\r\nb") << QByteArray("a\x01" "b");
        QTest::newRow("lone CR") << QStringLiteral("a\rb") << QStringLiteral("a\r\nb") << QByteArray("a\x01" "b");
        QTest::newRow("code 26") << QStringLiteral("a\x1A" "b") << QStringLiteral("a\r\nb") << QByteArray("a\x01" "b");
        QTest::newRow("code 1") << QStringLiteral("a\x01" "b") << QStringLiteral("a\r\nb") << QByteArray("a\x01" "b");
        // Only CR followed by LF counts as one break. In the reverse order each character is a
        // break of its own, hence two bytes.
        QTest::newRow("LF CR is two breaks") << QStringLiteral("a\n\rb") << QStringLiteral("a\r\n\r\nb")
                                             << QByteArray("a\x01\x01" "b");
        QTest::newRow("blanks kept") << QStringLiteral("  x  ") << QStringLiteral("  x  ") << QByteArray("  x  ");
        // The written line holds the end tag twice. A reader that stopped at the first one would
        // return "<COMMAND>x" and lose the rest of the value.
        QTest::newRow("own tags inside") << QStringLiteral("<COMMAND>x</COMMAND>") << QStringLiteral("<COMMAND>x</COMMAND>")
                                         << QByteArray("<COMMAND>x</COMMAND>");
        QTest::newRow("markup kept") << QStringLiteral("a<b>&amp;\"c\"") << QStringLiteral("a<b>&amp;\"c\"")
                                     << QByteArray("a<b>&amp;\"c\"");
        QTest::newRow("empty") << QString() << QString() << QByteArray();
    }
    void valuesSurviveEscaping()
    {
        QFETCH(QString, value);
        QFETCH(QString, readBack);
        QFETCH(QByteArray, line);
        TaskRecords t = TaskRecords::golden();
        t.steps[0].Command = value;
        const QString file = path(QStringLiteral("escape.qvf"));
        QVERIFY(t.save(file));
        // The search includes the leading tab and both line ends, so it also shows that the value
        // takes up exactly one line.
        QVERIFY(readAll(file).contains("\r\n\t<COMMAND>" + line + "</COMMAND>\r\n"));
        TaskRecords back;
        QVERIFY(back.load(file));
        QCOMPARE(back.steps[0].Command, readBack);
        QCOMPARE(t.steps[0].Command, value); // the caller's records are not changed
    }

    void emptyArraysAreNotTouched()
    {
        TaskRecords t = TaskRecords::golden();
        // The counts decide what is written, not the arrays: the golden task file and fields are
        // still held in memory, but no section appears for them.
        t.general.NumberTaskFiles = 0;
        t.general.NumberEnviron = 0;
        const QString file = path(QStringLiteral("nofiles.qvf"));
        QVERIFY(t.save(file));
        const QByteArray bytes = readAll(file);
        QVERIFY(!bytes.contains("<TASKFILE>"));
        QVERIFY(!bytes.contains("<ENVIRON>"));

        TaskRecords back;
        back.files = goldenFiles();
        back.environs = goldenEnviron();
        QVERIFY(back.load(file));
        // With a count of 0 the loader leaves the caller's array as it was, so old entries remain.
        // Code that uses these arrays has to go by the counts.
        QCOMPARE(back.files, goldenFiles());
        QCOMPARE(back.environs, goldenEnviron());
    }

    void arraysEndWithExactlyTheCountedEntries()
    {
        TaskRecords back;
        // Starts with six steps where the file counts two. For a count above 0 the array is cut to
        // that number, so no old entries trail behind.
        back.steps = goldenSteps() + goldenSteps() + goldenSteps();
        QVERIFY(back.load(dataPath(QStringLiteral("task_file/golden.qvf"))));
        QCOMPARE(back.steps, goldenSteps());
    }

    void onlyCountedSectionsAreWritten()
    {
        TaskRecords t = TaskRecords::golden();
        t.general.NumberSteps = 1;
        const QString file = path(QStringLiteral("one.qvf"));
        QVERIFY(t.save(file));
        QCOMPARE(readAll(file).count("\r\n<STEP>\r\n"), 1);
        TaskRecords back;
        QVERIFY(back.load(file));
        QCOMPARE(back.steps, StepRecords{goldenSteps().first()});
    }

    void plainFileLeavesEditPasswordAlone()
    {
        TaskRecords t;
        // A plain file has no EDITPPP line, so the loader has nothing to assign and a reused
        // record keeps its earlier value.
        t.general.EditPPP = QStringLiteral("kept");
        QVERIFY(t.load(dataPath(QStringLiteral("task_file/golden.qvf"))));
        QCOMPARE(t.general.EditPPP, QStringLiteral("kept"));
    }

    void textAfterTheLastSectionIsNotRead()
    {
        QByteArray bytes = goldenBytes();
        // Reading stops after the counted sections. Neither the closing root tag nor anything
        // behind it is looked at, so even a stray section tag does no harm.
        bytes.replace("</QUORVANE>\r\n", "anything at all\r\n<STEP>");
        const QString file = path(QStringLiteral("tail.qvf"));
        QVERIFY(writeAll(file, bytes));
        TaskRecords t;
        QVERIFY(t.load(file));
        compareToGolden(t);
    }

    void encipheredTaskRoundTrips()
    {
        TaskRecords t = TaskRecords::golden();
        // A non-empty EditPPP is what makes save() write the enciphered form; the golden records
        // without it come out as plain text.
        t.general.EditPPP = QStringLiteral("5F2A9C0D11E4");
        const QString first = path(QStringLiteral("locked1.qvf"));
        const QString second = path(QStringLiteral("locked2.qvf"));
        QVERIFY(t.save(first));
        QVERIFY(t.save(second));
        const QByteArray bytes = readAll(first);
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\"?>\r\n<quorvanefile version=\"1.1\" encrypted=\"yes\">\r\n"));
        QVERIFY(bytes.endsWith("\r\n</quorvanefile>\r\n"));
        QVERIFY(!bytes.contains("Nightly Backup"));
        QVERIFY(bytes != readAll(second)); // random line and salt differ at every save

        // Both files have to decode to the same records although their bytes differ, so whatever
        // varies between saves must be carried in the file itself.
        for (const QString &file : {first, second}) {
            TaskRecords back;
            QVERIFY(back.load(file));
            QCOMPARE(back.general, t.general);
            QCOMPARE(back.steps, t.steps);
            QCOMPARE(back.files, t.files);
            QCOMPARE(back.environs, t.environs);
        }
    }

    void encipheredBodyIsThePlainTextWithItsDigest()
    {
        TaskRecords t = TaskRecords::golden();
        t.general.EditPPP = QStringLiteral("DIGEST");
        const QByteArray bytes = ComposeTaskFileBytes(t.general, t.steps, t.files, t.environs);
        QVStringReader reader(AnsiCodec::instance().decode(bytes));
        // Replaces the enciphered text inside the reader by the plain one, which is why toString()
        // can be compared with the golden text afterwards.
        QVERIFY(DecryptTaskReader(reader));
        QByteArray plain = goldenBytes();
        // In the enciphered form the EDITPPP line has a fixed place, right after RESERVED2. The
        // golden text is given that line to match.
        plain.replace("<RESERVED2></RESERVED2>\r\n", "<RESERVED2></RESERVED2>\r\n\t<EDITPPP>DIGEST</EDITPPP>\r\n");
        plain.chop(2); // the wrapper holds the text without its final CR LF
        QCOMPARE(AnsiCodec::instance().encode(reader.toString()), plain);
    }

    void damagedEncipheredFileIsAnInvalidVersion()
    {
        TaskRecords t = TaskRecords::golden();
        t.general.EditPPP = QStringLiteral("5F2A9C0D11E4");
        const QString file = path(QStringLiteral("damaged.qvf"));
        QVERIFY(t.save(file));
        QList<QByteArray> lines = readAll(file).split('\n');
        // The file ends with a line feed, so split() yields an empty last entry. Size - 1 is that
        // entry, size - 2 the closing quorvanefile tag and size - 3 the line before it.
        lines.removeAt(lines.size() - 3); // the end marker
        QVERIFY(writeAll(file, lines.join('\n')));
        const TaskLoadResult r = ParseTaskFileBytes(readAll(file), t.general, t.steps, t.files, t.environs);
        QVERIFY(!r.ok);
        QCOMPARE(r.description, QStringLiteral("Invalid File Version."));
        QCOMPARE(r.progress, 6);

        // The wrapper declines it without a word; the reader reports the file's own first line.
        InstantPollWaiter waiter;
        RecordingPrompts prompts;
        TaskRecords back;
        // The second argument asks for quiet loading. False lets the failure message through, and
        // RecordingPrompts catches it.
        QVERIFY(!back.load(file, false));
        QCOMPARE(prompts.messageTexts(),
                 QStringList{LoadTaskMessage(file, QStringLiteral("Invalid File Version."), 6)});
        QVERIFY(prompts.messageTexts().first().endsWith(QStringLiteral("\n\nLoad Progress Number: 6")));
    }

    void encipheredFileMustCarryItsDigest()
    {
        // An enciphered body without the EDITPPP line: the key is mandatory there.
        QByteArray plain = goldenBytes();
        plain.chop(2);
        const QString file = path(QStringLiteral("nodigest.qvf"));
        QVERIFY(writeAll(file, AnsiCodec::instance().encode(EncryptTaskText(AnsiCodec::instance().decode(plain)))
                                   + "\r\n"));
        InstantPollWaiter waiter;
        RecordingPrompts prompts;
        TaskRecords t;
        QVERIFY(!t.load(file, false));
        QCOMPARE(prompts.messageTexts(),
                 QStringList{QStringLiteral("ERROR: Cannot Open \"") + file
                             + QStringLiteral("\". \n\nInvalid Data: EDITPPP\n\nLoad Progress Number: 6")});
    }

    void passwordFileIsReadableByItsOwnerOnly()
    {
        // A file without a password gets what the umask allows; the usual one here.
        const mode_t oldMask = ::umask(022);
        auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
        const QString file = path(QStringLiteral("secret.qvf"));
        QVERIFY(TaskRecords::golden().save(file));
        // On Unix, Qt reports the rights of the current user as separate flags next to those of
        // the owner. They are masked out so that only owner, group and others are compared.
        QCOMPARE(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        TaskRecords open = TaskRecords::golden();
        // The password is the only difference between the two records, so it alone accounts for
        // the wider permissions of the second file.
        open.general.Password.clear();
        const QString other = path(QStringLiteral("open.qvf"));
        QVERIFY(open.save(other));
        QVERIFY(QFile::permissions(other) & QFile::ReadOther);
    }

    void openProbeWaitsForTheFileToAppear()
    {
        const QString file = path(QStringLiteral("late.qvf"));
        QFile::remove(file);
        InstantPollWaiter waiter;
        // The hook runs during each wait and gets its number. The file appears in the second wait,
        // so the third attempt to open it succeeds and two waits are counted.
        waiter.onWait = [&](int n, int) {
            if (n == 2)
                writeAll(file, goldenBytes());
        };
        TaskRecords t;
        QVERIFY(t.load(file));
        QCOMPARE(waiter.waits(), 2);
        compareToGolden(t);
    }

    void missingFileFailsAfterSixAttempts()
    {
        InstantPollWaiter waiter;
        RecordingPrompts prompts;
        const QString file = path(QStringLiteral("never.qvf"));
        TaskRecords t;
        QVERIFY(!t.load(file, false));
        // Six attempts have five gaps between them, and there is no wait after the last failure.
        // The 500 milliseconds in total average 100 for each gap.
        QCOMPARE(waiter.waits(), 5);
        QCOMPARE(waiter.totalMilliseconds(), 500);
        QCOMPARE(prompts.messages().size(), 1);
        const QString text = prompts.messages().first().text;
        QVERIFY2(text.startsWith(QStringLiteral("ERROR: Cannot Open \"") + file + QStringLiteral("\". \n\n")),
                 qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("\n\nLoad Progress Number: 907")));
    }
};

QTEST_GUILESS_MAIN(TestTaskFile)
#include "test_task_file.moc"
