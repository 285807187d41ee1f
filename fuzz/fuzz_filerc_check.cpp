// The FileRC checker on arbitrary text: it must never crash, and every message it
// returns is a line number, a text beginning with a blank, and CR LF.
#include "filerc/filerc_checker.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

bool wellFormed(const QString &result)
{
    qsizetype at = 0;
    while (at < result.size()) {
        const qsizetype end = result.indexOf(QStringLiteral("\r\n"), at);
        if (end < 0)
            return false;
        qsizetype digits = at;
        while (digits < end && result.at(digits).isDigit())
            ++digits;
        if (digits == at || digits >= end || result.at(digits) != u' ')
            return false;
        at = end + 2;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString result = qv::CheckFileRcText(qv::FileRcMode::FileRcCheckOnly, text);
    if (!wellFormed(result))
        __builtin_trap();

    // The pieces on their own, as the editor window calls them.
    qv::TokenizeParamList(text);
    qv::ParseFileRcNumber(text, true);
    if (size > 0)
        qv::ExtractParamValue(qint32(data[0]) % 8, text.mid(1));
    return 0;
}
