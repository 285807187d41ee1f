/*
 * Composes an RTF document as bytes in two passes over shared tables. compose() walks the blocks
 * and fragments first; runStart() turns each fragment's format into opening control words, and on
 * the way fontIndex() and colorIndex() enter fonts and colours into tables. The header with those
 * tables can be written only after the body is complete, so it goes into a second buffer to which
 * the body is then appended. writeText() does the escaping for body text and font names alike. A
 * separate check walks the document to tell whether it holds frames or objects, which compose()
 * does not write.
 */
#include "documents/rtf/rtf_writer.h"

#include "documents/rtf/rtf_reader.h"
#include "documents/rtf/rtf_units.h"
#include "platform/ansi_codec.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>

#include <cmath>

namespace qv {

namespace {

int ansiCodePageNumber(const AnsiCodec &codec)
{
    // "windows-1251", "cp1250", "1252": the digits name the page.
    QByteArray digits;
    for (char c : codec.codePage())
        if (c >= '0' && c <= '9')
            digits.append(c);
    // toInt() gives 0 when there are no digits or the number overflows, and both cases fall back
    // to 1252.
    const int number = digits.toInt();
    return number > 0 ? number : 1252;
}

// One fragment's character properties, already resolved against the document's default font. The
// colours stay invalid when the format sets none, and colorIndex() maps that to 0, for which no
// control word is written.
struct Run
{
    QString family;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    QColor foreground; // invalid: automatic
    QColor background;
    bool hidden = false;
    QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;
};

// Holds the state of a single compose() call: the font and colour tables grow as runs are met, and
// the numbers handed out are positions in them, so entries may be appended but never removed or
// reordered. The document is only borrowed and must outlive the composer.
class RtfComposer
{
public:
    explicit RtfComposer(const QTextDocument *document)
        : m_document(document)
        , m_codec(AnsiCodec::instance())
    {
    }

    QByteArray compose();

private:
    Run runOf(const QTextCharFormat &format) const;
    int fontIndex(const QString &family);
    int colorIndex(const QColor &color);
    const QByteArray &runStart(const QTextFragment &fragment);
    void writeText(QByteArray &out, QStringView text) const;

