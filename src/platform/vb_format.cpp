/*
 * Turns a date or a number into text by breaking the format into typed pieces and then walking
 * those pieces to build the output. The date path runs from formatDate through tokenizeDate, which
 * settles whether an "m" is a month or a minute before anything is written. The number path cuts
 * the format into sections, picks one by the value's sign, rounds the magnitude to a digit string
 * and lays those digits over the placeholders. Locale texts come from LocaleFormats::current(),
 * and no state is kept here between calls.
 */
#include "platform/vb_format.h"

#include "platform/locale_formats.h"

#include <QList>

#include <cmath>

namespace qv::VbFormat {

namespace {

// ---- dates --------------------------------------------------------------------

enum class DateTok { Literal, Day, Month, Minute, Year2, Year4, YearDay, Hour, Second, AmPm, ShortDate, LongDate, LongTime, General };

// One unit of a date format. text is filled for Literal and AmPm pieces; the other kinds are fully
// described by kind and width.
struct DatePiece
{
    DateTok kind = DateTok::Literal;
    int width = 0;     // run length (d, dd, ddd, dddd ...)
    QString text;      // literal text, or the AM/PM spelling
};

// Counts the characters from i on that match regardless of case, so "Hh" is one run of two.
// `lower` must already be lowercase, since only the format's side is folded here.
qsizetype runLength(const QString &f, qsizetype i, QChar lower)
{
    qsizetype n = 0;
    while (i + n < f.size() && f.at(i + n).toLower() == lower)
        ++n;
    return n;
}

// Reads the format left to right, then passes over the pieces again, because an "m" can depend on
// a piece that follows it. "h:mm" first gives Hour, Literal and Month of width 2, and the second
// pass turns that Month into Minute.
QList<DatePiece> tokenizeDate(const QString &f)
{
    QList<DatePiece> out;
    auto literal = [&out](const QString &t) {
        if (!out.isEmpty() && out.back().kind == DateTok::Literal)
            out.back().text += t;
        else
            out.push_back({DateTok::Literal, 0, t});
    };
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f.at(i);
        const QChar l = c.toLower();
        if (c == QLatin1Char('"')) {
            // A quote without a partner takes the rest of the format as text.
            const qsizetype end = f.indexOf(QLatin1Char('"'), i + 1);
            literal(f.mid(i + 1, end < 0 ? -1 : end - i - 1));
            i = end < 0 ? f.size() : end + 1;
            continue;
        }
        // The next character becomes text even if it is a code letter, so "\d" prints a d. A
        // backslash at the very end adds nothing.
        if (c == QLatin1Char('\\')) {
            if (i + 1 < f.size())
                literal(f.mid(i + 1, 1));
            i += 2;
            continue;
        }
        // Must come before the fallback to plain text, which would take the "a" alone and leave
        // the "m" to be read as a month. The spelling is stored because dayHalf chooses its output
        // from it.
        if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out.push_back({DateTok::AmPm, 5, f.mid(i, 5)});
            i += 5;
            continue;
        }
        if (f.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out.push_back({DateTok::AmPm, 3, f.mid(i, 3)});
            i += 3;
            continue;
        }
        if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y') || l == QLatin1Char('h')
            || l == QLatin1Char('n') || l == QLatin1Char('s') || l == QLatin1Char('t') || l == QLatin1Char('c')) {
            const qsizetype n = runLength(f, i, l);
            DatePiece p;
            p.width = int(n);
            switch (l.toLatin1()) {
            case 'd':
                p.kind = n >= 6 ? DateTok::LongDate : n == 5 ? DateTok::ShortDate : DateTok::Day;
                break;
            case 'm': p.kind = DateTok::Month; break;
            case 'n': p.kind = DateTok::Minute; break;
            // Three y's count as four; a single "y" is the day of the year.
            case 'y': p.kind = n >= 3 ? DateTok::Year4 : n == 2 ? DateTok::Year2 : DateTok::YearDay; break;
            case 'h': p.kind = DateTok::Hour; break;
            case 's': p.kind = DateTok::Second; break;
            case 't':
                if (n < 5) { // a lone "t" is plain text
                    literal(f.mid(i, n));
                    i += n;
                    // This continues the while loop, not the switch, so p is dropped and not
                    // appended below.
                    continue;
                }
                p.kind = DateTok::LongTime;
                break;
            case 'c': p.kind = DateTok::General; break;
            }
            out.push_back(p);
            i += n;
            continue;
        }
        literal(QString(c));
        ++i;
    }
    // "m" right after an hour or right before a second means minutes.
    for (qsizetype k = 0; k < out.size(); ++k) {
        if (out[k].kind != DateTok::Month || out[k].width > 2)
            continue;
        bool minute = false;
        // The nearest piece that is not literal decides, so a ":" between does not break the link.
        // In "yyyy-mm-dd hh:mm:ss" the first mm sits between year and day and stays a month; the
        // second follows an hour and becomes minutes.
        for (qsizetype b = k - 1; b >= 0; --b) {
            if (out[b].kind == DateTok::Literal)
                continue;
            minute = out[b].kind == DateTok::Hour;
            break;
        }
        // Needed for forms such as "mm:ss", where no hour comes first.
        for (qsizetype a = k + 1; !minute && a < out.size(); ++a) {
            if (out[a].kind == DateTok::Literal)
                continue;
            minute = out[a].kind == DateTok::Second;
            break;
        }
        if (minute)
            out[k].kind = DateTok::Minute;
    }
    return out;
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// With three characters the letter at index 0 or 2 is taken as written; with five, the case of the
// first letter chooses between plain "am"/"pm" and the locale's texts. `hour` must be the 24-hour
// value, where 12 already belongs to the second half.
QString dayHalf(const QString &spelling, int hour, const LocaleFormats &lf)
{
    const bool pm = hour >= 12;
    if (spelling.size() == 3) { // A/P or a/p keeps the case written
        const QChar c = spelling.at(pm ? 2 : 0);
        return QString(c);
    }
    if (spelling.at(0).isLower())
        return pm ? QStringLiteral("pm") : QStringLiteral("am");
    return pm ? lf.pmText : lf.amText;
}

} // namespace

