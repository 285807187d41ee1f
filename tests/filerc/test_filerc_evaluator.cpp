/*
 * Runs complete FileRC lines against real files in a temporary folder and compares the returned
 * result lines and the text left in fileRcMessage(). The files are written once, and the rows name
 * them by placeholders that expand() replaces in the line and in the expected texts.
 * CheckFileRcText then parses each line and, in run-all mode, tests the file's size and
 * attributes, searches it and compares values. The record, message, tuning and stop request are
 * shared state, so init() resets them before each row. The expected positions depend on the exact
 * bytes of app.log.
 */
#include "filerc/file_search.h"
#include "filerc/filerc_checker.h"
#include "filerc/filerc_evaluator.h"

#include "test_files.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <sys/xattr.h>

using namespace qv;

// Runs FileRC lines against small files: app.log (87 bytes, five lines), a read-only
// copy, a hidden copy and a copy whose DOS attribute has no archive bit.
class TestFileRcEvaluator : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Full paths, set once in initTestCase(). The file for m_missing is never created.
    QString m_log, m_readOnly, m_hidden, m_noArchive, m_missing;
    // Stays false where the extended attribute cannot be written; the archive test is then skipped
    // instead of failing.
    bool m_hasNoArchive = false;

    // Works on a copy of the text, so the same placeholders serve for a line, its output and its
    // message.
    QString expand(QString text) const
    {
        text.replace(QStringLiteral("%F"), m_log);
        text.replace(QStringLiteral("%R"), m_readOnly);
        text.replace(QStringLiteral("%H"), m_hidden);
        text.replace(QStringLiteral("%N"), m_noArchive);
        text.replace(QStringLiteral("%M"), m_missing);
        // A name that holds a NUL character: the existing log's name, a NUL, then more.
        text.replace(QStringLiteral("%Z"), m_log + QChar(0) + QStringLiteral(".old"));
        return text;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(m_dir.isValid());
        const QByteArray bytes = test::readAll(test::dataPath(QStringLiteral("app.log")));
        // The rows rely on this size and on fixed match positions, so a changed data file stops
        // the run here and not in dozens of rows.
        QCOMPARE(bytes.size(), 87);
        m_log = m_dir.filePath(QStringLiteral("app.log"));
        m_readOnly = m_dir.filePath(QStringLiteral("ro.log"));
        m_hidden = m_dir.filePath(QStringLiteral(".hidden.log"));
        m_noArchive = m_dir.filePath(QStringLiteral("plain.log"));
        m_missing = m_dir.filePath(QStringLiteral("missing.log"));
        for (const QString &path : {m_log, m_readOnly, m_hidden, m_noArchive})
            QVERIFY(test::writeAll(path, bytes));
        // Taking away write permission is what makes this copy report the R attribute.
        QVERIFY(QFile::setPermissions(m_readOnly, QFile::ReadOwner | QFile::ReadGroup));
        const char dosAttributes[] = "0x0"; // as Samba writes it: no archive bit
        // The stored value includes the terminating NUL, because sizeof counts it. The call can
        // fail on a file system without user attributes, and that is not treated as an error.
        m_hasNoArchive = ::setxattr(QFile::encodeName(m_noArchive).constData(), "user.DOSATTRIB", dosAttributes,
                                    sizeof dosAttributes, 0)
            == 0;
    }

    // Without these resets a row would inherit fields, a message or a stop request from the one
    // before it.
    void init()
    {
        fileRcCommand() = FileRcCommand{};
        fileRcMessage().clear();
        fileRcTuning() = FileRcTuning{};
        clearFileRcStopRequest();
    }

    // A result goes either to the output or to the message, so each row fills one of the two and
    // expects the other to be empty.
    void lines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("message");

        // Used when no code is set. A plain R=5 sets its code when the conditions fail, while R=R5
        // sets it when they are met.
        const QString met = QStringLiteral("Conditions Are Met. No Return Code Set.");
        const QString notMet = QStringLiteral("Conditions Aren't Met. No Return Code Set.");
        // The text ends with its own CR LF and the result line adds another, so a hit leaves an
        // empty line in the output. Positions count bytes from 1.
        auto found = [](int position, int quantity) {
            return QStringLiteral("*** String Found at Position: %1 Max Quantity= %2 *** \r\n").arg(position).arg(quantity);
        };
        auto row = [](const char *name, const char *line, const QString &output, const QString &message) {
            QTest::newRow(name) << QString::fromLatin1(line) << output << message;
        };

        // Missing files.
        row("missing, default size test", "-> F=(R,\"%M\") S=(0,\"x\") R=5", QString(), met);
        // A missing file is treated like one of size 0: >0, <>0 and >=1 fail, while <=0 and the
        // default >=0 hold.
        row("missing, size > 0", "-> F=(R,\"%M\">0) R=5", "-1 RC=5     Invalid file \"%M\"\r\n", QString());
        row("missing, size <> 0", "-> F=(R,\"%M\"<>0) R=5", "-1 RC=5     Invalid file \"%M\"\r\n", QString());
        row("missing, size <= 0", "-> F=(R,\"%M\"<=0) R=5", QString(), met);
        row("missing, size >= 1", "-> F=(R,\"%M\">=1) R=5", "-1 RC=5     Invalid file \"%M\"\r\n", QString());
        // With R=R a missing file never counts as met, not even under the default size test that
        // holds for it above.
        row("missing with R never met", "-> F=(R,\"%M\") R=R5", QString(), notMet);
        row("missing with R and size > 0", "-> F=(R,\"%M\">0) R=R5", QString(), notMet);
        row("missing with R and size < 0", "-> F=(R,\"%M\"<0) R=R5", QString(), notMet);
        // The dot file exists and has 87 bytes, yet it is reported in the same way as a missing
        // one.
        row("hidden counts as missing", "-> F=(R,\"%H\">0) R=2", "-1 RC=2     Invalid file \"%H\"\r\n", QString());
        row("folder counts as missing", "-> F=(R,\"/tmp\">0) R=2", "-1 RC=2     Invalid file \"/tmp\"\r\n", QString());
        // The part before the NUL names an existing log of 87 bytes. If the name were cut there,
        // the test >0 would hold and no code would be set.
        row("name cut at a NUL is not the file before it", "-> F=(R,\"%Z\">0) R=2",
            "-1 RC=2     Invalid file \"%Z\"\r\n", QString());
        row("name cut at a NUL with R never met", "-> F=(R,\"%Z\") S=(0,\"\") R=R2", QString(), notMet);
        row("after step prefix", "+> F=(R,\"%M\">0) R=5", "+1 RC=5     Invalid file \"%M\"\r\n", QString());
        // Size and attributes.
        row("size fails", "-> F=(R,\"%F\">100) R=3", "-1 RC=3     File Size= 87 requested: >100\r\n", QString());
        // An empty search text means that no search takes place, so size and attributes alone
        // decide the result.
        row("size holds, no search", "-> F=(R,\"%F\"=87) S=(0,\"\") R=R4",
            "-1 RC=4     File \"%F\" have requested attributes\r\n", QString());
        row("size holds, code not set", "-> F=(R,\"%F\"=87) S=(0,\"\") R=4", QString(), met);
        // With <> the requested attributes have to be among those of the file. The writable log
        // has only A, so asking for R fails, while the read-only copy with AR passes.
        row("read-only requested, file writable", "-> F=(R,\"%F\">=0<>R) R=3",
            "-1 RC=3     File Attribute A    requested: <> R  \r\n", QString());
        row("read-only holds", "-> F=(R,\"%R\">=0<>R) S=(0,\"\") R=R1",
            "-1 RC=1     File \"%R\" have requested attributes\r\n", QString());
        // With = the attributes have to match exactly, so AR fails against A although it contains
        // it.
        row("exact attributes fail", "-> F=(R,\"%R\">=0=A) R=3",
            "-1 RC=3     File Attribute AR   requested: =A   \r\n", QString());
        row("exact attributes hold", "-> F=(R,\"%F\">=0=A) S=(0,\"\") R=3", QString(), met);
        // Search.
        row("forward upper case", "-> F=(R,\"%F\") S=(0,\"error\") R=R4",
            "-1 RC=4     " + found(17, 1024000) + "\r\n", QString());
        // ERROR occurs at 17, 52 and 69 when case is ignored. With C=N the one at 17 no longer
        // matches, and 52 is the first hit.
        row("forward with case", "-> F=(R,\"%F\") S=(0,\"error\") R=R4 C=N",
            "-1 RC=4     " + found(52, 1024000) + "\r\n", QString());
        row("backward from the end", "-< F=(R,\"%F\") S=(0,\"ERROR\") R=R4",
            "-1 RC=4     " + found(69, 1024000) + "\r\n", QString());
        // Going back from byte 60 passes over the hit at 69 and reaches 52 first.
        row("backward from P", "-< F=(R,\"%F\") S=(0,\"ERROR\") P=60 R=R4",
            "-1 RC=4     " + found(52, 1024000) + "\r\n", QString());
        row("third match", "-> F=(R,\"%F\") S=(0,\"ERROR\") N=3 R=R1", "-1 RC=1     " + found(69, 1024000) + "\r\n",
            QString());
        row("N beyond the hits", "-> F=(R,\"%F\") S=(0,\"ERROR\") N=4 R=6",
            "-1 RC=6     String \"ERROR\" not found\r\n", QString());
        row("N beyond the hits with R", "-> F=(R,\"%F\") S=(0,\"ERROR\") N=4 R=R6", QString(), notMet);
        // N counts in the direction of the search: from the end, 69 is the first hit and 52 the
        // second.
        row("backward N=2", "-< F=(R,\"%F\") S=(0,\"ERROR\") N=2 R=R4",
            "-1 RC=4     " + found(52, 1024000) + "\r\n", QString());
        // Quotes are doubled again for the message, so it shows the text as it would be written in
        // a line.
        row("quoted text in message", "-> F=(R,\"%F\") S=(0,\"a\"\"b\") R=6",
            "-1 RC=6     String \"A\"\"B\" not found\r\n", QString());
        // Columns count from 1 at each line start. Lines that begin at 17 and 52 have "code" at 23
        // and 58, which is column 7, and N=2 picks the second.
        row("column 7", "-> F=(R,\"%F\") S=(7,\"code\") N=2 R=R1", "-1 RC=1     " + found(58, 1024000) + "\r\n",
            QString());
        row("column never matches", "-> F=(R,\"%F\") S=(1,\"code\") R=6", "-1 RC=6     String \"CODE\" not found\r\n",
            QString());
        // The E in "Line" at position 4 is passed over, because it does not stand in column 1.
        row("column 1 skips mid-line", "-> F=(R,\"%F\") S=(1,\"E\") R=R1",
            "-1 RC=1     " + found(17, 1024000) + "\r\n", QString());
        // Quantity: below 80 is raised to 80; each step ends at its start + quantity.
        row("Q below 80 found", "-> F=(R,\"%F\") S=(0,\"info\") Q=5 R=R1", "-1 RC=1     " + found(37, 80) + "\r\n",
            QString());
        // The text starts at 84, beyond the 80 bytes that are read, so it is not found although
        // the file holds it.
        row("Q below 80 too short", "-> F=(R,\"%F\") S=(0,\"end\") Q=10 R=7",
            "-1 RC=7     String \"END\" not found\r\n", QString());
        // Backward from the end the first step is not bounded by the quantity; from P= it is.
        row("backward from the end, first step whole file", "-< F=(R,\"%F\") S=(0,\"Line\") Q=10 R=R1",
            "-1 RC=1     " + found(1, 80) + "\r\n", QString());
        // Going back 80 bytes from 87 does not reach position 1, where the only "Line" stands. The
        // row above finds it because that search starts at the end without P=.
        row("backward from P bounded", "-< F=(R,\"%F\") S=(0,\"Line\") P=87 Q=10 R=1",
            "-1 RC=1     String \"LINE\" not found\r\n", QString());
        row("Q=0 takes the default", "-> F=(R,\"%F\") S=(0,\"end\") Q=0 R=R7", "-1 RC=7     " + found(84, 1024000) + "\r\n",
            QString());
        // Values behind the match.
        row("value number holds", "-> F=(R,\"%F\") S=(0,\"code=\") V=(0,3>=40) R=R2",
            "-1 RC=2     " + found(23, 1024000) + "\r\n", QString());
        // The value begins directly behind the match. Its three bytes are read as the number 42,
        // and the output shows that number, not the raw bytes.
        row("value number fails", "-> F=(R,\"%F\") S=(0,\"code=\") V=(0,3>=50) R=2", "-1 RC=2     42>=50 = False\r\n",
            QString());
        row("value both pairs fail", "-> F=(R,\"%F\") S=(0,\"code=\") V=(0,3>=50<10) R=2",
            "-1 RC=2     42>=50 = False + 42<10 = False\r\n", QString());
        // The value ABC is no number, so both sides are compared as text and shown in quotes.
        row("value no number, text compared", "-> F=(R,\"%F\") S=(0,\"code=\") N=3 V=(0,3=100) R=2",
            "-1 RC=2     \"ABC\"=\"100\" = False\r\n", QString());
        row("value text in upper case holds", "-> F=(R,\"%F\") S=(0,\"code=\") N=3 V=(0,3=\"ABC\") R=2", QString(),
            met);
        // The file's bytes are folded to upper case but the text in V= is not, so a lower-case
        // text there cannot match unless C=N is given.
        row("value text in lower case fails", "-> F=(R,\"%F\") S=(0,\"code=\") N=3 V=(0,3=\"abc\") R=2",
            "-1 RC=2     \"ABC\"=\"abc\" = False\r\n", QString());
        // The form without offset keeps no compare text, and ABC is no number, so nothing is left
        // to compare.
        row("empty values", "-> F=(R,\"%F\") S=(0,\"code=\") N=3 V=(3>=5) R=9", "-1 RC=9     Empty values\r\n",
            QString());
        // The match covers bytes 84 to 86, so five more bytes would run past the end at 87. A
        // value that does not fit is an error and is not shortened.
        row("value beyond the end", "-> F=(R,\"%F\") S=(0,\"end\") V=(1,5=\"x\") R=9",
            "-1 RC=9     Value not found\r\n", QString());
        row("value before the start", "-> F=(R,\"%F\") S=(0,\"Line\") V=(-10,2=\"x\") R=9",
            "-1 RC=9     Value not found\r\n", QString());
        row("value above 1 MiB", "-> F=(R,\"%F\") S=(0,\"Line\") V=(0,1048577=\"x\") R=9",
            "-1 RC=9     Value not found\r\n", QString());
        // Two bytes are read, and the blank among them does not keep the value from equalling 7.
        row("value with blanks", "-> F=(R,\"%F\") S=(0,\"code=\") N=2 V=(0,2=7) R=9", QString(), met);
    }
    // Checks the output and the message together, so a row also fails when a text turns up in the
    // wrong one.
    void lines()
    {
        QFETCH(QString, line);
        QFETCH(QString, output);
        QFETCH(QString, message);
        QCOMPARE(CheckFileRcText(FileRcMode::FileRcRunAll, expand(line)), expand(output));
        QCOMPARE(fileRcMessage(), expand(message));
    }

    // Characters whose upper case the code page cannot hold (the micro sign) stay as
    // they are on both sides: in the search text and in the file's bytes.
    void upperCaseFollowsTheCodePage_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("output");
        const QString micro = QString(QChar(0xb5));
        const QString eAcute = QString(QChar(0xe9));
        QTest::newRow("micro sign found") << "-> F=(R,\"%U\") S=(0,\"5" + micro + "s\") R=R1"
                                          << "-1 RC=1     *** String Found at Position: 3 Max Quantity= 1024000 *** "
                                             "\r\n\r\n";
        QTest::newRow("accented letter found") << "-> F=(R,\"%U\") S=(0,\"" + eAcute + "t" + eAcute + "\") R=R1"
                                               << "-1 RC=1     *** String Found at Position: 8 Max Quantity= 1024000 *** "
                                                  "\r\n\r\n";
        // The compare text already has a capital S because V= is not folded. The comparison holds,
        // and a plain R=2 then gives no output.
        QTest::newRow("value with micro sign") << "-> F=(R,\"%U\") S=(0,\"t=\") V=(0,3=\"5" + micro + "S\") R=2"
                                               << QString();
        QTest::newRow("value fails, shown folded") << "-> F=(R,\"%U\") S=(0,\"t=\") V=(0,3=\"x\") R=2"
                                                   << "-1 RC=2     \"5" + micro + "S\"=\"x\" = False\r\n";
    }
    void upperCaseFollowsTheCodePage()
    {
        QFETCH(QString, line);
        QFETCH(QString, output);
        const QString path = m_dir.filePath(QStringLiteral("micro.log"));
        // One byte stands for each character, which puts the two search texts at positions 3 and
        // 8. The hex escapes end where they should because s, t and = are not hex digits.
        QVERIFY(test::writeAll(path, QByteArray("t=5\xb5s; \xe9t\xe9=abc\r\n")));
        // This placeholder belongs to this test alone; expand() does not know it.
        line.replace(QStringLiteral("%U"), path);
        QCOMPARE(CheckFileRcText(FileRcMode::FileRcRunAll, line), output);
    }

    // In a run this line would give code 5 for the missing file. The untouched text "before" shows
    // that the message is not cleared either.
    void checkOnlyEvaluatesNothing()
    {
        fileRcMessage() = QStringLiteral("before");
        QCOMPARE(CheckFileRcText(FileRcMode::FileRcCheckOnly, expand("-> F=(R,\"%M\">0) R=5")), QString());
        QCOMPARE(fileRcMessage(), QStringLiteral("before"));
    }

    // Results come in line order and are numbered by line. A line that fails in parsing gives just
    // its number and message, without sign or RC field, and does not take away the results before
    // it.
    void severalLinesJoinTheirOutputs()
    {
        const QString text = expand("-> F=(R,\"%M\">0) R=5\r\n+< S=(0,\"ERROR\") F=(R,\"%F\") R=6 N=9\r\nX=1");
        QCOMPARE(CheckFileRcText(FileRcMode::FileRcRunAll, text),
                 expand("-1 RC=5     Invalid file \"%M\"\r\n+2 RC=6     String \"ERROR\" not found\r\n"
                        "3 Invalid Command X=1\r\n"));
    }

    // The mask <>A fails because this copy reports no attribute at all, whereas the plain log
    // without the extended attribute counts as A.
    void archiveBitFromDosAttribute()
    {
        if (!m_hasNoArchive)
            QSKIP("this file system keeps no user extended attributes");
        QCOMPARE(CheckFileRcText(FileRcMode::FileRcRunAll, expand("-> F=(R,\"%N\">=0<>A) R=3")),
                 QStringLiteral("-1 RC=3     File Attribute      requested: <>A   \r\n"));
    }

    // Mode W fails while any handle is open on the file, even one for reading in this same
    // process.
    void writeModeNeedsExclusiveUse()
    {
        const QString line = expand("-> F=(W,\"%F\") S=(0,\"\") R=8");
        {
            // The inner block closes the file by destroying the object. Without it the second run
            // of the same line would fail too.
            QFile other(m_log);
            QVERIFY(other.open(QIODevice::ReadOnly));
            QCOMPARE(CheckFileRcText(FileRcMode::FileRcRunAll, line),
                     expand("-1 RC=8     Open \"%F\" for W not succesful\r\n"));
        }
        QCOMPARE(CheckFileRcText(FileRcMode::FileRcRunAll, line), QString());
        QCOMPARE(fileRcMessage(), QStringLiteral("Conditions Are Met. No Return Code Set."));
    }

    void stopRequestKillsTheLine()
    {
        // The request is made before the call, and the line is parsed directly, because
        // CheckFileRcText clears a request when it starts.
        requestFileRcStop();
        // ParseFileRcLine runs inside a check that is already going; the request stands.
        QCOMPARE(ParseFileRcLine(FileRcMode::FileRcRunAll, expand(" F=(R,\"%F\") S=(0,\"x\") R=5"), 1, false, true),
                 QStringLiteral("-1 RC=5     ***** Task FileRC KILLED on user request *****\r\n"));
        // The output still names code 5, but the record's code is back at 0.
        QCOMPARE(fileRcCommand().ReturnCode, 0);
        // A new run clears it.
        QCOMPARE(CheckFileRcText(FileRcMode::FileRcRunAll, expand("-> F=(R,\"%F\") S=(0,\"info\") R=R5")),
                 QStringLiteral("-1 RC=5     *** String Found at Position: 37 Max Quantity= 1024000 *** \r\n\r\n"));
    }

    void resultPrefix_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("after");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("before") << 1 << 5 << false << QStringLiteral("-1 RC=5     ");
        QTest::newRow("after") << 12 << 99 << true << QStringLiteral("+12 RC=99   ");
        QTest::newRow("cut at 12") << 123456 << 42 << false << QStringLiteral("-123456 RC=4");
    }
    void resultPrefix()
    {
        QFETCH(int, line);
        QFETCH(int, code);
        QFETCH(bool, after);
        QFETCH(QString, prefix);
        QCOMPARE(FileRcResultPrefix(line, code, after), prefix);
    }
};

// The tests need no display, so only a core application is created. The moc file below must follow
// the class it describes.
QTEST_GUILESS_MAIN(TestFileRcEvaluator)
#include "test_filerc_evaluator.moc"
