/*
 * Raises a line edit's maximum length before a longer text is set, and lets a textChanged handler
 * restore the typing limit once the text fits again.
 */
#include "desktop/whole_text_box.h"

#include <QLineEdit>

namespace qv {

void limitTyping(QLineEdit *box, int limit)
{
    box->setMaxLength(limit);
    QObject::connect(box, &QLineEdit::textChanged, box, [box, limit](const QString &text) {
        if (box->maxLength() > limit && text.size() <= limit)
            box->setMaxLength(limit);
    });
}

void setWholeText(QLineEdit *box, const QString &text)
{
    if (text.size() > box->maxLength())
        box->setMaxLength(int(text.size()));
    box->setText(text);
}

} // namespace qv
