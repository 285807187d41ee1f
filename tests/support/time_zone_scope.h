#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <ctime>

namespace qv::test {

// Runs the scope in another local time zone (an Olson name such as "Europe/Berlin") and
// puts the previous one back, so that local times of the zone's gaps and overlaps can be
// tried on any machine. Without the zone's data the C library silently runs in UTC,
// where there is no gap and a test of one proves nothing: `ok()` is false then, with
// `error()` saying why, and the test fails with it.
class TimeZoneScope
{
public:
    explicit TimeZoneScope(const char *zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
        const long winter = offsetAt(1);
        const long summer = offsetAt(7);
        if (winter == summer)
            m_error = QStringLiteral("the time zone \"%1\" has the same offset from UTC in January and July (%2 s), so "
                                     "it has no daylight-saving gap here: is its data (tzdata) installed?")
                          .arg(QString::fromLatin1(zone))
                          .arg(winter);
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

    // The zone is in force and changes its offset in the year.
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    // The zone's offset from UTC in the middle of `month` of 2027, the year the tests use.
    static long offsetAt(int month)
    {
        std::tm noon{};
        noon.tm_year = 2027 - 1900;
        noon.tm_mon = month - 1;
        noon.tm_mday = 15;
        noon.tm_hour = 12;
        noon.tm_isdst = -1;
        const std::time_t at = std::mktime(&noon);
        std::tm local{};
        localtime_r(&at, &local);
        return local.tm_gmtoff;
    }

    bool m_had;
    QByteArray m_old;
    QString m_error;
};

} // namespace qv::test
