#include "task_editor/digits_box.h"

#include "task_editor/task_codec.h"

#include <QValidator>

namespace qv {

namespace {

// Typing goes through the same filter as pasting: a letter typed alone is dropped, a
// pasted "1a2" leaves "12".
class DigitsValidator : public QValidator
{
public:
    DigitsValidator(int maxLength, QObject *parent)
        : QValidator(parent)
        , m_max(maxLength)
    {
    }

    State validate(QString &input, int &pos) const override
    {
        const QString before = input.left(pos);
        input = DigitsOnly(input, m_max);
        pos = std::min<int>(int(DigitsOnly(before, m_max).size()), int(input.size()));
        return Acceptable;
    }

private:
    int m_max;
};

class LengthValidator : public QValidator
{
public:
    LengthValidator(int maxLength, QObject *parent)
        : QValidator(parent)
        , m_max(maxLength)
    {
    }

    State validate(QString &input, int &pos) const override
    {
        if (input.size() > m_max) {
            input.truncate(m_max);
            pos = std::min<int>(pos, m_max);
        }
        return Acceptable;
    }

private:
    int m_max;
};

} // namespace

void LimitTypedLength(QLineEdit *box, int maxLength)
{
    box->setValidator(new LengthValidator(maxLength, box));
}

void SetStoredText(QLineEdit *box, const QString &text)
{
    const QValidator *filter = box->validator();
    box->setValidator(nullptr);
    box->setText(text);
    box->setValidator(filter);
}

DigitsBox::DigitsBox(int maxLength, QWidget *parent)
    : QLineEdit(parent)
{
    // The filter cuts to the length after dropping what is no digit, so that a pasted
    // "12x345" keeps four digits as typing it would.
    setValidator(new DigitsValidator(maxLength, this));
}

} // namespace qv
