/*
 * Builds a set of regional formats from a QLocale and hands out the one in force. current()
 * prefers the pointer placed by setCurrent(); otherwise it builds the system locale's formats on
 * first use and keeps them. fromLocale() passes the long time pattern through withoutTimeZone()
 * before storing it.
 */
#include "platform/locale_formats.h"

namespace qv {

namespace {
const LocaleFormats *&installed()
{
    static const LocaleFormats *formats = nullptr;
    return formats;
}
} // namespace

LocaleFormats LocaleFormats::fromLocale(const QLocale &locale)
{
    LocaleFormats f;
    f.locale = locale;
    f.shortDate = locale.dateFormat(QLocale::ShortFormat);
    f.longDate = locale.dateFormat(QLocale::LongFormat);
    f.longTime = withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
    const QString dp = locale.decimalPoint();
    const QString gs = locale.groupSeparator();
    f.decimalPoint = dp.isEmpty() ? QLatin1Char('.') : dp.at(0);
    f.groupSeparator = gs.isEmpty() ? QLatin1Char(',') : gs.at(0);
    if (!locale.amText().isEmpty())
        f.amText = locale.amText();
    if (!locale.pmText().isEmpty())
        f.pmText = locale.pmText();
    return f;
}

QString LocaleFormats::withoutTimeZone(const QString &pattern)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
            continue;
        }
        if (!quoted && c == QLatin1Char('t')) {
            // The blanks before the zone go with it: "HH:mm:ss tttt" loses its space at the first
            // 't' and ends as "HH:mm:ss".
            while (!out.isEmpty() && out.back().isSpace())
                out.chop(1);
            continue;
        }
        out += c;
    }
    // A zone written first ("t HH:mm") leaves its blank behind.
    return out.trimmed();
}

const LocaleFormats &LocaleFormats::current()
{
    if (const LocaleFormats *f = installed())
        return *f;
    static const LocaleFormats system = fromLocale(QLocale::system());
    return system;
}

void LocaleFormats::setCurrent(const LocaleFormats *formats)
{
    // installed() returns a reference, so this replaces the shared pointer itself.
    installed() = formats;
}

} // namespace qv
