/*
 * Holds a report as raw bytes plus the offset at which each line starts, so a line can be cut out
 * and decoded on demand. append and assign store bytes and hand the new part to indexFrom;
 * lineBytes cuts a line out by the offsets, and line, text and toPlainText decode what it returns.
 * clear leaves one start at 0, so an empty report still counts as one empty line.
 */
#include "main_window/job_monitor/report_text.h"

#include "platform/ansi_codec.h"

#include <cstring>

namespace qv {

void ReportText::clear()
{
    m_bytes.clear();
    m_starts.clear();
    m_starts.append(0);
    m_longest = 0;
}

void ReportText::append(QByteArrayView piece)
{
    const qsizetype base = m_bytes.size();
    m_bytes.append(piece.data(), piece.size());
    indexFrom(base);
}

void ReportText::assign(QByteArray bytes)
{
    clear();
    m_bytes = std::move(bytes);
    indexFrom(0);
}

// Needs a start already in m_starts, which clear provides. For "ab\r\ncd" the starts become 0 and
// 4 and the longest line is 2.
void ReportText::indexFrom(qsizetype from)
{
    const char *data = m_bytes.constData();
    const qsizetype end = m_bytes.size();
    const auto lengthUpTo = [data](qsizetype start, qsizetype stop) {
        return stop > start && data[stop - 1] == '\r' ? stop - start - 1 : stop - start;
    };
    while (from < end) {
        const void *hit = std::memchr(data + from, '\n', size_t(end - from));
        if (!hit)
            break;
        const qsizetype newline = static_cast<const char *>(hit) - data;
        m_longest = std::max(m_longest, lengthUpTo(m_starts.constLast(), newline));
        m_starts.append(Offset(newline + 1));
        from = newline + 1;
    }
    // The last line has no end yet; if a later piece continues it, it is measured again from the
    // same start.
    m_longest = std::max(m_longest, lengthUpTo(m_starts.constLast(), end));
}

QByteArrayView ReportText::lineBytes(qsizetype line) const
{
    if (line < 0 || line >= m_starts.size())
        return {};
    const qsizetype start = m_starts.at(line);
    // The next start less one is the position of the "\n"; the last line runs to the end of the
    // bytes.
    qsizetype end = line + 1 < m_starts.size() ? qsizetype(m_starts.at(line + 1)) - 1 : m_bytes.size();
    if (end > start && m_bytes.at(end - 1) == '\r')
        --end;
    return QByteArrayView(m_bytes.constData() + start, end - start);
}

QString ReportText::line(qsizetype line) const
{
    return AnsiCodec::instance().decode(lineBytes(line));
}

QString ReportText::toPlainText() const
{
    if (m_starts.isEmpty())
        return {};
    return text(0, 0, m_starts.size() - 1, lineBytes(m_starts.size() - 1).size());
}

QString ReportText::text(qsizetype fromLine, qsizetype fromColumn, qsizetype toLine, qsizetype toColumn) const
{
    QString out;
    for (qsizetype l = std::max<qsizetype>(fromLine, 0); l <= toLine && l < m_starts.size(); ++l) {
        const QByteArrayView bytes = lineBytes(l);
        const qsizetype first = l == fromLine ? std::clamp<qsizetype>(fromColumn, 0, bytes.size()) : 0;
        const qsizetype last = l == toLine ? std::clamp<qsizetype>(toColumn, first, bytes.size()) : bytes.size();
        out += AnsiCodec::instance().decode(bytes.sliced(first, last - first));
        if (l != toLine)
            out += u'\n';
    }
    return out;
}

} // namespace qv
