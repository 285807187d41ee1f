#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace qv {

// The bytes of one report and where its lines start, filled piece by piece as the
// file is read. Lines end at "\n"; a "\r" before it belongs to the line end. The text
// is kept as the file holds it (one byte per character in the ANSI code page) and a
// line is decoded only when it is shown, so a report takes little more memory than
// its size.
class ReportText
{
public:
    // Offsets are 32-bit: a report is read up to a bound far below 4 GiB.
    using Offset = quint32;

    ReportText() { clear(); }

    void clear();
    void reserve(qint64 bytes) { m_bytes.reserve(bytes); }
    // Adds the next piece of the file; a line end split between two pieces is found.
    void append(QByteArrayView piece);
    // Takes a whole text at once, without copying it.
    void assign(QByteArray bytes);

    // The lines: one more than the line ends, so a text that ends with a line end
    // has an empty last line (as a text box shows it).
    qsizetype lineCount() const { return m_starts.size(); }
    // A line without its line end.
    QByteArrayView lineBytes(qsizetype line) const;
    QString line(qsizetype line) const;
    // The length of the longest line, in bytes.
    qsizetype longestLine() const { return m_longest; }
    qint64 size() const { return m_bytes.size(); }

    // The lines joined by "\n", as a plain text box gives its text.
    QString toPlainText() const;
    // The text from (line, column) up to (line, column), lines joined by "\n".
    QString text(qsizetype fromLine, qsizetype fromColumn, qsizetype toLine, qsizetype toColumn) const;

private:
    // Notes the line starts in the bytes from `from` on.
    void indexFrom(qsizetype from);

    QByteArray m_bytes;
    QList<Offset> m_starts;
    qsizetype m_longest = 0;
};

} // namespace qv
