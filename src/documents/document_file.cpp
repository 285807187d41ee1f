/*
 * Reads and writes whole document files and decides from the extension whether a path is rich
 * text. Reading reports its outcome in the returned DocumentBytes, while writing throws QvError.
 * Both refuse anything that is not a regular file.
 */
#include "documents/document_file.h"

#include "core/common_helpers.h"
#include "core/qv_error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString notRegularText()
{
    return QStringLiteral("The path does not name a regular file.");
}

} // namespace

bool isRichTextPath(const QString &path)
{
    return GetExtensionUpper(path) == QLatin1String("RTF");
}

// The result starts out as Failed, so the early returns only need to fill in the reason; the
// status changes just for TooBig and Ok.
DocumentBytes readDocumentBytes(const QString &path, qint64 limit)
{
    DocumentBytes result;
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, so that opening a named pipe does not wait for a writer; the
    // type is checked on the opened file itself.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.error = systemError(errno);
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        result.error = notRegularText();
        return result;
    }
    result.size = qint64(st.st_size);
    if (result.size > limit) {
        ::close(fd);
        result.status = DocumentBytes::Status::TooBig;
        return result;
    }
    QFile file;
    // Once this succeeds the QFile owns the descriptor and closes it; when it fails, the
    // descriptor is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        result.error = file.errorString();
        return result;
    }
    // The file may have grown since it was measured: never read past the limit.
    result.bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        result.bytes.clear();
        return result;
    }
    // The one byte asked for beyond the limit shows that the file is too long. The size is raised
    // to what was read, so that it does not stay at the smaller length measured earlier.
    if (result.bytes.size() > limit) {
        result.size = qMax<qint64>(result.size, result.bytes.size());
        result.bytes.clear();
        result.status = DocumentBytes::Status::TooBig;
        return result;
    }
    result.status = DocumentBytes::Status::Ok;
    return result;
}

void writeDocumentBytes(const QString &path, const QByteArray &bytes)
{
    struct stat st {};
    // A path that does not exist yet passes, since stat fails for it.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        throw QvError(notRegularText());
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw QvError(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // Copied first because cancelWriting() sets an error text of its own.
        const QString why = file.errorString();
        file.cancelWriting();
        throw QvError(why);
    }
    if (!file.commit())
        throw QvError(file.errorString());
}

} // namespace qv
