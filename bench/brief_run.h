#pragma once

// A benchmark's own measuring time and iteration counts, cut short when the test suite
// runs it (QV_BENCH_BRIEF set): there the run only shows that the benchmark still builds
// and runs to the end, so one short pass of each is enough and its figures mean nothing.

#include <cstdlib>

namespace qv::bench {

inline bool briefRun()
{
    static const bool brief = std::getenv("QV_BENCH_BRIEF") != nullptr;
    return brief;
}

// Seconds a benchmark measures for at least.
inline double minTime(double seconds)
{
    return briefRun() ? 0.001 : seconds;
}

// A fixed number of iterations.
inline int iterations(int count)
{
    return briefRun() ? 1 : count;
}

// How many items (files, jobs) a benchmark works on: a fiftieth in a brief run.
inline int items(int count)
{
    return briefRun() ? count / 50 + 1 : count;
}

} // namespace qv::bench
