/*
 * Helpers that forms call to set up and measure their Qt widgets: fonts, priority lists, column
 * headers, size limits, separator lines and password boxes. Most work only on the widget passed
 * in. The exception is the minimum size, where SetMinWindowSize and RemoveMinWindowSize share one
 * record for the whole process, so the two calls belong together as a pair. The functions that
 * measure in twips share a single conversion from the screen's dots per inch.
 */
#include "desktop/form_helpers.h"

#include "core/common_helpers.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QTreeView>
#include <QWidget>

#include <cmath>

namespace qv {

namespace {

struct MinSizeState
{
    // A QPointer turns null when the window is destroyed, so a new window that happens to get the
    // same address is not mistaken for the recorded one.
    QPointer<QWidget> window;
    QSize previous;
};

MinSizeState &minSizeState()
{
    static MinSizeState state;
    return state;
}

// A twip is 1/1440 inch, so 96 dots per inch give 15 twips per pixel and 120 give 12. Without a
// window, or with a resolution that is not positive, 96 is assumed.
double twipsPerPixel(const QWidget *window, bool vertical)
{
    int dpi = 0;
    if (window)
        dpi = vertical ? window->logicalDpiY() : window->logicalDpiX();
    if (dpi <= 0)
        dpi = 96;
    return 1440.0 / dpi;
}

} // namespace

void ApplyFormFont(QWidget *window)
{
    // This stands before the null check, so the character set is updated even when there is no
    // window to change.
    setDefaultCharset(qint16(GetDefaultCharset()));
    if (!window)
        return;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    // The list holds every widget before its children; going through it backwards
    // sets each child before its parent, so that a parent's new font stops at
    // children that have theirs already instead of being handed down the whole
    // tree below it once per parent. Every widget ends with the same font either way.
    for (auto it = widgets.crbegin(); it != widgets.crend(); ++it) {
        QWidget *w = *it;
        QFont font = w->font();
        font.setFamily(ProgramFontFamily);
        w->setFont(font);
    }
}

void AddPriorityLevels(QComboBox *combo, int classDigit, const QString &className)
{
    if (!combo)
        return;
    const QList<PriorityItem> items = PriorityLevels(classDigit, className);
    for (const PriorityItem &item : items)
        combo->addItem(item.text, item.key);
}

void FillPriorityCombo(QComboBox *combo, bool allowRealTime)
{
    if (!combo)
        return;
    combo->clear();
    const QList<PriorityItem> items = PriorityList(allowRealTime);
    for (const PriorityItem &item : items)
        combo->addItem(item.text, item.key);
    // If the list lacks the default key, the index is -1 and the combo is left with nothing
    // selected.
    combo->setCurrentIndex(findPriorityKey(combo, DefaultPriorityKey));
}

int findPriorityKey(const QComboBox *combo, const QString &key)
{
    // findData() searches the user-data role by default, the same role in which addItem() stored
    // the key.
    return combo ? combo->findData(key) : -1;
}

bool SetFlatColumnHeader(QTreeView *list)
{
    if (!list || !list->header())
        return true;
    QHeaderView *header = list->header();
    // The new state is derived from the header itself, so a second call undoes the first.
    header->setSectionsClickable(!header->sectionsClickable());
    header->viewport()->update();
    return true;
}

double twipsPerPixelX(const QWidget *window)
{
    return twipsPerPixel(window, false);
}

double twipsPerPixelY(const QWidget *window)
{
    return twipsPerPixel(window, true);
}

int GetNonClientSize(const QWidget *window, bool wantHeight)
{
    if (!window)
        return 0;
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    // A frame 8 pixels wide on the left and right makes a difference of 16, which is 240 twips at
    // 96 dots per inch.
    const int pixels = wantHeight ? outer.height() - inner.height() : outer.width() - inner.width();
    return int(std::lround(pixels * twipsPerPixel(window, wantHeight)));
}

void SetMinWindowSize(QWidget *window, int minWidth, int minHeight)
{
    if (!window)
        return;
    MinSizeState &state = minSizeState();
    // The old minimum is recorded only when the window changes. If a window with minimum 0 x 0 is
    // limited to 400 x 300 and then to 500 x 300, the record must stay 0 x 0; otherwise removal
    // would restore 400 x 300.
    if (state.window != window) {
        state.window = window;
        state.previous = window->minimumSize();
    }
    window->setMinimumSize(qMax(0, minWidth), qMax(0, minHeight));
}

void RemoveMinWindowSize(QWidget *window)
{
    MinSizeState &state = minSizeState();
    // A window other than the recorded one is left untouched, as there is no earlier minimum known
    // for it.
    if (!window || state.window != window)
        return;
    window->setMinimumSize(state.previous);
    // Clearing the record makes the next SetMinWindowSize read the window's minimum afresh.
    state.window.clear();
}

namespace {

// Wraps the normal style and changes one hint only, the code of the character that hides a
// password; the rest of the drawing stays with the underlying style.
class StarPasswordStyle final : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

QFrame *lineShape(QWidget *parent, const QString &name)
{
    auto *line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

void setStarPasswordBox(QLineEdit *box)
{
    // `box` must not be null. Each box gets a style object of its own, which ends with it.
    auto *starStyle = new StarPasswordStyle;
    starStyle->setParent(box); // the box does not own its style
    box->setStyle(starStyle);
    box->setEchoMode(QLineEdit::Password);
}

bool FocusWentToOwnChildWindow(const QWidget *control)
{
    // The cast succeeds only when the child window itself has the focus. If another control inside
    // it took the focus, or nothing has it, the result is false.
    const auto *frame = qobject_cast<const QMdiSubWindow *>(QApplication::focusWidget());
    return frame && control && frame->isAncestorOf(control);
}

} // namespace qv
