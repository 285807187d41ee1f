#include "core/ports/clock.h"

#include <QRandomGenerator>

#include <array>

#include <sys/random.h>

namespace qv {

namespace {

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// Draws from the kernel's secure generator in batches: one call per 256 numbers keeps
// the cipher fast on long task files (Qt's system generator asks the processor's
// seed instruction for every single number, which costs microseconds each).
class SystemRandom final : public RandomSource
{
public:
    quint32 bounded(quint32 bound) override
    {
        if (m_next == m_buffer.size()) {
            const ssize_t want = ssize_t(sizeof(m_buffer));
            if (getrandom(m_buffer.data(), sizeof(m_buffer), 0) != want)
                QRandomGenerator::system()->fillRange(m_buffer.data(), m_buffer.size());
            m_next = 0;
        }
        return quint32((quint64(m_buffer[m_next++]) * bound) >> 32);
    }

private:
    std::array<quint32, 256> m_buffer{};
    std::size_t m_next = m_buffer.size();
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
