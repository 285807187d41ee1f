#pragma once

#include <QString>

class QComboBox;
class QFrame;
class QLineEdit;
class QTreeView;
class QWidget;

namespace qv {

// The program font: sets DefaultCharset() from the user's ANSI code page, then gives the
// window and every widget in it the family "Tahoma" (size and style kept). Qt has no
// font character sets; the value is kept for the code that reads DefaultCharset().
inline const QString ProgramFontFamily = QStringLiteral("Tahoma");
void ApplyFormFont(QWidget *window);

// The priority combo of the task editor: the items of PriorityList() (text shown, key as
// the item data), the item "P22" selected. Clears the combo first.
void FillPriorityCombo(QComboBox *combo, bool allowRealTime);
// Appends the seven levels of one priority class.
void AddPriorityLevels(QComboBox *combo, int classDigit, const QString &className);
// The index of the item with `key`, -1 when there is none.
int findPriorityKey(const QComboBox *combo, const QString &key);

// Toggles the button look of a list's column header (clickable sections look like
// buttons; a header that had them becomes flat) and repaints it. Always true.
bool SetFlatColumnHeader(QTreeView *list);

// The height (wantHeight) or width of the window's frame in twips: outer size minus
// inner size, times the screen's twips per pixel, rounded.
int GetNonClientSize(const QWidget *window, bool wantHeight);

// Twips per pixel of the screen the window is on (15 at 96 dots per inch).
double twipsPerPixelX(const QWidget *window);
double twipsPerPixelY(const QWidget *window);

// Keeps the window from being sized below the given pixels; RemoveMinWindowSize puts
// back the minimum it had before. One such window per process (the main window).
void SetMinWindowSize(QWidget *window, int minWidth, int minHeight);
void RemoveMinWindowSize(QWidget *window);

// A plain horizontal line shape with that object name (the etched separators are
// VorLine and QVLine of separator_line.h and separator_line_drawn.h).
QFrame *lineShape(QWidget *parent, const QString &name);

// Makes `box` a password box that shows "*" for every character typed, whatever the
// platform's own password character is.
void setStarPasswordBox(QLineEdit *box);

// Whether the focus `control` has just lost went to the child window around it. A press
// on that window's title bar (its caption, its close box) gives the window the focus,
// which hands it straight back to the control: no move to another control, so the checks
// run on leaving a control stay quiet, and the close box asks its save question first.
bool FocusWentToOwnChildWindow(const QWidget *control);

} // namespace qv
