/*
 * Converts between Qt dates and times and a double whose whole part counts days from epoch() and
 * whose fraction is the part of the day. The fraction is a magnitude in both directions, so time
 * runs forward on negative days too. date() and time() both rely on split(), and toDateTime()
 * joins their results.
 */
#include "platform/ole_date.h"

#include <cmath>

namespace qv {

namespace {
constexpr qint64 MsecsPerDay = 24LL * 60 * 60 * 1000;
}

OleDate OleDate::fromDate(const QDate &date)
{
    return fromDateTime(date, QTime(0, 0));
}

OleDate OleDate::fromTime(const QTime &time)
{
    return fromDateTime(epoch(), time);
}

OleDate OleDate::fromDateTime(const QDate &date, const QTime &time)
{
    if (!date.isValid())
        return OleDate();
    const qint64 days = epoch().daysTo(date);
    const double fraction = time.isValid() ? double(time.msecsSinceStartOfDay()) / double(MsecsPerDay) : 0.0;
    // Before day 0 the fraction is added to the magnitude of the day number.
    return OleDate(days >= 0 ? double(days) + fraction : double(days) - fraction);
}

OleDate OleDate::fromDateTime(const QDateTime &dateTime)
{
    return fromDateTime(dateTime.date(), dateTime.time());
}

void OleDate::split(qint64 &days, qint64 &msecs) const
{
    // Truncating toward zero splits -1.25 into day -1 and 0.25, which is 06:00; floor would give
    // day -2.
    const double whole = std::trunc(m_value);
    qint64 ms = qint64(std::llround(std::fabs(m_value - whole) * double(MsecsPerDay)));
    days = qint64(whole);
    if (ms >= MsecsPerDay) { // rounding reached the next midnight
        ms -= MsecsPerDay;
        days += m_value >= 0 ? 1 : -1;
    }
    msecs = ms;
}

QDate OleDate::date() const
{
    // Infinity and NaN cannot be converted to a day number, so they give a null date.
    if (!std::isfinite(m_value))
        return {};
    qint64 days = 0, msecs = 0;
    split(days, msecs);
    return epoch().addDays(days);
}

QTime OleDate::time() const
{
    if (!std::isfinite(m_value))
        return {};
    qint64 days = 0, msecs = 0;
    split(days, msecs);
    return QTime::fromMSecsSinceStartOfDay(int(msecs));
}

QDateTime OleDate::toDateTime() const
{
    return QDateTime(date(), time());
}

} // namespace qv
