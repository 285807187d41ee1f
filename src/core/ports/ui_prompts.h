#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QPrinter;

namespace qv {

// Message-box icons, buttons and answers, numbered as the classic MsgBox style word
// so that callers handed a numeric style (48 = exclamation + OK) keep working.
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
// YesYesToAllNoCancel is the shell's file-replace question; no numeric style names it.
enum class MsgButtons { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5,
                        YesYesToAllNoCancel = 6 };
enum class MsgAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7, YesToAll = 8 };

struct MessageStyle
{
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    int defaultButton = 0; // 0 first, 1 second, 2 third

    static MessageStyle fromNumber(int style);
};

// The one seam through which logic asks the user something. Production shows Qt
// dialogs; tests install a recording fake with scripted answers.
class UiPrompts
{
public:
    virtual ~UiPrompts() = default;

    // An empty title means the application title.
    virtual MsgAnswer message(const QString &text, MsgIcon icon = MsgIcon::None,
                              MsgButtons buttons = MsgButtons::Ok, const QString &title = {},
                              int defaultButton = 0) = 0;

    // std::nullopt when the user cancels.
    virtual std::optional<QString> inputBox(const QString &prompt, const QString &title = {},
                                            const QString &defaultText = {}) = 0;

    // An empty result means the user cancelled. The save dialog asks before it
    // replaces an existing file; the open dialogs take existing files only.
    virtual QString openFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QStringList openFileNames(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    // The same dialog without its own question before replacing a file: the caller
    // asks through message(), so that the question is the program's own and testable.
    virtual QString saveFileNameUnconfirmed(const QString &caption, const QString &dir, const QString &filter)
    {
        return saveFileName(caption, dir, filter);
    }
    // The same unconfirmed dialog, also telling which filter entry was chosen, so
    // that the caller can add that entry's extension to a name typed without one.
    struct SaveFileAnswer
    {
        QString path;   // "" when cancelled
        QString filter; // the chosen entry as given in `filter`; "" when unknown
    };
    virtual SaveFileAnswer saveFileAnswer(const QString &caption, const QString &dir, const QString &filter)
    {
        return {saveFileNameUnconfirmed(caption, dir, filter), QString()};
    }
    virtual QString folderName(const QString &caption, const QString &dir) = 0;

    // Lets the user choose a printer and its settings; false when cancelled.
    virtual bool printSetup(QPrinter *printer) = 0;

    // The process-wide prompts; never null (a quiet default answers the first button).
    static UiPrompts &instance();
    // Installs `prompts` (not owned); nullptr restores the quiet default.
    static void setInstance(UiPrompts *prompts);
};

// Convenience for the common "text, icon, OK" box.
MsgAnswer showMessage(const QString &text, MsgIcon icon = MsgIcon::None,
                      MsgButtons buttons = MsgButtons::Ok, const QString &title = {});

} // namespace qv
