#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// Collects strings and joins them once, at the end, so that building a large text
// (a whole task file) never copies what was already collected.
class QVStringBuilder
{
public:
    QVStringBuilder() = default;

    // The delimiter AppendElementWithDefDelim doubles inside an element; empty by default.
    QString DefaultDelimiter() const { return m_defaultDelimiter; }
    void setDefaultDelimiter(const QString &delimiter) { m_defaultDelimiter = delimiter; }

    // Every element in order, as a copy the caller owns.
    QStringList Items() const { return m_elements; }

    void AppendElement(const QString &newStr);
    // Appends with every occurrence of DefaultDelimiter doubled, so that a reader in
    // doubled-delimiter mode gives the element back whole.
    void AppendElementWithDefDelim(const QString &newStr);

    // False (and no change) when elementId is not an element.
    bool UpdateElement(qint32 elementId, const QString &newElementStr);
    // "" when elementId is not an element.
    QString GetElement(qint32 elementId) const;
    // False when there is no element to remove.
    bool removeLastElement();

    qint32 Elements() const { return qint32(m_elements.size()); }

    QString toString() const;
    QString toDelimitedString(const QString &Delimiter) const;

    void Reset() { m_elements.clear(); }

    // Room for `count` elements ahead of a known amount of appends.
    void reserve(qsizetype count) { m_elements.reserve(count); }

private:
    QString m_defaultDelimiter;
    QStringList m_elements;
};

} // namespace qv
