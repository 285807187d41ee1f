/*
 * Finds the first or last place where a byte string occurs, either exactly or after mapping each
 * data byte through a fold table. The constructor picks two rare positions of the needle for a
 * vectorised pair scan and fills skip tables for a Horspool search. The find methods use the pair
 * scan when two usable positions exist, and Horspool otherwise or from the point where the scan
 * gives up. With a fold table the needle must already be folded, and the table must outlive the
 * searcher.
 */
#include "filerc/byte_searcher.h"

#include <cstring>
#include <vector>

namespace qv {

namespace {

// Rough frequency of a byte in log and text files: higher = more common.
int commonness(unsigned char b)
{
    // Holds all 26 letters, so strchr finds every one: 'e' scores 240 and 'z' 215, while 'E'
    // scores 150 and 'Z' 125. The scores only steer which positions are scanned, never what
    // matches.
    static const char order[] = "etaoinsrhldcumfpgwybvkxjqz"; // most common first
    if (b == ' ')
        return 255;
    if (b >= 'a' && b <= 'z')
        return 240 - int(std::strchr(order, b) - order);
    if (b >= '0' && b <= '9')
        return 200;
    if (b == '\n' || b == '\r' || b == '\t' || b == '.' || b == ',' || b == ':' || b == '-' || b == '/'
        || b == '_' || b == '=' || b == '"' || b == '(' || b == ')' || b == '[' || b == ']')
        return 180;
    if (b >= 'A' && b <= 'Z')
        return 150 - int(std::strchr(order, b - 'A' + 'a') - order);
    if (b >= 0x20 && b < 0x7f)
        return 100;
    return 20;
}

// The data bytes that stand for one byte of the text.
struct Place
{
    qsizetype index = 0;
    unsigned char values[2] = {0, 0};
    int count = 0;  // how many data bytes stand for it (only up to 3 are told apart)
    int score = 0;  // commonness of the most common of them
};

} // namespace

ByteSearcher::ByteSearcher(const QByteArray &needle, const FoldTable *fold)
    : m_needle(needle)
    , m_fold(fold)
{
    const qsizetype m = m_needle.size();
    const auto *p = reinterpret_cast<const unsigned char *>(m_needle.constData());

    std::vector<Place> places;
    places.reserve(size_t(m));
    for (qsizetype i = 0; i < m; ++i) {
        Place place;
        place.index = i;
        if (!m_fold) {
            place.values[0] = place.values[1] = p[i];
            place.count = 1;
        } else {
            // Collects the data bytes that fold to this needle byte. With a lower-casing table 'k'
            // gets 'K' and 'k', a count of 2. The search stops at 3, as such a place cannot be
            // used for the pair scan.
            for (int b = 0; b < 256 && place.count < 3; ++b) {
                if ((*m_fold)[b] == p[i]) {
                    if (place.count < 2)
                        place.values[place.count] = static_cast<unsigned char>(b);
                    ++place.count;
                }
            }
            // Both slots are filled even for a single byte, so the scan never compares against an
            // unset value.
            if (place.count == 1)
                place.values[1] = place.values[0];
        }
        // No data byte folds to this one, such as 'K' under a lower-casing table, so the needle
        // can never match and the finders return -1 early.
        if (place.count == 0)
            m_impossible = true;
        for (int k = 0; k < qMin(place.count, 2); ++k)
            place.score = qMax(place.score, commonness(place.values[k]));
        places.push_back(place);
    }

    // The rarest place first, then the rarest other place, preferring another byte.
    const Place *first = nullptr;
    for (const Place &place : places) {
        if (place.count >= 1 && place.count <= 2 && (!first || place.score < first->score))
            first = &place;
    }
    const Place *second = nullptr;
    if (first) {
        // A different byte beats a rarer repeat. In "jazz" without folding, the first 'z' (215) is
        // the first place; the second is 'j' (217), not the other 'z'.
        auto better = [&](const Place &a, const Place *b) {
            const bool aOther = a.values[0] != first->values[0];
            const bool bOther = b->values[0] != first->values[0];
            if (aOther != bOther)
                return aOther;
            return a.score < b->score;
        };
        for (const Place &place : places) {
            if (&place != first && place.count >= 1 && place.count <= 2 && (!second || better(place, second)))
                second = &place;
        }
        // A single-byte needle uses its one place twice. A longer needle with only one usable
        // place stays without the vector scan.
        if (!second && m == 1)
            second = first;
    }
    if (first && second) {
        m_vector = true;
        m_pattern.needle = p;
        m_pattern.size = m;
        m_pattern.first = first->index;
        m_pattern.second = second->index;
        m_pattern.firstValues[0] = first->values[0];
        m_pattern.firstValues[1] = first->values[1];
        m_pattern.secondValues[0] = second->values[0];
        m_pattern.secondValues[1] = second->values[1];
        m_pattern.fold = m_fold;
    }

    // For "abcab" the forward skips are a 1, c 2, b 3 and the backward ones b 1, c 2, a 3; other
    // bytes skip all 5. The loops leave out the byte being aligned, the last or the first, so a
    // skip is never 0. Their direction makes the nearest occurrence win.
    m_forwardSkip.fill(m);
    m_backwardSkip.fill(m);
    for (qsizetype i = 0; i + 1 < m; ++i)
        m_forwardSkip[p[i]] = m - 1 - i;
    for (qsizetype i = m - 1; i >= 1; --i)
        m_backwardSkip[p[i]] = i;
}

// Needs a full needle length of readable bytes at the pointer. Only the data side is folded.
bool ByteSearcher::matchesAt(const unsigned char *at) const
{
    const auto *p = reinterpret_cast<const unsigned char *>(m_needle.constData());
    if (!m_fold)
        return std::memcmp(at, p, size_t(m_needle.size())) == 0;
    for (qsizetype k = 0; k < m_needle.size(); ++k) {
        if ((*m_fold)[at[k]] != p[k])
            return false;
    }
    return true;
}

qsizetype ByteSearcher::findFirst(const char *data, qsizetype n) const
{
    const qsizetype m = m_needle.size();
    // An empty needle is found at 0, even in empty data.
    if (m == 0)
        return 0;
    if (n < m || m_impossible)
        return -1;
    const auto *d = reinterpret_cast<const unsigned char *>(data);
    if (!m_vector)
        return horspoolFirst(d, n, 0);
    // The pattern points into m_needle, which lives as long as this searcher.
    const pairscan::Result r = pairscan::haveAvx2() ? pairscan::scanFirstAvx2(m_pattern, d, n)
                                                     : pairscan::scanFirstSse2(m_pattern, d, n);
    // The fallback resumes where the scan stopped and does not start over.
    if (r.gaveUp)
        return horspoolFirst(d, n, r.position);
    return r.position;
}

qsizetype ByteSearcher::findLast(const char *data, qsizetype n) const
{
    const qsizetype m = m_needle.size();
    if (m == 0)
        return n > 0 ? n - 1 : -1; // an empty text "ends" at the last byte looked at
    if (n < m || m_impossible)
        return -1;
    const auto *d = reinterpret_cast<const unsigned char *>(data);
    if (!m_vector)
        return horspoolLast(d, n - m);
    const pairscan::Result r = pairscan::haveAvx2() ? pairscan::scanLastAvx2(m_pattern, d, n)
                                                     : pairscan::scanLastSse2(m_pattern, d, n);
    // A negative position means that no start is left to try.
    if (r.gaveUp)
        return r.position >= 0 ? horspoolLast(d, r.position) : -1;
    return r.position;
}

qsizetype ByteSearcher::horspoolFirst(const unsigned char *d, qsizetype n, qsizetype from) const
{
    const qsizetype m = m_needle.size();
    const auto lastByte = static_cast<unsigned char>(m_needle.at(m - 1));
    for (qsizetype i = from; i <= n - m;) {
        // The skip tables are indexed by needle bytes, so the data byte must be folded first.
        // Searching "abcab" in "xxxxxabcab" reads 'x' at 4, jumps by 5 and matches at 5.
        const unsigned char c = folded(d[i + m - 1]);
        if (c == lastByte && matchesAt(d + i))
            return i;
        i += m_forwardSkip[c];
    }
    return -1;
}

// Last occurrence starting at or before `from`.
qsizetype ByteSearcher::horspoolLast(const unsigned char *d, qsizetype from) const
{
    // Aligns on the first needle byte and moves left. The starting position must leave room for
    // the whole needle, as n - m does in findLast.
    const auto firstByte = static_cast<unsigned char>(m_needle.at(0));
    for (qsizetype i = from; i >= 0;) {
        const unsigned char c = folded(d[i]);
        if (c == firstByte && matchesAt(d + i))
            return i;
        i -= m_backwardSkip[c];
    }
    return -1;
}

} // namespace qv
