/*
 * Runs the file searches, the column and text helpers and the task-line checker on generated
 * files, and compares the results with slow reference loops or hand-computed values. Positions
 * count from 1; a search answers 0 for no match and -1 for a refused range or a closed file
 * number. OpenSearchFile hands out a number in mode "R", the searches work on that number, and
 * mode "C" releases it, often through a scope guard so that a failed check still closes the file.
 * Block size and event interval are settings shared by all searches, so a test that changes them
 * relies on their being put back.
 */
#include "filerc/file_search.h"
#include "filerc/filerc_checker.h"
#include "filerc/filerc_text.h"
#include "platform/ansi_codec.h"

#include "test_files.h"

#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv;

namespace {

// The plain definitions the block searches must agree with.
qint64 naiveForward(QByteArray data, const QByteArray &needle, bool upper, qint64 start, qint64 limit)
{
    // The data came in by value, so folding changes a private copy. The needle is left as it is: a
    // lower-case letter in it can then match nothing.
    if (upper)
        foldUpper(data.data(), data.size());
    const qint64 length = data.size();
    const qint64 m = needle.size();
    // The limit is the last position a match may touch, and 0 means the end of the file. A
    // negative limit becomes a negative end and is refused below.
    qint64 end = length;
    if (limit != 0 && limit < length)
        end = limit;
    // A range too short for the needle is an error (-1), not a failed search (0). For 6 bytes,
    // start 5 and a needle of 3, the range holds 6 - 5 + 1 = 2 bytes, so the answer is -1.
    if (start < 1 || start > end || end < 1 || end - start + 1 < m)
        return -1;
    for (qint64 p = start; p + m - 1 <= end; ++p) {
        if (data.mid(p - 1, m) == needle)
            return p;
    }
    return 0;
}

// Here start is the last position a match may cover and limit the lowest one it may begin at. The
// result is still the position of the first byte of the match.
qint64 naiveBackward(QByteArray data, const QByteArray &needle, bool upper, qint64 start, qint64 limit)
{
    if (upper)
        foldUpper(data.data(), data.size());
    const qint64 length = data.size();
    const qint64 m = needle.size();
    if (start == -1)
        start = length;
    const qint64 lower = (limit != 0 && limit > 1) ? limit : 1;
    // The start is checked before it is cut to the file length. With 10 bytes, start and limit
    // both 12 and a needle of 1, the range passes and the loop finds nothing, so the answer is 0
    // rather than -1.
    if (start < 1 || lower > start || start - lower + 1 < m)
        return -1;
    for (qint64 p = qMin(start, length) - m + 1; p >= lower; --p) {
        if (data.mid(p - 1, m) == needle)
            return p;
    }
    return 0;
}

} // namespace

