/*
 * Converts between Unicode text and a single-byte code page with a 256-entry table and its reverse
 * map. The constructor fills the table, from a built-in array for windows-1252 and through iconv
 * for other pages, and then derives the reverse map from it. Decoding is a plain table lookup,
 * while encoding passes ASCII through and looks up the rest. One shared codec serves the program
 * and is replaced only by a page that proved valid.
 */
#include "platform/ansi_codec.h"

#include "platform/qv_error.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace qv {

namespace {

// windows-1252 0x80-0x9F; the five holes map to the C1 control of the same number,
// as Windows' own conversion does, so every byte survives a round trip.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool isCp1252Name(const QByteArray &name)
{
    const QByteArray n = name.toLower();
    return n == "windows-1252" || n == "cp1252" || n == "1252";
}

// Builds the table of another single-byte page through the C library's converters.
bool buildTableWithIconv(const QByteArray &name, std::array<char16_t, 256> &table)
{
    // A bare number is turned into a name iconv knows: "1250" becomes "CP1250", while "KOI8-R" is
    // no number and stays.
    QByteArray from = name;
    if (from.toInt() > 0)
        from = "CP" + from;
    // Naming the byte order keeps iconv from putting a byte order mark before the output, which
    // would upset the length check below.
    iconv_t cd = iconv_open("UTF-16LE", from.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    bool ok = true;
    for (int b = 0; b < 256 && ok; ++b) {
        char in = char(b);
        char out[8];
        char *inp = &in;
        char *outp = out;
        size_t inLeft = 1;
        size_t outLeft = sizeof(out);
        // Resets the converter, so that no state left by the previous byte affects this one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        if (r == size_t(-1) && errno == EINVAL) {
            ok = false; // the byte starts a longer sequence: a multi-byte page
            break;
        }
        if (r == size_t(-1)) {
            // A byte the page leaves undefined keeps its own number, as with windows-1252.
            table[b] = char16_t(b);
            continue;
        }
        // One UTF-16 unit is two bytes. No output, or a surrogate pair of four bytes, does not fit
        // a table entry.
        if (sizeof(out) - outLeft != 2) {
            ok = false; // not a single-byte page
            break;
        }
        // Low byte first: output bytes 0x34, 0x12 give 0x1234.
        table[b] = char16_t(uchar(out[0]) | (uchar(out[1]) << 8));
    }
    iconv_close(cd);
    if (ok) {
        for (int b = 0; b < 0x80; ++b)
            if (table[b] != b)
                return false; // the program relies on ASCII staying ASCII
    }
    return ok;
}

std::unique_ptr<AnsiCodec> &instanceStorage()
{
    static std::unique_ptr<AnsiCodec> codec = std::make_unique<AnsiCodec>();
    return codec;
}

} // namespace

// When the page cannot be used the table may be partly filled and the reverse map stays empty, so
// isValid() has to be checked first.
AnsiCodec::AnsiCodec(const QByteArray &codePage)
    : m_name(codePage)
{
    if (isCp1252Name(codePage)) {
        for (int b = 0; b < 256; ++b)
            m_toUnicode[b] = char16_t(b);
        for (int b = 0; b < 32; ++b)
            m_toUnicode[0x80 + b] = Cp1252High[b];
        m_valid = true;
    } else {
        m_valid = buildTableWithIconv(codePage, m_toUnicode);
    }
    if (m_valid)
        buildReverse();
}

// Only the upper half is entered, as tryEncode handles ASCII without the map. If two bytes decode
// to the same character, the lower one is kept for encoding.
void AnsiCodec::buildReverse()
{
    for (int b = 0x80; b < 256; ++b) {
        if (!m_fromUnicode.contains(m_toUnicode[b]))
            m_fromUnicode.insert(m_toUnicode[b], char(b));
    }
}

const AnsiCodec &AnsiCodec::instance()
{
    return *instanceStorage();
}

// Builds the new codec first, so an unusable page leaves the current one in force. On success the
// old codec is destroyed, and references obtained from instance() earlier must not be used any
// more.
bool AnsiCodec::setInstanceCodePage(const QByteArray &codePage)
{
    auto codec = std::make_unique<AnsiCodec>(codePage);
    if (!codec->isValid())
        return false;
    instanceStorage() = std::move(codec);
    return true;
}

// Each byte gives exactly one QChar, so positions in the text and in the bytes agree.
QString AnsiCodec::decode(QByteArrayView bytes) const
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    const auto *s = reinterpret_cast<const uchar *>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(m_toUnicode[s[i]]);
    return out;
}

// Stops at the first character the page lacks, stores it in badChar if given, and returns nothing
// rather than a partial result. A character beyond U+FFFF fails at its first surrogate, as no
// table entry holds one.
std::optional<QByteArray> AnsiCodec::tryEncode(QStringView text, QChar *badChar) const
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char *d = out.data();
    const QChar *s = text.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < 0x80) {
            d[i] = char(c);
            continue;
        }
        const auto it = m_fromUnicode.constFind(c);
        if (it == m_fromUnicode.constEnd()) {
            if (badChar)
                *badChar = s[i];
            return std::nullopt;
        }
        d[i] = *it;
    }
    return out;
}

// For callers that cannot go on without the bytes: the failure becomes a QvError naming the
// character and the page.
QByteArray AnsiCodec::encode(QStringView text) const
{
    QChar bad;
    auto bytes = tryEncode(text, &bad);
    if (!bytes)
        throw QvError(unmappableMessage(bad));
    return *std::move(bytes);
}

// Runs the whole conversion and discards the bytes, so a caller that needs them does better with
// tryEncode.
bool AnsiCodec::canEncode(QStringView text) const
{
    return tryEncode(text).has_value();
}

// The code is padded to four hex digits: 0x142 appears as U+0142.
QString AnsiCodec::unmappableMessage(QChar c) const
{
    return QStringLiteral("The character \"%1\" (U+%2) cannot be stored in the code page %3.")
        .arg(c)
        .arg(uint(c.unicode()), 4, 16, QLatin1Char('0'))
        .arg(QString::fromLatin1(m_name));
}

} // namespace qv
