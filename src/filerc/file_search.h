#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace qv {

// The file helpers of the FileRC evaluator. Files are known by a file number as
// OpenSearchFile hands it out; positions are 1-based byte positions and 64-bit wide.
// A search reads the file in blocks with pread into one buffer per open file, so its
// memory does not grow with the file, and a file that shrinks while it is read ends the
// search at its new end. Results do not depend on the block size.

// A search result that means "stopped on request" (see requestFileRcStop()).
inline constexpr qint64 SearchStopped = -9;

// Mode "R" opens the path for reading, "W" for reading after making sure that nothing
// else has the file open (exclusive use, as a write open would demand). File number 0
// takes a free number. Any other mode closes the given number and returns 0.
// Returns the file number, or -1 on any failure.
qint32 OpenSearchFile(const QString &mode, qint32 fileNumber, const QString &path);

// First occurrence at or after start whose last byte is at or before the end (the
// file length, or the limit when it is not 0 and lies below it). 0 when none, -1 when
// the range is invalid, SearchStopped when a stop was requested.
qint64 SearchFileForward(qint32 fileNumber, const QString &text, bool useUpperCase, qint64 start,
                         qint64 limit);

// Last occurrence that ends at or before start and begins at or after the limit (when
// it is not 0 and above 1). A start of -1 means the end of the file and is replaced by
// the file length. 0 when none, -1 when the range is invalid, SearchStopped on request.
qint64 SearchFileBackward(qint32 fileNumber, const QString &text, bool useUpperCase, qint64 &start,
                          qint64 limit);

// 1-based column of the match within its line, found by looking back at most
// lookBack bytes for a line feed; 0 when unknown.
qint64 MatchColumn(qint32 fileNumber, qint64 position, qint32 lookBack);

// The greatest 1-based position at which find occurs in text and ends at or before
// start, case-sensitive; 0 when none or when start lies outside the text.
qint32 InStrRevAt(qint32 start, const QString &text, const QString &find);

// Length of an open file; -1 when the number is not open.
qint64 searchFileLength(qint32 fileNumber);
// `length` bytes from the 1-based position; nullopt when they cannot all be read.
std::optional<QByteArray> readSearchFile(qint32 fileNumber, qint64 position, qint64 length);

// Bytes read per block (tests use tiny blocks; never below the search text's length).
void setSearchBlockSize(qsizetype bytes);
qsizetype searchBlockSize();

// A long search lets pending events run now and then; an event handler can ask it to
// stop, and every running or following search then returns SearchStopped until the
// request is cleared (CheckFileRcText clears it when a run starts).
void requestFileRcStop();
// How often a long search lets pending events run: every `milliseconds` (default 50),
// 0 after every block.
void setSearchEventInterval(int milliseconds);
void clearFileRcStopRequest();
bool fileRcStopRequested();

} // namespace qv
