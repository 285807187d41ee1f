/*
 * Enciphers short texts with a random salt and derives the repeatable digest of an edit password.
 * To encipher, four salt bytes are drawn, written as a salt header and spread among filler
 * characters; the same bytes are the key for a rolling XOR, whose result is written in alphabet
 * characters and placed inside the header. Deciphering first recovers the salt from both ends of
 * the text and then undoes the body. The digest uses the same XOR and body code, but takes its key
 * from the password, so no random value enters it. The alphabets come from KeyMaterial::current()
 * and must be the same for both directions.
 */
#include "core/text_cipher.h"

#include "core/key_material.h"
#include "core/ports/clock.h"
#include "platform/ansi_codec.h"

namespace qv {

namespace {

constexpr int HeaderLength = 12;   // header text without its extra characters
constexpr int HeaderFront = 6;     // header characters before the body
constexpr int DigestMinLength = 8; // shorter passwords are lengthened to this

constexpr uchar fieldMask(int field)
{
    return uchar(3u << (2 * (field - 1)));
}

quint32 randomBelow(quint32 bound)
{
    return RandomSource::instance().bounded(bound);
}

// The character for a 6-bit value in alphabet n.
char alphabetChar(const KeyMaterial &km, int n, int value)
{
    // There is no range check here; the callers keep value within 0 to 63.
    return km.alphabet(n)[value];
}

} // namespace

namespace cipher_detail {

// The bits are ORed into target without clearing it first, so target should start with that field
// at 0. For code 0x6C, field 2 adds 0x0C to target and returns 3.
int GetBitPair(QByteArrayView text, char &target, qsizetype position, int field)
{
    if (position < 1 || position > text.size())
        return 0;
    const uchar m = uchar(uchar(text[position - 1]) & fieldMask(field));
    target = char(uchar(target) | m);
    return m >> (2 * (field - 1));
}

// Both codes are read before either is written, so the exchange loses nothing, and running it
// again undoes it. Equal positions leave the text as it is.
int SwapBitPairs(QByteArray &text, qsizetype position1, qsizetype position2, int field)
{
    if (position1 < 1 || position1 > text.size() || position2 < 1 || position2 > text.size())
        return 0;
    const uchar m = fieldMask(field);
    const uchar a = uchar(text[position1 - 1]);
    const uchar b = uchar(text[position2 - 1]);
    text[position1 - 1] = char(uchar((a & ~m) | (b & m)));
    text[position2 - 1] = char(uchar((b & ~m) | (a & m)));
    return uchar(text[position2 - 1]);
}

// Picks two positions and a field from the counter and the sum of the codes, then exchanges that
// field there and at the mirrored positions. Exchanges within one field keep the sum of the block,
// so from round to round only the counter changes the choice. Codes 1, 2, 3, 4 with counter 5 give
// c = 6, sum = 11, p1 = 2, p2 = 2 moved to 4, and f = 4; positions 2 and 4 are exchanged, then 3
// and 1.
QByteArray ScrambleKeyBlock(QByteArrayView keyBlock, qint64 &counter)
{
    counter += 1;
    const qint64 c = counter;
    qint64 sum = 1;
    for (const char k : keyBlock)
        sum += uchar(k);
    const int p1 = int((c + sum) % 4) + 1;
    int p2 = int(((c % 3) + (sum % 5)) % 4) + 1;
    // Equal positions would exchange nothing, so p2 moves by two, which keeps it within 1 to 4.
    if (p1 == p2)
        p2 = p1 > 2 ? p1 - 2 : p1 + 2;
    const int f = int(((c % 5) + p1 + p2) % 4) + 1;
    QByteArray copy = keyBlock.toByteArray();
    SwapBitPairs(copy, p1, p2, f);
    SwapBitPairs(copy, 5 - p1, 5 - p2, f);
    return copy;
}

QByteArray XorWithRollingKey(QByteArrayView text, QByteArrayView keyBlock)
{
    // The fixed start keeps both directions in step: codes 1 to 4 use the block made with counter
    // 6, codes 5 to 8 the one made with counter 7. The stream depends on key and position, not on
    // the text.
    qint64 counter = 5;
    QByteArray k = ScrambleKeyBlock(keyBlock, counter);
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 1; i <= text.size(); ++i) {
        const qsizetype j = ((i - 1) % 4) + 1;
        // A key block shorter than four codes counts as 0 at its absent places.
        out[i - 1] = char(uchar(text[i - 1]) ^ uchar(k.size() >= j ? k[j - 1] : 0));
        if (j == 4)
            k = ScrambleKeyBlock(k, counter);
    }
    return out;
}

QByteArray MakeRandomBytes(int n)
{
    QByteArray out(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i) {
        // Each half lies in 1 to 14, so a byte lies between 17 and 238.
        const quint32 a = randomBelow(14) + 1;
        const quint32 b = randomBelow(14) + 1;
        out[i] = char(16 * a + b);
    }
    return out;
}

// Splits the 32 bits of the salt into the top two, which choose the first character, and five
// groups of six, written in alphabets 1 to 5 from the highest down.
QByteArray EncodeSaltHeader(SaltBytes &salt)
{
    const KeyMaterial &km = KeyMaterial::current();
    const QByteArray bytes = MakeRandomBytes(4);
    for (int i = 0; i < 4; ++i)
        salt[size_t(i)] = quint8(bytes[i]);
    const int h = salt[0] / 64;
    const quint32 v = quint32(salt[0] % 64) << 24 | quint32(salt[1]) << 16 | quint32(salt[2]) << 8 | salt[3];
    QByteArray header;
    header.reserve(6);
    // The top bits 0 to 3 stand at places 8, 17, 26 and 35. A first salt byte of 145 has h = 2 and
    // uses place 26, which the decoder divides by 9 to get 2 again.
    header += alphabetChar(km, 6, 9 * (h + 1) - 1);
    for (int k = 1; k <= 5; ++k)
        header += alphabetChar(km, k, int((v >> (6 * (5 - k))) & 63));
    return header;
}

std::optional<SaltBytes> DecodeSaltHeader(QByteArrayView header)
{
    if (header.size() < 6)
        return std::nullopt;
    const KeyMaterial &km = KeyMaterial::current();
    quint64 v = 0;
    for (int k = 1; k <= 5; ++k) {
        const int digit = km.alphabetIndex(k, uchar(header[k]));
        if (digit < 0)
            return std::nullopt;
        v = v * 64 + quint64(digit);
    }
    const int place = km.alphabetIndex(6, uchar(header[0]));
    if (place < 0)
        return std::nullopt;
    const quint64 h = quint64(place) / 9;
    // A first character past the four places a salt can use would need a fifth byte.
    if (h > 3)
        return std::nullopt;
    const quint64 value = (h << 30) + v;
    return SaltBytes{quint8(value >> 24), quint8(value >> 16), quint8(value >> 8), quint8(value)};
}

// Mixes the six salt header characters with random ones in a fixed pattern. The last five of the
// first 11 places go behind the body, followed by 0 to 4 extra characters and s[0].
QByteArray EncodeHeaderText(QByteArrayView s)
{
    const KeyMaterial &km = KeyMaterial::current();
    const int r1 = int(randomBelow(64));
    const int r2 = int(randomBelow(64));
    const int r3 = int(randomBelow(64));
    // The count of extras is hidden in three random characters that stand before the body, so it
    // can be read before the end of the body is known. With r1 = 13, r2 = 6 and r3 = 37, x is 12 +
    // 2 + 32 = 46 and t is 1, a header of 13 characters.
    const int x = (r1 & 12) | (r2 & 3) | (r3 & 48);
    const int t = x % 5;
    QByteArray out(HeaderLength - 1, ' ');
    out[0] = alphabetChar(km, 5, r1);
    out[1] = s[3];
    out[2] = s[1];
    out[3] = alphabetChar(km, 3, r2);
    out[4] = s[2];
    out[5] = alphabetChar(km, 1, r3);
    // The characters at places 6, 8 and 9 and the extras are filler that the decoder does not look
    // at.
    out[6] = alphabetChar(km, 4, int(randomBelow(64)));
    out[7] = s[5];
    out[8] = alphabetChar(km, 2, int(randomBelow(64)));
    out[9] = alphabetChar(km, 6, int(randomBelow(64)));
    out[10] = s[4];
    for (int i = 0; i < t; ++i)
        out += alphabetChar(km, 3, int(randomBelow(64)));
    out += s[0];
    return out;
}

std::optional<QByteArray> DecodeHeaderText(QByteArrayView c, int &extra)
{
    const KeyMaterial &km = KeyMaterial::current();
    const qsizetype n = c.size();
    if (n < HeaderLength)
        return std::nullopt;
    const int r1 = km.alphabetIndex(5, uchar(c[0]));
    const int r2 = km.alphabetIndex(3, uchar(c[3]));
    const int r3 = km.alphabetIndex(1, uchar(c[5]));
    if (r1 < 0 || r2 < 0 || r3 < 0)
        return std::nullopt;
    const int x = (r1 & 12) | (r2 & 3) | (r3 & 48);
    const int t = x % 5;
    // Mended: a text shorter than its header is refused before any place behind the
    // body is read.
    if (n < HeaderLength + t)
        return std::nullopt;
    extra = t;
    // The last three characters taken here lie behind the body, so they are found from the end of
    // the text, past the t extras. The places must match EncodeHeaderText.
    QByteArray header(6, ' ');
    header[0] = c[n - 1];
    header[1] = c[2];
    header[2] = c[4];
    header[3] = c[1];
    header[4] = c[n - t - 2];
    header[5] = c[n - t - 5];
    return header;
}

// Three codes give their low six bits to alphabets 1, 2 and 4, and their top two bits share one
// character of alphabet 3. Codes 200, 65 and 130 give the values 8, 1 and 2, and the shared value
// 3 * 16 + 1 + 2 * 4 = 57. A last group of one or two codes takes two or three characters, so the
// text length tells the decoder how many codes remain.
QByteArray EncodeBytesAsText(QByteArrayView bytes, bool randomFill)
{
    const KeyMaterial &km = KeyMaterial::current();
    const qsizetype n = bytes.size();
    QByteArray out;
    out.reserve(n / 3 * 4 + 3);
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        const int b0 = uchar(bytes[i]);
        const int b1 = uchar(bytes[i + 1]);
        const int b2 = uchar(bytes[i + 2]);
        out += alphabetChar(km, 1, b0 % 64);
        out += alphabetChar(km, 2, b1 % 64);
        out += alphabetChar(km, 3, (b0 / 64) * 16 + (b1 / 64) + (b2 / 64) * 4);
        out += alphabetChar(km, 4, b2 % 64);
    }
    const qsizetype rest = n - i;
    if (n == 0) {
        // An empty input still gives one character, which carries no code.
        out += alphabetChar(km, 3, randomFill ? int(randomBelow(16)) : 0);
    } else if (rest == 1) {
        const int b0 = uchar(bytes[i]);
        int h = (b0 / 64) * 16;
        // Only bits 4 and 5 of h belong to the single code; the decoder drops the four bits filled
        // here.
        if (randomFill) {
            h |= int(randomBelow(4));
            h |= int(randomBelow(4)) << 2;
        }
        out += alphabetChar(km, 1, b0 % 64);
        out += alphabetChar(km, 3, h);
    } else if (rest == 2) {
        const int b0 = uchar(bytes[i]);
        const int b1 = uchar(bytes[i + 1]);
        out += alphabetChar(km, 1, b0 % 64);
        out += alphabetChar(km, 2, b1 % 64);
        out += alphabetChar(km, 3, (b0 / 64) * 16 + (b1 / 64));
    }
    return out;
}

