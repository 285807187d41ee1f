/*
 * Declares the Qt side of the UiPrompts interface, so that callers can ask the user something
 * without handling dialogs themselves. The class has no data members: each answer travels back in
 * the return value, except for print settings, which go into the caller's printer.
 */
#pragma once

#include "core/ports/ui_prompts.h"

#include <QPointer>

class QWidget;

namespace qv {

// The production prompts: Qt message boxes and dialogs, parented to the active window.
class QtUiPrompts final : public UiPrompts
{
public:
    MsgAnswer message(const QString &text, MsgIcon icon, MsgButtons buttons, const QString &title,
                      int defaultButton) override;
    // No value when the user cancels; an accepted empty text is a value.
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText) override;
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QStringList openFileNames(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    // Unlike saveFileName(), does not ask before an existing file is chosen.
    QString saveFileNameUnconfirmed(const QString &caption, const QString &dir, const QString &filter) override;
    SaveFileAnswer saveFileAnswer(const QString &caption, const QString &dir, const QString &filter) override;
    QString folderName(const QString &caption, const QString &dir) override;
    bool printSetup(QPrinter *printer) override;
};

} // namespace qv
