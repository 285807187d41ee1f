#pragma once

#include <QString>

namespace qv {

class QVStringReader;

// The enciphered form of a task file, used for tasks that carry an edit password:
//
//   <?xml version="1.0"?>
//   <quorvanefile version="1.1" encrypted="yes">
//   begin marker (40 characters of the key material)
//   random line (40 characters, never read back)
//   one EncryptText line per 40 characters of the plain task text
//   end marker (40 characters of the key material)
//   </quorvanefile>
//
// Lines are joined with CR LF. The markers come from KeyMaterial, so a site that
// replaces its key file must give the workstation and the server the same one.

// The enciphered file text for the complete plain task-file text (no CR LF after the
// last line; the task-file writer adds the final one as for every task file).
// Throws QvError (the code page's message) when the text holds a character the ANSI
// code page cannot hold; the task-file writer reports it like any other save error.
QString EncryptTaskText(const QString &plainText);

// Unwraps the text held by `reader` when it is an enciphered task file: returns true
// and the reader then holds the plain task text from its first character. Otherwise
// (a plain file, or a damaged or foreign enciphered one) returns false and the reader
// holds its text unchanged, positioned at its first character. Never throws, never
// shows a message. The reader's SkipDoubleDelimiters setting is left as it was.
bool DecryptTaskReader(QVStringReader &reader);

// `length` random characters: each has the code r mod 256 of a number r drawn from
// 0 to 10000; with `printable` a code below 32 is raised by 32 so that the line holds
// no control characters (and never a CR or LF). Codes map to characters through the
// ANSI code page.
QString MakeRandomLine(int length, bool printable);

// The fixed lines of the wrapper, for the reader's own checks and for tests.
QString TaskWrapperXmlDeclaration();   // <?xml version="1.0"?>
QString TaskWrapperRootStartTag();     // <quorvanefile version="1.1" encrypted="yes">
QString TaskWrapperRootEndTag();       // </quorvanefile>

} // namespace qv
