#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace qv {

// A date value as OLE Automation keeps it: days since 1899-12-30 (day 0) with the
// time of day as the fraction. Task files, field limits and the date masks all
// speak in these values, so they stay one number rather than a QDateTime.
// For values before day 0 the fraction still counts forward from midnight
// (-1.25 is 1899-12-29 06:00), as the automation conversions have it.
class OleDate
{
public:
    // The zero date value: 1899-12-30 00:00:00.
    constexpr OleDate() = default;
    constexpr explicit OleDate(double value) : m_value(value) {}

    static QDate epoch() { return QDate(1899, 12, 30); }

    static OleDate fromDate(const QDate &date);
    // A time of day alone is a value on day 0.
    static OleDate fromTime(const QTime &time);
    static OleDate fromDateTime(const QDate &date, const QTime &time);
    static OleDate fromDateTime(const QDateTime &dateTime);

    constexpr double value() const { return m_value; }
    constexpr bool isZero() const { return m_value == 0.0; }

    QDate date() const;
    // Rounded to the nearest millisecond.
    QTime time() const;
    QDateTime toDateTime() const;

    friend constexpr bool operator==(OleDate a, OleDate b) { return a.m_value == b.m_value; }
    friend constexpr bool operator!=(OleDate a, OleDate b) { return !(a == b); }
    friend constexpr bool operator<(OleDate a, OleDate b) { return a.m_value < b.m_value; }

private:
    // Whole days and milliseconds of the day, the fraction taken as its magnitude.
    void split(qint64 &days, qint64 &msecs) const;

    double m_value = 0.0;
};

} // namespace qv
