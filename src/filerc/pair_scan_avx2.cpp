// Compiled with AVX2 enabled (see this folder's CMakeLists.txt); called only after
// haveAvx2() has said yes.
#include "filerc/pair_scan.h"

#if defined(QV_PAIR_SCAN_AVX2)
#include <immintrin.h>
#endif

#include "filerc/pair_scan_impl.h"

namespace qv::pairscan {

#if defined(QV_PAIR_SCAN_AVX2)

namespace {

// The 32-byte operations that scanAny is instantiated with. In each mask bit k stands for the byte
// k places after p1 and p2, and is set only when both places fit. Each test reads 32 bytes from
// both pointers, at any alignment, so all of them must be readable.
struct Avx2Lanes
{
    using Vector = __m256i;
    static constexpr qsizetype Width = 32;
    static __m256i splat(unsigned char c) { return _mm256_set1_epi8(char(c)); }
    static quint32 both(const unsigned char *p1, __m256i a1, __m256i a2, const unsigned char *p2, __m256i b1,
                        __m256i b2)
    {
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p1));
        const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p2));
        const __m256i m1 = _mm256_or_si256(_mm256_cmpeq_epi8(v1, a1), _mm256_cmpeq_epi8(v1, a2));
        const __m256i m2 = _mm256_or_si256(_mm256_cmpeq_epi8(v2, b1), _mm256_cmpeq_epi8(v2, b2));
        // Cast to unsigned because the result for byte 31 lands in the sign bit.
        return quint32(_mm256_movemask_epi8(_mm256_and_si256(m1, m2)));
    }
    // One comparison per place instead of two, for value pairs that differ only in masked bits:
    // mask 0x20 with value 0x61 accepts 0x41 and 0x61 alike.
    static quint32 masked(const unsigned char *p1, __m256i mask1, __m256i value1, const unsigned char *p2, __m256i mask2,
                          __m256i value2)
    {
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p1));
        const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p2));
        const __m256i m1 = _mm256_cmpeq_epi8(_mm256_or_si256(v1, mask1), value1);
        const __m256i m2 = _mm256_cmpeq_epi8(_mm256_or_si256(v2, mask2), value2);
        return quint32(_mm256_movemask_epi8(_mm256_and_si256(m1, m2)));
    }
    static quint32 one(const unsigned char *p1, __m256i a, const unsigned char *p2, __m256i b)
    {
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p1));
        const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p2));
        return quint32(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(v1, a), _mm256_cmpeq_epi8(v2, b))));
    }
};

} // namespace

// The second template argument picks the direction: false reports the first match, true the last.
Result scanFirstAvx2(const Pattern &pattern, const unsigned char *data, qsizetype n)
{
    return scanAny<Avx2Lanes, false>(pattern, data, n);
}

Result scanLastAvx2(const Pattern &pattern, const unsigned char *data, qsizetype n)
{
    return scanAny<Avx2Lanes, true>(pattern, data, n);
}

bool haveAvx2()
{
    // The processor is asked once; later calls return the stored answer.
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

#else

// Without AVX2 in the build these names still exist and pass the call to the SSE2 scans, whose
// results follow the same contract.
Result scanFirstAvx2(const Pattern &pattern, const unsigned char *data, qsizetype n)
{
    return scanFirstSse2(pattern, data, n);
}

Result scanLastAvx2(const Pattern &pattern, const unsigned char *data, qsizetype n)
{
    return scanLastSse2(pattern, data, n);
}

bool haveAvx2()
{
    return false;
}

#endif

} // namespace qv::pairscan
