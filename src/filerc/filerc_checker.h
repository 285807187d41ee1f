#pragma once

#include "filerc/filerc_command.h"

#include <QString>

namespace qv {

// Cuts FileRC text into lines (CR LF), follows the prefixes "->", "-<", "+>", "+<",
// parses every line into fileRcCommand() and, in the run modes, evaluates it.
// Returns the messages (or evaluation outputs) of all lines joined; empty = all valid.
QString CheckFileRcText(FileRcMode mode, const QString &text);

// Parses the parameters of one line; returns the line's message, the evaluator's
// output in the run modes, or an empty text.
QString ParseFileRcLine(FileRcMode mode, const QString &parameters, qint32 lineNumber, bool after,
                        bool forward);

// The parameter that begins at the 1-based position (letter and "=" included), one of
// the failure codes "-1".."-4", or an empty text when the line ends.
QString ExtractParamValue(qint32 position, const QString &text);

// Fills paramTokens(); returns the number of tokens, or -1 (empty list, bad number,
// bad operator), -2 (missing quote), -3 (more than 7 tokens).
qint32 TokenizeParamList(const QString &text);

// The number of a text (empty = 0), or FileRcNoNumber. Separators "," and "." are
// accepted only when asked for; decimals are then rounded.
qint32 ParseFileRcNumber(const QString &text, bool allowSeparators);

// The text with every double quote doubled.
QString DoubleQuotes(const QString &text);

// Helpers over paramTokens() entries.
int paramTokenType(qint32 index);
QString paramTokenText(qint32 index);

} // namespace qv
