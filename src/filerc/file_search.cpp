#include "filerc/file_search.h"

#include "filerc/byte_searcher.h"
#include "filerc/file_probe.h"
#include "filerc/filerc_text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qv {

namespace {

constexpr qint32 MaxFileNumber = 511;
constexpr qsizetype DefaultBlockSize = 256 * 1024;
// The first read of a search is small and the reads grow from there: a search that is
// repeated for every match (N=, a column test) mostly finds its match close by.
constexpr qsizetype FirstBlockSize = 4 * 1024;
constexpr int DefaultEventIntervalMs = 50;

struct SearchFile
{
    int fd = -1;
    std::vector<char> buffer; // reused by every read of this file
};

std::map<qint32, SearchFile> &openFiles()
{
    static std::map<qint32, SearchFile> files;
    return files;
}

qsizetype g_blockSize = DefaultBlockSize;
std::atomic<bool> g_stopRequested{false};
int g_eventIntervalMs = DefaultEventIntervalMs;

SearchFile *lookup(qint32 fileNumber)
{
    auto it = openFiles().find(fileNumber);
    return it == openFiles().end() ? nullptr : &it->second;
}

qint64 lengthOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return -1;
    return st.st_size;
}

// Reads up to `length` bytes at the 0-based offset; the count read, or -1.
qint64 readAt(int fd, char *into, qint64 offset, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, into + done, size_t(length - done), off_t(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// Lets the window keep painting (and a stop button be clicked) during a long search.
void letEventsRun()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    if (timer.elapsed() < g_eventIntervalMs)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    timer.restart();
}

// Lets pending events run, then finds the file of the number again: an event handler
// may have stopped the search or closed the file, so a search asks before every block.
// Nothing when the search goes on with `file`; otherwise what the search returns
// (SearchStopped, or -1 for a file that was closed).
std::optional<qint64> resume(qint32 fileNumber, SearchFile *&file)
{
    letEventsRun();
    const bool stopped = g_stopRequested.load(std::memory_order_relaxed);
    file = lookup(fileNumber);
    if (stopped)
        return SearchStopped;
    if (!file)
        return -1;
    return std::nullopt;
}

// The first block a search reads and the largest it grows to; either holds at least
// the `m` bytes of the text, so that a match fits in one block.
qint64 firstBlockSize(qint64 m)
{
    return qMax<qint64>(qMin<qint64>(FirstBlockSize, g_blockSize), qMax<qint64>(m, 1));
}
qint64 maxBlockSize(qint64 m)
{
    return qMax<qint64>(g_blockSize, qMax<qint64>(m, 1));
}

char *blockBuffer(SearchFile &file, qint64 length)
{
    if (qint64(file.buffer.size()) < length)
        file.buffer.resize(size_t(length));
    return file.buffer.data();
}

} // namespace

qint32 OpenSearchFile(const QString &mode, qint32 fileNumber, const QString &path)
{
    if (mode != u"R" && mode != u"W") {
        auto it = openFiles().find(fileNumber);
        if (it != openFiles().end()) {
            ::close(it->second.fd);
            openFiles().erase(it);
        }
        return 0;
    }
    if (fileNumber == 0) {
        for (qint32 n = 1; n <= MaxFileNumber; ++n) {
            if (!lookup(n)) {
                fileNumber = n;
                break;
            }
        }
    }
    if (fileNumber < 1 || fileNumber > MaxFileNumber || lookup(fileNumber) || path.isEmpty()
        || FileProbe::isMalformedName(path))
        return -1;

    // Non-blocking, so that a named pipe given as the path is refused below instead of
    // waiting for a writer; reads of a regular file are not affected.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (mode == u"W" && !FileProbe::probeExclusiveUse(fd))) {
        ::close(fd);
        return -1;
    }
    // Logs are read front to back far more often than not: a larger read-ahead helps when
    // the file is not in the page cache yet.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    openFiles()[fileNumber].fd = fd;
    return fileNumber;
}

qint64 SearchFileForward(qint32 fileNumber, const QString &text, bool useUpperCase, qint64 start, qint64 limit)
{
    SearchFile *file = lookup(fileNumber);
    if (!file)
        return -1;
    bool encodable = true;
    const QByteArray needle = toFileBytes(text, &encodable);
    const qint64 m = text.size(); // one byte per character in the code page
    const qint64 length = lengthOf(file->fd);
    if (length < 0)
        return -1;
    qint64 end = length;
    if (limit != 0 && limit < length)
        end = limit;
    if (start < 1 || start > end || end < 1 || end - start + 1 < m)
        return -1;
    if (!encodable)
        return 0; // the file's bytes cannot spell a character the code page lacks

    const ByteSearcher searcher(needle, useUpperCase ? &upperByteTable() : nullptr);
    const qint64 maxBlock = maxBlockSize(m);
    qint64 block = firstBlockSize(m);
    qint64 readPos = start;
    for (;;) {
        if (const auto answer = resume(fileNumber, file))
            return *answer;
        qint64 chunk = qMin(block, end - readPos + 1);
        bool last = readPos + chunk - 1 >= end;
        char *data = blockBuffer(*file, chunk);
        const qint64 got = readAt(file->fd, data, readPos - 1, chunk);
        if (got < 0)
            return -1;
        if (got < chunk) { // the file shrank while it was read
            chunk = got;
            last = true;
        }
        const qsizetype hit = searcher.findFirst(data, chunk);
        if (hit >= 0)
            return readPos + hit;
        if (last)
            return 0;
        readPos += chunk - m + 1; // overlap so that a match across the boundary is found
        block = qMin(block * 2, maxBlock);
    }
}

