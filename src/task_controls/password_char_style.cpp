/*
 * Answers the password-character hint with a settable character and passes other hints to the
 * proxied style.
 */
#include "task_controls/password_char_style.h"

namespace qv {

PasswordCharStyle::PasswordCharStyle(QChar character, QObject *parent)
    : QProxyStyle()
    , m_character(character)
{
    // The QProxyStyle constructors take a base style, not a parent, so ownership is set here.
    setParent(parent);
}

int PasswordCharStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                 QStyleHintReturn *returnData) const
{
    if (hint == SH_LineEdit_PasswordCharacter)
        return m_character.unicode();
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace qv
