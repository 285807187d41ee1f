#include "core/ports/clock.h"

#include <QRandomGenerator>

namespace qv {

namespace {

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class SystemRandom final : public RandomSource
{
public:
    quint32 bounded(quint32 bound) override { return QRandomGenerator::system()->bounded(bound); }
};

SystemClock &systemClock()
{
    static SystemClock clock;
    return clock;
}

SystemRandom &systemRandom()
{
    static SystemRandom random;
    return random;
}

const Clock *&currentClock()
{
    static const Clock *c = &systemClock();
    return c;
}

RandomSource *&currentRandom()
{
    static RandomSource *r = &systemRandom();
    return r;
}

} // namespace

const Clock &Clock::instance()
{
    return *currentClock();
}

void Clock::setInstance(const Clock *clock)
{
    currentClock() = clock ? clock : static_cast<const Clock *>(&systemClock());
}

RandomSource &RandomSource::instance()
{
    return *currentRandom();
}

void RandomSource::setInstance(RandomSource *source)
{
    currentRandom() = source ? source : static_cast<RandomSource *>(&systemRandom());
}

} // namespace qv
