#pragma once

#include <QString>
#include <exception>

namespace qv {

// The failure a routine throws internally; its public boundary catches it and
// turns it into the message and result the caller expects.
class QvError : public std::exception
{
public:
    explicit QvError(QString description, int number = 0)
        : m_description(std::move(description))
        , m_number(number)
        , m_utf8(m_description.toUtf8())
    {
    }

    // The text shown after a routine's fixed message ("Err.Description").
    const QString &description() const noexcept { return m_description; }
    // A numeric code where one matters (system error codes, for instance); 0 otherwise.
    int number() const noexcept { return m_number; }

    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    int m_number;
    QByteArray m_utf8;
};

} // namespace qv
