/*
 * Reduces the formats under a cursor to single values for display, or to "mixed" when they differ.
 * With no selection the cursor's own format is the answer; otherwise forEachFormat() feeds each
 * fragment that overlaps the selection to a callback that merges it into the result. Paragraph
 * alignment is merged in a separate walk over the blocks. The font and size queries use the same
 * walk but only record whether some fragment passed a test and some other failed it.
 */
#include "documents/selection_format.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <functional>

namespace qv {

namespace {

QFont effectiveFont(const QTextCharFormat &format, const QTextDocument *document)
{
    return format.font().resolve(document->defaultFont());
}

// A font sized in pixels has no positive point size and is reported as 12 points.
double pointsOf(const QFont &font)
{
    return font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
}

// Reduces an alignment to exactly one of four values, so that blocks can be compared with ==.
// Vertical flags are dropped, and an alignment with no horizontal flag counts as left.
Qt::Alignment horizontal(Qt::Alignment a)
{
    a &= Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    if (a & Qt::AlignRight)
        return Qt::AlignRight;
    if (a & Qt::AlignJustify)
        return Qt::AlignJustify;
    return Qt::AlignLeft;
}

// Calls `visit` with every character format that covers part of the selection.
void forEachFormat(const QTextCursor &cursor, const std::function<void(const QTextCharFormat &)> &visit)
{
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const QTextDocument *document = cursor.document();
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            // The selection is the half-open range from start to end. With a selection from 10 to
            // 12, a fragment covering 5 to 10 and one starting at 12 are both skipped.
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end)
                continue;
            visit(fragment.charFormat());
        }
    }
}

// Folds one more value into a result that is empty when values differ. An empty result alone could
// mean "nothing yet" or "mixed", so `seen` tells them apart. For the fonts A, B, A it holds A, is
// reset by B, and stays empty at the second A because only a held value is compared.
template<typename T>
void merge(std::optional<T> &into, bool &seen, const T &value)
{
    if (!seen) {
        into = value;
        seen = true;
    } else if (into && *into != value) {
        into.reset();
    }
}

// Folds one more flag into the state. Once it is Mixed it equals neither Yes nor No, so it stays
// Mixed whatever follows. While `seen` is false the current state is ignored, so the initial No
// does not count as a value.
TriState mergeFlag(TriState current, bool seen, bool value)
{
    const TriState v = value ? TriState::Yes : TriState::No;
    if (!seen)
        return v;
    return current == v ? current : TriState::Mixed;
}

} // namespace

SelectionFormats selectionFormats(const QTextCursor &cursor)
{
    SelectionFormats result;
    // A null cursor (the box is between two documents) has no formats.
    const QTextDocument *document = cursor.isNull() ? nullptr : cursor.document();
    // The untouched result reads as No for the three flags and no value for font, size and
    // alignment.
    if (!document)
        return result;
    if (!cursor.hasSelection()) {
        const QFont font = effectiveFont(cursor.charFormat(), document);
        result.bold = font.bold() ? TriState::Yes : TriState::No;
        result.italic = font.italic() ? TriState::Yes : TriState::No;
        result.underline = font.underline() ? TriState::Yes : TriState::No;
        result.fontName = font.family();
        result.fontSize = pointsOf(font);
        result.alignment = horizontal(cursor.blockFormat().alignment());
        return result;
    }
    bool seen = false;
    bool nameSeen = false;
    bool sizeSeen = false;
    forEachFormat(cursor, [&](const QTextCharFormat &format) {
        const QFont font = effectiveFont(format, document);
        result.bold = mergeFlag(result.bold, seen, font.bold());
        result.italic = mergeFlag(result.italic, seen, font.italic());
        result.underline = mergeFlag(result.underline, seen, font.underline());
        // Set only after the three flags are merged, since they share it and must all treat this
        // format as the first. merge() sets its own flag, hence one each for name and size.
        seen = true;
        merge(result.fontName, nameSeen, font.family());
        merge(result.fontSize, sizeSeen, pointsOf(font));
    });
    if (!seen) {
        // Only paragraph ends selected: the format at the selection's start.
        QTextCursor at(cursor);
        // Moving the copy without keeping the anchor drops its selection, so the nested call takes
        // the branch for a bare caret and goes no deeper.
        at.setPosition(cursor.selectionStart());
        return selectionFormats(at);
    }
    bool alignSeen = false;
    const int end = cursor.selectionEnd();
    // Unlike the walk over the characters, this includes a block that starts exactly at the end:
    // with a first paragraph of length 6 and a selection from 0 to 6, the second paragraph's
    // alignment is merged too.
    for (QTextBlock block = document->findBlock(cursor.selectionStart()); block.isValid() && block.position() <= end;
         block = block.next()) {
        merge(result.alignment, alignSeen, horizontal(block.blockFormat().alignment()));
        // This block contains the end of the selection, so no later one can belong to it.
        if (block.position() + block.length() > end)
            break;
    }
    return result;
}

namespace {

// Runs the test on the font of each selected format and notes both outcomes. Only passes give Yes,
// only failures give No, and both give Mixed. A selection that covers no fragment sets neither
// flag and gives No, as does a null cursor.
TriState selectionHas(const QTextCursor &cursor, const std::function<bool(const QFont &)> &test)
{
    const QTextDocument *document = cursor.isNull() ? nullptr : cursor.document();
    if (!document)
        return TriState::No;
    if (!cursor.hasSelection())
        return test(effectiveFont(cursor.charFormat(), document)) ? TriState::Yes : TriState::No;
    bool yes = false;
    bool no = false;
    forEachFormat(cursor, [&](const QTextCharFormat &format) {
        (test(effectiveFont(format, document)) ? yes : no) = true;
    });
    if (yes && no)
        return TriState::Mixed;
    return yes ? TriState::Yes : TriState::No;
}

} // namespace

TriState selectionHasFont(const QTextCursor &cursor, const QString &family)
{
    return selectionHas(cursor, [&family](const QFont &font) { return font.family() == family; });
}

TriState selectionHasSize(const QTextCursor &cursor, double points)
{
    // Sizes are floating-point numbers, so they are compared with a small relative tolerance
    // instead of ==.
    return selectionHas(cursor, [points](const QFont &font) { return qFuzzyCompare(pointsOf(font), points); });
}

} // namespace qv
