#pragma once

#include <QByteArrayView>
#include <QString>

class QTextDocument;

namespace qv {

struct RtfReadResult
{
    bool ok = false;
    // Why the input was refused (empty when ok).
    QString error;
    // The input held content the editor cannot show (pictures, objects, headers,
    // footnotes); it was left out of the document.
    bool skippedContent = false;
};

// Groups nested deeper than this make the input refused as damaged.
inline constexpr int RtfMaxGroupDepth = 256;

// Reads Rich Text Format into `document`, replacing its content. The subset the
// editor shows is kept: fonts, sizes, bold, italic, underline, strike-through,
// colours, alignment, indents and spacing, paragraphs, line breaks, tabs, and text
// in the document's code page or as Unicode escapes. Table cells become
// tab-separated text, one paragraph per row; a field keeps its shown result.
// On failure the document is left as it was.
RtfReadResult readRtf(QByteArrayView rtf, QTextDocument *document);

// True when the bytes start like an RTF document ("{\rtf", leading blanks allowed).
bool looksLikeRtf(QByteArrayView bytes);

} // namespace qv
