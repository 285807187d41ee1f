#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace qv {

// Wall clock behind a seam so that time stamps and timeouts are testable.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    static const Clock &instance();
    // Installs `clock` (not owned); nullptr restores the system clock.
    static void setInstance(const Clock *clock);
};

// Source of random numbers for the scramblers and the cipher. Production draws
// from the system's secure generator; tests install a fixed sequence.
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    // A number in [0, bound); bound > 0.
    virtual quint32 bounded(quint32 bound) = 0;

    static RandomSource &instance();
    // Installs `source` (not owned); nullptr restores the system generator.
    static void setInstance(RandomSource *source);
};

} // namespace qv
