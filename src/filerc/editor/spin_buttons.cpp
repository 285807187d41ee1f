/*
 * Places two small arrow buttons beside a line edit and lets them count its number up and down.
 * The number is held only in the box's text: a click reads the text, steps it and writes it back,
 * so whatever was typed in between counts.
 */
#include "filerc/editor/spin_buttons.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

SpinButtons::SpinButtons(QLineEdit *buddy, QWidget *parent)
    : QWidget(parent)
    , m_buddy(buddy)
{
    setObjectName(QStringLiteral("UpDown1"));
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton *button : {m_up, m_down}) {
        button->setAutoRepeat(true);
        // Without focus of their own, the buttons leave the text cursor in the box when clicked.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(16, 11);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

// At 9999 a step up changes nothing; from text such as "abc" it gives 1.
void SpinButtons::stepBy(int steps)
{
    bool ok = false;
    int value = m_buddy->text().toInt(&ok);
    if (!ok)
        value = 0;
    value = std::clamp(value + steps, Minimum, Maximum);
    m_buddy->setText(QString::number(value));
}

QWidget *withSpinButtons(QLineEdit *box, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    box->setParent(row);
    layout->addWidget(box, 1);
    layout->addWidget(new SpinButtons(box, row));
    return row;
}

} // namespace qv
