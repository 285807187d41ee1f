#pragma once

// The vector scans, written once for any lane width. Included by one source file per
// instruction set, each compiled with its own target options; everything here has
// internal linkage, so code built for one set never stands in for the other's.

#include "filerc/pair_scan.h"

#include <cstring>
#include <type_traits>

namespace qv::pairscan {
namespace {

// Verified candidates allowed before the rare bytes count as common in this data.
inline bool tooManyCandidates(qsizetype candidates, qsizetype scanned)
{
    return candidates > 64 && candidates * 16 > scanned;
}

inline bool confirm(const Pattern &pattern, const unsigned char *at)
{
    if (!pattern.fold)
        return std::memcmp(at, pattern.needle, size_t(pattern.size)) == 0;
    const std::array<unsigned char, 256> &fold = *pattern.fold;
    for (qsizetype k = 0; k < pattern.size; ++k) {
        if (fold[at[k]] != pattern.needle[k])
            return false;
    }
    return true;
}

// How one round tests a place. Exact: one value, one compare. Masked: two values that
// differ in the 0x20 bit only (an ASCII letter in both cases), one OR and one compare.
// Any: two unrelated values, two compares.
enum class Test { Exact, Masked, Any };

inline bool differInCaseBitOnly(unsigned char a, unsigned char b)
{
    return a == b || (a ^ b) == 0x20;
}

template<typename Lanes, Test How>
struct Probe
{
    typename Lanes::Vector a1, a2, b1, b2;
    const unsigned char *p1, *p2;

