#pragma once

#include <QByteArrayView>
#include <QString>

namespace qv {

// The Windows code page an RTF font charset (\fcharsetN) stands for; 0 when the
// charset names none (the document's own page applies).
int rtfCharsetCodePage(int charset);

// Decodes bytes of a Windows code page (1252, 1251, 932, ...). Unknown pages are
// read as windows-1252; bytes a page does not define keep their own number.
QString decodeCodePage(int codePage, QByteArrayView bytes);

// How many single-byte pages have a codec kept for the rest of the process: only
// pages that exist are kept, so a document naming many numbers cannot grow it.
int cachedCodePageCount();

} // namespace qv
