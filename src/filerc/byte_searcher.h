#pragma once

#include "filerc/pair_scan.h"

#include <QByteArray>

#include <array>

namespace qv {

// Finds a byte string in a memory block, first or last occurrence. The scan tests
// two of the text's rarest bytes at once, 16 or 32 places at a time, and confirms
// the places where both fit; when candidates come thick in some data it switches to
// a Horspool scan, whose speed does not depend on rare bytes.
class ByteSearcher
{
public:
    using FoldTable = std::array<unsigned char, 256>;

    // `fold`: when given, each data byte is compared through this map (the code
    // page's upper case), so the data need not be folded first; the text itself is
    // compared as it stands.
    explicit ByteSearcher(const QByteArray &needle, const FoldTable *fold = nullptr);

    qsizetype size() const { return m_needle.size(); }

    // Start of the first / last occurrence within data[0, n), or -1.
    qsizetype findFirst(const char *data, qsizetype n) const;
    qsizetype findLast(const char *data, qsizetype n) const;

private:
    unsigned char folded(unsigned char b) const { return m_fold ? (*m_fold)[b] : b; }
    bool matchesAt(const unsigned char *at) const;
    qsizetype horspoolFirst(const unsigned char *data, qsizetype n, qsizetype from) const;
    qsizetype horspoolLast(const unsigned char *data, qsizetype from) const;

    QByteArray m_needle;
    const FoldTable *m_fold = nullptr;
    pairscan::Pattern m_pattern;
    bool m_impossible = false; // a byte of the text that no data byte can stand for
    bool m_vector = false;     // m_pattern holds two places the vector scan can test
    std::array<qsizetype, 256> m_forwardSkip{};
    std::array<qsizetype, 256> m_backwardSkip{};
};

} // namespace qv
