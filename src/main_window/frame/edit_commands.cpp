/*
 * Runs the Edit commands, the editor bars and the font combos, and shows the state of a document's
 * selection back on the same controls. A command looks up the view and the text box at the moment
 * it runs, so no child window is held between clicks; in the explorer view the clipboard commands
 * leave through a hook as menu captions. connectTo has to run first, because without its command
 * set showDocumentSelection and the button setters do nothing. The object also registers itself as
 * the current DocumentHost for as long as it lives.
 */
#include "main_window/frame/edit_commands.h"

#include "core/ports/child_windows.h"
#include "core/qv_error.h"
#include "core/settings_store.h"
#include "documents/frm_find.h"
#include "documents/rtb.h"
#include "documents/selection_format.h"
#include "main_window/frame/active_view.h"
#include "main_window/frame/child_window_manager.h"
#include "main_window/frame/command_state.h"
#include "main_window/frame/main_menus.h"
#include "main_window/frame/main_panes.h"
#include "desktop/clipboard_files.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>

namespace qv {

namespace {

// A paragraph indent step of the format bar: 500 twips.
constexpr double IndentStep = 500.0 / 15.0;

// A mixed state leaves the switch and comes back as an empty string, which is neither True nor
// False.
QString flagText(TriState state)
{
    switch (state) {
    case TriState::Yes: return QStringLiteral("True");
    case TriState::No: return QStringLiteral("False");
    case TriState::Mixed: break;
    }
    return {};
}

} // namespace

EditCommands::EditCommands(Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
{
    DocumentHost::setInstance(this);
}

EditCommands::~EditCommands()
{
    // The host is cleared only while it is still this object, so an older instance going away does
    // not unregister a newer one.
    if (DocumentHost::instance() == this)
        DocumentHost::setInstance(nullptr);
    // The pointer is null if the dialog is already gone, and deleting null does nothing.
    delete m_find.data();
}

void EditCommands::connectTo(const CommandSet &commands, const MainMenus &menus)
{
    // Only the addresses are kept, so both objects must live as long as this one uses them.
    m_commands = &commands;
    m_menus = &menus;
    // A name without an action is passed over here, unlike in CommandSet::setEnabled, which
    // throws.
    auto on = [this, &commands](const QString &name, auto slot) {
        if (QAction *a = commands.action(name))
            connect(a, &QAction::triggered, this, slot);
    };
    on(QStringLiteral("mnuEditUndo"), [this] { mnuEditUndo_Click(); });
    on(QStringLiteral("mnuEditCut"), [this] { mnuEditCut_Click(); });
    on(QStringLiteral("mnuEditCopy"), [this] { mnuEditCopy_Click(); });
    on(QStringLiteral("mnuEditPaste"), [this] { mnuEditPaste_Click(); });
    on(QStringLiteral("mnuEditClear"), [this] { mnuEditClear_Click(); });
    on(QStringLiteral("mnuEditSetFont"), [this] { mnuEditSetFont_Click(); });
    on(QStringLiteral("mnuEditSelAll"), [this] { mnuEditSelAll_Click(); });
    on(QStringLiteral("mnuEditFind"), [this] { mnuEditFind_Click(); });
    on(QStringLiteral("mnuEditReplace"), [this] { mnuEditReplace_Click(); });
    for (const char *key : {"New", "Cut", "Copy", "Paste", "Find", "Wrap"}) {
        const QString k = QLatin1String(key);
        // The lambda takes its own copy of the key, because the loop's string is gone when the
        // button is clicked. The action Toolbar1:Cut, for example, arrives as the key Cut.
        on(QStringLiteral("Toolbar1:") + k, [this, k] { Toolbar1_ButtonClick(k); });
    }
    for (const char *key :
         {"Bold", "Italic", "Underline", "Uppercase", "Lowercase", "Outdent", "Indent", "Left", "Center", "Right"}) {
        const QString k = QLatin1String(key);
        on(QStringLiteral("Toolbar2:") + k, [this, k] { Toolbar2_ButtonClick(k); });
    }
    if (MainPanes *panes = m_hooks.panes) {
        // Only choosing an item applies it; typing into a combo does nothing by itself.
        connect(panes->ImageCombo1, &QComboBox::activated, this, [this](int) { ValCombo1(); });
        connect(panes->ImageCombo2, &QComboBox::activated, this, [this](int) { ValCombo2(); });
    }
}

// Finds the box by its object name wherever the focus is inside the active child. The format bar
// and the combos need this, since choosing a font moves the focus to the combo.
QTextEdit *EditCommands::activeChildBox() const
{
    QWidget *form = m_hooks.children ? m_hooks.children->activeForm() : nullptr;
    if (!form)
        return nullptr;
    return qobject_cast<QTextEdit *>(form->findChild<QWidget *>(QStringLiteral("RichTXT")));
}

// Stricter than activeChildBox: the box must be the widget that has the focus within the child. A
// window remembers that widget while a menu or another window is active, so a menu command still
// finds it.
QTextEdit *EditCommands::activeRichTextBox() const
{
    QWidget *form = m_hooks.children ? m_hooks.children->activeForm() : nullptr;
    QWidget *focus = form ? form->focusWidget() : nullptr;
    if (!focus || focus->objectName() != QLatin1String("RichTXT"))
        return nullptr;
    return qobject_cast<QTextEdit *>(focus);
}

// ---- Edit menu ---------------------------------------------------------------------------

void EditCommands::mnuEditUndo_Click()
{
    // Without an activeView hook the view counts as the explorer, so Undo does nothing. The
    // commands below use the same default.
    const int view = m_hooks.activeView ? m_hooks.activeView() : avExplorer;
    if (view == avDocument || view == avTask)
        if (QTextEdit *box = activeRichTextBox())
            box->undo();
}

void EditCommands::mnuEditCut_Click()
{
    const int view = m_hooks.activeView ? m_hooks.activeView() : avExplorer;
    if (view == avExplorer) {
        // The receiver set up in createDocumentCommands compares the caption as exact text,
        // ampersand included, so a caption changed here must be changed there too.
        if (m_hooks.explorerCommand)
            m_hooks.explorerCommand(QStringLiteral("Cu&t"));
    } else if (view == avDocument || view == avTask) {
        if (QTextEdit *box = activeRichTextBox())
            box->cut();
    }
}

void EditCommands::mnuEditCopy_Click()
{
    const int view = m_hooks.activeView ? m_hooks.activeView() : avExplorer;
    if (view == avExplorer) {
        if (m_hooks.explorerCommand)
            m_hooks.explorerCommand(QStringLiteral("&Copy"));
    } else if (view == avDocument || view == avTask) {
        if (QTextEdit *box = activeRichTextBox())
            box->copy();
    }
}

void EditCommands::mnuEditPaste_Click()
{
    const int view = m_hooks.activeView ? m_hooks.activeView() : avExplorer;
    if (view == avExplorer) {
        if (m_hooks.explorerCommand)
            m_hooks.explorerCommand(QStringLiteral("&Paste"));
        return;
    }
    // A document takes the paste even when its box lacks the focus, but a task window must have
    // the box focused, as it has other fields. In the job monitor view the box stays null and
    // nothing is pasted.
    QTextEdit *box = nullptr;
    if (view == avDocument)
        box = activeChildBox();
    else if (view == avTask)
        box = activeRichTextBox();
    if (!box)
        return;
    // Copied files are pasted as their full names, one to a line.
    const QString files = GetClipboardFiles();
    // textCursor() returns a copy, yet its edits go into the box's document. Inserting replaces
    // the selected text, just as a paste does.
    if (!files.isEmpty())
        box->textCursor().insertText(files);
    else
        box->paste();
}

// There is no branch for the task view, so Delete does nothing there, while Cut and Copy act on a
// focused box.
void EditCommands::mnuEditClear_Click()
{
    const int view = m_hooks.activeView ? m_hooks.activeView() : avExplorer;
    if (view == avExplorer) {
        if (m_hooks.explorerCommand)
            m_hooks.explorerCommand(QStringLiteral("&Delete"));
    } else if (view == avDocument) {
        // The selected text goes without passing through the clipboard, and with no selection
        // nothing changes.
        if (QTextEdit *box = activeRichTextBox())
            box->textCursor().removeSelectedText();
    }
}

void EditCommands::mnuEditSelAll_Click()
{
    const int view = m_hooks.activeView ? m_hooks.activeView() : avExplorer;
    if (view == avExplorer) {
        if (m_hooks.explorerCommand)
            m_hooks.explorerCommand(QStringLiteral("Select &All"));
    } else if (view == avDocument || view == avTask) {
        if (QTextEdit *box = activeRichTextBox())
            box->selectAll();
    }
}

void EditCommands::mnuEditSetFont_Click()
{
    QTextEdit *box = activeRichTextBox();
    if (!box)
        return;
    // The document is only read here; what changes is the stored editor font.
    const SelectionFormats formats = selectionFormats(box->textCursor());
    const QString section = QStringLiteral("EditorSet");
    // A property the selection mixes is stored empty; the reader then keeps its own.
    SaveRegSetting(section, QStringLiteral("Font"), formats.fontName.value_or(QString()));
    SaveRegSetting(section, QStringLiteral("FontSize"),
                   formats.fontSize ? QString::number(*formats.fontSize) : QString());
    SaveRegSetting(section, QStringLiteral("Bold"), flagText(formats.bold));
    SaveRegSetting(section, QStringLiteral("Italic"), flagText(formats.italic));
    SaveRegSetting(section, QStringLiteral("Underline"), flagText(formats.underline));
}

// One dialog serves both layouts. It is created on first use, or again once the earlier one is
// gone, and the flag is true for Find and false for Replace.
void EditCommands::findShow(bool findLayout)
{
    if (!m_find)
        m_find = new frmFind(m_hooks.owner);
    m_find->FindShow(findLayout);
}

void EditCommands::mnuEditFind_Click()
{
    const int view = m_hooks.activeView ? m_hooks.activeView() : avExplorer;
    // The box is looked up only as a condition: the dialog does not open while another field of
    // the window has the focus.
    if ((view == avDocument || view == avTask) && activeRichTextBox())
        findShow(true);
}

void EditCommands::mnuEditReplace_Click()
{
    const int view = m_hooks.activeView ? m_hooks.activeView() : avExplorer;
    if ((view == avDocument || view == avTask) && activeRichTextBox())
        findShow(false);
}

void EditCommands::FindToReplace()
{
    if (m_find) {
        // Unloading discards the dialog's state; the new one starts afresh.
        m_find->hide();
        // Deleting later lets a call that came from one of the dialog's own slots return before
        // the object goes.
        m_find->deleteLater();
        // The old dialog exists until the event loop deletes it. Clearing the pointer now makes
        // findShow build a new one instead of showing the old one again.
        m_find = nullptr;
    }
    findShow(false);
}

// ---- combos and bars ----------------------------------------------------------------------

void EditCommands::ValCombo1()
{
    // A failing step (no box in the active child) leaves the rest to run.
    QWidget *form = m_hooks.children ? m_hooks.children->activeForm() : nullptr;
    if (!form)
        return;
    QTextEdit *box = activeChildBox();
    const QString name = m_hooks.panes ? m_hooks.panes->ImageCombo1->currentText() : QString();
    if (box && !name.isEmpty()) {
        QTextCharFormat format;
        format.setFontFamilies({name});
        // Merging changes the family alone and leaves size and style as they are. With no
        // selection, the format applies to the text typed next.
        box->mergeCurrentCharFormat(format);
    }
    // The focus returns from the combo to the child window even when no font was applied.
    form->setFocus();
}

void EditCommands::ValCombo2()
{
    QWidget *form = m_hooks.children ? m_hooks.children->activeForm() : nullptr;
    if (!form)
        return;
    QTextEdit *box = activeChildBox();
    bool ok = false;
    const double size = m_hooks.panes ? m_hooks.panes->ImageCombo2->currentText().trimmed().toDouble(&ok) : 0;
    // The text must be a plain number above 0 and up to 1638: "10.5" is applied, while "12pt", "0"
    // and "2000" are ignored and the box keeps its size.
    if (box && ok && size > 0 && size <= 1638) {
        QTextCharFormat format;
        format.setFontPointSize(size);
        box->mergeCurrentCharFormat(format);
    }
    form->setFocus();
}

void EditCommands::Toolbar1_ButtonClick(const QString &key)
{
    if (key == QLatin1String("New")) {
        if (m_hooks.newDocumentOrTask)
            m_hooks.newDocumentOrTask();
    } else if (key == QLatin1String("Cut")) {
        mnuEditCut_Click();
    } else if (key == QLatin1String("Copy")) {
        mnuEditCopy_Click();
    } else if (key == QLatin1String("Paste")) {
        mnuEditPaste_Click();
    } else if (key == QLatin1String("Find")) {
        mnuEditFind_Click();
    } else if (key == QLatin1String("Wrap")) {
        // A checkable action changes its state before it sends triggered, so wrapPressed() already
        // gives the new state. The active window itself must be an RTB; in a task window the
        // button does nothing.
        auto *rtb = qobject_cast<RTB *>(m_hooks.children ? m_hooks.children->activeForm() : nullptr);
        if (rtb)
            rtb->setDWrap(wrapPressed());
    }
}

void EditCommands::Toolbar2_ButtonClick(const QString &key)
{
    // The format bar works on the box of the active child even when another field there has the
    // focus.
    QTextEdit *box = activeChildBox();
    if (!box)
        return;
    QTextCursor cursor = box->textCursor();
    const SelectionFormats formats = selectionFormats(cursor);
    QTextCharFormat chars;
    // Tells the three character styles from the other keys, which are handled further down.
    bool charChange = true;
    // A style that is off becomes on; on or mixed becomes off.
    if (key == QLatin1String("Bold"))
        chars.setFontWeight(formats.bold == TriState::No ? QFont::Bold : QFont::Normal);
    else if (key == QLatin1String("Italic"))
        chars.setFontItalic(formats.italic == TriState::No);
    else if (key == QLatin1String("Underline"))
        chars.setFontUnderline(formats.underline == TriState::No);
    else
        charChange = false;
    if (charChange) {
        // The format holds just the one property set above, so making a partly italic selection
        // bold keeps its italics.
        box->mergeCurrentCharFormat(chars);
        afterFormat();
        return;
    }
    if (key == QLatin1String("Uppercase") || key == QLatin1String("Lowercase")) {
        if (!cursor.hasSelection())
            return;
        // The start is noted first, because insertText replaces the selection and leaves the
        // cursor behind the new text with nothing selected.
        const int start = cursor.selectionStart();
        const QString text = cursor.selectedText();
        const QString changed = key == QLatin1String("Uppercase") ? text.toUpper() : text.toLower();
        cursor.insertText(changed);
        cursor.setPosition(start);
        // The end comes from the changed text, as changing case can change the length. A selected
        // "straße" at position 10 has 6 characters and becomes "STRASSE" with 7, so 10 to 17 is
        // selected again.
        cursor.setPosition(start + int(changed.size()), QTextCursor::KeepAnchor);
        box->setTextCursor(cursor);
    } else if (key == QLatin1String("Outdent") || key == QLatin1String("Indent")) {
        // The step is 500 / 15, about 33.3. The margin is worked out from the paragraph the cursor
        // is in, and mergeBlockFormat then gives it to every selected paragraph, so differing
        // margins become equal.
        const double indent =
            cursor.blockFormat().leftMargin() + (key == QLatin1String("Indent") ? IndentStep : -IndentStep);
        // The tolerance lets through a rounding remainder just below zero, which qMax turns into
        // 0. From 33.3 one Outdent gives 0; the next would give -33.3 and ends here.
        if (indent < -0.001)
            return; // the box refuses a negative indent
        QTextBlockFormat block;
        block.setLeftMargin(qMax(0.0, indent));
        cursor.mergeBlockFormat(block);
    } else {
        Qt::Alignment alignment;
        if (key == QLatin1String("Left"))
            alignment = Qt::AlignLeft;
        else if (key == QLatin1String("Center"))
            alignment = Qt::AlignHCenter;
        else if (key == QLatin1String("Right"))
            alignment = Qt::AlignRight;
        else
            return;
        // Reached with one of the three known keys; any other key has returned above without a
        // change.
        box->setAlignment(alignment);
    }
    afterFormat();
}

// A format change leaves the selection where it was, so the window's selection handler is called
// directly. When the active window is not an RTB, nothing is called.
void EditCommands::afterFormat()
{
    if (auto *rtb = qobject_cast<RTB *>(m_hooks.children ? m_hooks.children->activeForm() : nullptr))
        rtb->RichTXT_SelChange();
}

// The saving is done by the function given to setSaveDocFile. Until one is set the answer is
// false, as for a save that did not happen.
bool EditCommands::SaveDocFile()
{
    return m_saveDocFile ? m_saveDocFile() : false;
}

// Reads as not pressed before connectTo has run or when the button is not registered.
bool EditCommands::wrapPressed() const
{
    QAction *wrap = m_commands ? m_commands->action(QStringLiteral("Toolbar1:Wrap")) : nullptr;
    return wrap && wrap->isChecked();
}

void EditCommands::setWrapPressed(bool pressed)
{
    // setChecked does not send triggered, so setting the button from code does not run
    // Toolbar1_ButtonClick in return.
    if (QAction *wrap = m_commands ? m_commands->action(QStringLiteral("Toolbar1:Wrap")) : nullptr)
        wrap->setChecked(pressed);
}

void EditCommands::setFileSaveEnabled(bool enabled)
{
    if (QAction *save = m_commands ? m_commands->action(QStringLiteral("mnuFileSave")) : nullptr)
        save->setEnabled(enabled);
}

void EditCommands::showDocumentSelection(const DocumentCommandState &state)
{
    if (!m_commands)
        return;
    auto enable = [this](const char *name, bool on) {
        if (QAction *a = m_commands->action(QLatin1String(name)))
            a->setEnabled(on);
    };
    // The bars are connected to triggered, which setChecked does not send. Showing a bold
    // selection therefore presses the button without formatting the text again.
    auto press = [this](const char *name, bool on) {
        if (QAction *a = m_commands->action(QLatin1String(name)))
            a->setChecked(on);
    };
    enable("mnuEditCut", state.hasSelection);
    enable("Toolbar1:Cut", state.hasSelection);
    enable("mnuEditCopy", state.hasSelection);
    enable("Toolbar1:Copy", state.hasSelection);
    // Paste stays on whatever the selection or the clipboard holds; only the commands that need
    // selected text follow hasSelection.
    enable("mnuEditPaste", true);
    enable("Toolbar1:Paste", true);
    enable("mnuEditClear", state.hasSelection);
    enable("mnuEditSelAll", true);
    enable("Toolbar2:Uppercase", state.hasSelection);
    enable("Toolbar2:Lowercase", state.hasSelection);
    enable("mnuFileSave", state.myChange);
    enable("Toolbar1:Save", true);
    enable("mnuFileReopen", state.revertable);
    // A property the selection mixes leaves its control as it was.
    if (state.bold != TriState::Mixed)
        press("Toolbar2:Bold", state.bold == TriState::Yes);
    if (state.italic != TriState::Mixed)
        press("Toolbar2:Italic", state.italic == TriState::Yes);
    if (state.underline != TriState::Mixed)
        press("Toolbar2:Underline", state.underline == TriState::Yes);
    // Without a value the buttons stay as they are. Justified text has no button of its own and is
    // shown as Left.
    if (state.alignment) {
        // The three alignment buttons are one group: pressing one releases the others.
        press("Toolbar2:Left", *state.alignment == Qt::AlignLeft || *state.alignment == Qt::AlignJustify);
        press("Toolbar2:Center", *state.alignment == Qt::AlignHCenter);
        press("Toolbar2:Right", *state.alignment == Qt::AlignRight);
    }
    if (MainPanes *panes = m_hooks.panes) {
        if (state.fontName) {
            // This match ignores case, so "arial" finds an item "Arial". Setting the index from
            // code does not send activated, so ValCombo1 does not run.
            const int index = panes->ImageCombo1->findText(*state.fontName, Qt::MatchFixedString);
            if (index >= 0)
                panes->ImageCombo1->setCurrentIndex(index);
            else
                // A font this system lacks is still the selection's font: showing
                // another would apply that one on the next ValCombo1.
                panes->ImageCombo1->setEditText(*state.fontName);
        }
        // The size is written as text, so a size missing from the combo's list can be shown as
        // well.
        if (state.fontSize)
            panes->ImageCombo2->setEditText(QString::number(*state.fontSize));
    }
    setCaretText(state.caretText);
}

void EditCommands::setCaretText(const QString &text)
{
    if (m_hooks.statusLabel)
        m_hooks.statusLabel->setText(text);
}

void EditCommands::selectOpenedFileItem(const QString &key)
{
    if (!m_hooks.children)
        return;
    // The key must be the one the entry has now, since renameEntry changes it. A key that is not
    // in the list leaves the current item alone.
    if (QTreeWidgetItem *item = m_hooks.children->entry(key))
        item->treeWidget()->setCurrentItem(item);
}

void EditCommands::popupEditMenu(const QPoint &globalPos)
{
    // popup() returns at once, and a chosen item runs through the connections made in connectTo.
    if (QMenu *edit = m_menus ? m_menus->menus.value(QStringLiteral("mnuEdit")) : nullptr)
        edit->popup(globalPos);
}

} // namespace qv
