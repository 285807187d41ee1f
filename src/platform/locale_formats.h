#pragma once

#include <QLocale>
#include <QString>

namespace qv {

// The user's regional formats as the VB-style formatting needs them: the short and
// long date patterns ("ddddd", "dddddd"), the time pattern ("ttttt"), separators
// and day-half texts. Patterns use QLocale's pattern letters. Time-zone letters are
// removed: the classic time format has none, and a zone name would break values
// that are written and read back.
//
// Production takes them from the system locale; tests install fixed formats so that
// results do not depend on the machine.
struct LocaleFormats
{
    QLocale locale = QLocale::c();   // day and month names
    QString shortDate;               // e.g. "dd/MM/yyyy"
    QString longDate;                // e.g. "dddd, d MMMM yyyy"
    QString longTime;                // e.g. "HH:mm:ss"
    QChar decimalPoint = QLatin1Char('.');
    QChar groupSeparator = QLatin1Char(',');
    QString amText = QStringLiteral("AM");
    QString pmText = QStringLiteral("PM");

    static LocaleFormats fromLocale(const QLocale &locale);

    // Removes the time-zone letter ('t', any run) and the blanks that led to it,
    // leaving quoted literal text alone.
    static QString withoutTimeZone(const QString &pattern);

    // The installed formats; the system locale's unless a test installed others.
    static const LocaleFormats &current();
    // Installs `formats` (not owned); nullptr restores the system locale's.
    static void setCurrent(const LocaleFormats *formats);
};

} // namespace qv
