#pragma once

#include <QLineEdit>

namespace qv {

// A text box that takes the digits 0-9 only. The filter works on whatever reaches the
// box, typed, pasted or dropped: other characters are dropped and the digits kept.
class DigitsBox : public QLineEdit
{
    Q_OBJECT
public:
    DigitsBox(int maxLength, QWidget *parent = nullptr);
};

// Limits what the user types or pastes into a box to `maxLength` characters. Text set
// from code (a task file's value) is kept whole, as the boxes have always done.
void LimitTypedLength(QLineEdit *box, int maxLength);
// Sets a box's text from code past its input filter, as a stored value stands.
void SetStoredText(QLineEdit *box, const QString &text);

} // namespace qv
