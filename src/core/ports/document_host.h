#pragma once

#include <QString>
#include <QtCore/qnamespace.h>

#include <optional>

class QPoint;

namespace qv {

// Yes, no, or "the selection mixes both" for one property of a text selection.
enum class TriState { No, Yes, Mixed };

// What a document window's selection handler hands to the main window's edit and
// format commands, tool buttons, font combos and status label. A property that is
// nullopt or Mixed had no single value in the selection: the control keeps its state.
struct DocumentCommandState
{
    bool hasSelection = false; // Cut, Copy, Delete, Uppercase, Lowercase
    bool myChange = false;     // File > Save
    bool revertable = false;   // File > Revert: the document has a file path
    TriState bold = TriState::No;
    TriState italic = TriState::No;
    TriState underline = TriState::No;
    std::optional<Qt::Alignment> alignment; // Left, Center or Right; nullopt when mixed
    std::optional<QString> fontName;
    std::optional<double> fontSize; // points
    QString caretText;              // "Ln 1, Col 1"
};

// What the document editor and the find dialog ask of the main window beyond
// MainWindowPort: its edit commands, the document tool bars and combos, the save
// routine and the find dialog's remembered texts. The main window installs itself
// with setInstance(); callers cope with instance() being null (no main window: the
// calls do nothing).
class DocumentHost
{
public:
    virtual ~DocumentHost() = default;

    // Apply the font-name and font-size combo texts to the active document's selection.
    virtual void ValCombo1() = 0;
    virtual void ValCombo2() = 0;

    // The Edit commands the document window forwards its Ctrl keys to.
    virtual void mnuEditSelAll_Click() = 0;
    virtual void mnuEditCopy_Click() = 0;
    virtual void mnuEditPaste_Click() = 0;
    virtual void mnuEditCut_Click() = 0;
    virtual void mnuEditUndo_Click() = 0;

    // Saves the active document window (Save As for a new one); false when nothing
    // was written.
    virtual bool SaveDocFile() = 0;

    // The "Wrap" button of the edit bar.
    virtual bool wrapPressed() const = 0;
    virtual void setWrapPressed(bool pressed) = 0;

    // File > Save follows the change flag.
    virtual void setFileSaveEnabled(bool enabled) = 0;
    // The selection handler's result: edit items, buttons, combos and status label.
    virtual void showDocumentSelection(const DocumentCommandState &state) = 0;
    // The caret position in the status label ("Ln 3, Col 1").
    virtual void setCaretText(const QString &text) = 0;
    // Selects the opened-files entry with that key.
    virtual void selectOpenedFileItem(const QString &key) = 0;
    // Pops up the Edit menu at a global position.
    virtual void popupEditMenu(const QPoint &globalPos) = 0;

    // The find dialog's last search and replacement texts.
    virtual QString LastFind() const = 0;
    virtual void setLastFind(const QString &text) = 0;
    virtual QString LastRep() const = 0;
    virtual void setLastRep(const QString &text) = 0;
    // Reopens the find dialog in the replace layout.
    virtual void FindToReplace() = 0;

    static DocumentHost *instance() { return slot(); }
    // Installs `host` (not owned); nullptr removes it.
    static void setInstance(DocumentHost *host) { slot() = host; }

private:
    static DocumentHost *&slot()
    {
        static DocumentHost *current = nullptr;
        return current;
    }
};

} // namespace qv
