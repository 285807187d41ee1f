// The in-memory searcher against a plain definition: both vector widths, exact and
// folded comparison, texts longer than a vector and data where candidates come thick
// (so that the switch to the Horspool scan is taken mid-way).
#include "filerc/byte_searcher.h"
#include "filerc/filerc_text.h"
#include "filerc/pair_scan.h"

#include <QRandomGenerator>
#include <QTest>

using namespace qv;

namespace {

// Only the data byte goes through the fold table, so the needle must already be folded when a
// table is passed. The caller keeps at + needle.size() within the data; there is no bounds check
// here.
bool matchesAt(const QByteArray &data, qsizetype at, const QByteArray &needle, const ByteSearcher::FoldTable *fold)
{
    for (qsizetype k = 0; k < needle.size(); ++k) {
        auto c = static_cast<unsigned char>(data.at(at + k));
        if (fold)
            c = (*fold)[c];
        if (c != static_cast<unsigned char>(needle.at(k)))
            return false;
    }
    return true;
}

// Returns the lowest 0-based offset, or -1. A needle longer than the data never enters the loop,
// and an empty needle matches at 0.
qsizetype naiveFirst(const QByteArray &data, const QByteArray &needle, const ByteSearcher::FoldTable *fold)
{
    for (qsizetype at = 0; at + needle.size() <= data.size(); ++at) {
        if (matchesAt(data, at, needle, fold))
            return at;
    }
    return -1;
}

// Starts at the last offset where the needle still fits: 10 bytes of data and a needle of 3 start
// at 7. If the needle is longer than the data, the start is negative and the result is -1.
qsizetype naiveLast(const QByteArray &data, const QByteArray &needle, const ByteSearcher::FoldTable *fold)
{
    for (qsizetype at = data.size() - needle.size(); at >= 0; --at) {
        if (matchesAt(data, at, needle, fold))
            return at;
    }
    return -1;
}

} // namespace

class TestByteSearcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void agreesWithNaiveSearch_data()
    {
        QTest::addColumn<QByteArray>("alphabet");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<bool>("folded");
        QTest::newRow("two letters, short") << QByteArray("ab") << 300 << false;
        QTest::newRow("two letters, long") << QByteArray("ab") << 5000 << false;
        QTest::newRow("mixed case folded") << QByteArray("aAbB\xe9\xc9 ") << 3000 << true;
        QTest::newRow("mixed case exact") << QByteArray("aAbB\xe9\xc9 ") << 3000 << false;
        // Upper and lower case that differ in more than one bit (š/Š, ÿ/Ÿ in windows-1252).
        QTest::newRow("other case pairs folded") << QByteArray("\x9a\x8a\xff\x9f xX") << 3000 << true;
        QTest::newRow("text-like") << QByteArray("etaoin shrdlu\nETAOIN") << 4000 << true;
    }
    void agreesWithNaiveSearch()
    {
        QFETCH(QByteArray, alphabet);
        QFETCH(int, maxLength);
        QFETCH(bool, folded);
        const ByteSearcher::FoldTable *fold = folded ? &upperByteTable() : nullptr;
        // The seed comes from the data row, so a failing row fails again with the same bytes. The
        // first row gives 300 * 31 + 2 = 9302.
        QRandomGenerator random(quint32(maxLength) * 31u + quint32(alphabet.size()));
        for (int round = 0; round < 200; ++round) {
            QByteArray data;
            const int length = random.bounded(0, maxLength);
            for (int i = 0; i < length; ++i)
                data.append(alphabet.at(random.bounded(alphabet.size())));
            QByteArray needle;
            const int m = random.bounded(1, 48);
            // The length must be strictly greater than m, because bounded() needs a positive range
            // for the offset drawn below.
            if (length > m && random.bounded(2) == 0) {
                needle = data.mid(random.bounded(length - m), m); // present at least once
            } else {
                for (int i = 0; i < m; ++i)
                    needle.append(alphabet.at(random.bounded(alphabet.size())));
            }
            // The needle is folded before the searcher is built, since the reference folds the
            // data side alone.
            if (fold)
                foldUpper(needle.data(), needle.size());
            const ByteSearcher searcher(needle, fold);
            QCOMPARE(searcher.findFirst(data.constData(), data.size()), naiveFirst(data, needle, fold));
            QCOMPARE(searcher.findLast(data.constData(), data.size()), naiveLast(data, needle, fold));
        }
    }

    // One match behind a long run of near-misses, in both directions.
    void thickCandidatesSwitchScanAndStillFind()
    {
        QByteArray data(100000, 'a');
        // Four bytes replace four, so the size stays 100000 and the only 'b' sits at 70003. That
        // is the end of "aaab" and the start of "baaa", hence the two expected offsets.
        data.replace(70000, 4, "aaab");
        const ByteSearcher searcher(QByteArrayLiteral("aaab"));
        QCOMPARE(searcher.findFirst(data.constData(), data.size()), qsizetype(70000));
        QCOMPARE(searcher.findLast(data.constData(), data.size()), qsizetype(70000));
        const ByteSearcher reversed(QByteArrayLiteral("baaa"));
        QCOMPARE(reversed.findFirst(data.constData(), data.size()), qsizetype(70003));
        QCOMPARE(reversed.findLast(data.constData(), data.size()), qsizetype(70003));
    }

    // A letter of the text that no byte folds to (a lower-case one in folded mode).
    void textByteNoDataByteFoldsTo()
    {
        const QByteArray data("abc ABC abc");
        // Folded, the data reads "ABC ABC ABC", which holds no lower-case 'c'. Were the needle
        // folded too, the answer would be 1 instead of -1.
        const ByteSearcher searcher(QByteArrayLiteral("Bc"), &upperByteTable());
        QCOMPARE(searcher.findFirst(data.constData(), data.size()), qsizetype(-1));
        QCOMPARE(searcher.findLast(data.constData(), data.size()), qsizetype(-1));
    }

    // The two vector widths give the same answers on every window of a buffer.
    void vectorWidthsAgree()
    {
        QRandomGenerator random(7);
        QByteArray data;
        for (int i = 0; i < 700; ++i)
            data.append("xyXY"[random.bounded(4)]);
        const QByteArray needle("YXy");
        pairscan::Pattern pattern;
        // The pattern keeps a bare pointer into the needle, so the needle must outlive it. Offsets
        // first and second must point at the bytes listed as values: 'Y' at 0 and 'y' at 2.
        pattern.needle = reinterpret_cast<const unsigned char *>(needle.constData());
        pattern.size = needle.size();
        pattern.first = 0;
        pattern.second = 2;
        pattern.firstValues[0] = pattern.firstValues[1] = 'Y';
        pattern.secondValues[0] = pattern.secondValues[1] = 'y';
        const auto *d = reinterpret_cast<const unsigned char *>(data.constData());
        // Steps of 13 share no factor with 16 or 32, so the 54 lengths from 0 to 689 leave every
        // possible remainder after whole vectors, including the empty window.
        for (qsizetype n = 0; n <= data.size(); n += 13) {
            const auto narrowFirst = pairscan::scanFirstSse2(pattern, d, n);
            const auto narrowLast = pairscan::scanLastSse2(pattern, d, n);
            // The reference gets a copy cut to n bytes, so a scan that reports a match reaching
            // past its window fails here.
            QCOMPARE(narrowFirst.position, naiveFirst(data.left(n), needle, nullptr));
            QCOMPARE(narrowLast.position, naiveLast(data.left(n), needle, nullptr));
            // AVX2 instructions fault on a processor without them, so that half runs only after
            // the check.
            if (pairscan::haveAvx2()) {
                QCOMPARE(pairscan::scanFirstAvx2(pattern, d, n).position, narrowFirst.position);
                QCOMPARE(pairscan::scanLastAvx2(pattern, d, n).position, narrowLast.position);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestByteSearcher)
#include "test_byte_searcher.moc"
