/*
 * Keeps character formats waiting as ranges of text positions and sets them on the document later.
 * The reader fills the list, text changes made meanwhile have to pass through contentsChanged() so
 * that the ranges still fit, and apply() sets the formats and empties the list. A range's format
 * number is an index into m_formats or, when a maker is set, the maker's argument.
 */
#include "documents/rtf/rtf_later_formats.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace qv {

void formatRange(QTextCursor &cursor, int from, int to, const QTextCharFormat &format)
{
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.setCharFormat(format);
}

int RtfLaterFormats::addFormat(const QTextCharFormat &format)
{
    m_formats.push_back(format);
    return int(m_formats.size() - 1);
}

void RtfLaterFormats::add(int start, int length, int format)
{
    if (length > 0)
        m_ranges.push_back(Range{start, length, format});
}

void RtfLaterFormats::apply(QTextDocument *document)
{
    if (m_ranges.empty())
        return;
    // The last position holds the closing paragraph mark, which no range reaches.
    const int end = document->characterCount() - 1;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const Range &range : m_ranges) {
        // Clamping keeps the cursor inside the text: with end at 5, a range of 4 from 3 covers 3
        // to 5.
        const int from = qBound(0, range.start, end);
        const int to = qBound(0, range.start + range.length, end);
        if (from < to)
            formatRange(cursor, from, to, m_make ? m_make(range.format) : m_formats[size_t(range.format)]);
    }
    cursor.endEditBlock();
    m_ranges.clear();
    // Also releases what the maker captured, such as the reader's runs and tables.
    m_make = nullptr;
}

void RtfLaterFormats::contentsChanged(const QTextDocument *document, int position, int removed, int added)
{
    const int cutEnd = position + removed;
    const int shift = added - removed;
    // Text inserted into a paragraph is typed in the format beside it.
    const bool insertion = removed == 0 && added > 0;
    const bool atParagraphStart = insertion && document->findBlock(position).position() == position;
    std::vector<Range> kept;
    kept.reserve(m_ranges.size() + 1);
    for (Range range : m_ranges) {
        const int end = range.start + range.length;
        // A range from 10 to 15 grows to 18 when 3 characters are inserted at 15. Inserted at 10,
        // they move it to 13, unless a paragraph starts there.
        if (insertion && (atParagraphStart ? range.start == position : range.start < position && position <= end)) {
            range.length += added;
            kept.push_back(range);
        } else if (end <= position) {
            kept.push_back(range);
        } else if (range.start >= cutEnd) {
            kept.push_back(Range{range.start + shift, range.length, range.format});
        } else {
            // The range meets the replaced text: what lies outside it stays.
            if (range.start < position)
                kept.push_back(Range{range.start, position - range.start, range.format});
            // If 4 characters at 12 are replaced by 1, a range from 10 to 20 becomes 10 to 12 and
            // 13 to 17.
            if (end > cutEnd)
                kept.push_back(Range{cutEnd + shift, end - cutEnd, range.format});
        }
    }
    m_ranges = std::move(kept);
}

} // namespace qv
