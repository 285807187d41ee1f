#pragma once

#include <QByteArrayView>
#include <QString>
#include <QTextCharFormat>

#include <vector>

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

// The character formats of a long document's later text, kept back by readRtf() so
// that the document can be shown sooner and formatted right after. Until then the
// document shows that text in its commonest format.
class RtfLaterFormats
{
public:
    bool isEmpty() const { return m_ranges.empty(); }
    qsizetype count() const { return qsizetype(m_ranges.size()); }

    // Applies them all in one edit block; none remain.
    void apply(QTextDocument *document);

    // The document's text changed before the formats were applied: `removed`
    // characters at `position` were replaced by `added` ones (a change of format
    // only reports the same count for both), as QTextDocument::contentsChange
    // tells. Formats of the replaced text are dropped, those after it move with the
    // text, and inserted text takes the waiting format of the character it follows
    // (at a paragraph's start, of the one it precedes), as typing would have.
    void contentsChanged(const QTextDocument *document, int position, int removed, int added);

    // For the reader: a format (its index is returned) and the ranges that take it.
    int addFormat(const QTextCharFormat &format);
    void add(int start, int length, int format);

private:
    struct Range
    {
        int start;
        int length;
        int format;
    };
    std::vector<Range> m_ranges;
    std::vector<QTextCharFormat> m_formats;
};

// Below this many characters the whole document is formatted at once.
inline constexpr int RtfFormatAtOnceCharacters = 65536;
// Fewer later formats than this are applied at once too: keeping them back would
// gain less than it costs.
inline constexpr int RtfLaterFormatsMinimum = 4096;

// As above, but when `later` is given, the character formats of text past the
// first RtfFormatAtOnceCharacters characters of a long document go into `later`
// instead of the document.
RtfReadResult readRtf(QByteArrayView rtf, QTextDocument *document, RtfLaterFormats *later);

// True when the bytes start like an RTF document ("{\rtf", leading blanks allowed).
bool looksLikeRtf(QByteArrayView bytes);

} // namespace qv
