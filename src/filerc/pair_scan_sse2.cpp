/*
 * Supplies the lane operations that the shared scan templates are built from, and exposes the
 * forward and backward searches. On x86 the operations test sixteen starts at once; elsewhere they
 * test one. Each search passes its lane type to scanAny, which picks the kind of test from the
 * pattern, and the scan loop then calls back into the lane type. The answer to each call is a bit
 * mask in which bit i stands for the start i places after the one asked about.
 */
#include "filerc/pair_scan.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#endif

#include "filerc/pair_scan_impl.h"

namespace qv::pairscan {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// Sixteen starts at a time; every x86-64 processor has these instructions.
struct Sse2Lanes
{
    using Vector = __m128i;
    static constexpr qsizetype Width = 16;
    // The cast to char keeps the bit pattern, so bytes above 0x7F still compare equal to
    // themselves.
    static __m128i splat(unsigned char c) { return _mm_set1_epi8(char(c)); }
    // Reads sixteen bytes from each pointer, unaligned, whatever the bytes hold. The caller must
    // therefore keep the start plus 15 at or below the last possible start, which the loop bounds
    // of the scans do.
    static quint32 both(const unsigned char *p1, __m128i a1, __m128i a2, const unsigned char *p2, __m128i b1,
                        __m128i b2)
    {
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p1));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p2));
        const __m128i m1 = _mm_or_si128(_mm_cmpeq_epi8(v1, a1), _mm_cmpeq_epi8(v1, a2));
        const __m128i m2 = _mm_or_si128(_mm_cmpeq_epi8(v2, b1), _mm_cmpeq_epi8(v2, b2));
        return quint32(_mm_movemask_epi8(_mm_and_si128(m1, m2)));
    }
    // For 'A' (0x41) and 'a' (0x61) the mask is 0x20 and the value 0x61: both letters become 0x61
    // under the OR, while 'B' becomes 0x62 and fails. Two equal values give mask 0, which is a
    // plain compare.
    static quint32 masked(const unsigned char *p1, __m128i mask1, __m128i value1, const unsigned char *p2, __m128i mask2,
                          __m128i value2)
    {
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p1));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p2));
        const __m128i m1 = _mm_cmpeq_epi8(_mm_or_si128(v1, mask1), value1);
        const __m128i m2 = _mm_cmpeq_epi8(_mm_or_si128(v2, mask2), value2);
        return quint32(_mm_movemask_epi8(_mm_and_si128(m1, m2)));
    }
    static quint32 one(const unsigned char *p1, __m128i a, const unsigned char *p2, __m128i b)
    {
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p1));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p2));
        return quint32(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(v1, a), _mm_cmpeq_epi8(v2, b))));
    }
};

} // namespace

// When the result says gaveUp, its position is the first start not yet checked, so a caller can go
// on from there.
Result scanFirstSse2(const Pattern &pattern, const unsigned char *data, qsizetype n)
{
    return scanAny<Sse2Lanes, false>(pattern, data, n);
}

// On gaveUp the position is the highest start still unchecked, which is -1 if the scan stopped at
// start 0.
Result scanLastSse2(const Pattern &pattern, const unsigned char *data, qsizetype n)
{
    return scanAny<Sse2Lanes, true>(pattern, data, n);
}

#else

namespace {

// Other processors: one start at a time, the same filter and confirmation.
struct ByteLanes
{
    using Vector = unsigned char;
    // With one lane the single-vector loops reach each start themselves, so the tail code after
    // them has nothing left to do.
    static constexpr qsizetype Width = 1;
    static unsigned char splat(unsigned char c) { return c; }
    static quint32 both(const unsigned char *p1, unsigned char a1, unsigned char a2, const unsigned char *p2,
                        unsigned char b1, unsigned char b2)
    {
        // The truth value becomes 0 or 1, a mask with bit 0 only, so the start reported is the
        // base itself.
        return quint32((*p1 == a1 || *p1 == a2) && (*p2 == b1 || *p2 == b2));
    }
    static quint32 masked(const unsigned char *p1, unsigned char mask1, unsigned char value1,
                          const unsigned char *p2, unsigned char mask2, unsigned char value2)
    {
        return quint32((*p1 | mask1) == value1 && (*p2 | mask2) == value2);
    }
    static quint32 one(const unsigned char *p1, unsigned char a, const unsigned char *p2, unsigned char b)
    {
        return quint32(*p1 == a && *p2 == b);
    }
};

} // namespace

Result scanFirstSse2(const Pattern &pattern, const unsigned char *data, qsizetype n)
{
    return scanAny<ByteLanes, false>(pattern, data, n);
}

Result scanLastSse2(const Pattern &pattern, const unsigned char *data, qsizetype n)
{
    return scanAny<ByteLanes, true>(pattern, data, n);
}

#endif

} // namespace qv::pairscan