    const QTextDocument *m_document;
    const AnsiCodec &m_codec;
    // The tables are looked up by hash: a document may hold a great many colours.
    QStringList m_fonts;
    QHash<QString, int> m_fontIndexes;
    QList<QColor> m_colors;
    // Keyed by the RGB value, with the number as it is written in the file, which is one more than
    // the position in m_colors.
    QHash<QRgb, int> m_colorIndexes;
    // The control words that open a run, by the document's format index: most
    // fragments share a few formats.
    QHash<int, QByteArray> m_runStarts;
};

Run RtfComposer::runOf(const QTextCharFormat &format) const
{
    // Whatever the format leaves unset comes from the document's default font, so a run without a
    // font of its own still gets a family and a size.
    const QFont font = format.font().resolve(m_document->defaultFont());
    Run run;
    run.family = font.family();
    // pointSizeF() is not positive for a font sized in pixels; such a run is written as 12 points.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
    // RTF counts font sizes in half points: 10.5 points becomes 21. The bounds keep the result
    // between 1 and 1638 points.
    run.halfPoints = qBound(2, int(std::lround(points * 2)), 3276);
    run.bold = font.bold();
    run.italic = font.italic();
    run.underline = font.underline();
    run.strike = font.strikeOut();
    // A brush with the style NoBrush counts as no colour, although it would still return one, so
    // the run keeps the automatic colour.
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        run.foreground = format.foreground().color();
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        run.background = format.background().color();
    run.hidden = format.boolProperty(RtfHiddenTextProperty);
    run.vertical = format.verticalAlignment();
    return run;
}

// Returns the number of the family in the font table, adding it when it is new. The first family
// met becomes \f0, the one \deff0 in the header refers to.
int RtfComposer::fontIndex(const QString &family)
{
    const auto it = m_fontIndexes.constFind(family);
    if (it != m_fontIndexes.constEnd())
        return *it;
    m_fonts.append(family);
    const int index = int(m_fonts.size() - 1);
    m_fontIndexes.insert(family, index);
    return index;
}

int RtfComposer::colorIndex(const QColor &color)
{
    if (!color.isValid())
        return 0;
    // Colours are matched by rgb(), which ignores alpha, so two colours that differ only in
    // transparency share one entry.
    const QColor rgb = color.toRgb();
    const auto it = m_colorIndexes.constFind(rgb.rgb());
    if (it != m_colorIndexes.constEnd())
        return *it;
    m_colors.append(rgb);
    // The size after the append is the number: the first colour sits at position 0 of m_colors and
    // gets number 1.
    const int index = int(m_colors.size()); // entry 0 of the table is "automatic"
    m_colorIndexes.insert(rgb.rgb(), index);
    return index;
}

// Returns the opening of a run's group, from the brace to the space that ends the control words.
// It is built once for each format index and then reused. The reference points into m_runStarts,
// so it should be used before the next call, which may insert and move the entries. The caller
// writes the closing brace.
const QByteArray &RtfComposer::runStart(const QTextFragment &fragment)
{
    const int formatIndex = fragment.charFormatIndex();
    auto it = m_runStarts.find(formatIndex);
    if (it != m_runStarts.end())
        return *it;
    const Run run = runOf(fragment.charFormat());
    QByteArray start = "{\\f";
    start.append(QByteArray::number(fontIndex(run.family)));
    start.append("\\fs");
    start.append(QByteArray::number(run.halfPoints));
    if (run.bold)
        start.append("\\b");
    if (run.italic)
        start.append("\\i");
    if (run.underline)
        start.append("\\ul");
    if (run.strike)
        start.append("\\strike");
    if (run.vertical == QTextCharFormat::AlignSuperScript)
        start.append("\\super");
    else if (run.vertical == QTextCharFormat::AlignSubScript)
        start.append("\\sub");
    if (run.hidden)
        start.append("\\v");
    if (const int fg = colorIndex(run.foreground); fg > 0) {
        start.append("\\cf");
        start.append(QByteArray::number(fg));
    }
    if (const int bg = colorIndex(run.background); bg > 0) {
        start.append("\\highlight");
        start.append(QByteArray::number(bg));
    }
    // The space ends the last control word and is not part of the text. Without it, \fs24 followed
    // by the text "5" would read as \fs245.
    start.append(' ');
    return *m_runStarts.insert(formatIndex, start);
}

void RtfComposer::writeText(QByteArray &out, QStringView text) const
{
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'\\': out.append("\\\\"); continue;
        case u'{': out.append("\\{"); continue;
        case u'}': out.append("\\}"); continue;
        // The space after \tab and \line ends the control word and is swallowed by the reader;
        // otherwise a following letter would become part of the word. Symbols such as \~ need no
        // such space.
        case u'\t': out.append("\\tab "); continue;
        case 0x2028: out.append("\\line "); continue;
        case 0x00A0: out.append("\\~"); continue;
        case 0x00AD: out.append("\\-"); continue;
        case 0x2011: out.append("\\_"); continue;
        case QChar::ObjectReplacementCharacter: // a picture or object: not written
        case 0xFDD0: // table frame markers
        case 0xFDD1:
            continue;
        default: break;
        }
        if (c >= 0x20 && c < 0x80) {
            out.append(char(c));
            continue;
        }
        if (c < 0x20) {
            // Other control characters have no place in a paragraph's text.
            continue;
        }
        if (const auto bytes = m_codec.tryEncode(QStringView(&ch, 1))) {
            static const char hex[] = "0123456789abcdef";
            // The byte is written as two hex digits: 0xE9 gives 14 and 9, so \'e9.
            const uchar b = uchar(bytes->at(0));
            out.append("\\'");
            out.append(hex[b >> 4]);
            out.append(hex[b & 15]);
            continue;
        }
        // \uN takes a signed 16-bit number; "?" stands in for readers without Unicode.
        out.append("\\u");
        // Values from 0x8000 up turn negative: 0xFF21 is 65313 and is written as -223.
        out.append(QByteArray::number(int(qint16(c))));
        out.append('?');
    }
}