std::optional<QByteArray> DecodeTextAsBytes(QByteArrayView text)
{
    const KeyMaterial &km = KeyMaterial::current();
    const qsizetype len = text.size();
    QByteArray out;
    out.reserve(len / 4 * 3 + 2);
    auto value = [&km](int n, char c) { return km.alphabetIndex(n, uchar(c)); };
    const qsizetype whole = len / 4 * 4;
    for (qsizetype i = 0; i < whole; i += 4) {
        const int v0 = value(1, text[i]);
        const int v1 = value(2, text[i + 1]);
        const int h = value(3, text[i + 2]);
        const int v2 = value(4, text[i + 3]);
        if (v0 < 0 || v1 < 0 || h < 0 || v2 < 0)
            return std::nullopt;
        out += char(v0 + 64 * ((h >> 4) & 3));
        out += char(v1 + 64 * (h & 3));
        out += char(v2 + 64 * ((h >> 2) & 3));
    }
    // A single left-over character adds no byte and is not looked up; this is how the body of an
    // empty text reads back as empty.
    const qsizetype rest = len - whole;
    if (rest == 2) {
        const int v0 = value(1, text[whole]);
        const int h = value(3, text[whole + 1]);
        if (v0 < 0 || h < 0)
            return std::nullopt;
        out += char(v0 + 64 * ((h >> 4) & 3));
    } else if (rest == 3) {
        const int v0 = value(1, text[whole]);
        const int v1 = value(2, text[whole + 1]);
        const int h = value(3, text[whole + 2]);
        if (v0 < 0 || v1 < 0 || h < 0)
            return std::nullopt;
        out += char(v0 + 64 * ((h >> 4) & 3));
        out += char(v1 + 64 * (h & 3));
    }
    return out;
}