qint64 SearchFileBackward(qint32 fileNumber, const QString &text, bool useUpperCase, qint64 &start, qint64 limit)
{
    SearchFile *file = lookup(fileNumber);
    if (!file)
        return -1;
    const qint64 length = lengthOf(file->fd);
    if (length < 0)
        return -1;
    if (start == -1)
        start = length;
    bool encodable = true;
    const QByteArray needle = toFileBytes(text, &encodable);
    const qint64 m = text.size();
    const qint64 lower = (limit != 0 && limit > 1) ? limit : 1;
    if (start < 1 || lower > start || start - lower + 1 < m)
        return -1;
    // Nothing lies beyond the end of the file.
    qint64 high = qMin(start, length);
    if (high - lower + 1 < m || !encodable)
        return 0;

    const ByteSearcher searcher(needle, useUpperCase ? &upperByteTable() : nullptr);
    const qint64 maxBlock = maxBlockSize(m);
    qint64 block = firstBlockSize(m);
    for (;;) {
        if (const auto answer = resume(fileNumber, file))
            return *answer;
        const qint64 low = qMax(lower, high - block + 1);
        const bool last = low == lower;
        qint64 chunk = high - low + 1;
        char *data = blockBuffer(*file, chunk);
        const qint64 got = readAt(file->fd, data, low - 1, chunk);
        if (got < 0)
            return -1;
        chunk = got; // a shrunken file leaves only what is still there
        const qsizetype hit = searcher.findLast(data, chunk);
        if (hit >= 0)
            return low + hit;
        if (last)
            return 0;
        high = low + m - 2; // overlap so that a match across the boundary is found
        block = qMin(block * 2, maxBlock);
    }
}

qint64 MatchColumn(qint32 fileNumber, qint64 position, qint32 lookBack)
{
    if (position < 1)
        return 0;
    if (position == 1)
        return 1;
    SearchFile *file = lookup(fileNumber);
    if (!file)
        return 0;
    const qint64 wanted = qMin<qint64>(qMax<qint32>(lookBack, 0), position - 1);
    char *data = blockBuffer(*file, qMax<qint64>(wanted, 1));
    const qint64 got = readAt(file->fd, data, position - 1 - wanted, wanted);
    if (got < 0)
        return 0;
    const void *lineFeed = memrchr(data, '\n', size_t(got));
    if (lineFeed) {
        const qint64 p = static_cast<const char *>(lineFeed) - data + 1;
        return got - p + 1;
    }
    return got < lookBack ? position : 0;
}

qint32 InStrRevAt(qint32 start, const QString &text, const QString &find)
{
    if (start < 1 || start > text.size())
        return 0;
    if (find.isEmpty())
        return start;
    const qsizetype from = qsizetype(start) - find.size();
    if (from < 0)
        return 0;
    return qint32(text.lastIndexOf(find, from) + 1);
}

qint64 searchFileLength(qint32 fileNumber)
{
    SearchFile *file = lookup(fileNumber);
    return file ? lengthOf(file->fd) : -1;
}

std::optional<QByteArray> readSearchFile(qint32 fileNumber, qint64 position, qint64 length)
{
    SearchFile *file = lookup(fileNumber);
    if (!file || position < 1 || length < 0)
        return std::nullopt;
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    if (readAt(file->fd, bytes.data(), position - 1, length) != length)
        return std::nullopt;
    return bytes;
}

void setSearchBlockSize(qsizetype bytes)
{
    g_blockSize = bytes > 0 ? bytes : DefaultBlockSize;
}

qsizetype searchBlockSize()
{
    return g_blockSize;
}

void requestFileRcStop()
{
    g_stopRequested.store(true, std::memory_order_relaxed);
}

void setSearchEventInterval(int milliseconds)
{
    g_eventIntervalMs = milliseconds >= 0 ? milliseconds : DefaultEventIntervalMs;
}

void clearFileRcStopRequest()
{
    g_stopRequested.store(false, std::memory_order_relaxed);
}

bool fileRcStopRequested()
{
    return g_stopRequested.load(std::memory_order_relaxed);
}

} // namespace qv