QByteArray RtfComposer::compose()
{
    QByteArray body;
    body.reserve(m_document->characterCount() * 2 + 256);
    bool firstBlock = true;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        // \par goes between blocks, not after each one, so the reader does not see an extra empty
        // paragraph at the end.
        if (!firstBlock)
            body.append("\\par\n");
        firstBlock = false;
        const QTextBlockFormat bf = block.blockFormat();
        // \pard resets the paragraph properties. Without it a block would inherit the indents of
        // the one before, since measure() writes nothing for a zero.
        body.append("\\pard");
        const Qt::Alignment align = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignHCenter)
            body.append("\\qc");
        else if (align & Qt::AlignRight)
            body.append("\\qr");
        else if (align & Qt::AlignJustify)
            body.append("\\qj");
        else
            body.append("\\ql");
        // Writes a measure in twips unless it is zero: a left margin of 48 units becomes \li720.
        // The clamp comes after the conversion, so anything beyond 2112 units either way is
        // written as 31680 twips.
        auto measure = [&body](const char *word, double units) {
            const int twips = clampTwips(documentToTwips(units));
            if (twips != 0) {
                body.append(word);
                body.append(QByteArray::number(twips));
            }
        };
        measure("\\li", bf.leftMargin());
        measure("\\ri", bf.rightMargin());
        measure("\\fi", bf.textIndent());
        measure("\\sb", bf.topMargin());
        measure("\\sa", bf.bottomMargin());
        // Ends the last control word of the paragraph.
        body.append(' ');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            body.append(runStart(fragment));
            writeText(body, fragment.text());
            body.append('}');
        }
    }

    QByteArray out;
    out.reserve(body.size() + 512);
    out.append("{\\rtf1\\ansi\\ansicpg");
    out.append(QByteArray::number(ansiCodePageNumber(m_codec)));
    out.append("\\deff0\\uc1\n{\\fonttbl");
    // A document without any text fragments has registered no font, yet \deff0 still needs an
    // entry 0.
    if (m_fonts.isEmpty())
        m_fonts.append(m_document->defaultFont().family());
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        out.append("{\\f");
        out.append(QByteArray::number(i));
        out.append("\\fnil\\fcharset0 ");
        QString name = m_fonts[i];
        // A semicolon ends an entry of the font table, so it cannot stay in the name; braces and
        // backslashes are escaped by writeText().
        name.remove(u';');
        writeText(out, name);
        out.append(";}");
    }
    // The lone semicolon is the empty entry 0, the automatic colour, which is why colorIndex()
    // counts from 1.
    out.append("}\n{\\colortbl ;");
    for (const QColor &c : m_colors) {
        out.append("\\red");
        out.append(QByteArray::number(c.red()));
        out.append("\\green");
        out.append(QByteArray::number(c.green()));
        out.append("\\blue");
        out.append(QByteArray::number(c.blue()));
        out.append(';');
    }
    out.append("}\n\\viewkind4\n");
    out.append(body);
    out.append("\n}\n");
    return out;
}

} // namespace

bool rtfLeavesContentOut(const QTextDocument *document)
{
    // Tables and other frames (pasted from a web page, say).
    if (!document->rootFrame()->childFrames().isEmpty())
        return true;
    // Pictures and other objects stand in the text as one replacement character.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // A cheap test on the text first, so fragments are examined only in blocks that contain
        // the character. The character alone does not decide: the fragment's format must also be
        // an image or carry an object type.
        if (!block.text().contains(QChar::ObjectReplacementCharacter))
            continue;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat() || it.fragment().charFormat().objectType() != 0)
                return true;
    }
    return false;
}

QByteArray writeRtf(const QTextDocument *document)
{
    RtfComposer composer(document);
    return composer.compose();
}

} // namespace qv
