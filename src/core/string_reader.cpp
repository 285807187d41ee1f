/*
 * Cuts a text into pieces by moving one position over it. Reading and skipping forward both take
 * their bounds from pieceBounds, which searches with findDelimiter, and push the old position on
 * the history; stepping back pops it.
 */
#include "core/string_reader.h"

namespace qv {

QVStringReader::QVStringReader()
    : m_delimiter(QStringLiteral("\r\n"))
{
}

QVStringReader::QVStringReader(const QString &text)
    : m_text(text)
    , m_delimiter(QStringLiteral("\r\n"))
{
}

void QVStringReader::setToString(const QString &text)
{
    m_text = text;
    ResetPosition();
}

void QVStringReader::ResetPosition()
{
    m_pos = 0;
    // The saved positions belong to the pass being abandoned, or to the old text.
    m_history.clear();
}

void QVStringReader::setDelimiter(const QString &delimiter)
{
    // findDelimiter takes the first character, so the delimiter must never become empty.
    if (!delimiter.isEmpty())
        m_delimiter = delimiter;
}

qsizetype QVStringReader::findDelimiter(qsizetype from) const
{
    // Look for the delimiter's first character with the vectorised single-character
    // search and compare the rest in place; much faster than a general substring search.
    const QStringView text(m_text);
    const QChar first = m_delimiter.front();
    const QStringView rest = QStringView(m_delimiter).mid(1);
    const qsizetype dlen = m_delimiter.size();
    while (from < text.size()) {
        const qsizetype i = text.indexOf(first, from);
        // A hit too near the end rules out later ones too.
        if (i < 0 || i + dlen > text.size())
            return -1;
        if (rest.isEmpty() || text.mid(i + 1, rest.size()) == rest)
            return i;
        from = i + 1;
    }
    return -1;
}

void QVStringReader::pieceBounds(qsizetype &end, qsizetype &next) const
{
    const qsizetype dlen = m_delimiter.size();
    qsizetype from = m_pos;
    for (;;) {
        const qsizetype i = findDelimiter(from);
        if (i < 0) {
            // The last piece needs no delimiter; next at the text's size makes IsEOF true.
            end = next = m_text.size();
            return;
        }
        if (m_skipDouble && QStringView(m_text).mid(i + dlen).startsWith(m_delimiter)) {
            // With ",", "a,,b,c" gives i = 1, then from = 3 and a hit at 4: end = 4, next = 5.
            from = i + 2 * dlen; // a doubled delimiter belongs to the piece
            continue;
        }
        end = i;
        next = i + dlen;
        return;
    }
}

QStringView QVStringReader::readNextView()
{
    // An empty piece looks the same as the end here; IsEOF tells them apart.
    if (IsEOF())
        return {};
    qsizetype end = 0;
    qsizetype next = 0;
    pieceBounds(end, next);
    const QStringView piece = QStringView(m_text).mid(m_pos, end - m_pos);
    m_history.push_back(m_pos);
    m_pos = next;
    if (!m_skipDouble)
        return piece;
    m_unescaped = piece.toString();
    m_unescaped.replace(m_delimiter + m_delimiter, m_delimiter);
    return m_unescaped;
}

QString QVStringReader::ReadNextLine()
{
    return readNextView().toString();
}

void QVStringReader::SkipOneForward()
{
    if (IsEOF())
        return;
    qsizetype end = 0;
    qsizetype next = 0;
    pieceBounds(end, next);
    m_history.push_back(m_pos);
    m_pos = next;
}

void QVStringReader::SkipOneBack()
{
    if (m_history.empty()) {
        m_pos = 0;
        return;
    }
    m_pos = m_history.back();
    m_history.pop_back();
}

} // namespace qv