QByteArray EncryptBytes(QByteArrayView text)
{
    SaltBytes salt{};
    const QByteArray saltHeader = EncodeSaltHeader(salt);
    const QByteArray header = EncodeHeaderText(saltHeader);
    // The salt bytes themselves are the key, so DecryptBytes can rebuild it from the header alone.
    // Five codes make a body of 7 characters and a ciphertext of 19 to 23.
    const QByteArray key(reinterpret_cast<const char *>(salt.data()), 4);
    const QByteArray body = EncodeBytesAsText(XorWithRollingKey(text, key), true);
    return header.left(HeaderFront) + body + header.mid(HeaderFront);
}

std::optional<QByteArray> DecryptBytes(QByteArrayView cipherText)
{
    int extra = 0;
    const std::optional<QByteArray> saltHeader = DecodeHeaderText(cipherText, extra);
    if (!saltHeader)
        return std::nullopt;
    const std::optional<SaltBytes> salt = DecodeSaltHeader(*saltHeader);
    if (!salt)
        return std::nullopt;
    // This cannot be negative, because DecodeHeaderText has refused texts shorter than 12 + extra.
    const qsizetype bodyLength = cipherText.size() - extra - HeaderLength;
    const std::optional<QByteArray> body = DecodeTextAsBytes(cipherText.sliced(HeaderFront, bodyLength));
    if (!body)
        return std::nullopt;
    const QByteArray key(reinterpret_cast<const char *>(salt->data()), 4);
    return XorWithRollingKey(*body, key);
}

