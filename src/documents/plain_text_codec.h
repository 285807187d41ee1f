#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// How a plain-text document was stored, so that saving writes it back the same way.
// A document that was not read from a plain-text file (a new one, or one read as
// RTF) is written in the ANSI code page with CR LF line ends.
struct PlainTextForm
{
    bool utf8 = false; // else the program's ANSI code page
    bool crlf = true;
    bool bom = false; // a UTF-8 byte-order mark led the file
};

struct PlainText
{
    QString text; // lines separated by "\n"
    PlainTextForm form;
};

// Bytes that are valid UTF-8 are read as UTF-8; anything else in the ANSI code page.
// CR LF and lone CR line ends become "\n"; the form remembers CR LF.
PlainText decodePlainText(const QByteArray &bytes);

// The text in the form it was read in. Throws QvError when the ANSI page cannot
// hold a character (nothing is replaced silently).
QByteArray encodePlainText(const QString &text, const PlainTextForm &form);

} // namespace qv
