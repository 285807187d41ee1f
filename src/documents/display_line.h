#pragma once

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

} // namespace qv
