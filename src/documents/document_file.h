#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// Documents longer than this (5 x 1024 x 1024 bytes) are not opened.
inline constexpr qint64 DocumentSizeLimit = 5242880;

// A document is rich text exactly when the text after the last "." of its path,
// upper-cased, is "RTF"; the same rule chooses the format for reading and writing.
bool isRichTextPath(const QString &path);

struct DocumentBytes
{
    enum class Status { Ok, TooBig, Failed };
    Status status = Status::Failed;
    QByteArray bytes;
    qint64 size = 0; // the file's length (for the "too big" message)
    QString error;   // the reason of a failure
};

// Reads a document file. Only regular files are read (a named pipe or a device
// would block or never end); reading stops one byte past `limit`.
DocumentBytes readDocumentBytes(const QString &path, qint64 limit = DocumentSizeLimit);

// Replaces the file's content through a temporary file that is renamed over it, so
// that a failed write keeps the old file; where the folder is not writable but the
// file is, the file is written in place. Refuses a path that exists and is not a
// regular file. Throws QvError with the reason.
void writeDocumentBytes(const QString &path, const QByteArray &bytes);

} // namespace qv
