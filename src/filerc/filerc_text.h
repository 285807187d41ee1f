#pragma once

#include <QByteArray>
#include <QString>

#include <array>

namespace qv {

// Leading and trailing blanks removed (blanks only, tabs stay).
QString trimBlanks(const QString &text);

// Upper case character by character, so that the length never changes (a search
// text's length decides where the value behind a match begins). A character keeps
// its own form when the code page cannot hold its upper case, just as foldUpper()
// leaves such a byte alone: a search text folded here meets the file's folded bytes.
QString upperSimple(const QString &text);

// The FileRC engine reads files as bytes of the program's ANSI code page: one byte
// is one character, positions are byte positions.
QByteArray toFileBytes(const QString &text, bool *ok = nullptr);
QString fromFileBytes(QByteArrayView bytes);

// Upper-case map of the code page's bytes: a byte whose character has a simple
// upper-case form the page can hold maps to that byte, every other byte to itself.
const std::array<unsigned char, 256> &upperByteTable();

// Folds `size` bytes in place with upperByteTable().
void foldUpper(char *data, qsizetype size);

} // namespace qv
