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

int lineCount(const QTextBlock &block)
{
    if (const QTextLayout *layout = laidOut(block))
        return layout->lineCount();
    return 1 + int(block.text().count(QChar(QChar::LineSeparator)));
}

} // namespace

DisplayLine displayLineAt(const QTextDocument *document, int position)
{
    DisplayLine result;
    if (!document)
        return result;
    position = qBound(0, position, document->characterCount() - 1);
    const QTextBlock target = document->findBlock(position);
    if (!target.isValid())
        return result;
    for (QTextBlock block = document->begin(); block.isValid() && block != target; block = block.next())
        result.number += lineCount(block);

    const int offset = position - target.position();
    if (const QTextLayout *layout = laidOut(target)) {
        const QTextLine line = layout->lineForTextPosition(offset);
        if (line.isValid()) {
            result.number += line.lineNumber();
            result.start = target.position() + line.textStart();
            return result;
        }
    }
    const QString text = target.text();
    int start = 0;
    for (int i = 0; i < offset && i < text.size(); ++i) {
        if (text.at(i) == QChar::LineSeparator) {
            ++result.number;
            start = i + 1;
        }
    }
    result.start = target.position() + start;
    return result;
}

} // namespace qv
