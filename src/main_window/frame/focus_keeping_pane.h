#pragma once

#include <QWidget>

namespace qv {

// A pane of the main window that lies over the child windows. When a page inside it
// is hidden while it holds the focus (a folder view showing a file instead of its list,
// the job list giving way to the folder view), Qt hands the focus to the next widget of
// the window's focus chain, which can be a text box of a child window lying under the
// pane: that child would wake up and switch the main window's view. The pane keeps such
// focus inside itself instead. Tab and the pane's own hiding work as usual.
class FocusKeepingPane : public QWidget
{
    Q_OBJECT
public:
    explicit FocusKeepingPane(QWidget *parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
};

} // namespace qv
