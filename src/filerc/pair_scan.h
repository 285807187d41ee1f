#pragma once

#include <QtGlobal>

#include <array>

namespace qv::pairscan {

// What a vector scan looks for: two places of the text (first and second), each of
// which must hold one of two byte values (the same value twice when case counts).
// A place that passes both tests is a candidate, confirmed byte by byte: exactly, or
// through `fold` when the data is compared as upper-cased by the code page.
struct Pattern
{
    const unsigned char *needle = nullptr;
    qsizetype size = 0;
    qsizetype first = 0;
    qsizetype second = 0;
    unsigned char firstValues[2] = {0, 0};
    unsigned char secondValues[2] = {0, 0};
    const std::array<unsigned char, 256> *fold = nullptr;
};

// The outcome of one scan: a match at `position`, none (-1), or, when candidates came
// so thick that the vector filter was no use, the place from which a scan that does
// not depend on rare bytes should go on (`gaveUp`).
struct Result
{
    qsizetype position = -1;
    bool gaveUp = false;
};

// Candidate starts lie in [0, n - size]. Forward scans report the first match,
// backward scans the last; a backward scan that gives up reports in `position` the
// highest start it has not looked at yet.
Result scanFirstSse2(const Pattern &pattern, const unsigned char *data, qsizetype n);
Result scanLastSse2(const Pattern &pattern, const unsigned char *data, qsizetype n);
Result scanFirstAvx2(const Pattern &pattern, const unsigned char *data, qsizetype n);
Result scanLastAvx2(const Pattern &pattern, const unsigned char *data, qsizetype n);

// True when this processor runs the AVX2 scans (and they were compiled in).
bool haveAvx2();

} // namespace qv::pairscan
