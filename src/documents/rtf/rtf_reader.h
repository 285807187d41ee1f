#pragma once

#include <QByteArrayView>
#include <QString>
#include <QTextCharFormat>
#include <QTextFormat>

#include "documents/rtf/rtf_later_formats.h"

class QTextDocument;

namespace qv {

struct RtfReadResult
{
    bool ok = false;
    // Why the input was refused (empty when ok).
    QString error;
    // The input held content the document cannot keep (pictures, objects, headers,
    // footnotes left out; fields and tables shown only as their text): writing the
    // document as RTF again would lose it.
    bool skippedContent = false;
};

// Groups nested deeper than this make the input refused as damaged.
inline constexpr int RtfMaxGroupDepth = 256;

// Character formats of hidden text (\v) carry this property (true): the editor
// shows the text, the writer writes it back as hidden.
inline constexpr int RtfHiddenTextProperty = QTextFormat::UserProperty + 0x52;

// Reads Rich Text Format into `document`, replacing its content. The subset the
// editor shows is kept: fonts, sizes, bold, italic, underline, strike-through,
// colours, sub- and superscript, hidden text, alignment, indents and spacing,
// paragraphs, line breaks, tabs, and text in the document's code page or as
// Unicode escapes. Table cells become tab-separated text, one paragraph per row; a
// field keeps its shown result.
// On failure the document is left as it was.
RtfReadResult readRtf(QByteArrayView rtf, QTextDocument *document);

// As above, but when `later` is given, the character formats of text past the
// first `later->atOnceCharacters()` characters of a long document, or past its first
// `later->atOnceRuns()` runs in other formats than the commonest, go into `later`
// instead of the document.
RtfReadResult readRtf(QByteArrayView rtf, QTextDocument *document, RtfLaterFormats *later);

// True when the bytes start like an RTF document ("{\rtf", leading blanks allowed).
bool looksLikeRtf(QByteArrayView bytes);

} // namespace qv