QString formatDate(const OleDate &value, const QString &format)
{
    const LocaleFormats &lf = LocaleFormats::current();
    const QDate date = value.date();
    const QTime time = value.time();
    const QList<DatePiece> pieces = tokenizeDate(format.isEmpty() ? QStringLiteral("c") : format);
    bool twelveHour = false;
    // A marker anywhere puts the hours on the 12-hour clock, and it can stand after the hour, so
    // the pieces are scanned before writing starts.
    for (const DatePiece &p : pieces)
        twelveHour = twelveHour || p.kind == DateTok::AmPm;

    QString out;
    for (const DatePiece &p : pieces) {
        switch (p.kind) {
        case DateTok::Literal: out += p.text; break;
        case DateTok::Day:
            if (p.width == 1) out += QString::number(date.day());
            else if (p.width == 2) out += twoDigits(date.day());
            else out += lf.locale.dayName(date.dayOfWeek(), p.width == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case DateTok::Month:
            if (p.width == 1) out += QString::number(date.month());
            else if (p.width == 2) out += twoDigits(date.month());
            else out += lf.locale.monthName(date.month(), p.width == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case DateTok::Minute: out += p.width == 1 ? QString::number(time.minute()) : twoDigits(time.minute()); break;
        case DateTok::Second: out += p.width == 1 ? QString::number(time.second()) : twoDigits(time.second()); break;
        case DateTok::Hour: {
            int h = time.hour();
            if (twelveHour) {
                // Hours 0 and 12 both come out as 12, and 13 becomes 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += p.width == 1 ? QString::number(h) : twoDigits(h);
            break;
        }
        case DateTok::Year2: out += twoDigits(date.year() % 100); break;
        case DateTok::Year4: out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')); break;
        case DateTok::YearDay: out += QString::number(date.dayOfYear()); break;
        case DateTok::AmPm: out += dayHalf(p.text, time.hour(), lf); break;
        case DateTok::ShortDate: out += lf.locale.toString(date, lf.shortDate); break;
        case DateTok::LongDate: out += lf.locale.toString(date, lf.longDate); break;
        case DateTok::LongTime: out += lf.locale.toString(time, lf.longTime); break;
        case DateTok::General: {
            // The short date, and the time when there is one; a pure time shows the time only.
            const bool hasDate = date != OleDate::epoch();
            const bool hasTime = time != QTime(0, 0);
            // Midnight on the epoch date has neither part; the date is written then, so that there
            // is something to show.
            if (hasDate || !hasTime)
                out += lf.locale.toString(date, lf.shortDate);
            if (hasTime) {
                if (hasDate)
                    out += QLatin1Char(' ');
                out += lf.locale.toString(time, lf.longTime);
            }
            break;
        }
        }
    }
    return out;
}

// ---- numbers ------------------------------------------------------------------

namespace {

struct NumPiece
{
    enum Kind { Literal, Zero, Hash, Point } kind = Literal;
    QString text;
};

struct NumSection
{
    QList<NumPiece> pieces;
    bool grouping = false;
    bool percent = false;
    bool hasPoint = false;
};

// Cuts the format at semicolons outside quotes: "0;(0)" gives "0" and "(0)". Quotes and
// backslashes are copied through because parseSection still has to interpret them. The last part
// is added even when empty, so the list has at least one entry and formatNumber can read the first
// unchecked.
QStringList splitSections(const QString &f)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        // Copying both characters at once keeps "\;" from splitting and an escaped quote from
        // opening quoted text.
        if (c == QLatin1Char('\\') && !quoted && i + 1 < f.size()) {
            cur += c;
            cur += f.at(++i);
            continue;
        }
        if (c == QLatin1Char(';') && !quoted) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

NumSection parseSection(const QString &f)
{
    NumSection s;
    auto literal = [&s](const QString &t) {
        if (!s.pieces.isEmpty() && s.pieces.back().kind == NumPiece::Literal)
            s.pieces.back().text += t;
        else
            s.pieces.push_back({NumPiece::Literal, t});
    };
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i);
        switch (c.toLatin1()) {
        case '"': {
            const qsizetype end = f.indexOf(QLatin1Char('"'), i + 1);
            literal(f.mid(i + 1, end < 0 ? -1 : end - i - 1));
            // Stops on the closing quote, because the loop's own ++i steps past it.
            i = end < 0 ? f.size() : end;
            break;
        }
        case '\\':
            if (i + 1 < f.size())
                literal(f.mid(++i, 1));
            break;
        case '0': s.pieces.push_back({NumPiece::Zero, {}}); break;
        case '#': s.pieces.push_back({NumPiece::Hash, {}}); break;
        case '.':
            if (!s.hasPoint) {
                s.pieces.push_back({NumPiece::Point, {}});
                s.hasPoint = true;
            } else {
                literal(QStringLiteral("."));
            }
            break;
        case ',':
            // Only a comma among the integer placeholders groups thousands.
            if (!s.hasPoint)
                s.grouping = true;
            break;
        case '%':
            s.percent = true;
            literal(QStringLiteral("%"));
            break;
        default: literal(QString(c)); break;
        }
    }
    return s;
}

// Half away from zero at `decimals` places, as the classic formatter rounds.
QString fixedDigits(double magnitude, int decimals)
{
    // Scaling to a whole number lets std::round settle the halves: 0.125 at 2 places becomes 12.5,
    // then 13. Values outside these limits go to QString::number, which does its own rounding.
    if (decimals <= 15 && magnitude < 1e15) {
        const double scale = std::pow(10.0, decimals);
        const double scaled = std::round(magnitude * scale);
        QString digits = QString::number(scaled, 'f', 0);
        if (decimals > 0) {
            // Pads until a digit stands left of the point: "13" at 2 places becomes "013", then
            // "0.13".
            while (digits.size() <= decimals)
                digits.prepend(QLatin1Char('0'));
            digits.insert(digits.size() - decimals, QLatin1Char('.'));
        }
        return digits;
    }
    return QString::number(magnitude, 'f', decimals);
}

// The first loop counts places, the middle part shapes the digit strings, and the last loop writes
// them between the literals. The sign arrives separately from the magnitude, since a negative
// section supplies its own marks.
QString applySection(const NumSection &s, double magnitude, bool negativeSign)
{
    const LocaleFormats &lf = LocaleFormats::current();
    // Integer digits are forced from the first 0 on ("#00" needs two digits);
    // decimal places up to the last 0 are always shown, # places only when not zero.
    int intPlaces = 0, minIntDigits = 0, decPlaces = 0, decZeros = 0;
    bool afterPoint = false, zeroSeen = false;
    for (const NumPiece &p : s.pieces) {
        if (p.kind == NumPiece::Point) {
            afterPoint = true;
        } else if (p.kind == NumPiece::Zero || p.kind == NumPiece::Hash) {
            if (afterPoint) {
                ++decPlaces;
                if (p.kind == NumPiece::Zero)
                    decZeros = decPlaces;
            } else {
                ++intPlaces;
                zeroSeen = zeroSeen || p.kind == NumPiece::Zero;
                if (zeroSeen)
                    ++minIntDigits;
            }
        }
    }
    if (intPlaces == 0 && decPlaces == 0 && !s.hasPoint) {
        // A section of literals only shows them.
        QString out;
        for (const NumPiece &p : s.pieces)
            out += p.text;
        return out;
    }
    // Comes before rounding, so 0.256 under "0%" becomes 25.6 and then 26%.
    if (s.percent)
        magnitude *= 100.0;
    const QString fixed = fixedDigits(magnitude, decPlaces);
    QString intDigits = fixed.section(QLatin1Char('.'), 0, 0);
    QString decDigits = fixed.section(QLatin1Char('.'), 1, 1);
    // 1.5 under "0.0##" has 3 places with 1 forced: "1.500" is cut back to "1.5".
    while (decDigits.size() > decZeros && decDigits.endsWith(QLatin1Char('0')))
        decDigits.chop(1);
    // "#" does not force a lone zero, so it is removed and the padding below restores it where a 0
    // asks for it: 0.5 gives ".5" under "#.##" but "0.50" under "0.00".
    if (intDigits == QLatin1String("0"))
        intDigits.clear();
    while (intDigits.size() < minIntDigits)
        intDigits.prepend(QLatin1Char('0'));
    // Follows the padding so that forced zeros are grouped too. In "1234567" the separators go in
    // at i = 1 and i = 4, where 6 and 3 digits remain.
    if (s.grouping && intDigits.size() > 3) {
        QString grouped;
        for (qsizetype i = 0; i < intDigits.size(); ++i) {
            if (i > 0 && (intDigits.size() - i) % 3 == 0)
                grouped += lf.groupSeparator;
            grouped += intDigits.at(i);
        }
        intDigits = grouped;
    }
    const bool showSign = negativeSign && !(intDigits.count(QLatin1Char('0')) == intDigits.size()
                                            && decDigits.count(QLatin1Char('0')) == decDigits.size());

    QString out;
    bool integerWritten = false;
    int decIndex = 0;
    afterPoint = false;
    auto writeInteger = [&] {
        if (integerWritten)
            return;
        if (showSign)
            out += QLatin1Char('-');
        out += intDigits;
        integerWritten = true;
    };
    for (const NumPiece &p : s.pieces) {
        switch (p.kind) {
        case NumPiece::Literal: out += p.text; break;
        case NumPiece::Point:
            // A section such as ".00" has no integer placeholder, so the integer part is written
            // here: 12.5 keeps its 12.
            writeInteger();
            out += lf.decimalPoint;
            afterPoint = true;
            break;
        case NumPiece::Zero:
        case NumPiece::Hash:
            if (!afterPoint) {
                writeInteger(); // every integer digit goes where the first placeholder stands
            } else {
                // Digits were cut from the end only, so leftover placeholders print nothing.
                if (decIndex < decDigits.size())
                    out += decDigits.at(decIndex);
                ++decIndex;
            }
            break;
        }
    }
    return out;
}

} // namespace

QString formatNumber(double value, const QString &format)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const LocaleFormats &lf = LocaleFormats::current();
    if (format.isEmpty()) {
        // 15 significant digits hide binary noise: 0.1 + 0.2 shows as 0.3.
        QString general = QString::number(value, 'g', 15);
        general.replace(QLatin1Char('.'), lf.decimalPoint);
        return general;
    }
    const QStringList sections = splitSections(format);
    // An empty section counts as not given, so a zero under "0;;" falls through to the first
    // section.
    if (value == 0.0 && sections.size() >= 3 && !sections.at(2).isEmpty())
        return applySection(parseSection(sections.at(2)), 0.0, false);
    // The section's own text marks the negative: -5 under "0;(0)" gives "(5)". Under "0" alone the
    // last line passes the sign on and gives "-5".
    if (value < 0.0 && sections.size() >= 2 && !sections.at(1).isEmpty())
        return applySection(parseSection(sections.at(1)), -value, false);
    return applySection(parseSection(sections.at(0)), std::fabs(value), value < 0.0);
}

} // namespace qv::VbFormat
