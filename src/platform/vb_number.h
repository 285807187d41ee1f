#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

namespace qv::vb {

// Conversions of text and numbers to integers that behave like the classic Basic
// runtime (CLng, CInt, CByte, CDbl): blanks around the text are ignored, "&H" and "&O"
// give hexadecimal and octal numbers, decimals are rounded half to even ("banker's
// rounding": 2.5 -> 2, 3.5 -> 4). Failures throw QvError with the runtime's own texts:
// "Type mismatch" (number 13) for a text that is no number and "Overflow" (number 6) for
// a number outside the target's range.
//
// Decimal texts use `locale`'s decimal point and ignore its group separator; the C
// locale's "." is always accepted as the decimal point too.

inline constexpr int ErrOverflow = 6;
inline constexpr int ErrTypeMismatch = 13;

// The parsed number of a text (no range check beyond double); throws "Type mismatch".
double CDbl(const QString &text, const QLocale &locale = QLocale());

qint32 CLng(const QString &text, const QLocale &locale = QLocale());
qint32 CLng(double value);

qint16 CInt(const QString &text, const QLocale &locale = QLocale());
qint16 CInt(double value);

quint8 CByte(const QString &text, const QLocale &locale = QLocale());
quint8 CByte(double value);

// Half-to-even rounding to a whole number, as the runtime rounds on conversion.
double roundHalfEven(double value);

// True when CDbl would accept the text (the runtime's IsNumeric for texts).
bool isNumeric(const QString &text, const QLocale &locale = QLocale());

} // namespace qv::vb
