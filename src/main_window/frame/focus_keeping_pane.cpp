#include "main_window/frame/focus_keeping_pane.h"

#include <QApplication>

namespace qv {

FocusKeepingPane::FocusKeepingPane(QWidget *parent)
    : QWidget(parent)
{
}

bool FocusKeepingPane::focusNextPrevChild(bool next)
{
    QWidget *focus = QApplication::focusWidget();
    // Only a focus widget that has just been hidden inside a pane still shown; a visible
    // one moves on by Tab as anywhere else.
    if (!focus || focus == this || !isAncestorOf(focus) || focus->isVisible() || !isVisible())
        return QWidget::focusNextPrevChild(next);

    // The nearest part of the pane still shown, and in it the next widget that takes
    // the focus; the part itself when it has none.
    QWidget *shown = focus->parentWidget();
    while (shown && shown != this && !shown->isVisible())
        shown = shown->parentWidget();
    if (!shown)
        shown = this;
    QWidget *target = shown;
    for (QWidget *w = next ? focus->nextInFocusChain() : focus->previousInFocusChain(); w && w != focus;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (w != shown && shown->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible()
            && w->isEnabled()) {
            target = w;
            break;
        }
    }
    target->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace qv
