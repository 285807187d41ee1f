#pragma once

#include <QString>

class QLineEdit;

namespace qv {

// A box's length limits what the user types, not what the program gives it: a stored
// value may be longer and stays whole (QLineEdit::setText would cut it at the limit,
// and a later OK would write the cut value back). A longer text raises the limit as far
// as it needs; typing adds nothing then until the text is back within the design limit,
// which then applies again.
void limitTyping(QLineEdit *box, int limit);
void setWholeText(QLineEdit *box, const QString &text);

} // namespace qv
