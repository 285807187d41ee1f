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

} // namespace qv
