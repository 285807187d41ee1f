/*
 * Stands in for the document side of the main window and keeps what the code under test tells it.
 * Commands are appended to one list in call order, while setters overwrite a public field, which
 * the matching getter, where there is one, then answers. A test can fill those fields beforehand
 * to script an answer, or read them afterwards to check the outcome.
 */
#pragma once

#include "core/ports/document_host.h"

#include <QPoint>
#include <QStringList>

#include <functional>

namespace qv::test {

// A main window's document side that notes what it is asked. Installs itself as
// DocumentHost::instance() for its lifetime.
class RecordingDocumentHost : public DocumentHost
{
public:
    RecordingDocumentHost() { DocumentHost::setInstance(this); }
    // Leaves no host installed, rather than putting back an earlier one, so the lifetimes of two
    // hosts should not overlap.
    ~RecordingDocumentHost() override { DocumentHost::setInstance(nullptr); }
    // A copy would not be the installed host, yet its destructor would uninstall the one that is.
    RecordingDocumentHost(const RecordingDocumentHost &) = delete;
    RecordingDocumentHost &operator=(const RecordingDocumentHost &) = delete;

    QStringList calls; // "Copy", "ValCombo1", "SaveDocFile", "FindToReplace", ...
    DocumentCommandState lastState;
    // Tells a repeated report of the same state from no report, which lastState alone cannot.
    int stateCount = 0;
    QString caret;
    bool fileSaveEnabled = false;
    bool wrap = false;
    QString lastFind;
    QString lastRep;
    std::function<bool()> saveDocFile; // answers SaveDocFile; false when unset

    void ValCombo1() override { calls << QStringLiteral("ValCombo1"); }
    void ValCombo2() override { calls << QStringLiteral("ValCombo2"); }
    void mnuEditSelAll_Click() override { calls << QStringLiteral("SelAll"); }
    void mnuEditCopy_Click() override { calls << QStringLiteral("Copy"); }
    void mnuEditPaste_Click() override { calls << QStringLiteral("Paste"); }
    void mnuEditCut_Click() override { calls << QStringLiteral("Cut"); }
    void mnuEditUndo_Click() override { calls << QStringLiteral("Undo"); }
    bool SaveDocFile() override
    {
        // Noted before the callback runs, so saveDocFile already finds this call in the list.
        calls << QStringLiteral("SaveDocFile");
        return saveDocFile ? saveDocFile() : false;
    }
    bool wrapPressed() const override { return wrap; }
    void setWrapPressed(bool pressed) override { wrap = pressed; }
    void setFileSaveEnabled(bool enabled) override { fileSaveEnabled = enabled; }
    void showDocumentSelection(const DocumentCommandState &state) override
    {
        lastState = state;
        ++stateCount;
    }
    void setCaretText(const QString &text) override { caret = text; }
    // The key becomes part of the entry: "k1" is noted as "select:k1".
    void selectOpenedFileItem(const QString &key) override { calls << QStringLiteral("select:") + key; }
    void popupEditMenu(const QPoint &) override { calls << QStringLiteral("popupEditMenu"); }
    QString LastFind() const override { return lastFind; }
    void setLastFind(const QString &text) override { lastFind = text; }
    QString LastRep() const override { return lastRep; }
    void setLastRep(const QString &text) override { lastRep = text; }
    void FindToReplace() override { calls << QStringLiteral("FindToReplace"); }
};

} // namespace qv::test
