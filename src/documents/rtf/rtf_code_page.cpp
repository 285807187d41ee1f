/*
 * Maps RTF font charsets to code page numbers and decodes bytes of such a page into text.
 * Multi-byte pages go through iconv, with a converter opened and closed for each call; other pages
 * go through an AnsiCodec that is kept for later calls. The kept codecs and the last unknown
 * number are shared statics without a lock, so calls must not overlap on several threads.
 */
#include "documents/rtf/rtf_code_page.h"

#include "platform/ansi_codec.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>

namespace qv {

int rtfCharsetCodePage(int charset)
{
    switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    // The reader takes a font's page only when it is above 0, so these charsets leave the
    // document's page in force.
    default: return 0;
    }
}

namespace {

bool isMultiByte(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

std::map<int, std::unique_ptr<AnsiCodec>> &codecCache()
{
    static std::map<int, std::unique_ptr<AnsiCodec>> codecs;
    return codecs;
}

const AnsiCodec &defaultCodec()
{
    static const AnsiCodec codec;
    return codec;
}

const AnsiCodec &singleByteCodec(int codePage)
{
    // One codec per existing page seen; RTF documents use one or two. A number
    // that names no page takes the default page and is not remembered.
    static int lastUnknown = 0; // spares a document that repeats one unknown number the look-ups
    auto &codecs = codecCache();
    auto it = codecs.find(codePage);
    if (it == codecs.end()) {
        // The callers here pass only numbers above 0, so the initial 0 never matches.
        if (codePage == lastUnknown)
            return defaultCodec();
        auto codec = std::make_unique<AnsiCodec>(QByteArray::number(codePage));
        if (!codec->isValid()) {
            lastUnknown = codePage;
            return defaultCodec();
        }
        it = codecs.emplace(codePage, std::move(codec)).first;
    }
    return *it->second;
}

QString decodeMultiByte(int codePage, QByteArrayView bytes)
{
    const QByteArray name = "CP" + QByteArray::number(codePage);
    // With the byte order named, iconv writes no byte order mark into the text.
    iconv_t cd = iconv_open("UTF-16LE", name.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return singleByteCodec(1252).decode(bytes);
    QString out;
    out.reserve(bytes.size());
    QByteArray in(bytes.data(), bytes.size());
    char *inp = in.data();
    size_t inLeft = size_t(in.size());
    while (inLeft > 0) {
        char buffer[256];
        char *outp = buffer;
        size_t outLeft = sizeof(buffer);
        // The buffer holds 128 UTF-16 units. Longer output stops with E2BIG and continues in the
        // next round, since iconv has moved inp and inLeft past what it converted.
        const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        const auto produced = qsizetype(sizeof(buffer) - outLeft) / 2;
        out.append(reinterpret_cast<const QChar *>(buffer), produced);
        if (r == size_t(-1) && errno != E2BIG) {
            // An invalid or cut-off sequence: keep the byte as a replacement character.
            out.append(QChar::ReplacementCharacter);
            ++inp;
            --inLeft;
            // Resets the conversion state, so that the byte after the bad one starts a new
            // character.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

int cachedCodePageCount()
{
    return int(codecCache().size());
}

QString decodeCodePage(int codePage, QByteArrayView bytes)
{
    if (isMultiByte(codePage))
        return decodeMultiByte(codePage, bytes);
    return singleByteCodec(codePage > 0 ? codePage : 1252).decode(bytes);
}

} // namespace qv