    Probe(const Pattern &pattern, const unsigned char *data)
        : p1(data + pattern.first)
        , p2(data + pattern.second)
    {
        const unsigned char *f = pattern.firstValues, *g = pattern.secondValues;
        if constexpr (How == Test::Masked) {
            // (x | mask) == value | mask holds exactly for the two values.
            a1 = Lanes::splat(f[0] ^ f[1]);
            a2 = Lanes::splat(f[0] | (f[0] ^ f[1]));
            b1 = Lanes::splat(g[0] ^ g[1]);
            b2 = Lanes::splat(g[0] | (g[0] ^ g[1]));
        } else {
            a1 = Lanes::splat(f[0]);
            a2 = Lanes::splat(f[1]);
            b1 = Lanes::splat(g[0]);
            b2 = Lanes::splat(g[1]);
        }
    }
    quint32 operator()(qsizetype s) const
    {
        if constexpr (How == Test::Any)
            return Lanes::both(p1 + s, a1, a2, p2 + s, b1, b2);
        else if constexpr (How == Test::Masked)
            return Lanes::masked(p1 + s, a1, a2, p2 + s, b1, b2);
        else
            return Lanes::one(p1 + s, a1, p2 + s, b1);
    }
};

template<typename Lanes, Test How>
Result scanFirst(const Pattern &pattern, const unsigned char *data, qsizetype n)
{
    constexpr qsizetype W = Lanes::Width;
    const qsizetype last = n - pattern.size; // highest possible start
    if (last < 0)
        return {};
    const Probe<Lanes, How> probe(pattern, data);
    const unsigned char *p1 = data + pattern.first;
    const unsigned char *p2 = data + pattern.second;
    qsizetype candidates = 0;

    auto check = [&](qsizetype base, quint32 mask, Result &out) {
        while (mask) {
            const qsizetype at = base + __builtin_ctz(mask);
            if (confirm(pattern, data + at)) {
                out.position = at;
                return true;
            }
            if (tooManyCandidates(++candidates, at + 1)) {
                out.position = at + 1;
                out.gaveUp = true;
                return true;
            }
            mask &= mask - 1;
        }
        return false;
    };

    Result out;
    qsizetype s = 0;
    // Four vectors a round while the data lasts: one test of the four masks together
    // keeps the loop's work below the loads' cost.
    for (; s + 4 * W - 1 <= last; s += 4 * W) {
        const quint32 m0 = probe(s);
        const quint32 m1 = probe(s + W);
        const quint32 m2 = probe(s + 2 * W);
        const quint32 m3 = probe(s + 3 * W);
        if ((m0 | m1 | m2 | m3) == 0)
            continue;
        if ((m0 && check(s, m0, out)) || (m1 && check(s + W, m1, out)) || (m2 && check(s + 2 * W, m2, out))
            || (m3 && check(s + 3 * W, m3, out)))
            return out;
    }
    for (; s + W - 1 <= last; s += W) {
        const quint32 mask = probe(s);
        if (mask && check(s, mask, out))
            return out;
    }
    if (s <= last) {
        if (last + 1 >= W) {
            // One more vector that ends at the last start, minus what was looked at.
            const qsizetype s0 = last - W + 1;
            quint32 mask = probe(s0);
            mask &= ~((quint32(1) << (s - s0)) - 1);
            if (mask && check(s0, mask, out))
                return out;
        } else {
            for (; s <= last; ++s) {
                const unsigned char c1 = p1[s], c2 = p2[s];
                if ((c1 == pattern.firstValues[0] || c1 == pattern.firstValues[1])
                    && (c2 == pattern.secondValues[0] || c2 == pattern.secondValues[1]) && confirm(pattern, data + s))
                    return {s, false};
            }
        }
    }
    return {};
}

template<typename Lanes, Test How>
Result scanLast(const Pattern &pattern, const unsigned char *data, qsizetype n)
{
    constexpr qsizetype W = Lanes::Width;
    const qsizetype last = n - pattern.size;
    if (last < 0)
        return {};
    const Probe<Lanes, How> probe(pattern, data);
    const unsigned char *p1 = data + pattern.first;
    const unsigned char *p2 = data + pattern.second;
    qsizetype candidates = 0;

    auto check = [&](qsizetype base, quint32 mask, Result &out) {
        while (mask) {
            const int bit = 31 - __builtin_clz(mask);
            const qsizetype at = base + bit;
            if (confirm(pattern, data + at)) {
                out.position = at;
                return true;
            }
            if (tooManyCandidates(++candidates, last - at + 1)) {
                out.position = at - 1;
                out.gaveUp = true;
                return true;
            }
            mask &= ~(quint32(1) << bit);
        }
        return false;
    };

    Result out;
    qsizetype e = last; // highest start not looked at yet
    for (; e - 4 * W + 1 >= 0; e -= 4 * W) {
        const qsizetype s0 = e - W + 1;
        const quint32 m0 = probe(s0);
        const quint32 m1 = probe(s0 - W);
        const quint32 m2 = probe(s0 - 2 * W);
        const quint32 m3 = probe(s0 - 3 * W);
        if ((m0 | m1 | m2 | m3) == 0)
            continue;
        if ((m0 && check(s0, m0, out)) || (m1 && check(s0 - W, m1, out)) || (m2 && check(s0 - 2 * W, m2, out))
            || (m3 && check(s0 - 3 * W, m3, out)))
            return out;
    }
    for (; e - W + 1 >= 0; e -= W) {
        const qsizetype s0 = e - W + 1;
        const quint32 mask = probe(s0);
        if (mask && check(s0, mask, out))
            return out;
    }
    if (e >= 0) {
        if (last + 1 >= W) {
            quint32 mask = probe(0);
            mask &= (quint32(1) << (e + 1)) - 1;
            if (mask && check(0, mask, out))
                return out;
        } else {
            for (; e >= 0; --e) {
                const unsigned char c1 = p1[e], c2 = p2[e];
                if ((c1 == pattern.firstValues[0] || c1 == pattern.firstValues[1])
                    && (c2 == pattern.secondValues[0] || c2 == pattern.secondValues[1]) && confirm(pattern, data + e))
                    return {e, false};
            }
        }
    }
    return {};
}

} // namespace
} // namespace qv::pairscan

namespace qv::pairscan {
namespace {

inline Test testFor(const Pattern &pattern)
{
    const unsigned char *f = pattern.firstValues, *g = pattern.secondValues;
    if (f[0] == f[1] && g[0] == g[1])
        return Test::Exact;
    if (differInCaseBitOnly(f[0], f[1]) && differInCaseBitOnly(g[0], g[1]))
        return Test::Masked;
    return Test::Any;
}

// The scan for this pattern's kind of test, forward or backward.
template<typename Lanes, bool Backward>
Result scanAny(const Pattern &pattern, const unsigned char *data, qsizetype n)
{
    auto run = [&](auto how) {
        if constexpr (Backward)
            return scanLast<Lanes, decltype(how)::value>(pattern, data, n);
        else
            return scanFirst<Lanes, decltype(how)::value>(pattern, data, n);
    };
    switch (testFor(pattern)) {
    case Test::Exact:
        return run(std::integral_constant<Test, Test::Exact>());
    case Test::Masked:
        return run(std::integral_constant<Test, Test::Masked>());
    case Test::Any:
        break;
    }
    return run(std::integral_constant<Test, Test::Any>());
}

} // namespace
} // namespace qv::pairscan
