#pragma once

#include <vector>

class QTextBlock;
class QTextDocument;

namespace qv {

// A line of the box as the user sees it: a paragraph, each piece of it after a
// forced line break (U+2028, Shift+Enter or RTF \line), and with word wrap on each
// wrapped line.
struct DisplayLine
{
    int number = 0; // zero-based, from the start of the document
    int start = 0;  // character position of the line's first character
};

// The line holding the character position `position` (a position on a line's
// boundary belongs to the line it starts). Paragraphs that are laid out give their
// layout's lines; one not laid out yet counts its forced line breaks. The work is
// per paragraph before `position`, plus the characters of the paragraph holding
// it, so that it can run on every caret move of a long document.
DisplayLine displayLineAt(const QTextDocument *document, int position);

// The lines before each paragraph of a box that does not wrap, where a paragraph's
// lines follow from its text alone (one, and one more after each forced break).
// The counts are remembered up to the paragraphs asked for, so that a caret moving
// in a long document costs little; a change to the text forgets those from the
// changed paragraph on.
class ParagraphLineCounts
{
public:
    // Lines before `block`, counting the paragraphs not yet remembered.
    int linesBefore(const QTextBlock &block);
    // The text changed in paragraph `blockNumber` (or the document was replaced: 0).
    void forgetFrom(int blockNumber);

private:
    std::vector<int> m_before{0}; // lines before paragraph i
};

// As displayLineAt(), for a box that does not wrap, with remembered counts.
DisplayLine displayLineAt(const QTextDocument *document, int position, ParagraphLineCounts &counts);

} // namespace qv
