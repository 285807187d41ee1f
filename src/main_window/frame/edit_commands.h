#pragma once

#include "core/ports/document_host.h"
#include "documents/frm_find.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QLabel;
class QTextEdit;

namespace qv {

class ChildWindowManager;
class CommandSet;
class MainPanes;
struct MainMenus;

// The Edit menu, the document tool bars `Toolbar1` and `Toolbar2` and the font combos
// `ImageCombo1` and `ImageCombo2`: they act on the rich-text box of the active
// document window (in the explorer view the menu's items run the explorer's own
// commands). It is also what the document windows and the find dialog reach the
// main window through (DocumentHost).
class EditCommands : public QObject, public DocumentHost
{
    Q_OBJECT
public:
    struct Hooks
    {
        QWidget *owner = nullptr; // owner of the find dialog
        ChildWindowManager *children = nullptr;
        MainPanes *panes = nullptr;
        QLabel *statusLabel = nullptr; // Label2
        std::function<int()> activeView;
        // An explorer command by the caption of the shell's menu item ("Cu&t", ...).
        std::function<void(const QString &caption)> explorerCommand;
        std::function<void()> newDocumentOrTask; // the edit bar's "New"
    };

    EditCommands(Hooks hooks, QObject *parent = nullptr);
    ~EditCommands() override;

    void connectTo(const CommandSet &commands, const MainMenus &menus);

    // ---- DocumentHost ------------------------------------------------------------------
    void ValCombo1() override;
    void ValCombo2() override;
    void mnuEditSelAll_Click() override;
    void mnuEditCopy_Click() override;
    void mnuEditPaste_Click() override;
    void mnuEditCut_Click() override;
    void mnuEditUndo_Click() override;
    bool SaveDocFile() override;
    bool wrapPressed() const override;
    void setWrapPressed(bool pressed) override;
    void setFileSaveEnabled(bool enabled) override;
    void showDocumentSelection(const DocumentCommandState &state) override;
    void setCaretText(const QString &text) override;
    void selectOpenedFileItem(const QString &key) override;
    void popupEditMenu(const QPoint &globalPos) override;
    QString LastFind() const override { return m_lastFind; }
    void setLastFind(const QString &text) override { m_lastFind = text; }
    QString LastRep() const override { return m_lastRep; }
    void setLastRep(const QString &text) override { m_lastRep = text; }
    void FindToReplace() override;

    // ---- the rest of the Edit menu and the bars -------------------------------------------
    void mnuEditClear_Click();
    void mnuEditSetFont_Click();
    void mnuEditFind_Click();
    void mnuEditReplace_Click();
    void Toolbar1_ButtonClick(const QString &key);
    void Toolbar2_ButtonClick(const QString &key);

    // Save routine behind SaveDocFile (the file commands').
    void setSaveDocFile(std::function<bool()> save) { m_saveDocFile = std::move(save); }
    frmFind *findDialog() const { return m_find; }

    // The active child window's box, and the same only while it has the focus (the
    // "active rich-text box" the copy, cut and undo commands need).
    QTextEdit *activeChildBox() const;
    QTextEdit *activeRichTextBox() const;

private:
    void findShow(bool findLayout);
    void afterFormat();

    Hooks m_hooks;
    const CommandSet *m_commands = nullptr;
    const MainMenus *m_menus = nullptr;
    std::function<bool()> m_saveDocFile;
    QPointer<frmFind> m_find;
    QString m_lastFind;
    QString m_lastRep;
};

} // namespace qv
