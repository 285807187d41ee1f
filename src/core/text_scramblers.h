#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace qv {

// The program's reversible scramblers for short secrets, and the hexadecimal form that
// carries their results through files. The scheduling server reads the same forms, so
// the algorithms and the key material (KeyMaterial) must match the server's exactly.
//
// Texts are handled by their 8-bit codes in the ANSI code page. A scrambled block may
// hold any code, 0 included, so it is a QByteArray, never a QString. None of these
// functions shows a message or throws: "" is their only sign of failure.

// Scheme A, for the logon password. With mode exactly "E": the 40-byte block of `text`
// (ANSI codes of the plain text, at most 39), or "" when text is longer. With any other
// mode ("e" and "" included): the plain codes restored from a 40-byte block, or "" when
// the block is not valid. Convert a plain QString with AnsiCodec before scrambling.
QByteArray ScrambleText(QByteArrayView text, QStringView mode);

// Scheme B, for the values of password-type environment fields. With mode exactly "E":
// the upper-case hexadecimal form of `text` (12 digits for 1 to 5 characters, otherwise
// 2 x (length + 1)), or "" for an empty text, one longer than 127 characters or one
// holding a character the ANSI code page cannot hold. With any other mode: the plain
// text restored from such a form, or "" when it is not valid.
QString ScrambleValue(const QString &text, QStringView mode);

// Every byte as two upper-case hexadecimal digits, each pair followed by `separator`.
QString HexEncode(QByteArrayView text, QStringView separator = {});

// The bytes that the digit pairs of `text` give. Only 0-9 and upper-case A-F are digits;
// every other character is skipped without breaking a pair; a last unpaired digit is
// dropped.
QByteArray HexDecode(QStringView text);

// The pieces the two schemes are made of, exposed for tests. Positions count from 1.
namespace scramble_detail {

// The byte at `position` rotated left (Up) or right (Down) by one bit.
char ScrambleCharUp(QByteArrayView text, qsizetype position);
char ScrambleCharDown(QByteArrayView text, qsizetype position);

// Byte-wise XOR with a repeating key; after the first pass the key starts again at its
// second byte (position keyLength + 1 uses key byte 2). "" when text is shorter than key.
QByteArray XorWithKey(QByteArrayView text, QByteArrayView key);

// `count` random bytes with codes 0 to limit - 1.
QByteArray RandomFiller(int count, int limit);

// Exchanges bit field `field` (1 to 4) between block[position] and lengthChar; returns
// lengthChar's new code. Nothing changes, and 0 is returned, when position is outside
// the block.
int SwapPositions(QByteArray &block, char &lengthChar, qsizetype position, int field);

QByteArray SchemeAScramble(QByteArrayView text);
QByteArray SchemeAUnscramble(QByteArrayView block);
// Scheme B on ANSI codes: the hexadecimal form, and back ("" when invalid).
QString SchemeBScramble(QByteArrayView text);
QByteArray SchemeBUnscramble(QStringView hex);

} // namespace scramble_detail

} // namespace qv
