/*
 * Turns text into code page bytes and back and folds both to upper case in step, so that a folded
 * search text can be compared with folded file bytes. upperTable() derives its 256-entry byte map
 * from upperSimple() and the codec, again whenever the page has changed, and foldUpper() applies
 * that map, eight bytes at a time where it can.
 */
#include "filerc/filerc_text.h"

#include "platform/ansi_codec.h"

#include <cstring>

namespace qv {

QString trimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

QString upperSimple(const QString &text)
{
    const AnsiCodec &codec = AnsiCodec::instance();
    QString out = text;
    for (QChar &c : out) {
        const QChar u = c.toUpper();
        // The micro sign on page 1252 is such a case: its upper case is a Greek letter the page
        // lacks, so it stays.
        if (u != c && codec.canEncode(QStringView(&u, 1)))
            c = u;
    }
    return out;
}

// A text that cannot be encoded and an empty text both return no bytes; only ok tells them apart.
QByteArray toFileBytes(const QString &text, bool *ok)
{
    const std::optional<QByteArray> bytes = AnsiCodec::instance().tryEncode(text);
    if (ok)
        *ok = bytes.has_value();
    return bytes.value_or(QByteArray());
}

QString fromFileBytes(QByteArrayView bytes)
{
    return AnsiCodec::instance().decode(bytes);
}

namespace {

struct UpperTable
{
    QByteArray codePage;
    std::array<unsigned char, 256> map{};
    bool asciiIsPlain = false; // bytes below 0x80 map exactly as ASCII upper case
};

UpperTable &upperTable()
{
    // Rebuilt when the process-wide code page changes (a setting may name another page).
    static UpperTable table;
    const AnsiCodec &codec = AnsiCodec::instance();
    if (table.codePage != codec.codePage()) {
        table.asciiIsPlain = true;
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString c = codec.decode(QByteArrayView(&byte, 1));
            const QString u = upperSimple(c);
            const std::optional<QByteArray> back = codec.tryEncode(u);
            table.map[b] = (back && back->size() == 1) ? static_cast<unsigned char>(back->at(0))
                                                      : static_cast<unsigned char>(b);
            if (b < 0x80 && table.map[b] != ((b >= 'a' && b <= 'z') ? b - 32 : b))
                table.asciiIsPlain = false;
        }
        table.codePage = codec.codePage();
    }
    return table;
}

// Upper case of eight ASCII bytes at once: the bytes a-z get their 0x20 bit cleared.
inline quint64 upperAscii8(quint64 w)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 high = 0x8080808080808080ULL;
    // Each sum sets a byte's high bit when the byte is at least 'a', or above 'z'. For 'a', 0x61 +
    // 0x1F = 0x80 sets it and 0x61 + 0x05 = 0x66 does not, so 0x80 >> 2 = 0x20 turns 0x61 into
    // 0x41. With bytes below 0x80 no sum passes 0x9E, so nothing carries into the next byte.
    const quint64 atLeastA = w + ones * (0x80 - 'a');
    const quint64 aboveZ = w + ones * (0x80 - 'z' - 1);
    const quint64 lower = (atLeastA & ~aboveZ) & high;
    return w ^ (lower >> 2);
}

} // namespace

const std::array<unsigned char, 256> &upperByteTable()
{
    return upperTable().map;
}

void foldUpper(char *data, qsizetype size)
{
    const UpperTable &table = upperTable();
    const std::array<unsigned char, 256> &map = table.map;
    auto *p = reinterpret_cast<unsigned char *>(data);
    qsizetype i = 0;
    if (table.asciiIsPlain) {
        // Text is mostly ASCII: words without a high byte take the shortcut.
        for (; i + 8 <= size; i += 8) {
            quint64 w;
            std::memcpy(&w, p + i, 8);
            if (w & 0x8080808080808080ULL) {
                for (int k = 0; k < 8; ++k)
                    p[i + k] = map[p[i + k]];
            } else {
                w = upperAscii8(w);
                std::memcpy(p + i, &w, 8);
            }
        }
    }
    // Takes the bytes left over, 4 of 20, or the whole text when the shortcut is not allowed.
    for (; i < size; ++i)
        p[i] = map[p[i]];
}

} // namespace qv
