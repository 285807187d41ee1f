/*
 * Finds the display line that holds a character position, as a line number and the position where
 * that line starts. One overload adds up the lines of the paragraphs before it, from their layouts
 * where those are usable and from forced breaks otherwise. The other, for boxes without wrapping,
 * ignores layouts and takes the sum from ParagraphLineCounts. That cache stays right only if
 * forgetFrom is called after each text change.
 */
#include "documents/display_line.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace qv {

namespace {

// The paragraph's layout when it holds lines for the paragraph's present text.
const QTextLayout *laidOut(const QTextBlock &block)
{
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return nullptr;
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    // Lines left from before an edit that was not laid out again do not count.
    if (last.textStart() + last.textLength() > block.length())
        return nullptr;
    return layout;
}

// A paragraph with two line separators counts as 3 lines, an empty one as 1.
int forcedLines(const QTextBlock &block)
{
    return 1 + int(block.text().count(QChar(QChar::LineSeparator)));
}

int lineCount(const QTextBlock &block)
{
    if (const QTextLayout *layout = laidOut(block))
        return layout->lineCount();
    return forcedLines(block);
}

// The line of `offset` within `block` by its forced breaks, added to `result`.
void addForcedLine(const QTextBlock &block, int offset, DisplayLine &result)
{
    const QString text = block.text();
    int start = 0;
    // Only separators before `offset` count. With a separator at index 2, offset 2 is still on the
    // first line, while offset 3 is on the next one, whose start is 3.
    for (int i = 0; i < offset && i < text.size(); ++i) {
        if (text.at(i) == QChar::LineSeparator) {
            ++result.number;
            start = i + 1;
        }
    }
    result.start = block.position() + start;
}

// The paragraph holding `position`, which is first brought inside the document.
QTextBlock blockAt(const QTextDocument *document, int &position)
{
    if (!document)
        return {};
    // The last valid position is one below the character count, which includes the final paragraph
    // end.
    position = qBound(0, position, document->characterCount() - 1);
    return document->findBlock(position);
}

} // namespace

DisplayLine displayLineAt(const QTextDocument *document, int position)
{
    DisplayLine result;
    const QTextBlock target = blockAt(document, position);
    if (!target.isValid())
        return result;
    for (QTextBlock block = document->begin(); block.isValid() && block != target; block = block.next())
        result.number += lineCount(block);

    const int offset = position - target.position();
    if (const QTextLayout *layout = laidOut(target)) {
        // If the layout has no line for this offset, the count by forced breaks below takes over.
        const QTextLine line = layout->lineForTextPosition(offset);
        if (line.isValid()) {
            result.number += line.lineNumber();
            result.start = target.position() + line.textStart();
            return result;
        }
    }
    addForcedLine(target, offset, result);
    return result;
}

// Entry i of m_before holds the lines before paragraph i, so paragraphs of 1, 3 and 1 lines give
// 0, 1, 4. Missing entries are added from the last remembered paragraph onwards, each from the one
// before it.
int ParagraphLineCounts::linesBefore(const QTextBlock &block)
{
    const int number = block.blockNumber();
    if (number < 0)
        return 0;
    if (size_t(number) >= m_before.size()) {
        const QTextDocument *document = block.document();
        QTextBlock at = document->findBlockByNumber(int(m_before.size()) - 1);
        while (at.isValid() && at.blockNumber() < number) {
            m_before.push_back(m_before.back() + forcedLines(at));
            at = at.next();
        }
    }
    return size_t(number) < m_before.size() ? m_before[size_t(number)] : m_before.back();
}

// Keeps entries 0 to `blockNumber`; the changed paragraph's own entry stays valid because it
// counts only what lies before it. With 5 entries and paragraph 2 changed, 3 remain. Entry 0 is
// never dropped, as linesBefore needs a last entry to build on.
void ParagraphLineCounts::forgetFrom(int blockNumber)
{
    // What lies before the changed paragraph stays as counted.
    m_before.resize(size_t(qBound(1, blockNumber + 1, int(m_before.size()))));
}

DisplayLine displayLineAt(const QTextDocument *document, int position, ParagraphLineCounts &counts)
{
    DisplayLine result;
    const QTextBlock target = blockAt(document, position);
    if (!target.isValid())
        return result;
    result.number = counts.linesBefore(target);
    addForcedLine(target, position - target.position(), result);
    return result;
}

} // namespace qv
