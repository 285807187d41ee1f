#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace qv {

// Hands out one whole text piece by piece up to a delimiter (CR LF unless changed).
// Positions count characters; the reader never reports errors.
class QVStringReader
{
public:
    QVStringReader();
    explicit QVStringReader(const QString &text);

    // Doubled-delimiter mode: a delimiter directly followed by another is part of the
    // piece (made single) instead of ending it.
    bool SkipDoubleDelimiters() const { return m_skipDouble; }
    void setSkipDoubleDelimiters(bool on) { m_skipDouble = on; }

    // The next piece; "" once the text is exhausted.
    QString ReadNextLine();
    // Like ReadNextLine without copying in plain mode: the view stays valid until the
    // reader's text changes or (doubled mode) the next read.
    QStringView readNextView();
    // Back to the start of the piece read last (position 1 when there is none).
    void SkipOneBack();
    void SkipOneForward();
    bool IsEOF() const { return m_pos >= m_text.size(); }

    const QString &toString() const { return m_text; }
    // Replaces the text and starts again from its first character.
    void setToString(const QString &text);
    void ResetPosition();

    QString Delimiter() const { return m_delimiter; }
    // An empty delimiter is ignored; the old one stays.
    void setDelimiter(const QString &delimiter);

    // 1-based position of the next read.
    qsizetype position() const { return m_pos + 1; }

private:
    qsizetype findDelimiter(qsizetype from) const;
    // Where the piece starting at m_pos ends and where the next one starts.
    void pieceBounds(qsizetype &end, qsizetype &next) const;

    QString m_text;
    QString m_delimiter;
    qsizetype m_pos = 0; // 0-based internally
    bool m_skipDouble = false;
    // Start of every piece passed so far, so that stepping back is exact and O(1)
    // whatever the delimiter looks like.
    std::vector<qsizetype> m_history;
    QString m_unescaped; // the last doubled-mode piece, for readNextView
};

} // namespace qv
