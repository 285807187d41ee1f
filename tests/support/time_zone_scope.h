#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace qv::test {

// Runs the scope in another local time zone (an Olson name such as "Europe/Berlin") and
// puts the previous one back, so that local times of the zone's gaps and overlaps can be
// tried on any machine.
class TimeZoneScope
{
public:
    explicit TimeZoneScope(const char *zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope &) = delete;
    TimeZoneScope &operator=(const TimeZoneScope &) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace qv::test
