#pragma once

#include <QByteArray>

class QTextDocument;

namespace qv {

// Writes the document as Rich Text Format in the program's ANSI code page: the
// properties the reader keeps (fonts, sizes, bold, italic, underline,
// strike-through, colours, sub- and superscript, hidden text, alignment, indents
// and spacing). Characters the code
// page cannot hold are written as Unicode escapes. readRtf() of the result gives
// the same text with the same formats.
QByteArray writeRtf(const QTextDocument *document);

// True when writeRtf() would leave some of the document out: pictures and other
// objects, tables (a pasted one, say).
bool rtfLeavesContentOut(const QTextDocument *document);

} // namespace qv