// Lengthens a short password, derives a key from the sum of its codes, then applies the XOR and a
// chain of exchanges before writing the result as text. Stored digests are compared with new ones,
// so a change to any step or its order makes them differ.
QByteArray EditPasswordDigestBytes(QByteArrayView password, QByteArrayView suffix)
{
    const KeyMaterial &km = KeyMaterial::current();
    const qsizetype len = password.size();
    QByteArray s = password.toByteArray() + suffix.toByteArray();
    // A password of 5 codes takes 3 characters from place 11 on; with a suffix of one code the
    // digest then works on 9 codes.
    if (len < DigestMinLength)
        s += km.alphabet(5).mid(((len % 3) + 1) * 4 - 1, DigestMinLength - len);

    qint64 sum = 1;
    for (const char c : password) {
        sum += uchar(c);
        if (sum > 500)
            sum %= 55;
    }
    const int idx = int(sum % 64) + 1;

    // The start stays within 0 to 59, which leaves room for four characters in an alphabet of 64.
    // Codes 65 and 66 give sum 132 and idx 5, so the key starts at place 5 and is scrambled 8
    // times.
    QByteArray key = km.alphabet(4).mid(idx % 60, 4);
    // The loop variable doubles as the scrambler's counter, which advances it once
    // more: every second counter value is used. Stored digests depend on it.
    for (qint64 counter = 1; counter <= idx + 11; ++counter)
        key = ScrambleKeyBlock(key, counter);

    s = XorWithRollingKey(s, key);
    // Positions past 255 cannot occur for the passwords the dialogs accept (254 at
    // most); longer ones simply go on with wider positions.
    for (qsizetype j = s.size(); j >= 4; --j)
        SwapBitPairs(s, j, j - 2, int(4 - (j % 4)));

    // Random fill must stay off, or equal passwords would give different digests. The character
    // for idx becomes the eighth, so 9 codes give 12 + 1 = 13 characters.
    const QByteArray e = EncodeBytesAsText(s, false);
    return e.left(7) + km.alphabet(2)[idx - 1] + e.mid(7);
}

} // namespace cipher_detail

QString EncryptText(const QString &text)
{
    return QString::fromLatin1(cipher_detail::EncryptBytes(AnsiCodec::instance().encode(text)));
}

std::optional<QString> DecryptText(const QString &cipherText)
{
    for (const QChar c : cipherText)
        if (c.unicode() > 0x7E)
            return std::nullopt; // the alphabets hold printable ASCII only
    // toLatin1 may replace a character it cannot hold with one that looks valid, so the check
    // above has to come first.
    const std::optional<QByteArray> plain = cipher_detail::DecryptBytes(cipherText.toLatin1());
    if (!plain)
        return std::nullopt;
    return AnsiCodec::instance().decode(*plain);
}

QString EditPasswordDigest(const QString &password, const QString &suffix)
{
    const AnsiCodec &codec = AnsiCodec::instance();
    return QString::fromLatin1(cipher_detail::EditPasswordDigestBytes(codec.encode(password), codec.encode(suffix)));
}

} // namespace qv