class TestFileSearch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the full path, or an empty string if the bytes could not be written.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        if (!test::writeAll(path, bytes))
            return {};
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A fixed default locale keeps anything formatted through QLocale independent of the
        // machine's settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(m_dir.isValid());
    }
    // Runs after each test function and each data row, also after a failure. Block size 0 selects
    // the default again, which the tests that set no size of their own count on.
    void cleanup() { setSearchBlockSize(0); }

    // Random files over a small alphabet (so that matches are many and straddle block
    // boundaries), every block size, start, limit and case folding against the reference.
    void agreesWithNaiveReference_data()
    {
        QTest::addColumn<int>("blockSize");
        // Needles have 1 to 4 bytes, so the smallest blocks are shorter than some needles, while
        // the largest ones hold a whole file of at most 399 bytes.
        for (int size : {1, 2, 3, 5, 8, 64, 4096, 256 * 1024})
            QTest::newRow(qPrintable(QStringLiteral("block %1").arg(size))) << size;
    }
    void agreesWithNaiveReference()
    {
        QFETCH(int, blockSize);
        setSearchBlockSize(blockSize);
        QRandomGenerator random(4711 + blockSize);
        const QByteArray alphabet("aAbB\n\xe9\xc9x", 8);
        for (int round = 0; round < 60; ++round) {
            QByteArray data;
            const int length = random.bounded(0, 400);
            for (int i = 0; i < length; ++i)
                data.append(alphabet.at(random.bounded(alphabet.size())));
            const QString path = writeFile(QStringLiteral("r.bin"), data);
            const qint32 file = OpenSearchFile(QStringLiteral("R"), 0, path);
            QVERIFY(file > 0);
            // The guard runs at the end of each round, so the file is closed before the next round
            // writes r.bin again.
            auto closeFile = qScopeGuard([file] { OpenSearchFile(QStringLiteral("C"), file, QString()); });

            for (int probe = 0; probe < 40; ++probe) {
                QByteArray needle;
                const int m = random.bounded(1, 5);
                for (int i = 0; i < m; ++i)
                    needle.append(alphabet.at(random.bounded(alphabet.size())));
                const bool upper = random.bounded(2) == 1;
                // One folded search in four keeps the needle as drawn. Its lower-case letters must
                // then fail to match, which shows that the search folds the file bytes but not the
                // text it is given.
                if (upper && random.bounded(4) != 0)
                    foldUpper(needle.data(), needle.size());
                const QString text = fromFileBytes(needle);
                // Starts run from -1 to length + 2, so 0 and positions past the end occur too. A
                // start of -1 is refused forward but means the end of the file backward.
                const qint64 start = random.bounded(-1, length + 3);
                const qint64 limit = random.bounded(3) == 0 ? 0 : random.bounded(-2, length + 3);

                const qint64 forward = SearchFileForward(file, text, upper, start, limit);
                QCOMPARE(forward, naiveForward(data, needle, upper, start, limit));
                qint64 backStart = start;
                const qint64 backward = SearchFileBackward(file, text, upper, backStart, limit);
                QCOMPARE(backward, naiveBackward(data, needle, upper, start, limit));
                // The backward search takes start by reference and replaces -1 with the file
                // length; other values must come back unchanged.
                QCOMPARE(backStart, start == -1 ? qint64(length) : start);
            }
        }
    }

    // With the default block size the reads start small and grow: matches found in the
    // first small read, in a grown one and across the boundaries between them.
    void agreesWithReferenceWhileBlocksGrow()
    {
        QRandomGenerator random(99);
        QByteArray data;
        for (int i = 0; i < 300 * 1024; ++i)
            data.append("abcdefgh"[random.bounded(8)]);
        const QString path = writeFile(QStringLiteral("g.bin"), data);
        const qint32 file = OpenSearchFile(QStringLiteral("R"), 0, path);
        QVERIFY(file > 0);
        auto closeFile = qScopeGuard([file] { OpenSearchFile(QStringLiteral("C"), file, QString()); });
        for (int probe = 0; probe < 30; ++probe) {
            // Seven letters: about one match in 2 MiB, so most searches cross many blocks.
            const qint64 at = random.bounded(qint64(data.size() - 7));
            // Every third probe uses a fixed text that may be absent, which makes the search run
            // to the end. The others cut their text from the data, so the searches over the whole
            // file must find it.
            const QByteArray needle = probe % 3 == 0 ? QByteArray("hgfedcb") : data.mid(at, 7);
            const QString text = fromFileBytes(needle);
            // The start can be any position in the file. One near an end leaves fewer than 7 bytes
            // in one direction, and both sides must then answer -1.
            const qint64 start = 1 + random.bounded(qint64(data.size()));
            QCOMPARE(SearchFileForward(file, text, false, 1, 0), naiveForward(data, needle, false, 1, 0));
            QCOMPARE(SearchFileForward(file, text, false, start, 0), naiveForward(data, needle, false, start, 0));
            qint64 backStart = -1;
            QCOMPARE(SearchFileBackward(file, text, false, backStart, 0), naiveBackward(data, needle, false, -1, 0));
            backStart = start;
            QCOMPARE(SearchFileBackward(file, text, false, backStart, 0),
                     naiveBackward(data, needle, false, start, 0));
        }
    }

    // A rare-byte scan that meets a common byte many times falls back to another scan.
    void commonRareByteStillFindsTheMatch()
    {
        QByteArray data(100000, 'Q');
        // After 100000 bytes of 'Q' this puts the match at position 100001. The only 'Z' lies at
        // 100003, so no other alignment fits.
        data.append("QQZQ");
        data.append(QByteArray(5000, 'Q'));
        const QString path = writeFile(QStringLiteral("q.bin"), data);
        const qint32 file = OpenSearchFile(QStringLiteral("R"), 0, path);
        QVERIFY(file > 0);
        auto closeFile = qScopeGuard([file] { OpenSearchFile(QStringLiteral("C"), file, QString()); });
        qint64 start = -1;
        QCOMPARE(SearchFileForward(file, QStringLiteral("QQZQ"), false, 1, 0), qint64(100001));
        QCOMPARE(SearchFileBackward(file, QStringLiteral("QQZQ"), false, start, 0), qint64(100001));
        QCOMPARE(SearchFileForward(file, QStringLiteral("QQQQQQQQ"), false, 1, 0), qint64(1));
        // The earlier backward call overwrote start with the file length, so -1 is set again to
        // ask for the end. The file has 105004 bytes, and the last run of eight begins at 104997.
        start = -1;
        QCOMPARE(SearchFileBackward(file, QStringLiteral("QQQQQQQQ"), false, start, 0), qint64(data.size() - 7));
    }

    // The reference above folds with the same routine, so check it against the code page.
    void foldUpperFollowsTheCodePage()
    {
        QByteArray all;
        for (int round = 0; round < 3; ++round) {
            for (int b = 0; b < 256; ++b)
                all.append(char(b));
        }
        // Dropping 0 to 8 leading bytes moves each byte value to other offsets in the buffer, so a
        // folding routine that works on several bytes at a time meets it in different places.
        for (int shift = 0; shift < 9; ++shift) {
            QByteArray folded = all.mid(shift);
            foldUpper(folded.data(), folded.size());
            for (qsizetype i = 0; i < folded.size(); ++i) {
                const QString original = fromFileBytes(all.mid(shift + i, 1));
                const QChar upper = original.at(0).toUpper();
                // A letter whose capital has no byte in the code page must stay as it is. In
                // windows-1252 the micro sign is such a case, because its capital is a Greek
                // letter.
                const QByteArray expected = AnsiCodec::instance().canEncode(QString(upper))
                    ? toFileBytes(QString(upper))
                    : all.mid(shift + i, 1);
                QCOMPARE(folded.mid(i, 1), expected);
            }
        }
        // The bytes '{', '`' and '@' lie just outside the letter ranges and must not change. The
        // last three letters differ from their capitals by 0x20, 0x60 and 0x10, so clearing one
        // bit would not do. The expected bytes are written out and need no codec.
        QByteArray sample("abc{`z@\xe9\xff\x9a");
        foldUpper(sample.data(), sample.size());
        QCOMPARE(sample, QByteArray("ABC{`Z@\xc9\x9f\x8a"));
    }

    // An empty text matches without reading anything off: both directions give back the start
    // position, 3 and 5 here.
    void emptyTextIsFoundAtTheStart()
    {
        const qint32 file = OpenSearchFile(QStringLiteral("R"), 0, writeFile(QStringLiteral("e.txt"), "abcdef"));
        QVERIFY(file > 0);
        QCOMPARE(SearchFileForward(file, QString(), false, 3, 0), qint64(3));
        qint64 start = 5;
        QCOMPARE(SearchFileBackward(file, QString(), false, start, 0), qint64(5));
        OpenSearchFile(QStringLiteral("C"), file, QString());
    }

    // The column is the distance from the last line feed before the position, and 0 means that no
    // line start was found within the look-back.
    void matchColumn_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<int>("lookBack");
        QTest::addColumn<qint64>("column");
        QTest::newRow("position 0") << QByteArray("abc") << qint64(0) << 256 << qint64(0);
        QTest::newRow("position 1") << QByteArray("abc") << qint64(1) << 256 << qint64(1);
        QTest::newRow("first line") << QByteArray("abcdef") << qint64(4) << 256 << qint64(4);
        // The line feed is at position 3, so position 6 is column 6 - 3 = 3.
        QTest::newRow("later line") << QByteArray("ab\ncdef") << qint64(6) << 256 << qint64(3);
        QTest::newRow("right after line feed") << QByteArray("ab\ncd") << qint64(4) << 256 << qint64(1);
        QTest::newRow("first line at look-back") << QByteArray("abcdefgh") << qint64(4) << 4 << qint64(4);
        // One position further than the row above: the start of the file is now out of reach of a
        // look-back of 4, so the column is unknown rather than 5.
        QTest::newRow("first line beyond look-back") << QByteArray("abcdefgh") << qint64(5) << 4 << qint64(0);
        // The line feed at position 2 lies 288 bytes before position 290, more than the look-back
        // of 256.
        QTest::newRow("long line") << QByteArray("x\n") + QByteArray(300, 'y') << qint64(290) << 256 << qint64(0);
        QTest::newRow("line within look-back") << QByteArray(300, 'y') + "\nabc" << qint64(303) << 256 << qint64(2);
    }
    void matchColumn()
    {
        QFETCH(QByteArray, data);
        QFETCH(qint64, position);
        QFETCH(int, lookBack);
        QFETCH(qint64, column);
        const qint32 file = OpenSearchFile(QStringLiteral("R"), 0, writeFile(QStringLiteral("c.txt"), data));
        QVERIFY(file > 0);
        QCOMPARE(MatchColumn(file, position, lookBack), column);
        OpenSearchFile(QStringLiteral("C"), file, QString());
    }

    // Positions count from 1, and a match counts only if it ends at or before start. The last such
    // match wins.
    void inStrRevAt_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<int>("position");
        QTest::newRow("extension") << 10 << QStringLiteral("report.qvf") << QStringLiteral(".") << 7;
        QTest::newRow("at start") << 9 << QStringLiteral("a.b.c.txt") << QStringLiteral(".") << 6;
        // The dots are at 2, 4 and 6. From start 5 the one at 6 is out of range, so the answer is
        // 4.
        QTest::newRow("before start") << 5 << QStringLiteral("a.b.c.txt") << QStringLiteral(".") << 4;
        QTest::newRow("must end by start") << 5 << QStringLiteral("abcdef") << QStringLiteral("def") << 0;
        QTest::newRow("ends at start") << 6 << QStringLiteral("abcdef") << QStringLiteral("def") << 4;
        QTest::newRow("case matters") << 6 << QStringLiteral("abcdef") << QStringLiteral("DEF") << 0;
        // A start beyond the text gives 0 even though the letter is there; it is not cut back to
        // the length.
        QTest::newRow("start beyond") << 7 << QStringLiteral("abcdef") << QStringLiteral("a") << 0;
        QTest::newRow("start 0") << 0 << QStringLiteral("abcdef") << QStringLiteral("a") << 0;
        QTest::newRow("none") << 6 << QStringLiteral("abcdef") << QStringLiteral(".") << 0;
    }
    void inStrRevAt()
    {
        QFETCH(int, start);
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(int, position);
        QCOMPARE(InStrRevAt(start, text, find), position);
    }

    void openModesAndNumbers()
    {
        const QString path = writeFile(QStringLiteral("o.txt"), "hello");
        // Number 0 asks for a free one. The same file may be open twice, each time under its own
        // number.
        const qint32 a = OpenSearchFile(QStringLiteral("R"), 0, path);
        const qint32 b = OpenSearchFile(QStringLiteral("R"), 0, path);
        QVERIFY(a > 0 && b > 0 && a != b);
        QCOMPARE(OpenSearchFile(QStringLiteral("R"), a, path), -1); // number in use
        QCOMPARE(OpenSearchFile(QStringLiteral("C"), a, QString()), 0);
        QCOMPARE(OpenSearchFile(QStringLiteral("C"), b, QString()), 0);
        // A closed number gives -1, which a caller can tell from the 0 of a search without a
        // match.
        QCOMPARE(SearchFileForward(a, QStringLiteral("h"), false, 1, 0), qint64(-1)); // closed
        QCOMPARE(OpenSearchFile(QStringLiteral("R"), 0, m_dir.filePath(QStringLiteral("none"))), -1);
        QCOMPARE(OpenSearchFile(QStringLiteral("R"), 0, m_dir.path()), -1); // a folder
        // A name with a NUL in it names no file, not the file its first part names.
        QCOMPARE(OpenSearchFile(QStringLiteral("R"), 0, path + QChar(0) + QStringLiteral(".old")), -1);
        QCOMPARE(OpenSearchFile(QStringLiteral("W"), 0, path + QChar(0)), -1);
        // A named pipe without a writer is refused at once instead of blocking the open.
        const QString pipe = m_dir.filePath(QStringLiteral("pipe"));
        // A real pipe is needed here: opening one for reading normally waits until a writer
        // appears, so a plain open would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QCOMPARE(OpenSearchFile(QStringLiteral("R"), 0, pipe), -1);
        QCOMPARE(OpenSearchFile(QStringLiteral("W"), 0, pipe), -1);
    }

    void fileThatShrinksEndsTheSearch()
    {
        const QString path = writeFile(QStringLiteral("s.txt"), QByteArray(1000, 'a') + "END");
        const qint32 file = OpenSearchFile(QStringLiteral("R"), 0, path);
        QVERIFY(file > 0);
        auto closeFile = qScopeGuard([file] { OpenSearchFile(QStringLiteral("C"), file, QString()); });
        // The file is cut after it was opened, so a length remembered from the open would still
        // say 1003.
        QVERIFY(::truncate(QFile::encodeName(path).constData(), 500) == 0);
        setSearchBlockSize(64);
        QCOMPARE(SearchFileForward(file, QStringLiteral("END"), false, 1, 0), qint64(0)); // beyond the new end
        // Position 600 was valid at the open but lies past the 500 bytes left, so the range is
        // refused. The length must therefore be taken anew for the search.
        QCOMPARE(SearchFileForward(file, QStringLiteral("a"), false, 600, 0), qint64(-1));
        QCOMPARE(SearchFileForward(file, QStringLiteral("aaa"), false, 1, 0), qint64(1));
    }

    // Pending events run during a search; one of them can ask it to stop.
    void stopRequestedByAnEventEndsTheSearch()
    {
        const QString path = writeFile(QStringLiteral("stop.txt"), QByteArray(64 * 1024, 'a'));
        // Blocks of 1 KiB split the file into 64 reads, and interval 0 lets events be served
        // without waiting for time to pass.
        setSearchBlockSize(1024);
        setSearchEventInterval(0);
        // The cleanup after each test resets only the block size. Without this guard the interval
        // and a pending stop would carry over into later tests.
        auto restore = qScopeGuard([] {
            setSearchEventInterval(-1);
            clearFileRcStopRequest();
        });
        int eventsRun = 0;
        // A queued call does not run here but when events are next processed, so the stop can only
        // arrive from inside the search that follows.
        auto stopSoon = [this, &eventsRun] {
            QMetaObject::invokeMethod(
                this,
                [&eventsRun] {
                    ++eventsRun;
                    requestFileRcStop();
                },
                Qt::QueuedConnection);
        };

        stopSoon();
        // The file holds no 'b', so only the stop can end the task with this message instead of a
        // plain miss.
        QCOMPARE(CheckFileRcText(FileRcMode::FileRcRunAll, QStringLiteral("-> F=(R,\"%1\") S=(0,\"b\") R=4").arg(path)),
                 QStringLiteral("-1 RC=4     ***** Task FileRC KILLED on user request *****\r\n"));
        QCOMPARE(eventsRun, 1);

        // The first request is withdrawn, so the second search can be ended only by its own event.
        // The counter then has to reach 2.
        clearFileRcStopRequest();
        stopSoon();
        const qint32 file = OpenSearchFile(QStringLiteral("R"), 0, path);
        QVERIFY(file > 0);
        auto closeFile = qScopeGuard([file] { OpenSearchFile(QStringLiteral("C"), file, QString()); });
        qint64 start = -1;
        QCOMPARE(SearchFileBackward(file, QStringLiteral("b"), false, start, 0), SearchStopped);
        QCOMPARE(eventsRun, 2);
        // Nothing asked to stop: the search runs to its end with events still served.
        clearFileRcStopRequest();
        QCOMPARE(SearchFileForward(file, QStringLiteral("b"), false, 1, 0), qint64(0));
    }

    // Positions are 64-bit: a hit beyond 2 GiB in a sparse file of 3 GiB.
    void hitBeyondTwoGigabytes()
    {
        // The size is 3221225472 bytes. The text starts at offset 2147483748, which is position
        // 2147483749, just past what a signed 32-bit number can hold.
        const qint64 size = 3LL << 30;
        const qint64 offset = (1LL << 31) + 100; // 0-based
        const QString path = m_dir.filePath(QStringLiteral("sparse.bin"));
        {
            const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
            QVERIFY(fd >= 0);
            auto closeFd = qScopeGuard([fd] { ::close(fd); });
            // Extending the file without writing leaves a hole that reads as zeros and takes
            // little disk space. A file system that refuses this skips the test instead of failing
            // it.
            if (::ftruncate(fd, size) != 0)
                QSKIP("no room for a sparse file of 3 GiB here");
            QCOMPARE(::pwrite(fd, "NEEDLE", 6, offset), ssize_t(6));
        }
        // Guards run in reverse order, so the search file opened below is closed before this one
        // deletes it.
        auto removeFile = qScopeGuard([path] { QFile::remove(path); });
        const qint64 position = offset + 1;

        const qint32 file = OpenSearchFile(QStringLiteral("R"), 0, path);
        QVERIFY(file > 0);
        auto closeFile = qScopeGuard([file] { OpenSearchFile(QStringLiteral("C"), file, QString()); });
        QCOMPARE(searchFileLength(file), size);
        // The start lies 5000 bytes before the hit, so the test need not read through the 2 GiB in
        // front of it.
        QCOMPARE(SearchFileForward(file, QStringLiteral("NEEDLE"), false, position - 5000, 0), position);
        qint64 start = position + 5000;
        QCOMPARE(SearchFileBackward(file, QStringLiteral("NEEDLE"), true, start, position - 10), position);
        // The 256 bytes before the hit are zeros without a line feed, so the column is unknown.
        QCOMPARE(MatchColumn(file, position, 256), qint64(0));

        // Through the line syntax: P= reaches close to 2^31, the hit lies beyond it.
        const QString line = QStringLiteral("-> F=(R,\"%1\">=2000000000) S=(0,\"NEEDLE\") P=2147483000 R=R3").arg(path);
        // The search starts at 2147483000, and the hit is 749 bytes further on. The size condition
        // holds, so the line goes on to the search and reports the position in full.
        QCOMPARE(CheckFileRcText(FileRcMode::FileRcRunAll, line),
                 QStringLiteral("-1 RC=3     *** String Found at Position: %1 Max Quantity= 1024000 *** \r\n\r\n")
                     .arg(position));
        // The size is not below 2000000000, so the condition fails with RC=1. Cut to a signed
        // 32-bit number it would be -1073741824 and would wrongly pass.
        QCOMPARE(CheckFileRcText(FileRcMode::FileRcRunAll,
                                 QStringLiteral("-> F=(R,\"%1\"<2000000000) R=1").arg(path)),
                 QStringLiteral("-1 RC=1     File Size= 3221225472 requested: <2000000000\r\n"));
    }
};

// This main sets up a core application without a GUI, which is enough for the queued events used
// above.
QTEST_GUILESS_MAIN(TestFileSearch)
#include "test_file_search.moc"
