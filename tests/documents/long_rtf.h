#pragma once

#include <QByteArray>

namespace qv::test {

// A long RTF document: `paragraphs` paragraphs of "wordboldit and", "bold" in
// bold and "it" italic and red, each paragraph 15 characters with its mark, so
// paragraph k starts at 15 * k and its bold word at 15 * k + 4.
inline QByteArray longRtf(int paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs20 ";
    for (int k = 0; k < paragraphs; ++k)
        rtf += "word{\\b bold}{\\i\\cf1 it} and\\par\n";
    rtf += "}";
    return rtf;
}

inline constexpr int LongRtfParagraph = 15;
inline constexpr int LongRtfBoldOffset = 4;

} // namespace qv::test
