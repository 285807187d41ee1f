/*
 * Opens a path first and judges it afterwards: openRegular() takes kind and size from the
 * descriptor, not from the name. Both public functions start there and then differ in who owns the
 * descriptor. openRegularFile() hands it to a QFile, while readRegularFile() reads a bounded piece
 * and closes it before returning.
 */
#include "platform/regular_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

// A descriptor open for reading on a regular file, with the file's size; or -1 with
// why not (and the system's error number when the opening itself failed).
struct OpenedRegular
{
    int fd = -1;
    qint64 size = 0;
    OpenFailure failure = OpenFailure::None;
    int error = 0;
};

OpenedRegular openRegular(const QString &path)
{
    OpenedRegular opened;
    // O_NONBLOCK: opening a pipe must not wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        opened.error = errno;
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist either
        // and counts as missing.
        opened.failure = opened.error == ENOENT || opened.error == ENOTDIR ? OpenFailure::Missing : OpenFailure::Other;
        return opened;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // No error number is set here, which is why openRegularFile() supplies its own text for
        // this case.
        opened.failure = OpenFailure::NotRegular;
        return opened;
    }
    opened.fd = fd;
    opened.size = qint64(st.st_size);
    return opened;
}

} // namespace

std::unique_ptr<QFile> openRegularFile(const QString &path, OpenFailure *failure, QString *errorText)
{
    const auto fail = [&](OpenFailure why, const QString &text) {
        if (failure)
            *failure = why;
        if (errorText)
            *errorText = text;
        return std::unique_ptr<QFile>();
    };
    const OpenedRegular opened = openRegular(path);
    if (opened.failure == OpenFailure::NotRegular)
        return fail(OpenFailure::NotRegular, QStringLiteral("Not a regular file."));
    if (opened.fd < 0)
        return fail(opened.failure, qt_error_string(opened.error));
    const int fd = opened.fd;
    // The flag was only needed for the opening; the caller gets a descriptor in ordinary blocking
    // mode.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>(path);
    // Once this succeeds the QFile closes the descriptor; until then it belongs to this function,
    // which closes it on failure.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const QString text = file->errorString();
        ::close(fd);
        return fail(OpenFailure::Other, text);
    }
    if (failure)
        *failure = OpenFailure::None;
    return file;
}

std::optional<QByteArray> readRegularFile(const QString &path, qint64 offset, qint64 maxBytes, OpenFailure *failure)
{
    const auto fail = [&](OpenFailure why) {
        if (failure)
            *failure = why;
        return std::optional<QByteArray>();
    };
    const OpenedRegular opened = openRegular(path);
    if (opened.fd < 0)
        return fail(opened.failure);
    const int fd = opened.fd;
    // O_NONBLOCK has no effect on reading a regular file, so it stays set.
    const qint64 start = std::max<qint64>(offset, 0);
    // Limited by both the request and what lies after the start: with a size of 100, offset 80 and
    // maxBytes 50 give 20. An offset at or past the end gives 0, hence an empty array and not a
    // failure.
    const qint64 wanted = std::min(std::max<qint64>(maxBytes, 0), std::max<qint64>(opened.size - start, 0));
    QByteArray bytes(wanted, Qt::Uninitialized);
    qint64 done = 0;
    while (done < wanted) {
        // pread may deliver less than asked, so the loop goes on from `done`; a call interrupted
        // by a signal is repeated.
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(wanted - done), off_t(start + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return fail(OpenFailure::Other);
        }
        if (n == 0)
            break; // the file became shorter since it was measured
        done += n;
    }
    ::close(fd);
    // Drops the uninitialised tail when the file ended early.
    bytes.truncate(done);
    if (failure)
        *failure = OpenFailure::None;
    return bytes;
}

} // namespace qv
