#pragma once

#include <QChar>
#include <QProxyStyle>

namespace qv {

// Lets a password box show a character of the program's choosing: the style answers the
// password-character hint with it and leaves everything else to the application style.
class PasswordCharStyle : public QProxyStyle
{
    Q_OBJECT

public:
    explicit PasswordCharStyle(QChar character, QObject *parent = nullptr);

    QChar character() const { return m_character; }
    void setCharacter(QChar character) { m_character = character; }

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

private:
    QChar m_character;
};

} // namespace qv
