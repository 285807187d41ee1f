#pragma once

#include <QByteArray>

#include <array>

namespace qv {

// Finds a byte string in a memory block, first or last occurrence. The scan is led
// by memchr / memrchr on the needle byte that is rarest in ordinary text; when that
// byte turns out to be common in the data, it switches to a Horspool scan.
class ByteSearcher
{
public:
    // `foldedData`: the data will have been upper-cased, so upper-case letters are as
    // common in it as letters in general.
    explicit ByteSearcher(const QByteArray &needle, bool foldedData = false);

    qsizetype size() const { return m_needle.size(); }

    // Start of the first / last occurrence within data[0, n), or -1.
    qsizetype findFirst(const char *data, qsizetype n) const;
    qsizetype findLast(const char *data, qsizetype n) const;

private:
    qsizetype horspoolFirst(const char *data, qsizetype n, qsizetype from) const;
    qsizetype horspoolLast(const char *data, qsizetype from) const;

    QByteArray m_needle;
    qsizetype m_rare = 0;
    unsigned char m_rareByte = 0;
    std::array<qsizetype, 256> m_forwardSkip{};
    std::array<qsizetype, 256> m_backwardSkip{};
};

} // namespace qv
