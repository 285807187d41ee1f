#pragma once

class QPrinter;
class QTextDocument;

namespace qv {

// Prints the whole document on `printer`, page by page with its own fonts and
// paragraph formats, inside the given distances from the paper edges (twips). The
// text is wrapped anew to the width between the margins; a page ends where the
// next line no longer fits, with no header, footer or page number. The document
// itself is not touched (a copy is laid out). Returns false when the job could not
// be started or was aborted; what was spooled is then discarded.
bool PrintRichText(const QTextDocument *document, QPrinter *printer, int leftMargin, int topMargin,
                   int rightMargin, int bottomMargin);

} // namespace qv
