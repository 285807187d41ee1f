/*
 * Converts text and doubles to fixed-width integers by the classic runtime's rules and throws
 * QvError when a value does not convert. Text goes through parse, which yields a double or, for
 * "&H" and "&O", raw bits as well. The integer conversions take those bits directly if they fit
 * the target's width, and send a decimal value through checkedRound, where the overloads for
 * doubles enter too. No state is kept between calls.
 */
#include "platform/vb_number.h"

#include "platform/qv_error.h"

#include <cmath>
#include <limits>

namespace qv::vb {

namespace {

[[noreturn]] void throwMismatch()
{
    throw QvError(QStringLiteral("Type mismatch"), ErrTypeMismatch);
}

[[noreturn]] void throwOverflow()
{
    throw QvError(QStringLiteral("Overflow"), ErrOverflow);
}

// A parsed number: either a decimal value, or the raw bits of an "&H"/"&O" text, which
// the runtime reinterprets in the target's width (&HFFFF is -1 as a 16-bit integer).
struct Parsed
{
    bool radix = false;
    quint64 raw = 0;
    double value = 0.0;
};

// Above this the raw value of a radix text fits no target at all.
constexpr quint64 RawLimit = quint64(1) << 40;

Parsed parseRadix(const QString &digits, int base)
{
    if (digits.isEmpty())
        throwMismatch();
    Parsed p;
    p.radix = true;
    for (const QChar c : digits) {
        int digit = -1;
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (base == 16 && u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (base == 16 && u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        if (digit < 0 || digit >= base)
            throwMismatch();
        // The sum stops at the limit so that raw cannot wrap in 64 bits, but the loop goes on
        // checking digits: a bad character late in a long text is a mismatch, not an overflow.
        if (p.raw < RawLimit)
            p.raw = p.raw * quint64(base) + quint64(digit);
    }
    if (p.raw > 0xFFFFFFFFull)
        throwOverflow();
    // Read as signed 32 bits, so &HFFFFFFFF is -1 while &HFFFF is 65535.
    p.value = double(qint32(quint32(p.raw)));
    return p;
}

Parsed parse(const QString &input, const QLocale &locale)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        throwMismatch();

    if (text.size() >= 2 && text.at(0) == u'&') {
        const QChar kind = text.at(1).toUpper();
        if (kind == u'H')
            return parseRadix(text.mid(2), 16);
        if (kind == u'O')
            return parseRadix(text.mid(2), 8);
        throwMismatch();
    }

    const QString decimalPoint = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    // Where the locale groups with dots, "1.234" is 1234; elsewhere the dot works as a decimal
    // point beside the locale's own.
    const bool dotIsDecimal = group != QLatin1String(".");

    // Rebuild the number in the C locale's form, then let the C parser do the digits.
    QByteArray plain;
    plain.reserve(text.size());
    qsizetype i = 0;
    if (text.at(0) == u'+' || text.at(0) == u'-') {
        plain += char(text.at(0).unicode());
        ++i;
    }
    bool mantissaDigits = false;
    bool seenPoint = false;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            plain += char(c.unicode());
            mantissaDigits = true;
            ++i;
        } else if (!seenPoint && (QStringView(text).mid(i).startsWith(decimalPoint)
                                  || (dotIsDecimal && c == u'.'))) {
            plain += '.';
            seenPoint = true;
            i += QStringView(text).mid(i).startsWith(decimalPoint) ? decimalPoint.size() : 1;
        } else if (!seenPoint && mantissaDigits && !group.isEmpty()
                   && QStringView(text).mid(i).startsWith(group)) {
            // Separators are dropped between the first digit and the point without checking group
            // sizes, so with a comma as separator "1,2,3" reads as 123.
            i += group.size();
        } else {
            break;
        }
    }
    if (!mantissaDigits)
        throwMismatch();
    if (i < text.size()) {
        const QChar e = text.at(i).toUpper();
        // "D" is accepted as an exponent mark and rewritten to e, so "1D3" is 1000. Any other
        // leftover character is a mismatch.
        if (e != u'E' && e != u'D')
            throwMismatch();
        plain += 'e';
        ++i;
        if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
            plain += char(text.at(i).unicode());
            ++i;
        }
        bool expDigits = false;
        while (i < text.size() && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9') {
            plain += char(text.at(i).unicode());
            expDigits = true;
            ++i;
        }
        if (!expDigits || i < text.size())
            throwMismatch();
    }

    bool ok = false;
    const double value = QLocale::c().toDouble(QString::fromLatin1(plain), &ok);
    if (!std::isfinite(value))
        throwOverflow();
    if (!ok) {
        // toDouble refuses out-of-range exponents; anything else was rejected above.
        throwOverflow();
    }
    Parsed p;
    p.value = value;
    return p;
}

// The range is tested after rounding: as qint16, 32767.4 fits and 32767.5 overflows. The test must
// precede the cast, which is undefined for a double outside T's range. NaN needs its own test
// because both comparisons are false for it; infinities fail the range test.
template <typename T>
T checkedRound(double value)
{
    if (std::isnan(value))
        throwOverflow();
    const double r = roundHalfEven(value);
    if (r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
        throwOverflow();
    return T(r);
}

} // namespace

double roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    // floor keeps diff from being negative: -2.5 gives lower -3 and diff 0.5, and since -3 is odd
    // the result is -2.
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff < 0.5)
        return lower;
    if (diff > 0.5)
        return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

double CDbl(const QString &text, const QLocale &locale)
{
    return parse(text, locale).value;
}

qint32 CLng(double value)
{
    return checkedRound<qint32>(value);
}

qint32 CLng(const QString &text, const QLocale &locale)
{
    const Parsed p = parse(text, locale);
    // parseRadix has already refused more than 32 bits, so the bits can be reinterpreted without a
    // range test.
    if (p.radix)
        return qint32(quint32(p.raw));
    return CLng(p.value);
}

qint16 CInt(double value)
{
    return checkedRound<qint16>(value);
}

qint16 CInt(const QString &text, const QLocale &locale)
{
    const Parsed p = parse(text, locale);
    if (p.radix) {
        // Judged on the raw bits: &H8000 fits and gives -32768, though the decimal text 32768
        // overflows.
        if (p.raw > 0xFFFFu)
            throwOverflow();
        return qint16(quint16(p.raw));
    }
    return CInt(p.value);
}

quint8 CByte(double value)
{
    return checkedRound<quint8>(value);
}

quint8 CByte(const QString &text, const QLocale &locale)
{
    const Parsed p = parse(text, locale);
    if (p.radix) {
        // The target has no sign, so &HFF stays 255 and &H100 overflows.
        if (p.raw > 0xFFu)
            throwOverflow();
        return quint8(p.raw);
    }
    return CByte(p.value);
}

// Runs the full parse and drops the result. Overflow counts as numeric, so a true answer does not
// rule out that CDbl throws on the same text.
bool isNumeric(const QString &text, const QLocale &locale)
{
    try {
        parse(text, locale);
        return true;
    } catch (const QvError &e) {
        // A number too large for a double is still a number.
        return e.number() == ErrOverflow;
    }
}

} // namespace qv::vb
