/*
 * Elements stay separate in a list, addressed from 0, and become one text only when a join is
 * asked for; the delimiter of that join is independent of the default delimiter.
 */
#include "core/string_builder.h"

namespace qv {

void QVStringBuilder::AppendElement(const QString &newStr)
{
    m_elements.append(newStr);
}

void QVStringBuilder::AppendElementWithDefDelim(const QString &newStr)
{
    // Every string contains the empty string, so an empty delimiter is ruled out first.
    if (m_defaultDelimiter.isEmpty() || !newStr.contains(m_defaultDelimiter)) {
        m_elements.append(newStr);
        return;
    }
    QString doubled = newStr;
    // With "," as delimiter, "a,b" is stored as "a,,b".
    doubled.replace(m_defaultDelimiter, m_defaultDelimiter + m_defaultDelimiter);
    m_elements.append(doubled);
}

bool QVStringBuilder::UpdateElement(qint32 elementId, const QString &newElementStr)
{
    if (elementId < 0 || elementId >= m_elements.size())
        return false;
    // Stored as given: a delimiter inside is not doubled here.
    m_elements[elementId] = newElementStr;
    return true;
}

QString QVStringBuilder::GetElement(qint32 elementId) const
{
    if (elementId < 0 || elementId >= m_elements.size())
        return {};
    return m_elements.at(elementId);
}

bool QVStringBuilder::removeLastElement()
{
    if (m_elements.isEmpty())
        return false;
    m_elements.removeLast();
    return true;
}

QString QVStringBuilder::toString() const
{
    return m_elements.join(QString());
}

QString QVStringBuilder::toDelimitedString(const QString &Delimiter) const
{
    // QStringList::join sizes the result once: one pass, no quadratic growth.
    return m_elements.join(Delimiter);
}

} // namespace qv
