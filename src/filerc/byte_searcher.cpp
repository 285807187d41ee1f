#include "filerc/byte_searcher.h"

#include <cstring>
#include <string.h>

namespace qv {

namespace {

// Rough frequency of a byte in log and text files: higher = more common.
int commonness(unsigned char b, bool foldedData)
{
    if (foldedData && b >= 'A' && b <= 'Z')
        b = static_cast<unsigned char>(b - 'A' + 'a');
    static const char order[] = "etaoinsrhldcumfpgwybvkxjqz"; // most common first
    if (b == ' ')
        return 255;
    if (b >= 'a' && b <= 'z')
        return 240 - int(std::strchr(order, b) - order);
    if (b >= '0' && b <= '9')
        return 200;
    if (b == '\n' || b == '\r' || b == '\t' || b == '.' || b == ',' || b == ':' || b == '-' || b == '/'
        || b == '_' || b == '=' || b == '"' || b == '(' || b == ')' || b == '[' || b == ']')
        return 180;
    if (b >= 'A' && b <= 'Z')
        return 150 - int(std::strchr(order, b - 'A' + 'a') - order);
    if (b >= 0x20 && b < 0x7f)
        return 100;
    return 20;
}

// Verified candidates allowed before the rare byte counts as common in this data.
bool tooManyCandidates(qsizetype candidates, qsizetype scanned)
{
    return candidates > 32 && candidates * 32 > scanned;
}

} // namespace

ByteSearcher::ByteSearcher(const QByteArray &needle, bool foldedData)
    : m_needle(needle)
{
    const qsizetype m = m_needle.size();
    const auto *p = reinterpret_cast<const unsigned char *>(m_needle.constData());
    int best = 1000;
    for (qsizetype i = 0; i < m; ++i) {
        const int c = commonness(p[i], foldedData);
        if (c < best) {
            best = c;
            m_rare = i;
        }
    }
    m_rareByte = m > 0 ? p[m_rare] : 0;

    m_forwardSkip.fill(m);
    m_backwardSkip.fill(m);
    for (qsizetype i = 0; i + 1 < m; ++i)
        m_forwardSkip[p[i]] = m - 1 - i;
    for (qsizetype i = m - 1; i >= 1; --i)
        m_backwardSkip[p[i]] = i;
}

qsizetype ByteSearcher::findFirst(const char *data, qsizetype n) const
{
    const qsizetype m = m_needle.size();
    if (m == 0)
        return 0;
    if (n < m)
        return -1;
    if (m == 1) {
        const void *hit = std::memchr(data, m_rareByte, size_t(n));
        return hit ? static_cast<const char *>(hit) - data : -1;
    }
    const char *needle = m_needle.constData();
    const char *p = data + m_rare;
    const char *end = data + (n - m + m_rare) + 1; // one past the last possible rare-byte place
    qsizetype candidates = 0;
    while (p < end) {
        const void *hit = std::memchr(p, m_rareByte, size_t(end - p));
        if (!hit)
            return -1;
        const char *h = static_cast<const char *>(hit);
        const qsizetype start = (h - data) - m_rare;
        if (std::memcmp(data + start, needle, size_t(m)) == 0)
            return start;
        p = h + 1;
        if (tooManyCandidates(++candidates, p - data))
            return horspoolFirst(data, n, start + 1);
    }
    return -1;
}

qsizetype ByteSearcher::findLast(const char *data, qsizetype n) const
{
    const qsizetype m = m_needle.size();
    if (m == 0)
        return n > 0 ? n - 1 : -1; // an empty text "ends" at the last byte looked at
    if (n < m)
        return -1;
    if (m == 1) {
        const void *hit = memrchr(data, m_rareByte, size_t(n));
        return hit ? static_cast<const char *>(hit) - data : -1;
    }
    const char *needle = m_needle.constData();
    const char *low = data + m_rare;
    const char *high = data + (n - m + m_rare) + 1;
    qsizetype candidates = 0;
    while (high > low) {
        const void *hit = memrchr(low, m_rareByte, size_t(high - low));
        if (!hit)
            return -1;
        const char *h = static_cast<const char *>(hit);
        const qsizetype start = (h - data) - m_rare;
        if (std::memcmp(data + start, needle, size_t(m)) == 0)
            return start;
        high = h;
        if (tooManyCandidates(++candidates, (data + n) - high))
            return start > 0 ? horspoolLast(data, start - 1) : -1;
    }
    return -1;
}

qsizetype ByteSearcher::horspoolFirst(const char *data, qsizetype n, qsizetype from) const
{
    const qsizetype m = m_needle.size();
    const auto *d = reinterpret_cast<const unsigned char *>(data);
    const auto *needle = reinterpret_cast<const unsigned char *>(m_needle.constData());
    const unsigned char lastByte = needle[m - 1];
    for (qsizetype i = from; i <= n - m;) {
        const unsigned char c = d[i + m - 1];
        if (c == lastByte && std::memcmp(d + i, needle, size_t(m - 1)) == 0)
            return i;
        i += m_forwardSkip[c];
    }
    return -1;
}

qsizetype ByteSearcher::horspoolLast(const char *data, qsizetype from) const
{
    const qsizetype m = m_needle.size();
    const auto *d = reinterpret_cast<const unsigned char *>(data);
    const auto *needle = reinterpret_cast<const unsigned char *>(m_needle.constData());
    for (qsizetype i = from; i >= 0;) {
        const unsigned char c = d[i];
        if (c == needle[0] && std::memcmp(d + i + 1, needle + 1, size_t(m - 1)) == 0)
            return i;
        i -= m_backwardSkip[c];
    }
    return -1;
}

} // namespace qv
