#include "filerc/filerc_text.h"

#include "platform/ansi_codec.h"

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
    QString out = text;
    for (QChar &c : out)
        c = c.toUpper();
    return out;
}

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
};

} // namespace

const std::array<unsigned char, 256> &upperByteTable()
{
    // Rebuilt when the process-wide code page changes (a setting may name another page).
    static UpperTable table;
    const AnsiCodec &codec = AnsiCodec::instance();
    if (table.codePage != codec.codePage()) {
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString c = codec.decode(QByteArrayView(&byte, 1));
            const QString u = upperSimple(c);
            const std::optional<QByteArray> back = codec.tryEncode(u);
            table.map[b] = (back && back->size() == 1) ? static_cast<unsigned char>(back->at(0))
                                                      : static_cast<unsigned char>(b);
        }
        table.codePage = codec.codePage();
    }
    return table.map;
}

void foldUpper(char *data, qsizetype size)
{
    const std::array<unsigned char, 256> &map = upperByteTable();
    auto *p = reinterpret_cast<unsigned char *>(data);
    for (qsizetype i = 0; i < size; ++i)
        p[i] = map[p[i]];
}

} // namespace qv
