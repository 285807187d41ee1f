/*
 * Scrambles short texts in two reversible schemes and converts between bytes and hex text. Scheme
 * A, reached through ScrambleText, hides up to 39 codes in a 40-byte block by XOR, a position
 * table and bit rotation. Scheme B, reached through ScrambleValue, reverses and rotates up to 127
 * codes, hides their count among them, applies XOR and gives hex digits. In both, mode "E"
 * scrambles and any other mode unscrambles, and refused input gives an empty result. The keys and
 * the table come from KeyMaterial and must be the same for both directions.
 */
#include "core/text_scramblers.h"

#include "core/key_material.h"
#include "core/ports/clock.h"
#include "platform/ansi_codec.h"

namespace qv {

namespace {

constexpr int SchemeABlockLength = 40;
// The longest text gives 5 * 39 = 195, which still fits in the length byte.
constexpr int SchemeALengthFactor = 5;
constexpr int SchemeAMaxText = SchemeABlockLength - 1;
constexpr int SchemeBMaxText = 127;
constexpr int SchemeBShortBlock = 6;
constexpr int SchemeBLengthPosition = 6;
// Two digits for each of 127 codes and the length byte.
constexpr int SchemeBMaxHex = 256;

constexpr uchar fieldMask(int field)
{
    return uchar(3u << (2 * (field - 1)));
}

// The four exchanges that hide the length byte in block positions 2 to 5. Each one
// touches a different field, so running them again undoes them.
char hideLength(QByteArray &block, char lengthChar)
{
    using scramble_detail::SwapPositions;
    // Afterwards the block holds all bits of the length, and the returned byte holds the bits they
    // displaced, so the scrambler must store it at position 6. Length 27 puts 3 in position 4, 2
    // in position 5, 1 in position 3 and 0 in position 2, each in its own field.
    SwapPositions(block, lengthChar, 4, 1);
    SwapPositions(block, lengthChar, 5, 2);
    SwapPositions(block, lengthChar, 3, 3);
    SwapPositions(block, lengthChar, 2, 4);
    return lengthChar;
}

// The last n characters of the first 128 of the hex key table.
QByteArrayView schemeBKey(qsizetype n)
{
    const QByteArray &table = KeyMaterial::current().hexKeyTable();
    // The key is as long as the block, so XorWithKey does not repeat it. n must lie within 0 to
    // 128; a block of 6 uses characters 123 to 128.
    return QByteArrayView(table).sliced(128 - n, n);
}

// Lower-case letters are not digits here, so HexDecode skips them.
int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

namespace scramble_detail {

// Rotates the code left by one bit, so 0x81 becomes 0x03; ScrambleCharDown turns it back.
// Positions count from 1 and are not checked.
char ScrambleCharUp(QByteArrayView text, qsizetype position)
{
    const uchar c = uchar(text[position - 1]);
    return char(uchar((c << 1) | (c >> 7)));
}

char ScrambleCharDown(QByteArrayView text, qsizetype position)
{
    const uchar c = uchar(text[position - 1]);
    return char(uchar((c >> 1) | (c << 7)));
}

QByteArray XorWithKey(QByteArrayView text, QByteArrayView key)
{
    const qsizetype n = text.size();
    const qsizetype k = key.size();
    // A key longer than the text is refused, as is an empty key for a text that is not empty.
    if (n < k || (k == 0 && n > 0))
        return {};
    QByteArray out(n, Qt::Uninitialized);
    for (qsizetype i = 1; i <= n; ++i) {
        // Beyond the first pass the key restarts at its second character; the server
        // reads the forms this way, so the quirk stays.
        const qsizetype ki = i <= k ? i : (i % k) + 1;
        out[i - 1] = char(uchar(text[i - 1]) ^ uchar(key[ki - 1]));
    }
    return out;
}

QByteArray RandomFiller(int count, int limit)
{
    QByteArray out(count, Qt::Uninitialized);
    RandomSource &random = RandomSource::instance();
    for (int i = 0; i < count; ++i)
        out[i] = char(random.bounded(quint32(limit)));
    return out;
}

int SwapPositions(QByteArray &block, char &lengthChar, qsizetype position, int field)
{
    if (position < 1 || position > block.size())
        return 0;
    const uchar m = fieldMask(field);
    const uchar a = uchar(block[position - 1]);
    const uchar b = uchar(lengthChar);
    block[position - 1] = char(uchar((a & ~m) | (b & m)));
    lengthChar = char(uchar((b & ~m) | (a & m)));
    return uchar(lengthChar);
}

// The text stands right before the length byte, behind random filler. Three codes lie at indexes
// 36 to 38, with 15 at index 39. An empty text is allowed and gives length 0.
QByteArray SchemeAScramble(QByteArrayView text)
{
    const qsizetype len = text.size();
    if (len > SchemeAMaxText)
        return {};
    const KeyMaterial &km = KeyMaterial::current();
    QByteArray block = RandomFiller(SchemeABlockLength, 256);
    block[SchemeABlockLength - 1] = char(SchemeALengthFactor * len);
    for (qsizetype i = 0; i < len; ++i)
        block[SchemeABlockLength - 1 - len + i] = text[i];
    block = XorWithKey(block, km.blockKey());

    QByteArray out(SchemeABlockLength, Qt::Uninitialized);
    for (int i = 1; i <= SchemeABlockLength; ++i) {
        // The table counts from 0, the rotation helpers from 1. It must name each of the 40 places
        // once, or SchemeAUnscramble could not refill the block.
        const int p = km.positionTable()[size_t(i - 1)] + 1;
        out[i - 1] = (i % 2 == 1) ? ScrambleCharDown(block, p) : ScrambleCharUp(block, p);
    }
    return out;
}

QByteArray SchemeAUnscramble(QByteArrayView scrambled)
{
    if (scrambled.size() != SchemeABlockLength)
        return {};
    const KeyMaterial &km = KeyMaterial::current();
    QByteArray block(SchemeABlockLength, ' ');
    for (int i = 1; i <= SchemeABlockLength; ++i) {
        const int p = km.positionTable()[size_t(i - 1)] + 1;
        // Output place i goes back to block place p with the opposite rotation, chosen by the same
        // parity of i.
        block[p - 1] = (i % 2 == 1) ? ScrambleCharUp(scrambled, i) : ScrambleCharDown(scrambled, i);
    }
    block = XorWithKey(block, km.blockKey());
    // code / 5 never ends in .5, so plain rounding is the rounding the server uses
    const int len = (uchar(block[SchemeABlockLength - 1]) * 2 + SchemeALengthFactor) / (2 * SchemeALengthFactor);
    // A foreign block can give up to 51, from code 255, and the start computed below would then
    // lie before the block.
    if (len > SchemeAMaxText)
        return {};
    return block.mid(SchemeABlockLength - 1 - len, len);
}

// Writes the codes last to first, rotated by their original position: of three codes, the third
// goes down, the second up and the first down. The length byte then takes position 6.
QString SchemeBScramble(QByteArrayView text)
{
    const qsizetype len = text.size();
    if (len == 0 || len > SchemeBMaxText)
        return {};
    QByteArray reversed(len, Qt::Uninitialized);
    for (qsizetype k = 1; k <= len; ++k) {
        const qsizetype i = len + 1 - k;
        reversed[k - 1] = (i % 2 == 1) ? ScrambleCharDown(text, i) : ScrambleCharUp(text, i);
    }
    QByteArray block;
    if (len <= 5) {
        // Texts of 1 to 5 codes share a block of 6, so they all give 12 hex digits before any
        // separators. The space holds the place of the length byte.
        block = RandomFiller(5, 256) + ' ';
        for (qsizetype k = 0; k < len; ++k)
            block[k] = reversed[k];
    } else {
        block = reversed.left(5) + ' ' + reversed.mid(5);
    }
    block[SchemeBLengthPosition - 1] = hideLength(block, char(len));
    const qsizetype n = block.size();
    return HexEncode(XorWithKey(block, schemeBKey(n)));
}

QByteArray SchemeBUnscramble(QStringView hex)
{
    if (hex.isEmpty() || hex.size() > SchemeBMaxHex)
        return {};
    QByteArray block = HexDecode(hex);
    const qsizetype n = block.size(); // at most 128: the hex text has at most 256 digits
    // Mended: the length byte sits at position 6; a shorter block cannot hold it.
    if (n < SchemeBShortBlock)
        return {};
    block = XorWithKey(block, schemeBKey(n));
    const char lengthChar = hideLength(block, block[SchemeBLengthPosition - 1]);
    const int len = uchar(lengthChar);
    if (len == 0 || len > SchemeBMaxText + 1)
        return {};
    // A short text drops the filler behind it; a longer one closes the gap at position 6.
    const QByteArray m = len > 5 ? block.left(5) + block.mid(SchemeBLengthPosition) : block.left(len);
    // Mended: a length byte that promises more characters than the block holds is
    // refused instead of reading past the block.
    if (m.size() < len)
        return {};
    QByteArray out(len, Qt::Uninitialized);
    for (int i = len, o = 0; i >= 1; --i, ++o)
        out[o] = (i % 2 == len % 2) ? ScrambleCharUp(m, i) : ScrambleCharDown(m, i);
    return out;
}

} // namespace scramble_detail

QByteArray ScrambleText(QByteArrayView text, QStringView mode)
{
    return mode == u"E" ? scramble_detail::SchemeAScramble(text) : scramble_detail::SchemeAUnscramble(text);
}

QString ScrambleValue(const QString &text, QStringView mode)
{
    const AnsiCodec &codec = AnsiCodec::instance();
    if (mode == u"E") {
        // This counts characters; SchemeBScramble checks the number of codes again after encoding.
        if (text.isEmpty() || text.size() > SchemeBMaxText)
            return {};
        const std::optional<QByteArray> codes = codec.tryEncode(text);
        if (!codes)
            return {};
        return scramble_detail::SchemeBScramble(*codes);
    }
    return codec.decode(scramble_detail::SchemeBUnscramble(text));
}

// The separator follows each byte, the last one included, so code 0x41 with "-" gives "41-".
QString HexEncode(QByteArrayView text, QStringView separator)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(text.size() * (2 + separator.size()));
    for (const char ch : text) {
        const uchar c = uchar(ch);
        out += QLatin1Char(digits[c >> 4]);
        out += QLatin1Char(digits[c & 15]);
        out += separator;
    }
    return out;
}

// Characters that are not digits are skipped, even between the two digits of a byte, so separated
// text can be read. An odd last digit is dropped: "41-4" gives the single byte 0x41.
QByteArray HexDecode(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() / 2);
    int high = -1;
    for (const QChar c : text) {
        const int v = hexDigitValue(c);
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            out += char(high * 16 + v);
            high = -1;
        }
    }
    return out;
}

} // namespace qv
