#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace qv {

// The up and down buttons beside a number box: each click steps the box's number by
// one within 0 to 9999 (a box that holds no number counts as 0).
class SpinButtons : public QWidget
{
    Q_OBJECT

public:
    SpinButtons(QLineEdit *buddy, QWidget *parent = nullptr);

    static constexpr int Minimum = 0;
    static constexpr int Maximum = 9999;

    void stepBy(int steps);

private:
    QLineEdit *m_buddy;
    QToolButton *m_up;
    QToolButton *m_down;
};

// A row holding `box` and its spin buttons, for placing into a layout.
QWidget *withSpinButtons(QLineEdit *box, QWidget *parent);

} // namespace qv
