#include "task_editor/digits_box.h"

#include "task_editor/task_codec.h"

#include <QKeyEvent>
#include <QValidator>

#include <algorithm>

namespace qv {

namespace {

// Limits an edit of a box to the room its maximum length leaves, as a length-limited
// edit control does: a character typed into a full box is refused, a pasted text is
// cut to what fits at the caret, and the rest of the box stays as it was. The filter
// (digits only, say) applies to the inserted text alone, not to what the box held.
class TypedEditValidator : public QValidator
{
public:
    TypedEditValidator(QLineEdit *box, int maxLength, bool digitsOnly)
        : QValidator(box)
        , m_max(maxLength)
        , m_digitsOnly(digitsOnly)
        , m_previous(box->text())
    {
        // Every change, also one made past the validator, is the base of the next edit.
        QObject::connect(box, &QLineEdit::textChanged, this, [this](const QString &text) { m_previous = text; });
    }

    State validate(QString &input, int &pos) const override
    {
        const QString &old = m_previous;
        if (input == old)
            return Acceptable;
        // The edit replaced old[p, old.size() - s) by input[p, input.size() - s): the
        // text behind the caret is the old text's end when the caret sits after the
        // insertion, as it does after typing and pasting.
        const qsizetype inLen = input.size();
        const qsizetype oldLen = old.size();
        qsizetype s = inLen - std::clamp<qsizetype>(pos, 0, inLen);
        if (s > oldLen || QStringView(input).right(s) != QStringView(old).right(s)) {
            s = 0;
            while (s < std::min(inLen, oldLen) && input.at(inLen - 1 - s) == old.at(oldLen - 1 - s))
                ++s;
        }
        qsizetype p = 0;
        while (p < inLen - s && p < oldLen - s && input.at(p) == old.at(p))
            ++p;
        QString inserted = input.mid(p, inLen - s - p);
        if (m_digitsOnly)
            inserted = DigitsOnly(inserted, int(inserted.size()));
        const qsizetype room = std::max<qsizetype>(0, m_max - (p + s));
        if (inserted.size() > room)
            inserted.truncate(room);
        input = old.left(p) + inserted + old.right(s);
        pos = int(p + inserted.size());
        return Acceptable;
    }

private:
    int m_max;
    bool m_digitsOnly;
    QString m_previous;
};

// The key filter proper: a typed character that the box would not take (no digit in
// a digits box, or no room left) is discarded before it reaches the box, so the box
// does not change and reports no change. Keys without a printable character (backspace,
// delete, arrows, the clipboard shortcuts) pass.
class TypedKeyFilter : public QObject
{
public:
    TypedKeyFilter(QLineEdit *box, int maxLength, bool digitsOnly)
        : QObject(box)
        , m_box(box)
        , m_max(maxLength)
        , m_digitsOnly(digitsOnly)
    {
        box->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_box || event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (text.isEmpty() || !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); }))
            return false;
        if (m_digitsOnly && !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return true;
        return m_box->text().size() - m_box->selectedText().size() >= m_max;
    }

private:
    QLineEdit *m_box;
    int m_max;
    bool m_digitsOnly;
};

} // namespace

void LimitTypedLength(QLineEdit *box, int maxLength)
{
    box->setValidator(new TypedEditValidator(box, maxLength, false));
    new TypedKeyFilter(box, maxLength, false);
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
    setValidator(new TypedEditValidator(this, maxLength, true));
    new TypedKeyFilter(this, maxLength, true);
}

} // namespace qv
