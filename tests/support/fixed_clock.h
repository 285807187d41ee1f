#pragma once

#include "core/ports/clock.h"

#include <QList>

namespace qv::test {

// A clock that shows a set time until moved. Installs itself for its lifetime.
class FixedClock final : public Clock
{
public:
    explicit FixedClock(QDateTime t) : m_now(std::move(t)) { Clock::setInstance(this); }
    ~FixedClock() override { Clock::setInstance(nullptr); }
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &t) { m_now = t; }
    void advanceSeconds(qint64 s) { m_now = m_now.addSecs(s); }

private:
    QDateTime m_now;
};

// A repeatable random source (a small linear congruential generator). Installs itself.
class FixedRandom final : public RandomSource
{
public:
    explicit FixedRandom(quint32 seed = 1) : m_state(seed) { RandomSource::setInstance(this); }
    ~FixedRandom() override { RandomSource::setInstance(nullptr); }
    quint32 bounded(quint32 bound) override
    {
        m_state = m_state * 1103515245u + 12345u;
        return ((m_state >> 8) & 0xFFFFFFu) % bound;
    }

private:
    quint32 m_state;
};

} // namespace qv::test
